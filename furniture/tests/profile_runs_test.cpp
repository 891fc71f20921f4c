// Profile runs drawn by points: pieces held to the longest piece and to the
// start's height, coinciding points refused, pieces taken back down to the
// first question, one bent piece ending the run, plinths laid on the floor;
// the object filters of the edge snapping and the room-corner snap.
#include "furniture/elements/profile_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "core/text/resfield.h"
#include "furniture/elements/runs.h"
#include "furniture/elements/seams.h"
#include "furniture/elements/templates.h"
#include "macro/request.h"

namespace profile_runs_test {

class ProfileRunTest : public modelling_test::ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    elem_run_builder().Reset();
    ElemDescCopy(&CurElemDesc, ElemDesc{});
    CurElemDesc.kind = ELEM_PROFILE, CurElemDesc.sub_kind = 4;
  }
  void TearDown() override {
    elem_run_builder().Reset();
    ElemDescCopy(&CurElemDesc, ElemDesc{});
    furn_elem_seams = FURN_ELEM_SEAMS{};
    ModellingTest::TearDown();
  }
  static int run(std::initializer_list<std::string> answers, int single_bend = 0) {
    macro_test::Feed feed(answers);
    clear_line();
    PROFILE_RUN_PARAMS p;
    p.target = 4, p.single_bend = single_bend;
    return DrawProfileRun(p);
  }
  // Nothing left on the command line: every answer comes from the feed.
  static void clear_line() {
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
  }
  static const std::vector<ELEM_RUN_ITEM>& items() { return elem_run_builder().items; }
  static void expect_point(const D_POINT& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
  }
  static int prompts_of_field(int field) {
    const std::string want = txt_res_field(29232, field);
    int n = 0;
    for (const std::string& p : macro_test::g_prompts) n += p.find(want) != std::string::npos;
    return n;
  }
};

TEST_F(ProfileRunTest, PiecesKeepTheStartHeightAndTheLongestLength) {
  // Without a sheet material the longest piece is 3000.
  EXPECT_EQ(run({"0,0,100", "4000,0,100", "3000,1000,500", "done"}), 3);
  ASSERT_EQ(items().size(), 2u);
  expect_point(items()[0].pt_a, 0, 0, 100);
  expect_point(items()[0].pt_b, 3000, 0, 100);
  expect_point(items()[1].pt_a, 3000, 0, 100);
  expect_point(items()[1].pt_b, 3000, 1000, 100);  // the end 0.4 m higher lies level
  for (const ELEM_RUN_ITEM& it : items()) {
    EXPECT_EQ(it.bend, 0);
    EXPECT_EQ(it.desc.sub_kind, 4);
    EXPECT_EQ(it.desc.kind, ELEM_PROFILE);
  }
  // Linked at the end: the first piece knows the second's far end.
  EXPECT_EQ(items()[0].has_next, 1);
  expect_point(items()[0].next_far, 3000, 1000, 100);
}

TEST_F(ProfileRunTest, APointOnTheStartInPlanIsRefusedAndAskedAgain) {
  EXPECT_EQ(run({"0,0,0", "0.5,-0.5,900", "800,0,0", "done"}), 3);
  ASSERT_EQ(items().size(), 1u);
  expect_point(items()[0].pt_b, 800, 0, 0);
  EXPECT_EQ(prompts_of_field(1), 3);
}

TEST_F(ProfileRunTest, TakingBackEveryPieceReturnsToTheFirstQuestion) {
  EXPECT_EQ(run({"0,0,0", "1000,0,0", "1000,500,0", "undo", "undo", "undo", "200,0,0", "700,0,0", "done"}), 3);
  ASSERT_EQ(items().size(), 1u);
  expect_point(items()[0].pt_a, 200, 0, 0);
  expect_point(items()[0].pt_b, 700, 0, 0);
  EXPECT_EQ(prompts_of_field(0), 2);
  // After the first point "undo" is offered; at the first question it is not.
  elem_run_builder().Reset();
  EXPECT_EQ(run({"0,0,0", "undo", "undo"}), 0);
  EXPECT_TRUE(items().empty());
}

TEST_F(ProfileRunTest, OneBentPieceEndsTheRun) {
  CurElemDesc.kind = ELEM_BENT_PROFILE;
  CurElemDesc.profile.arc[1] = 300;  // the bent path's height; no radius
  EXPECT_EQ(run({"0,0,0", "1000,0,0"}, 1), 3);
  ASSERT_EQ(items().size(), 1u);
  const ELEM_RUN_ITEM& it = items()[0];
  EXPECT_EQ(it.bend, 1);
  EXPECT_EQ(it.bend_radius, 250);
  expect_point(it.pt_b, 0, 0, 0);
  expect_point(it.pt_c, 1000, 0, 0);
  expect_point(it.pt_a, 300, 0, 0);
  EXPECT_EQ(CurElemDesc.profile.arc[2], 0);  // the description keeps its own radius
}

TEST_F(ProfileRunTest, PlinthPiecesLieOnTheFloorUnlessVertical) {
  CurElemDesc.sub_kind = 5;
  {
    macro_test::Feed feed{"0,0,300", "1000,0,700", "1000,0,1200", "1000.5,0,1200", "done"};
    clear_line();
    EXPECT_EQ(DrawPlinthRun(0, 0), 3);
  }
  ASSERT_EQ(items().size(), 2u);
  expect_point(items()[0].pt_a, 0, 0, 0);
  expect_point(items()[0].pt_b, 1000, 0, 0);
  // Straight up from the floor: the heights stay; a piece below 1 is ignored.
  expect_point(items()[1].pt_a, 1000, 0, 0);
  expect_point(items()[1].pt_b, 1000, 0, 1200);
}

TEST_F(ProfileRunTest, TheSlotDrawsPlinthsAndProfiles) {
  profile_runs_install();
  ASSERT_NE(furn_elem_seams.placing.profile_run, nullptr);
  CurElemDesc.sub_kind = 5;
  {
    macro_test::Feed feed{"0,0,500", "2000,0,0", "done"};
    clear_line();
    EXPECT_EQ(furn_elem_seams.placing.profile_run(0, 5, 0), 3);
  }
  ASSERT_EQ(items().size(), 1u);
  expect_point(items()[0].pt_a, 0, 0, 0);
}

TEST_F(ProfileRunTest, NoRoomNoCornerSnap) {
  const D_POINT in{10, 20, 30};
  D_POINT out{};
  EXPECT_EQ(SnapToRoomCorner(4, &in, &out), 0);
  expect_point(out, 10, 20, 30);
  EXPECT_EQ(ProfileRunAccepts(nullptr, 3), 0);
}

}  // namespace profile_runs_test

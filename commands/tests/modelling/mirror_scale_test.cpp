// mirror and scale through the command loop over Line objects: scaled
// copies 2, 4, 8, orientation flags of negative factors, the point mirror,
// the plane on a line of the work plane, refusals and the copy question.
#include "commands/modelling/mirror_scale.h"

#include <cmath>
#include <string>

#include "commands/tests/edit/edit_env.h"
#include "scene/blocks/selection.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"

namespace {

class MirrorScaleTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    if (HasFatalFailure()) return;
    scale_remembered = SCALE_REMEMBERED{};
  }
  void TearDown() override {
    scale_remembered = SCALE_REMEMBERED{};
    EditTest::TearDown();
  }
  static LINE_DATA seg(ENT_HEADER* e) { return *ent_data_as<LINE_DATA>(e); }
};

TEST_F(MirrorScaleTest, ScaleWithThreeCopiesMakesTwoFourAndEightTimes) {
  line("a", {1, 0, 0}, {2, 0, 0});
  type({"scale MultiCopy 3 a done 0,0,0 2"});
  const auto lines = scene_of(OT_LINE);
  ASSERT_EQ(lines.size(), 4u);
  const double factors[] = {1, 2, 4, 8};
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(at(seg(lines[k]).start, factors[k], 0)) << k;
    EXPECT_TRUE(at(seg(lines[k]).end, 2 * factors[k], 0)) << k;
  }
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 1013);
  EXPECT_EQ(scale_remembered.copies, 3);
  EXPECT_EQ(scale_remembered.copy, 1);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_count(), 1);
}

TEST_F(MirrorScaleTest, ANegativeFactorAlternatesTheSide) {
  line("a", {1, 0, 0}, {2, 0, 0});
  type({"scale MultiCopy 3 a done 0,0,0 -1"});
  const auto lines = scene_of(OT_LINE);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(at(seg(lines[1]).start, -1, 0));
  EXPECT_TRUE(at(seg(lines[2]).start, 1, 0));
  EXPECT_TRUE(at(seg(lines[3]).start, -1, 0));
}

TEST_F(MirrorScaleTest, AFactorOfNothingIsRefusedAndACountOfNothingChangesNothing) {
  ENT_HEADER* a = line("a", {1, 0, 0}, {2, 0, 0});
  shown();
  type({"scale a done 0,0,0 0"});
  EXPECT_TRUE(has(shown(), 5126));
  EXPECT_TRUE(at(seg(a).start, 1, 0));
  type({"scale a done 0,0,0 3 copy 0"});
  EXPECT_EQ(scene_count(), 1);
  EXPECT_TRUE(at(seg(a).start, 1, 0));
  EXPECT_EQ(undo_count(), 0);
}

TEST_F(MirrorScaleTest, MirrorInAPointMapsXToTwiceThePointLessX) {
  ENT_HEADER* a = line("a", {1, 2, 3}, {4, 6, 3});
  type({"mirror a done 1point 5,5,0"});
  EXPECT_TRUE(at(seg(a).start, 9, 8, -3));
  EXPECT_TRUE(at(seg(a).end, 6, 4, -3));
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 1014);
}

TEST_F(MirrorScaleTest, MirrorInALineOfTheWorkPlaneCopiesOrMoves) {
  ENT_HEADER* a = line("a", {1, 2, 0}, {3, 2, 0});
  // The line x = 5: a copy on the other side, the original kept.
  type({"mirror copy a done 5,0,0 5,10,0"});
  auto lines = scene_of(OT_LINE);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(at(seg(lines[1]).start, 9, 2));
  EXPECT_TRUE(at(seg(a).start, 1, 2));
  // Chosen to copy, then asked to move at the copy question: it moves.
  type({"mirror copy a done 0,0,0 10,0,0 nocopy"});
  EXPECT_EQ(scene_count(), 2);
  EXPECT_TRUE(at(seg(a).start, 1, -2));
}

TEST_F(MirrorScaleTest, RepeatedAndCollinearPointsAreRefused) {
  ENT_HEADER* a = line("a", {1, 2, 0}, {3, 2, 0});
  shown();
  type({"mirror a done 5,0,0 5,0,0"});
  EXPECT_TRUE(has(shown(), 12558));
  type({"mirror a done 3points 0,0,0 1,0,0 2,0,0"});
  EXPECT_TRUE(has(shown(), 5089));
  EXPECT_TRUE(at(seg(a).start, 1, 2));
  EXPECT_EQ(undo_count(), 0);
}

TEST_F(MirrorScaleTest, MirrorInAPlaneThroughThreePoints) {
  ENT_HEADER* a = line("a", {1, 2, 3}, {1, 2, 5});
  // The plane z = 1.
  type({"mirror a done 3points 0,0,1 1,0,1 0,1,1"});
  EXPECT_TRUE(at(seg(a).start, 1, 2, -1));
  EXPECT_TRUE(at(seg(a).end, 1, 2, -3));
}

// A point answers the factor as the preview measures it: its distance from
// the base along the box's farthest corner over that corner's. The '^' entry
// is the point prompts' own seam, installed here as the program does.
TEST_F(MirrorScaleTest, APointAnswersTheFactorThroughTheCommandLoop) {
  point_prompts_install();
  struct Case {
    const char* point;
    double end_x;  // the line's end after scaling about the origin
  };
  const Case cases[] = {{"^20,0,0", 20}, {"^5,3,0", 5}, {"^-10,0,0", -10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    ENT_HEADER* a = line("a", {0, 0, 0}, {10, 0, 0});
    type({std::string("scale a done 0,0,0 ") + c.point});
    EXPECT_NEAR(seg(a).end.x, c.end_x, 1e-9);
    EXPECT_NEAR(seg(a).end.y, 0, 1e-9);
    ASSERT_EQ(undo_count(), 1);
    EXPECT_EQ(undo_history_record(0)->code, 1013);
    undo_clear_history();
    sel_empty();
    while (ENT_HEADER* e = scene_state.scene_objects.first) obj_destroy(e, &scene_state.scene_objects);
  }
  macro_seams.req_coordinate_entry = nullptr;
}

}  // namespace

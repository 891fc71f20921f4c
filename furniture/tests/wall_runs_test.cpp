// Runs along walls: the collected wall segments sorted, lifted to one
// height, duplicates dropped, continuing segments merged or their gaps
// closed at the limit, and the pieces made of them; the wall-panel walls
// prompt that lays nothing.
#include "furniture/elements/wall_runs.h"

#include <gtest/gtest.h>

#include <vector>

#include "furniture/elements/seams.h"
#include "furniture/elements/templates.h"
#include "commands/tests/modelling/modelling_env.h"

namespace wall_runs_test {

struct Seg {
  double x0, y0, x1, y1;
};

class WallRunsTest : public ::testing::Test {
 protected:
  void TearDown() override { elem_run_builder().Reset(); }
  static std::vector<WALL_RUN_SEG>& segs(const std::vector<Seg>& in) {
    std::vector<WALL_RUN_SEG>& s = elem_run_builder().wall_segs;
    s.clear();
    for (const Seg& g : in) s.push_back(WALL_RUN_SEG{{g.x0, g.y0, 0}, {g.x1, g.y1, 0}, 0});
    return s;
  }
  static std::vector<Seg> kept() {
    std::vector<Seg> out;
    for (const WALL_RUN_SEG& s : elem_run_builder().wall_segs)
      if (!s.removed) out.push_back({s.p0.x, s.p0.y, s.p1.x, s.p1.y});
    return out;
  }
  static void expect_kept(const std::vector<Seg>& want) {
    const std::vector<Seg> got = kept();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_NEAR(got[k].x0, want[k].x0, 1e-9) << k;
      EXPECT_NEAR(got[k].y0, want[k].y0, 1e-9) << k;
      EXPECT_NEAR(got[k].x1, want[k].x1, 1e-9) << k;
      EXPECT_NEAR(got[k].y1, want[k].y1, 1e-9) << k;
    }
  }
};

TEST_F(WallRunsTest, SortOrderComparesStartsWithinATenth) {
  const WALL_RUN_SEG a{{100, 50, 0}, {}, 0}, b{{100.05, 10, 0}, {}, 0}, c{{300, 0, 0}, {}, 0};
  EXPECT_EQ(WallSegCompare(&a, &b), 1);   // same x within 0.1: by y
  EXPECT_EQ(WallSegCompare(&b, &a), -1);
  EXPECT_EQ(WallSegCompare(&a, &c), -1);
  EXPECT_EQ(WallSegCompare(&c, &a), 1);
  EXPECT_EQ(WallSegCompare(&a, &a), -1);  // never 0
}

TEST_F(WallRunsTest, SegmentsWithTheSameEndsVanish) {
  // Reversed and same way round, ends within 65; the third stays.
  for (const Seg& twin : {Seg{1000, 30, 10, 20}, Seg{40, 0, 1020, 10}}) {
    segs({{0, 0, 1000, 0}, twin, {0, 500, 0, 1500}});
    WallRunTidySegs(3000, 0);
    expect_kept({{0, 500, 0, 1500}});
  }
}

TEST_F(WallRunsTest, ContinuingSegmentsMergeOrCloseTheirGap) {
  const struct {
    const char* what;
    std::vector<Seg> in;
    double limit;
    std::vector<Seg> out;
  } cases[] = {
      {"gap 70", {{1070, 0, 2000, 0}, {0, 0, 1000, 0}}, 3000, {{0, 0, 2000, 0}}},
      {"gap 130", {{0, 0, 1000, 0}, {1130, 0, 2000, 0}}, 3000, {{0, 0, 1000, 0}, {1130, 0, 2000, 0}}},
      {"other direction", {{0, 0, 1000, 0}, {2000, 0, 1070, 0}}, 3000, {{0, 0, 1000, 0}, {2000, 0, 1070, 0}}},
      // Beyond the limit the earlier one reaches the later's start...
      {"over, earlier grows", {{0, 0, 1000, 0}, {1050, 0, 2500, 0}}, 2070, {{0, 0, 1050, 0}, {1050, 0, 2500, 0}}},
      // ...or, when that would pass it, the later one reaches back.
      {"over, later grows", {{0, 0, 2050, 0}, {2090, 0, 3000, 0}}, 2070, {{0, 0, 2050, 0}, {2050, 0, 3000, 0}}},
      // Running the other way along x: the later-sorted one ends at the earlier's start.
      {"backwards", {{2000, 0, 1070, 0}, {1000, 0, 0, 0}}, 3000, {{2000, 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    segs(c.in);
    WallRunTidySegs(c.limit, 0);
    expect_kept(c.out);
  }
}

TEST_F(WallRunsTest, PiecesLieAtOneHeight) {
  segs({{0, 2000, 0, 0, }, {0, 0, 3000, 0}});
  elem_run_builder().wall_segs[1].p0.z = 90;
  WallRunTidySegs(4000, 120);
  ElemDescCopy(&CurElemDesc, ElemDesc{});
  CurElemDesc.kind = ELEM_PROFILE, CurElemDesc.sub_kind = 5;
  RunItemsFromWallSegs();
  const std::vector<ELEM_RUN_ITEM>& items = elem_run_builder().items;
  ASSERT_EQ(items.size(), 2u);
  for (const ELEM_RUN_ITEM& it : items) {
    EXPECT_EQ(it.pt_a.z, 120);
    EXPECT_EQ(it.pt_b.z, 120);
    EXPECT_EQ(it.desc.sub_kind, 5);
    EXPECT_EQ(it.bend, 0);
  }
  ElemDescCopy(&CurElemDesc, ElemDesc{});
}

int g_dialogs = 0;

class WallPanelPromptTest : public modelling_test::ModellingTest {
 protected:
  void TearDown() override {
    furn_elem_seams = FURN_ELEM_SEAMS{};
    ElemDescCopy(&CurElemDesc, ElemDesc{});
    ModellingTest::TearDown();
  }
};

TEST_F(WallPanelPromptTest, AllWallsLaysNothing) {
  g_dialogs = 0;
  furn_elem_seams.dialogs.params_dialog_run = [](ElemDesc*, int) { return ++g_dialogs, 1; };
  CurElemDesc.sub_kind = 2;
  {
    // The parameters first: the dialog, then the prompt again.
    macro_test::Feed feed{"parameter", "execute"};
    EXPECT_EQ(PanelWallRunPrompt(), 2);
    EXPECT_EQ(macro_test::g_prompts.size(), 2u);
  }
  EXPECT_EQ(g_dialogs, 1);
  EXPECT_EQ(CurElemDesc.filled, 1);
  EXPECT_TRUE(elem_run_builder().items.empty());
  EXPECT_TRUE(elem_run_builder().objects.empty());
  macro_test::Feed feed{"<esc>"};
  EXPECT_EQ(PanelWallRunPrompt(), 0);
}

TEST_F(WallPanelPromptTest, PlinthWallsPromptLaysTheRunOrHandsTheOptionBack) {
  g_dialogs = 0;
  furn_elem_seams.dialogs.params_dialog_run = [](ElemDesc*, int) { return ++g_dialogs, 1; };
  CurElemDesc.kind = ELEM_PROFILE, CurElemDesc.sub_kind = 5;
  const struct {
    const char* option;
    int result;
  } cases[] = {{"execute", 3}, {"auto", 6}, {"<esc>", 0}};
  for (const auto& c : cases) {
    // The parameters first each time: the dialog, then the prompt again.
    macro_test::Feed feed{"parameter", c.option};
    EXPECT_EQ(WallRunPrompt(), c.result) << c.option;
    EXPECT_EQ(macro_test::g_prompts.size(), 2u) << c.option;
  }
  EXPECT_EQ(g_dialogs, 3);
  // No room in the scene: nothing laid.
  EXPECT_TRUE(elem_run_builder().items.empty());
}

}  // namespace wall_runs_test

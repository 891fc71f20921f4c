/*
 * Checks the per-view stack of view states and the saved layout records against freshly
 * initialised views. The fixture starts the views before the history and frees them in the
 * opposite order. The stack tests tell states apart by the left edge of view 0's window: they set
 * it, push, and read it back as the first corner of the popped record.
 */
#include "render/views/view_hist.h"

#include <gtest/gtest.h>

#include "render/views/view_rec.h"

namespace {

class ViewHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    ASSERT_EQ(view_hist_init(1), 1);
  }
  void TearDown() override {
    view_hist_free();
    views_free();
  }
  // Gives view 0 a window whose left edge tells the states apart.
  static void set_left(double x) {
    ASSERT_EQ(vp2_set_world_window(&views_state.view_array[0].proj.window, x, 0, x + 100, 100), 0);
  }
};

TEST_F(ViewHistoryTest, StackKeepsTheLastFifteenStates) {
  VIEW_HIST_REC r;
  int changed = -1;
  EXPECT_EQ(view_hist_pop(0, &r, &changed), 0);  // a fresh stack
  // Sixteen pushes are one more than the stack holds, so the state with left edge 1 drops out and
  // the pops give 16 down to 2.
  for (int i = 1; i <= 16; ++i) {
    set_left(i);
    view_hist_push(0, 1);
  }
  for (int i = 16; i >= 2; --i) {
    ASSERT_EQ(view_hist_pop(0, &r, &changed), 1) << i;
    EXPECT_EQ(r.corners[0], static_cast<float>(i));
    EXPECT_EQ(changed, 1);
  }
  EXPECT_EQ(view_hist_pop(0, &r, &changed), 0);
  EXPECT_EQ(view_hist_pop(1, &r, &changed), 0);  // the other views' stacks are apart
}

TEST_F(ViewHistoryTest, WindowOnlyEntriesAreMarkedAndTheMarkIsCleared) {
  set_left(3);
  view_hist_push(0, 1);
  set_left(7);
  // The second argument 0 makes this a window-only entry, which the pop reports as changed == 0.
  view_hist_push(0, 0);
  VIEW_HIST_REC r;
  int changed = -1;
  ASSERT_EQ(view_hist_pop(0, &r, &changed), 1);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(r.def.flags & VIEWDEF_HIST_MARK, 0);
  EXPECT_EQ(r.def.flags & VIEWDEF_PARALLEL, VIEWDEF_PARALLEL);
  EXPECT_EQ(r.corners[0], 7.0f);
  ASSERT_EQ(view_hist_pop(0, &r, &changed), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(r.corners[0], 3.0f);
}

TEST_F(ViewHistoryTest, LayoutsSaveTheirOwnViewsOnly) {
  struct Case {
    int layout, saved;
  } cases[] = {{0, 1}, {3, 3}, {9, 4}};
  for (const Case& c : cases) {
    // A new history for each case keeps the records saved by the previous layout out of the count.
    ASSERT_EQ(view_hist_init(1), 1);
    views_state.view_layout_current = c.layout;
    view_layout_save_all();
    int saved = 0;
    for (int r = 0; r < VIEW_LAYOUT_RECORDS; ++r)
      saved += views_state.view_hist->display_mode[r] == 0 &&
               views_state.view_hist->layout_records[r].corners[0] == 0.0f;
    EXPECT_EQ(saved, c.saved) << c.layout;
  }
  // A layout that is not current gets the default directions and empty corners.
  views_state.view_layout_current = 9;
  view_layout_reset(1);
  const VIEW_HIST_REC& first = views_state.view_hist->layout_records[view_layout_first[1]];
  EXPECT_EQ(first.corners[0], VIEW_HIST_EMPTY);
  EXPECT_EQ(first.corners[2], -VIEW_HIST_EMPTY);
  EXPECT_EQ(first.def.eye.z, 1.0);
  EXPECT_EQ(views_state.view_hist->display_mode[view_layout_first[1]], 1);
}

}  // namespace

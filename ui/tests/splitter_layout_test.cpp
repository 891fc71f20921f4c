// The splitter's layout: first places, limits, resizing and bar moves.
#include "ui/dialogs/splitter_layout.h"

#include <gtest/gtest.h>

namespace {

// The pane flags, minima and client rectangle must be filled in before the setup call, which
// computes the first places from them.
SPLITTER_LAYOUT vertical(int width, int height) {
  SPLITTER_LAYOUT s;
  s.has_left = s.has_right = true;
  s.min_left = s.min_right = 10;
  s.client = {0, 0, width, height};
  splitter_setup_vertical(s);
  return s;
}

SPLITTER_LAYOUT horizontal(int width, int height) {
  SPLITTER_LAYOUT s;
  s.has_top = s.has_bottom = true;
  s.min_top = s.min_bottom = 10;
  s.client = {0, 0, width, height};
  splitter_setup_horizontal(s);
  return s;
}

TEST(SplitterLayout, FirstPlacesFollowTheMinima) {
  // A minimum of 10 gives a first left width of 20; the bar's middle follows at 21.
  SPLITTER_LAYOUT v = vertical(300, 100);
  EXPECT_EQ(v.bar_v.left + v.bar_half, 21);  // the bar's middle
  EXPECT_EQ(v.rc_left.right, 20);
  EXPECT_EQ(v.left_width, 20);
  EXPECT_EQ(v.rc_right.left, 23);  // x + 2
  EXPECT_EQ(v.rc_right.right, 300);
  EXPECT_EQ(splitter_split_pos(v), 20);

  // The bottom pane is the one whose size is kept here, so the offsets swap sides: it starts one
  // past the bar's middle, and the top pane ends two before it.
  SPLITTER_LAYOUT h = horizontal(100, 200);
  EXPECT_EQ(h.rc_bottom.bottom - h.rc_bottom.top, 20);
  EXPECT_EQ(h.rc_bottom.top, 180);
  EXPECT_EQ(h.rc_top.bottom, 177);  // y - 2 with the bar at 179
  EXPECT_EQ(splitter_split_pos(h), 180);
}

// A drop names the bar's middle and is held between the left minimum and the width less the right
// minimum, 10 to 290 for a width of 300. For a width of 15 the upper limit would be 5, below the
// lower one, and the bar stays at 10.
TEST(SplitterLayout, DropsAreClampedToTheMinima) {
  struct Case {
    int width, drop, bar;
  } cases[] = {
      {300, 1000, 290},  // past the right edge: right minus the right minimum
      {300, -50, 10},
      {300, 150, 150},
      {15, 150, 10},  // narrower than both minima: the left one wins
      {15, -5, 10},
  };
  for (const Case& c : cases) {
    SPLITTER_LAYOUT s = vertical(c.width, 100);
    splitter_drop_bar(s, c.drop);
    EXPECT_EQ(s.bar_v.left + s.bar_half, c.bar) << c.width << " " << c.drop;
    EXPECT_EQ(s.left_width, c.bar - 1) << c.width << " " << c.drop;
  }
  SPLITTER_LAYOUT h = horizontal(100, 200);
  // The bar stops at 200 - 10 = 190 and the bottom pane starts at 191, which leaves it a height of
  // 9.
  splitter_drop_bar(h, 500);
  EXPECT_EQ(h.bar_h.top + h.bar_half, 190);
  EXPECT_EQ(h.bottom_height, 9);
}

TEST(SplitterLayout, ResizingKeepsTheKeptPane) {
  SPLITTER_LAYOUT v = vertical(300, 100);
  splitter_drop_bar(v, 101);
  ASSERT_EQ(v.left_width, 100);
  v.client = {0, 0, 500, 80};
  splitter_resize(v);
  EXPECT_EQ(v.rc_left.right, 100);
  EXPECT_EQ(v.rc_right.right, 500);
  v.client = {0, 0, 50, 80};  // the kept width no longer fits: clamped
  // The bar can go no further than 50 - 10 = 40, so the pane ends at 39. Only the rectangle
  // shrinks; if left_width were overwritten, the pane could not return to 100.
  splitter_resize(v);
  EXPECT_EQ(v.rc_left.right, 39);
  EXPECT_EQ(v.left_width, 100);  // still kept for a later widening

  SPLITTER_LAYOUT h = horizontal(100, 200);
  h.client = {0, 0, 100, 400};
  splitter_resize(h);
  EXPECT_EQ(h.rc_bottom.top, 380);
  EXPECT_EQ(h.rc_bottom.bottom, 400);
}

TEST(SplitterLayout, MovesOnePaneModesAndMissingPanes) {
  SPLITTER_LAYOUT v = vertical(300, 100);
  // Unlike splitter_drop_bar, this takes the kept pane's edge, the measure splitter_split_pos
  // returns: 60 puts the bar's middle at 61 and the right pane at 63.
  splitter_move_bar(v, 60);
  EXPECT_EQ(v.rc_left.right, 60);
  EXPECT_EQ(v.left_width, 60);
  EXPECT_EQ(v.rc_right.left, 63);

  SPLITTER_LAYOUT h = horizontal(100, 200);
  // The edge is the bottom pane's top, so its height becomes 200 - 150 = 50.
  splitter_move_bar(h, 150);
  EXPECT_EQ(h.rc_bottom.top, 150);
  EXPECT_EQ(h.bottom_height, 50);
  EXPECT_EQ(h.rc_top.bottom, 147);

  SPLITTER_LAYOUT alone;
  alone.has_left = alone.has_right = true;
  // left_only hides the second pane although has_right is set, and the left one fills the client
  // width, also after a resize.
  alone.left_only = true;
  alone.client = {0, 0, 300, 100};
  splitter_setup_vertical(alone);
  EXPECT_TRUE(alone.hidden_second);
  EXPECT_EQ(alone.rc_left.right, 300);
  alone.client = {0, 0, 400, 100};
  splitter_resize(alone);
  EXPECT_EQ(alone.rc_left.right, 400);

  // A pane that does not exist is left unplaced, and the other is still placed.
  SPLITTER_LAYOUT no_right;
  no_right.has_left = true;
  no_right.client = {0, 0, 300, 100};
  splitter_setup_vertical(no_right);
  EXPECT_TRUE(no_right.placed_first);
  EXPECT_FALSE(no_right.placed_second);
}

TEST(SplitterLayout, BarsAreWhereTheMouseTakesThem) {
  SPLITTER_LAYOUT v = vertical(300, 100);
  // The bar's middle is at 21. Three to the left still hits and three to the right misses, so the
  // right edge is exclusive. A vertical layout has no horizontal bar to hit.
  EXPECT_TRUE(splitter_on_bar_v(v, 21, 50));
  EXPECT_TRUE(splitter_on_bar_v(v, 18, 0));
  EXPECT_FALSE(splitter_on_bar_v(v, 24, 50));
  EXPECT_FALSE(splitter_on_bar_h(v, 21, 50));
}

}  // namespace

// The layout of a splitter: two panes side by side (a vertical bar) or one
// above the other (a horizontal bar) in the splitter's client area, the bar
// kept at least the panes' minima from the edges. A vertical splitter keeps
// its left pane's width when resized, a horizontal one its bottom pane's
// height. When the area is too small for both minima, the left (top) one wins.
// Toolkit-free; the widget (ui/qt/splitter.h) moves its panes to the
// rectangles this gives.
#pragma once

#include "platform/ui/ui.h"

struct SPLITTER_LAYOUT {
  bool vert = false, horz = false;
  // One pane alone fills the area, the other hidden.
  bool left_only = false, right_only = false, top_only = false;
  // Which panes have a window; a missing one is skipped in every step.
  bool has_left = false, has_right = false, has_top = false, has_bottom = false;
  int min_left = 0, min_right = 0, min_top = 0, min_bottom = 0;
  int bar_half = 3;
  int left_width = 0, bottom_height = 0;  // what resizing keeps
  plat::UiRect client{};
  plat::UiRect rc_left{}, rc_right{}, rc_top{}, rc_bottom{}, bar_v{}, bar_h{};
  // Set by a layout step for the panes it placed (the widget moves them and
  // calls their resize callbacks); hidden panes for the one-pane modes.
  bool placed_first = false, placed_second = false;
  bool hidden_first = false, hidden_second = false;
};

// First layouts: a vertical bar at 2 × left minimum + half / 2 (the left pane
// 2 × left minimum wide), a horizontal one with the bottom pane 2 × bottom
// minimum high.
void splitter_setup_vertical(SPLITTER_LAYOUT& s);
void splitter_setup_horizontal(SPLITTER_LAYOUT& s);
// The bar and the panes at bar x (y): with half 3 the left pane ends at x - 1
// and the right starts at x + 2; the bottom pane starts at y + 1, the top ends
// at y - 2.
void splitter_layout_vertical(SPLITTER_LAYOUT& s, int x);
void splitter_layout_horizontal(SPLITTER_LAYOUT& s, int y);
int splitter_clamp_x(const SPLITTER_LAYOUT& s, int x);
int splitter_clamp_y(const SPLITTER_LAYOUT& s, int y);
// After the client area changed: the kept width (height) within the minima.
void splitter_resize(SPLITTER_LAYOUT& s);
// The bar moved to a position: the left pane's right edge, or the bottom pane's top.
void splitter_move_bar(SPLITTER_LAYOUT& s, int pos);
// The end of a drag at x (y), clamped; the kept size follows.
void splitter_drop_bar(SPLITTER_LAYOUT& s, int pos);
// The right edge of the left pane, or the top of the bottom pane.
int splitter_split_pos(const SPLITTER_LAYOUT& s);
// Where the bars lie (the mouse takes a drag there).
bool splitter_on_bar_v(const SPLITTER_LAYOUT& s, int x, int y);
bool splitter_on_bar_h(const SPLITTER_LAYOUT& s, int x, int y);

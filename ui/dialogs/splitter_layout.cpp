/*
 * Works out pane and bar rectangles for a two-pane splitter, writing only to the SPLITTER_LAYOUT
 * it is given. Setup, resize, move and drop first clear the marks, then either give one pane the
 * whole client area or have a layout function place the bar and both panes. left_width and
 * bottom_height carry the split between steps; resize only reads them. Setup comes first, since it
 * sets vert or horz, on which the later steps branch.
 */
#include "ui/dialogs/splitter_layout.h"

#include <algorithm>

namespace {

void fill_with_first(SPLITTER_LAYOUT& s) {
  // One pane alone: it fills the area, the other goes.
  s.placed_first = true;
  s.hidden_second = true;
  if (s.vert) s.rc_left = s.client;
  else s.rc_top = s.client;
}

void fill_with_second(SPLITTER_LAYOUT& s) {
  s.placed_second = true;
  s.hidden_first = true;
  s.rc_right = s.client;
}

void reset_marks(SPLITTER_LAYOUT& s) {
  s.placed_first = s.placed_second = s.hidden_first = s.hidden_second = false;
}

}  // namespace

void splitter_layout_vertical(SPLITTER_LAYOUT& s, int x) {
  const int half = s.bar_half;
  s.bar_v = {x - half, s.client.top, x + half, s.client.bottom};
  if (s.has_left) {
    s.rc_left = {s.client.left, s.client.top, x - half / 2, s.client.bottom};
    s.placed_first = true;
  }
  if (s.has_right) {
    // Measured from rc_left.right, so the left pane is placed first: x 100 with half 3 ends the
    // left pane at 99 and starts this one at 102.
    s.rc_right = {s.rc_left.right + half, s.client.top, s.client.right, s.client.bottom};
    s.placed_second = true;
  }
}

void splitter_layout_horizontal(SPLITTER_LAYOUT& s, int y) {
  const int half = s.bar_half;
  s.bar_h = {0, y - half, s.client.right, y + half};
  if (s.has_bottom) {
    s.rc_bottom = {s.client.left, y + half / 2, s.client.right, s.client.bottom};
    s.placed_second = true;
  }
  if (s.has_top) {
    s.rc_top = {s.client.left, s.client.top, s.client.right, s.rc_bottom.top - half};
    s.placed_first = true;
  }
}

// The left minimum is applied last and so wins: in a client area from 0 to 100 with both minima
// 60, x 50 becomes 40, then 60.
int splitter_clamp_x(const SPLITTER_LAYOUT& s, int x) {
  x = std::min(x, s.client.right - s.min_right);
  return std::max(x, s.client.left + s.min_left);
}

int splitter_clamp_y(const SPLITTER_LAYOUT& s, int y) {
  y = std::min(y, s.client.bottom - s.min_bottom);
  return std::max(y, s.client.top + s.min_top);
}

void splitter_setup_vertical(SPLITTER_LAYOUT& s) {
  reset_marks(s);
  s.vert = true, s.horz = false;
  s.rc_left = {s.client.left, s.client.top, 2 * s.min_left, s.client.bottom};
  if (!s.left_only) {
    // Adding half / 2 cancels what the layout subtracts: minimum 50 and half 3 give x 101 and a
    // left pane ending at 100.
    splitter_layout_vertical(s, 2 * s.min_left + s.bar_half / 2);
    s.left_width = s.rc_left.right - s.rc_left.left;
  } else if (s.has_left) {
    fill_with_first(s);
  }
  if (s.right_only && s.has_left) fill_with_second(s);
}

void splitter_setup_horizontal(SPLITTER_LAYOUT& s) {
  reset_marks(s);
  s.horz = true, s.vert = false;
  s.bottom_height = 2 * s.min_bottom;
  if (!s.top_only)
    splitter_layout_horizontal(s, s.client.bottom - s.bar_half / 2 - 2 * s.min_bottom);
  else if (s.has_top)
    fill_with_first(s);
}

void splitter_resize(SPLITTER_LAYOUT& s) {
  reset_marks(s);
  if (s.vert) {
    if (s.left_only) {
      if (s.has_left) fill_with_first(s);
    } else if (s.right_only) {
      if (s.has_right) fill_with_second(s);
    } else {
      // left_width is not rewritten here, so a pane squeezed by a small area regains its width
      // when the area grows.
      splitter_layout_vertical(s, splitter_clamp_x(s, s.bar_half / 2 + s.left_width));
    }
  } else if (s.horz) {
    if (s.top_only && s.has_top) {
      fill_with_first(s);
      return;
    }
    const int height = s.client.bottom - s.client.top;
    splitter_layout_horizontal(s, splitter_clamp_y(s, height - s.bar_half / 2 - s.bottom_height));
  }
}

void splitter_move_bar(SPLITTER_LAYOUT& s, int pos) {
  reset_marks(s);
  if (s.vert) {
    // Set even without a left pane, because rc_right and left_width are derived from it.
    s.rc_left = {s.client.left, s.client.top, pos, s.client.bottom};
    if (!s.left_only) {
      splitter_layout_vertical(s, pos + s.bar_half / 2);
      s.left_width = s.rc_left.right - s.rc_left.left;
    } else {
      fill_with_first(s);
    }
  } else if (s.horz) {
    s.rc_bottom = {s.client.left, pos, s.client.right, s.client.bottom};
    s.bottom_height = s.rc_bottom.bottom - s.rc_bottom.top;
    if (!s.top_only)
      splitter_layout_horizontal(s, pos - s.bar_half / 2);
    else
      fill_with_first(s);
  }
}

void splitter_drop_bar(SPLITTER_LAYOUT& s, int pos) {
  reset_marks(s);
  if (s.vert) {
    // Here pos is the bar's centre, not a pane edge as in splitter_move_bar.
    splitter_layout_vertical(s, splitter_clamp_x(s, pos));
    s.left_width = s.rc_left.right - s.rc_left.left;
  } else if (s.horz) {
    splitter_layout_horizontal(s, splitter_clamp_y(s, pos));
    s.bottom_height = s.rc_bottom.bottom - s.rc_bottom.top;
  }
}

int splitter_split_pos(const SPLITTER_LAYOUT& s) { return s.vert ? s.rc_left.right : s.rc_bottom.top; }

// The right and bottom edges are exclusive: a bar at 100 with half 3 takes x from 97 to 102.
bool splitter_on_bar_v(const SPLITTER_LAYOUT& s, int x, int y) {
  return s.vert && x >= s.bar_v.left && x < s.bar_v.right && y >= s.bar_v.top && y < s.bar_v.bottom;
}

bool splitter_on_bar_h(const SPLITTER_LAYOUT& s, int x, int y) {
  return s.horz && x >= s.bar_h.left && x < s.bar_h.right && y >= s.bar_h.top && y < s.bar_h.bottom;
}

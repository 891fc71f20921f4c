// The menu editor window's pieces that need no controls: where its labels,
// tree, splitter, list and bottom panel go for a client size and split
// ratio, where a dragged splitter may stop, and the display form of a panel
// item's text. The window and its controls use them when they are built.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

constexpr int MENUED_LABEL_HEIGHT = 15;
constexpr int MENUED_SPLITTER_WIDTH = 3;
// A dragged splitter keeps this far from either side; narrower windows are not split.
constexpr int MENUED_SPLIT_MARGIN = 50;
constexpr int MENUED_MIN_SPLIT_WIDTH = 100;
constexpr double MENUED_DEFAULT_RATIO = 0.3;

struct MENUED_LAYOUT {
  plat::UiRect left_label, right_label, tree, splitter, list, panel;
  int list_second_column = 0;  // the list's second column width; 0: leave it
};

// The places for a client of width x height, the left pane's share `ratio`,
// a bottom panel `panel_height` high, and a list whose first column is
// `first_column` wide (the second takes the rest when that is above 50).
MENUED_LAYOUT menued_layout_rects(int width, int height, double ratio, int panel_height, int first_column);

// The split ratio for a splitter dragged to the cursor's window x less the
// grab offset; negative when the window is too narrow to split.
double menued_drag_ratio(int window_width, int cursor_x, int grab_offset);

// The item form laid out again for a new width: a control's left and right
// edges as recorded when the form was first sized, in a form recorded_width
// wide, carried into the new width in proportion (the form's columns share
// it); a control of fixed width (a picture) keeps its width. Its top and
// bottom stay. At least one pixel wide.
plat::UiRect menued_form_place(const plat::UiRect& recorded, int recorded_width, int width, bool fixed_width);

// Item flags that change how an item's text shows.
enum : unsigned {
  PANED_SUBMENU = 0x02,
  PANED_SEPARATOR = 0x04,
  PANED_ANGLED = 0x08,
  PANED_TOP_LEVEL = 0x10,
  PANED_AUTOMATIC = 0x100,
  PANED_CHANGED = 0x800,
};
constexpr int PANED_TEXT_SIZE = 257;

// Rewrites text (room for PANED_TEXT_SIZE characters and the NUL) in place
// to its display form: a separator is 19 dashes, else the first '&' goes;
// 0x08 adds angle brackets, then 0x100 the prefix "{A}". Cut to fit.
char* paned_item_display_text(char* text, unsigned flags);

// The menu editor window's controls placed for the client size and the split
// ratio, the splitter between tree and list with its drag loop, the list's
// rows, and opening a window of the kind. The window procedure that
// makes the controls keeps a MENUED_WINDOW in the window's user data and
// calls menued_layout on every size change.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/window.h"
#include "ui/menued/menued_layout.h"

struct MENUED_WINDOW {
  std::int32_t item = 0;       // the window-list item the window belongs to
  std::int32_t open_item = 0;  // the list row whose contents the tree shows; 0 none
  plat::WindowHandle left_label = nullptr, right_label = nullptr;
  plat::WindowHandle tree = nullptr, splitter = nullptr, list = nullptr, panel = nullptr;
  double ratio = MENUED_DEFAULT_RATIO;
  int panel_height = 0;  // measured when the window is made
  // The list's two column widths; the layout gives the second what the first
  // leaves when that is above 50, and the list control takes it from here.
  int list_columns[2] = {0, 0};
};

// The menu editor window's own part, filled by its owner when it is built:
// the creation step of its window procedure, which makes the new child's
// client with the controls and form (keeping a MENUED_WINDOW in the client's
// user data, sizing through menued_layout, filling through
// menued_fill_window); false refuses the window. Empty: no menu editor
// window can be opened yet.
struct MENUED_WINDOW_SEAMS {
  bool (*make_client)(plat::WindowHandle child, std::intptr_t param);
};
extern MENUED_WINDOW_SEAMS menued_window_seams;

// A child of the kind "MenuEditorMDI" made with that creation parameter; 1
// when made, 0 when it cannot be (a child whose client was refused is closed).
int menued_open_window(std::intptr_t param);
// Places the controls for a client of width x height at the state's ratio
// and asks for the whole window to be drawn again.
void menued_layout(MENUED_WINDOW* state, plat::WindowHandle window, int width, int height);
// A new split ratio: the controls moved (the side that grows after the side
// that shrinks) and drawn again; nothing when it is the current one.
void menued_set_split(double ratio, plat::WindowHandle window, MENUED_WINDOW* state);
// Follows the mouse while the left button is down: the splitter's left edge
// is the cursor's x in the window less the grab offset, kept 50 pixels from
// either side (a window under 100 wide is not split). A quit asked for on
// the way ends the drag and is asked for again for the main loop.
void menued_split_drag(plat::WindowHandle window, MENUED_WINDOW* state, int grab_offset);
// A list row's text (column 0 the item's caption, 1 its name, others none)
// and image: the open item's row child 1 of the first image group, another
// row child 6 of the second when the item stands for another menu, else
// child 8. False when the row's item is missing.
struct MENUED_ROW_INFO {
  std::string text;
  int image = -1;
};
bool menued_list_dispinfo(const MENUED_WINDOW* state, std::int32_t item, int column, std::int32_t first_group,
                          std::int32_t second_group, MENUED_ROW_INFO* out);
// The window's first filling: its tree and list emptied, one list row for
// each child of the window's item, in order, each with its item as data. 0
// when the window's item does not exist.
int menued_fill_window(MENUED_WINDOW* state, std::int32_t first_group, std::int32_t second_group);
// The splitter's window procedure: its face, its cursor, and a left press
// starts the drag of its parent's state (the parent's user data).
std::intptr_t menued_splitter_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                                   std::intptr_t lparam);

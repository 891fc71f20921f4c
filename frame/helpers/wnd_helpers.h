// Small routines that the frame, the panels and many dialogs share: moving a
// window, radio groups, the up-down and tab notifications, tab controls whose
// pages are template dialogs, the "CROSS" picture and the button strip on the
// toolbar control (flat where os_version_code allows).
#pragma once

#include <cstdint>

#include "core/text/helpers.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/toolbar_ctl.h"
#include "platform/ui/ui.h"

// The operating system's code: 303 stands for the newest the program knows.
int os_version_code();

// Moves a window to (x, y), keeping its size.
void wnd_move_to(plat::WindowHandle window, int x, int y);
// Checks button first + chosen and clears the others of the group of count.
void dlg_set_radio_group(plat::TmplDialog& dialog, int first_id, int count, int chosen);
// The sign of an up-down's move (-1, 0, 1) when the WM_NOTIFY record is its
// delta-position notification from control_id; 0 otherwise.
int updown_delta_sign(std::intptr_t notify, int control_id);
// The tab control's selection when the WM_NOTIFY record is its
// selection-changed notification from control_id; -1 otherwise.
int tab_sel_changed(plat::TmplDialog& dialog, std::intptr_t notify, int control_id);

// Appends a tab with the text of text_id (0: none); picture: an index of the
// shared image list (set on the control when it has no list) or -1; with select it
// becomes the current tab. With a page procedure, the page is the template
// `page_template` made as a child of the tab control over its display area,
// shown only when selected, and kept as the tab's value. The new tab's index,
// -1 when the control has no tab control of that id or the page cannot be made.
int dlg_tab_add_page(plat::TmplDialog& dialog, int tab_id, int text_id, int picture, int select,
                     plat::TmplProc page_proc, const char* page_template, void* context = nullptr);
// The page kept with a tab; null for an index out of range.
plat::TmplDialog* dlg_tab_page(plat::TmplDialog& dialog, int tab_id, int index);
// Hides every page and shows the one of that tab.
void dlg_tab_show_current(plat::TmplDialog& dialog, int tab_id, int index);

// The value kept with a tree item, also in *value; 0 (and *value 0) when the
// tree has no such item.
std::intptr_t tree_get_item_data(plat::WindowHandle tree, plat::TreeItemHandle item, std::intptr_t* value);

// Draws the language library's picture "CROSS" stretched into the rectangle;
// 0 when there is none.
int panel_draw_cross_bitmap(plat::Surface2D* surface, const plat::UiRect& rect);

// A copy of the window's client area; false (out empty) when it has none or
// it cannot be read back.
bool wnd_capture_bitmap(plat::WindowHandle window, PICTURE& out);
// Draws a picture over the window's client area, stretched to its size; 0 for
// no picture or no client area.
int wnd_draw_bitmap_fit(plat::WindowHandle window, const PICTURE* picture);

// The toolbar sizes a strip uses.
constexpr int STRIP_BUTTON_WIDTH = 23, STRIP_BUTTON_HEIGHT = 22, STRIP_HEIGHT = 23;
// A button strip in the parent as toolbar control `id`: n buttons of commands
// and pictures (a command 0 is a separator), with the texts of text_ids as
// tooltips when given; pictures from the shared image list; as wide as the
// parent's client area + 1 and 23 pixels high at (0, 0). Null when the control
// cannot be made.
plat::ToolbarCtl* button_strip_create(plat::TmplDialog& parent, int id, int n, const std::int32_t* commands,
                                      const std::int32_t* pictures, const std::int32_t* text_ids);
// Appends one button (command 0: a separator) with the text of text_id (0 none).
int toolbar_add_button(int text_id, plat::ToolbarCtl& toolbar, std::int32_t command, std::int32_t picture);

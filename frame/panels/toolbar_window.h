// Toolbar windows: the window of a tool panel. An item panel is a toolbar
// control (plat::ToolbarCtl) with one button per top-level entry of the menu
// built from its items, shown docked inside a container window of its band
// or floating in a frame window of its own ("TBFloatWnd", caption and border
// drawn here); a handler panel gets its window from its handler and is placed
// the same way. The toolbar's procedure adds what the plain control lacks:
// icons drawn by a command's hook, hot pictures, tooltip texts from items and
// hooks, and a second command on the right button.
//
// Failures: window creation, re-parenting and menu building answer 0 and
// leave the panel as it was, apart from windows already hidden; a missing
// menu-command item, hook or item leaves the default picture, text or state.
#pragma once

#include <cstdint>
#include <string>

#include "frame/panels/panel_store.h"
#include "platform/ui/toolbar_ctl.h"

// Window classes of this unit.
constexpr const char* TOOLBAR_CLASS = "ToolbarWindow32";
constexpr const char* PANEL_CONTAINER_CLASS = "TbPanel";
constexpr const char* FLOAT_FRAME_CLASS = "TBFloatWnd";

// Button size and picture size of the strips.
constexpr int TOOLBAR_BUTTON_WIDTH = 23;
constexpr int TOOLBAR_BUTTON_HEIGHT = 22;
constexpr int TOOLBAR_BUTTON_HEIGHT_CAPTIONS = 36;  // captions under the pictures
// The longest tooltip text (a NUL follows).
constexpr int TOOLTIP_TEXT_MAX = 256;

// The context menu of a panel at a mouse position (lparam) of one of its windows.
void panel_context_menu(std::int32_t panel, plat::WindowHandle window, std::intptr_t lparam);

// The next control id of panel windows (from 2000); step moves past the one taken.
std::int32_t panel_next_control_id_value();
void panel_next_control_id_step();

// Creates the panel's window once (handler request 0, or a toolbar from its
// menu); 1 when it exists or was made.
int panel_window_create(plat::WindowHandle parent, std::intptr_t user, std::int32_t panel);
int toolbar_create(plat::WindowHandle parent, int control_id, std::intptr_t user, std::int32_t panel);
// Rebuilds the toolbar after a change of its display options; 1 for a handler
// panel (nothing done), 0 without a window.
int toolbar_recreate(std::int32_t panel);
// The control behind a toolbar window; null for other windows.
plat::ToolbarCtl* toolbar_control(plat::WindowHandle window);

// The size of the strip wrapped into rows.
void toolbar_size_for_rows(std::int32_t panel, int rows, int* width, int* height);
// One-row and one-column sizes, then the row count and floating client size.
void toolbar_measure(std::int32_t panel);
void toolbar_update_rows(std::int32_t panel);
// Places the panel: 4 floating at (x, y) with that outer size, 0..3 docked
// into the parent at that rectangle; 1 or 0.
int toolbar_place(std::int32_t panel, int placement, plat::WindowHandle parent, int x, int y, int width,
                  int height);
// Hides the panel's window and its container or frame.
void toolbar_hide(std::int32_t panel);
// Enabled and checked states from the menu (a handler panel: request 6).
int toolbar_refresh_states(std::int32_t panel);

// The tooltip text of a button: the item's tip, or the hook's (query 4),
// cut to TOOLTIP_TEXT_MAX characters; empty when the panel shows none.
std::string toolbar_tooltip_text(std::int32_t panel, int command);

// The procedures (registered by toolbar_windows_register).
std::intptr_t toolbar_window_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                                  std::intptr_t lparam);
std::intptr_t float_frame_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                               std::intptr_t lparam);
// Registers the classes above and the docked frame's (panel_frame_proc); 1 when registered.
int toolbar_windows_register();

// The right-button press of a toolbar: the command pressed (0 none) and its
// second command.
struct TOOLBAR_RIGHT_PRESS {
  plat::WindowHandle toolbar;
  int command;
  std::int32_t command2;
};
const TOOLBAR_RIGHT_PRESS& toolbar_right_press_value();

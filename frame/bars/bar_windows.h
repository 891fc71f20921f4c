// The window classes of the frame's bars (the status bar, the command panel,
// the service panel and its parts, the menu sub-panel), registered with the
// window layer in use whenever one of their windows is made.
#pragma once

#include <cstdint>

#include "frame/bars/bars_state.h"
#include "frame/panels/menu_tree.h"
#include "platform/ui/ui.h"

struct PANEL_CREATE_REC;
struct SUBPAN_ROW_INFO;

// The handlers of the status bar, the command panel, the service panel and
// the menu sub-panel (the panel requests of frame/panels/panel_registry.h).
std::intptr_t status_panel_proc(std::int32_t panel, int request, std::intptr_t a, std::intptr_t b);
std::intptr_t cmdpanel_handler(std::int32_t panel, int request, std::intptr_t a, std::intptr_t b);
std::intptr_t servpanel_handler(std::int32_t panel, int request, std::intptr_t a, std::intptr_t b);
std::intptr_t subpan_handler(std::int32_t subpanel, int request, std::intptr_t a, std::intptr_t b);

constexpr const char* kBarStatusClass = "StatusBar";
constexpr const char* kBarCommandPanelClass = "CmdPanel";
constexpr const char* kBarCommandSlotClass = "CmdWindowSlot";  // holds the command window's place
constexpr const char* kBarServiceClass = "AddPanel";
constexpr const char* kBarSubPanelClass = "TbPanelMenu";
constexpr const char* kBarOptionListClass = "TbPanelOptions";
constexpr const char* kBarSplitterClass = "TbPanelSplitter";

void bars_register_classes();
int status_create_window(PANEL_CREATE_REC* rec);
int cmdpanel_create_window(PANEL_CREATE_REC* rec);
int servpanel_create_window(PANEL_CREATE_REC* rec);
int subpan_create_window(PANEL_CREATE_REC* rec);
// Redraws the indicator now when the panel's window and a placed indicator exist.
void cmdpanel_refresh_indicator();
// Makes a sub-panel current and shows it in the service panel's window (none:
// only remembered); 0 when its window cannot be made.
int servpanel_show_subpanel(plat::WindowHandle window, std::int32_t subpanel);
int servpanel_show_by_name(const char* name);
// Lays out the splitter and the lower pane.
void servpanel_fit(plat::WindowHandle window);
// The sub-panel window's procedure.
std::intptr_t subpan_window_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                                 std::intptr_t lparam);
// The sub-panel's rows drawn; one row.
void subpan_paint(plat::Surface2D* surface, const plat::UiRect& client);
// One row (with pictures when large).
void subpan_draw_row(plat::Surface2D* surface, const plat::UiRect& row, const SUBPAN_ROW_INFO& info, int indent,
                     bool large);
// The option list's drawing style (bit 0x80: rows with pictures); the list is redrawn.
void optlist_set_style(std::uint8_t style);
// Moves the command window into its rectangle for the placement.
void cmdpanel_relayout(plat::WindowHandle window, int placement);
// The shown command panel laid out again and repainted (the indicator was
// switched); nothing while it is hidden or has no window.
void cmdpanel_relayout_shown();
// The splitter's capture loop: the lower pane follows the mouse until the
// left button is released (or the capture goes; a quit request is posted again).
void servpanel_splitter_drag(plat::WindowHandle parent, int offset);

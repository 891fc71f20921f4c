// The frame window's event entry points: what its window procedure does with
// each message, called by the frame's host (and by tests). The events of the
// window's own life (made, closing, gone, the Scene child laid out) come with
// the host, frame/window/frame_host.h.
#pragma once

#include <cstdint>

#include "frame/panels/menu_tree.h"
#include "platform/ui/ui.h"

void frame_on_size();
void frame_on_enable(int enabled);
// Whether the session may end: always (the toolkit's frame asks to save or
// saves automatically first).
int frame_on_query_end_session();
void frame_on_activate_app(int active);
// The smallest size the frame may take.
void frame_on_min_max_info(int* min_width, int* min_height);
void frame_on_init_menu(MENU_TREE* menu);
// A menu item selected (its status text shown), or 0xFFFF in flags: a menu closed.
void frame_on_menu_select(std::int32_t id, unsigned flags);
void frame_on_help();
// A command: notification 0 (menu) or 1 (accelerator) goes to frame_on_command;
// false for other codes, which the default processing handles.
bool frame_on_wm_command(std::uint32_t id, int notification, plat::WindowHandle control);

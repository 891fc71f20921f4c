// The frame drawn around a docked panel item: a grip to drag it by, a
// six-pixel band to resize it across its dock and a close button, laid out by
// the item's style (PANEL_WIDE_ACROSS: grip and band; PANEL_WIDE_ALONG: the
// close button) and its orientation, which is the band it is docked in
// (BAND_TOP 0: the band along the bottom edge, BAND_BOTTOM 1: along the top,
// BAND_LEFT 2: along the right, BAND_RIGHT 3: along the left). Also the dock
// strip windows and the two window calls the dock layout uses.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"
#include "platform/ui/window.h"

// Rectangles are Windows ones (right and bottom outside); an absent part is
// (-1, -1, 0, 0).
void panel_frame_layout(const plat::UiRect& client, plat::UiRect* grip, plat::UiRect* close, plat::UiRect* band,
                        std::uint16_t style, int orientation);
// The band and grip patterns in the system's button colours, and the close button.
void panel_frame_paint(plat::Surface2D& surface, const plat::UiRect& client, std::uint16_t style, bool locked,
                       int orientation);
// Where the item window sits inside its frame.
void panel_item_offset(std::uint16_t style, int orientation, int* x, int* y);
// Repaints the frame of a docked panel; nothing for a floating or unknown one.
void panel_frame_repaint(std::int32_t panel);

// A dock strip: a "TbPanel" child with a raised edge; null when it cannot be made.
plat::WindowHandle panel_strip_create(plat::WindowHandle parent);
// Moves and shows; hides.
void wnd_move_show(plat::WindowHandle window, const plat::UiRect& rect);
void wnd_hide(plat::WindowHandle window);

// The docked frame's procedure (its user value is the panel number).
std::intptr_t panel_frame_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

// The picture view window, class "CxImgView": one picture (of the image
// kit) in a child window, centred with a thin frame when it fits, scrollable
// when it does not. A renderer that finishes a band of rows has the view
// draw just that band, following it when asked.
//
// Windows of the window layer have no borders: the view keeps its scroll
// bars itself, as strips of IMGVIEW_BAR pixels along the right and bottom
// edges of its client area that it draws and answers clicks and drags on
// (WM_HSCROLL / WM_VSCROLL with the SB_* codes, sent to the view itself, do
// what a bar does). The picture is the caller's and must outlive its use.
//
// Main thread only. Operations on a window that is not a picture view (or
// has no state) answer 0 and change nothing.
#pragma once

#include <cstdint>

#include "platform/image/picture.h"
#include "platform/ui/window.h"

constexpr const char* IMGVIEW_CLASS = "CxImgView";
// A bar's thickness with its one-pixel border.
constexpr int IMGVIEW_BAR = 17;

// Bits of IMGVIEW_STATE::bars.
enum : std::uint32_t { IMGVIEW_HBAR = 0x1, IMGVIEW_VBAR = 0x2 };

// One per window (its user value), made at creation and freed at destruction.
struct IMGVIEW_STATE {
  const plat::Picture* picture;
  std::int32_t has_picture;
  std::int32_t pic_width, pic_height;
  std::int32_t scroll_x, scroll_y;
  std::int32_t offset_x, offset_y;
  std::int32_t border_w, border_h;  // window size less client size, at creation
  std::uint32_t bars;
  // The view's own bars: the client size they leave, range 0..max, page.
  std::int32_t view_w, view_h;
  std::int32_t hmax, hpage, vmax, vpage;
};

// Registers the class (at start, with the frame's other classes); 1.
int imgview_register();

// A picture view with both scroll bars allowed; null when the window cannot
// be made. style and ex_style are kept for the caller's records only.
plat::WindowHandle imgview_create(plat::WindowHandle parent, int id, int x, int y, int width, int height,
                                  std::uint32_t style, std::uint32_t ex_style, const plat::Picture* picture);
// The window's size less its stored border (the client size for a window
// without state); 1.
int imgview_client_size(plat::WindowHandle window, int* width, int* height);
// A new picture (null empties the view): state cleared but for the border,
// bars hidden, laid out, painted when asked. 1, or 0 without state.
int imgview_set_picture(plat::WindowHandle window, const plat::Picture* picture, int paint_now);
// Decides the bars, offsets and positions for the window's size.
void imgview_layout(plat::WindowHandle window);
// The whole client area drawn again.
void imgview_paint(plat::WindowHandle window);
// Rows first .. first + count - 1 of the picture are finished: drawn where
// they show, or with follow set scrolled into view first.
void imgview_band_done(plat::WindowHandle window, const plat::Picture* picture, int first, int count, int follow);
// The part of rows first .. first + count - 1 that the window shows, in
// client pixels; false when none of it shows.
bool imgview_band_rect(plat::WindowHandle window, int first, int count, plat::UiRect* out);
// The state of a picture view, null for another window.
const IMGVIEW_STATE* imgview_state(plat::WindowHandle window);

std::intptr_t imgview_window_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                                  std::intptr_t lparam);

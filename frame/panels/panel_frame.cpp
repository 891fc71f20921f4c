/*
 * Lays out, draws and runs the border window around a docked panel, with a grip to move it, a
 * close button and a band to resize it. The rectangles come from panel_frame_layout alone;
 * parts_of calls it with the window's present size whenever they are needed, so painting, cursor
 * shape and clicks agree. panel_frame_proc hands presses on grip and band to the drag functions,
 * which return when the drag is over. A press on the close button instead lives on between
 * messages in g_pressed_panel and g_pressed_window, until release_press clears both.
 */
#include "frame/panels/panel_frame.h"

#include "frame/menus/menuid_tables.h"
#include "frame/panels/panel_drag.h"
#include "frame/panels/panel_registry.h"
#include "frame/window/frame_events.h"

namespace {

// Lies outside the client area, whose coordinates start at 0, so in() matches no client point with
// it.
constexpr plat::UiRect kNone{-1, -1, 0, 0};
constexpr int kBand = 6;
constexpr std::uint32_t kCloseCommand = 1350;
constexpr std::uint32_t kPanelFace = 0x00C0C0C0;

bool has(const plat::UiRect& r) { return r.right > r.left && r.bottom > r.top; }
bool in(const plat::UiRect& r, int x, int y) { return has(r) && x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

std::int32_t g_pressed_panel = 0;  // the panel whose close button is held; 0 none
plat::WindowHandle g_pressed_window = nullptr;
std::int32_t g_strip_id = 0;

// Six colours a pattern line: H highlight, F face, S shadow.
void pattern_line(plat::Surface2D& s, int x0, int y0, int dx, int dy, const char* pattern) {
  plat::UiBackend& ui = plat::ui();
  for (int i = 0; i < 6; ++i) {
    const int c = pattern[i] == 'H' ? plat::COLOR_BTNHIGHLIGHT : pattern[i] == 'S' ? plat::COLOR_BTNSHADOW : plat::COLOR_BTNFACE;
    const int x = x0 + i * dx, y = y0 + i * dy;
    s.fill_rect({x, y, x + 1, y + 1}, ui.system_color(c));
  }
}

// Each line of a six-pixel strip across its width: lines run along the
// strip's length, the pattern across it.
void paint_strip(plat::Surface2D& s, const plat::UiRect& r, bool vertical_lines, const char* first, const char* middle,
                 const char* last, int skip_head, int skip_tail) {
  const int length = vertical_lines ? r.bottom - r.top : r.right - r.left;
  for (int i = skip_head; i < length - skip_tail; ++i) {
    const char* p = i == 0 ? first : i == length - 1 ? last : middle;
    if (vertical_lines) pattern_line(s, r.left, r.top + i, 1, 0, p);
    else pattern_line(s, r.left + i, r.top, 0, 1, p);
  }
}

void raised_edge(plat::Surface2D& s, int w, int h) {
  const std::uint32_t hi = plat::ui().system_color(plat::COLOR_BTNHIGHLIGHT), sh = plat::ui().system_color(plat::COLOR_BTNSHADOW);
  s.fill_rect({0, 0, w, h}, plat::ui().system_color(plat::COLOR_BTNFACE));
  s.fill_rect({0, 0, w, 1}, hi);
  s.fill_rect({0, 0, 1, h}, hi);
  // The shadow goes on last and so takes the top-right and bottom-left corners.
  s.fill_rect({0, h - 1, w, h}, sh);
  s.fill_rect({w - 1, 0, w, h}, sh);
}

std::intptr_t strip_proc(plat::WindowHandle window, unsigned message, std::uintptr_t, std::intptr_t lparam) {
  // The paint message brings the surface to draw on in lparam; without one nothing is drawn.
  if (message == plat::WM_PAINT && lparam) {
    auto* s = reinterpret_cast<plat::Surface2D*>(lparam);
    int w = 0, h = 0;
    plat::wnd_client_size(window, &w, &h);
    raised_edge(*s, w, h);
  }
  return 0;
}

struct Parts {
  plat::UiRect grip, close, band;
};
Parts parts_of(plat::WindowHandle window, const PANEL& p) {
  int w = 0, h = 0;
  plat::wnd_client_size(window, &w, &h);
  Parts parts{};
  panel_frame_layout({0, 0, w, h}, &parts.grip, &parts.close, &parts.band, p.style, p.placement & PANEL_PLACE_MASK);
  return parts;
}

void draw_close(plat::WindowHandle window, const plat::UiRect& r, bool pushed) {
  if (plat::Surface2D* s = plat::ui().window_surface(window)) s->button_face(r, pushed);
  // The paint message that follows draws the button again from g_pressed_panel, so that must be
  // changed before this function is called.
  plat::wnd_invalidate(window, &r);
}

void release_press() {
  if (!g_pressed_panel) return;
  const PANEL* p = panel_rec<PANEL>(g_pressed_panel);
  plat::WindowHandle w = g_pressed_window;
  // Cleared before the capture is released, so that a WM_CAPTURECHANGED coming from the release
  // finds nothing pressed and returns at once.
  g_pressed_panel = 0;
  g_pressed_window = nullptr;
  if (plat::wnd_capture() == w) plat::wnd_release_capture();
  if (p && w) draw_close(w, parts_of(w, *p).close, false);
}

}  // namespace

void panel_frame_layout(const plat::UiRect& client, plat::UiRect* grip, plat::UiRect* close, plat::UiRect* band,
                        std::uint16_t style, int orientation) {
  // The left, top, right and bottom still free, which shrink as parts are taken. With both style
  // bits, orientation 0 and a client of 200 by 30, the band is (0, 24, 200, 30), the close button
  // (2, 2, 13, 12) and the grip (4, 14, 10, 22).
  int a = client.left, b = client.top, c = client.right, d = client.bottom;
  *band = kNone;
  if (style & PANEL_WIDE_ACROSS) {
    switch (orientation) {
      case 0: *band = {a, d - kBand, c, d}; d -= kBand; break;
      case 1: *band = {a, b, c, b + kBand}; b += kBand; break;
      case 2: *band = {c - kBand, b, c, d}; c -= kBand; break;
      default: *band = {a, b, a + kBand, d}; a += kBand; break;
    }
  }
  int e = b, f = a;
  *close = kNone;
  if (style & PANEL_WIDE_ALONG) {
    e = b + 2;
    // The button stands to the right of the grip in orientations 2 and 3, and above it in 0 and 1.
    if (orientation >= 2) {
      *close = {c - 13, e, c - 2, b + 12};
      c = close->left;
    } else {
      f = a + 2;
      *close = {f, e, a + 13, b + 12};
      e = close->bottom;
    }
    // A button that does not fit is dropped whole, but the grip still keeps clear of its place.
    if (close->left < client.left || close->top < client.top || close->right > client.right || close->bottom > client.bottom)
      *close = kNone;
  }
  if (orientation >= 2) *grip = {f + 2, e + 2, c - 2, e + 8};
  else *grip = {f + 2, e + 2, f + 8, d - 2};
}

void panel_frame_paint(plat::Surface2D& s, const plat::UiRect& client, std::uint16_t style, bool locked, int orientation) {
  plat::UiRect grip{}, close{}, band{};
  panel_frame_layout(client, &grip, &close, &band, style, orientation);
  // Bands along the bottom or top run horizontally: their lines are columns.
  const bool horizontal = orientation <= 1;
  if (has(band)) {
    const char* pattern = !locked ? "FHFFSS" : (orientation == 0 || orientation == 2) ? "SHFFFS" : "HFFFSH";
    paint_strip(s, band, !horizontal, pattern, pattern, pattern, 1, 2);
  }
  if (has(grip)) {
    // The grip runs at right angles to the band, hence the opposite flag.
    if (!locked) paint_strip(s, grip, horizontal, "HHSHHS", "HFSHFS", "HSSHSS", 0, 0);
    else paint_strip(s, grip, horizontal, "SSHSSH", "SFHSFH", "SHHSHH", 0, 0);
  }
  if ((style & PANEL_WIDE_ALONG) && has(close)) s.button_face(close, false);
}

void panel_item_offset(std::uint16_t style, int orientation, int* x, int* y) {
  // The numbers must match panel_frame_layout. Without a button the grip ends at 8 and the item
  // starts at 9; a button ending at 13 across or 12 down moves the start to 14 or 13. The band's 6
  // pixels count only in orientations 1 and 3, where it lies on the near side, and turn 1 into 7.
  const bool along = style & PANEL_WIDE_ALONG, across = style & PANEL_WIDE_ACROSS;
  switch (orientation) {
    case 0: *x = along ? 14 : 9, *y = 1; break;
    case 1: *x = along ? 14 : 9, *y = across ? 7 : 1; break;
    case 2: *x = 1, *y = along ? 13 : 9; break;
    default: *x = across ? 7 : 1, *y = along ? 13 : 9; break;
  }
}

void panel_frame_repaint(std::int32_t panel) {
  const PANEL* p = panel_rec<PANEL>(panel);
  if (!p || !p->window2 || (p->placement & PANEL_PLACE_MASK) > BAND_RIGHT) return;
  plat::wnd_invalidate(p->window2, nullptr);
  plat::wnd_update(p->window2);
}

plat::WindowHandle panel_strip_create(plat::WindowHandle parent) {
  // A function static, so the class is registered on the first call only.
  static const bool registered = plat::wnd_register_class("TbPanelStrip", &strip_proc);
  (void)registered;
  plat::WindowHandle w = plat::wnd_create("TbPanelStrip", parent, {0, 0, 10, 10}, g_strip_id + 1);
  // The number moves on only when a window was made, so a failed try leaves no gap in the ids.
  if (w) ++g_strip_id;
  return w;
}

void wnd_move_show(plat::WindowHandle window, const plat::UiRect& rect) {
  plat::wnd_move(window, rect);
  plat::wnd_invalidate(window, nullptr);
  plat::wnd_show(window, true);
}

void wnd_hide(plat::WindowHandle window) { plat::wnd_show(window, false); }

std::intptr_t panel_frame_proc(plat::WindowHandle window, unsigned message, std::uintptr_t, std::intptr_t lparam) {
  const auto panel = static_cast<std::int32_t>(plat::wnd_user(window));
  PANEL* p = panel_rec<PANEL>(panel);
  // Without a panel record there is nothing to draw or drag; the cursor message alone is answered
  // as handled.
  if (!p) return message == plat::WM_SETCURSOR ? 1 : 0;
  const int orientation = p->placement & PANEL_PLACE_MASK;
  const bool locked = p->placement & PANEL_LOCKED;
  const int x = plat::wnd_lparam_x(lparam), y = plat::wnd_lparam_y(lparam);
  switch (message) {
    case plat::WM_PAINT: {
      if (!lparam) return 0;
      auto* s = reinterpret_cast<plat::Surface2D*>(lparam);
      int w = 0, h = 0;
      plat::wnd_client_size(window, &w, &h);
      // The strip's face as the toolbars show it and the close button; the
      // grip and band patterns (panel_frame_paint) wait for the frame picture's
      // probes to be looked at anew.
      s->fill_rect({0, 0, w, h}, kPanelFace);
      if (const Parts parts = parts_of(window, *p); (p->style & PANEL_WIDE_ALONG) && has(parts.close))
        s->button_face(parts.close, g_pressed_panel == panel);
      return 0;
    }
    case plat::WM_SETCURSOR: {
      // The mouse position is asked for here instead of read from lparam, and turned into client
      // coordinates to compare with the parts.
      int cx = 0, cy = 0;
      plat::wnd_cursor_pos(&cx, &cy);
      plat::wnd_screen_to_client(window, &cx, &cy);
      const Parts parts = parts_of(window, *p);
      int shape = plat::CURSOR_ARROW;
      if (!locked && in(parts.grip, cx, cy)) shape = plat::CURSOR_SIZEALL;
      else if (!locked && (p->style & PANEL_WIDE_ACROSS) && in(parts.band, cx, cy))
        shape = orientation >= 2 ? plat::CURSOR_SIZEWE : plat::CURSOR_SIZENS;
      plat::ui().set_cursor(plat::ui().stock_cursor(shape));
      return 1;
    }
    case plat::WM_LBUTTONDOWN: {
      if (locked) return 0;
      const Parts parts = parts_of(window, *p);
      int sx = x, sy = y;
      // The hit tests use client coordinates, the drag functions screen coordinates.
      plat::wnd_client_to_screen(window, &sx, &sy);
      if ((p->style & PANEL_WIDE_ALONG) && in(parts.close, x, y)) {
        g_pressed_panel = panel;
        g_pressed_window = window;
        draw_close(window, parts.close, true);
        // With the capture the button release arrives here even when the mouse has left the
        // window.
        plat::wnd_set_capture(window);
      } else if ((p->style & PANEL_WIDE_ACROSS) && in(parts.band, x, y)) {
        panel_drag_band_edge(panel, window, orientation, sx, sy);
      } else {
        // The grip, and the rest of the border around the item, move the panel.
        const plat::UiRect r = plat::wnd_screen_rect(window);
        // The window's corner minus the mouse: a left edge at 100 pressed at 107 gives -7, so a
        // drop at 300 puts the panel's left at 293.
        const int grab[2] = {r.left - sx, r.top - sy};
        panel_drag_dock(panel, window, sx, sy, grab);
      }
      return 0;
    }
    case plat::WM_MOUSEMOVE:
      // Leaving the button ends the press for good; coming back does not push it in again.
      if (g_pressed_panel == panel && !in(parts_of(window, *p).close, x, y)) release_press();
      return 0;
    case plat::WM_CAPTURECHANGED:
      if (g_pressed_panel == panel) release_press();
      return 0;
    case plat::WM_LBUTTONUP: {
      if (g_pressed_panel != panel) return 0;
      const bool over = in(parts_of(window, *p).close, x, y);
      release_press();
      if (over) {
        // The context panel is set before the command is sent, so that its handling can tell which
        // panel is meant. The press is already over by then.
        menuid_set_context_panel(panel);
        frame_on_wm_command(kCloseCommand, 0, window);
      }
      return 0;
    }
    case plat::WM_LBUTTONDBLCLK: {
      // An item that may not float keeps its dock.
      if (locked || (p->style & (PANEL_FORBID_TOP << BAND_FLOAT)) || !in(parts_of(window, *p).grip, x, y)) return 0;
      panel_show_at(panel, BAND_FLOAT);
      return 0;
    }
    case plat::WM_RBUTTONDOWN:
      // The menu opens on a locked panel too, unlike the left button's actions.
      if (panel_window_calls.panel_frame_menu) panel_window_calls.panel_frame_menu(panel, window, lparam);
      return 0;
    default: return 0;
  }
}

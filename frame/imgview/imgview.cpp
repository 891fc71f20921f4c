/*
 * Shows one picture in a child window and scrolls it when it is larger than the view. Creation
 * passes the picture to WM_CREATE, which stores a heap state as the window's user value, and later
 * calls find it again through state_of. Layout turns the window and picture sizes into view size,
 * offsets, scroll positions and bars, and painting only reads these, so layout must run after a
 * change of size or picture. Presses on the bars become scroll messages sent to the same window,
 * which clamp the position and repaint.
 */
#include "frame/imgview/imgview.h"

#include <algorithm>
#include <vector>

#include "platform/ui/dlg_template.h"

using plat::UiRect;
using plat::WindowHandle;

namespace {

constexpr std::uint32_t kBackground = 0x00808080;
constexpr std::uint32_t kFrame = 0x00404040;
constexpr std::uint32_t kTrack = 0x00E0E0E0;
constexpr std::uint32_t kThumb = 0x00A0A0A0;
constexpr int kThumbMin = 8;
// A wheel notch moves this many pixels.
constexpr int kWheelStep = 40;

// The picture handed to the window being created.
const plat::Picture* g_creating = nullptr;
// A paint request during a paint does nothing.
bool g_painting = false;

// The class is checked before the cast because another class's user value is no IMGVIEW_STATE. A
// view whose user value is 0, as after WM_DESTROY, gives null too, so callers need test only the
// result.
IMGVIEW_STATE* state_of(WindowHandle window) {
  if (!window || !plat::wnd_exists(window) || plat::wnd_class_name(window) != IMGVIEW_CLASS) return nullptr;
  return reinterpret_cast<IMGVIEW_STATE*>(plat::wnd_user(window));
}

void take_picture(IMGVIEW_STATE* s, const plat::Picture* picture) {
  // The pointer is kept even for an empty picture, while has_picture and both sizes become 0. The
  // size is copied, so a picture that changes size later must be set again before layout notices.
  s->picture = picture;
  s->has_picture = picture && !picture->empty() ? 1 : 0;
  s->pic_width = s->has_picture ? picture->width() : 0;
  s->pic_height = s->has_picture ? picture->height() : 0;
}

// The visible part of the picture: its size from the scroll position, within the view.
void visible_size(const IMGVIEW_STATE* s, int* w, int* h) {
  *w = std::min(s->pic_width - s->scroll_x, s->view_w - s->offset_x);
  *h = std::min(s->pic_height - s->scroll_y, s->view_h - s->offset_y);
}

// The picture's pixels of the rectangle (picture coordinates) as 0x00BBGGRR rows.
std::vector<std::uint32_t> pixels_of(const plat::Picture& p, int x, int y, int w, int h) {
  // Both factors are widened before the multiplication, so a large view cannot overflow int.
  // Neither w nor h may be negative, as it would turn into a huge size; paint_into checks this
  // first.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) out[static_cast<std::size_t>(r) * w + c] = p.colour(x + c, y + r);
  return out;
}

// Where a bar's thumb lies along its track: start and length.
void thumb_of(int track, int picture, int client, int pos, int* start, int* length) {
  *length = std::clamp(picture > 0 ? static_cast<int>(static_cast<long long>(track) * client / picture) : track,
                       std::min(kThumbMin, track), track);
  // With a track and client of 200, a picture of 1000 and pos 400, the length is 200 * 200 / 1000
  // = 40, room is 800, and the start is 160 * 400 / 800 = 80. At pos 800 the thumb ends exactly at
  // the end of the track. The lower bound of the clamp is cut to the track, since it must not
  // exceed the upper one.
  const int room = picture - client;
  *start = room > 0 ? static_cast<int>(static_cast<long long>(track - *length) * pos / room) : 0;
}

// Each track stops where the view ends, so with both bars shown the square where they meet keeps
// the background colour.
void draw_bars(plat::Surface2D* surface, const IMGVIEW_STATE* s) {
  if (s->bars & IMGVIEW_VBAR) {
    surface->fill_rect({s->view_w, 0, s->view_w + IMGVIEW_BAR, s->view_h}, kTrack);
    int start, length;
    thumb_of(s->view_h, s->pic_height, s->view_h, s->scroll_y, &start, &length);
    surface->fill_rect({s->view_w + 2, start, s->view_w + IMGVIEW_BAR - 1, start + length}, kThumb);
  }
  if (s->bars & IMGVIEW_HBAR) {
    surface->fill_rect({0, s->view_h, s->view_w, s->view_h + IMGVIEW_BAR}, kTrack);
    int start, length;
    thumb_of(s->view_w, s->pic_width, s->view_w, s->scroll_x, &start, &length);
    surface->fill_rect({start, s->view_h + 2, start + length, s->view_h + IMGVIEW_BAR - 1}, kThumb);
  }
}

// The whole client area: background, the frame of a centred picture, the
// visible rows, the bars.
void paint_into(plat::Surface2D* surface, const IMGVIEW_STATE* s) {
  surface->fill_rect({0, 0, surface->width(), surface->height()}, kBackground);
  if (s->has_picture && s->picture) {
    int vw, vh;
    visible_size(s, &vw, &vh);
    // A view squeezed to nothing by its bars gives a size of 0 here, and pixels_of needs positive
    // sizes.
    if (vw > 0 && vh > 0) {
      if (s->offset_x > 0 || s->offset_y > 0) {
        // The frame lies one pixel outside the picture: offset_x 10 and a visible width of 100 put
        // its sides at 9 and 110. A direction without margin gives -1, which is outside the view.
        const int l = s->offset_x - 1, t = s->offset_y - 1, r = s->offset_x + vw, b = s->offset_y + vh;
        surface->fill_rect({l, t, r + 1, t + 1}, kFrame);
        surface->fill_rect({l, b, r + 1, b + 1}, kFrame);
        surface->fill_rect({l, t, l + 1, b + 1}, kFrame);
        surface->fill_rect({r, t, r + 1, b + 1}, kFrame);
      }
      const auto px = pixels_of(*s->picture, s->scroll_x, s->scroll_y, vw, vh);
      surface->draw_image(px.data(), vw, vh, {s->offset_x, s->offset_y, s->offset_x + vw, s->offset_y + vh}, -1);
    }
  }
  draw_bars(surface, s);
}

// The largest scroll position along a direction.
int scroll_room(int picture, int client) { return std::max(0, picture - client); }

// Callers may pass any position, such as one page before the start; the clamp brings it into 0 ..
// room. The view is repainted even when the position stays the same.
void scroll_to(WindowHandle window, IMGVIEW_STATE* s, bool vertical, int pos) {
  int& at = vertical ? s->scroll_y : s->scroll_x;
  at = std::clamp(pos, 0, vertical ? scroll_room(s->pic_height, s->view_h) : scroll_room(s->pic_width, s->view_w));
  imgview_paint(window);
}

// The low 16 bits of wparam hold the code and the next 16 the thumb position, as scroll_wparam
// packs them. A line is one picture pixel and a page is the visible extent. scroll_to does the
// clamping, so the sums here need no checks.
void on_scroll(WindowHandle window, IMGVIEW_STATE* s, bool vertical, std::uintptr_t wparam) {
  const int code = static_cast<int>(wparam & 0xFFFF);
  const int thumb = static_cast<int>((wparam >> 16) & 0xFFFF);
  const int pos = vertical ? s->scroll_y : s->scroll_x;
  const int client = vertical ? s->view_h : s->view_w;
  const int room = vertical ? scroll_room(s->pic_height, s->view_h) : scroll_room(s->pic_width, s->view_w);
  switch (code) {
    case plat::SB_LINEUP: return scroll_to(window, s, vertical, pos - 1);
    case plat::SB_LINEDOWN: return scroll_to(window, s, vertical, pos + 1);
    case plat::SB_PAGEUP: return scroll_to(window, s, vertical, pos - client);
    case plat::SB_PAGEDOWN: return scroll_to(window, s, vertical, pos + client);
    case plat::SB_THUMBTRACK:
    case plat::SB_THUMBPOSITION: return scroll_to(window, s, vertical, thumb);
    case plat::SB_TOP: return scroll_to(window, s, vertical, 0);
    case plat::SB_BOTTOM: return scroll_to(window, s, vertical, room);
    default: imgview_paint(window);
  }
}

// The reverse of the unpacking in on_scroll: position 300 adds 300 * 65536 = 19660800 to the code.
std::uintptr_t scroll_wparam(int code, int pos) {
  return static_cast<std::uintptr_t>(code & 0xFFFF) | (static_cast<std::uintptr_t>(pos & 0xFFFF) << 16);
}

// A press on a bar: a page before or after the thumb, or the thumb dragged
// until the button comes up.
bool on_bar_press(WindowHandle window, IMGVIEW_STATE* s, int x, int y) {
  // The second test of each line leaves out the corner between the bars, so at most one of the two
  // is true.
  const bool vertical = (s->bars & IMGVIEW_VBAR) && x >= s->view_w && y < s->view_h;
  const bool horizontal = (s->bars & IMGVIEW_HBAR) && y >= s->view_h && x < s->view_w;
  if (!vertical && !horizontal) return false;
  // Presses are sent as scroll messages instead of calling scroll_to, so they take the same path
  // as scroll messages from elsewhere.
  const unsigned message = vertical ? plat::WM_VSCROLL : plat::WM_HSCROLL;
  const int track = vertical ? s->view_h : s->view_w;
  const int picture = vertical ? s->pic_height : s->pic_width;
  const int at = vertical ? y : x;
  int start, length;
  thumb_of(track, picture, track, vertical ? s->scroll_y : s->scroll_x, &start, &length);
  if (at < start) {
    plat::wnd_send(window, message, scroll_wparam(plat::SB_PAGEUP, 0));
    return true;
  }
  if (at >= start + length) {
    plat::wnd_send(window, message, scroll_wparam(plat::SB_PAGEDOWN, 0));
    return true;
  }
  const int from_pos = vertical ? s->scroll_y : s->scroll_x;
  const int room = scroll_room(picture, track);
  // On a track of up to 8 pixels the thumb fills it and the free length would be 0; the minimum of
  // 1 keeps the division below valid.
  const int free = std::max(1, track - length);
  // The press is converted to screen coordinates because it is subtracted from the event
  // positions, which must be in the same system.
  int sx = x, sy = y;
  plat::wnd_client_to_screen(window, &sx, &sy);
  const int press = vertical ? sy : sx;
  // Starting from the old position makes a press and release without a move leave the picture
  // where it was.
  int pos = from_pos;
  plat::wnd_set_capture(window);
  // A nested event loop: the call does not return until an event other than a move arrives,
  // whatever its kind. The loop uses the values copied above and not the state, so the scale of
  // the drag stays fixed.
  for (;;) {
    const plat::WndEvent e = plat::wnd_next_event();
    if (e.kind != plat::WndEvent::Move) break;
    // The distance is taken from the press, not from the last event, so rounding does not add up.
    // With room 800 and 160 free pixels, a drag of 20 scrolls by 20 * 800 / 160 = 100.
    pos = from_pos + static_cast<int>(static_cast<long long>((vertical ? e.y : e.x) - press) * room / free);
    pos = std::clamp(pos, 0, room);
    plat::wnd_send(window, message, scroll_wparam(plat::SB_THUMBTRACK, pos));
  }
  plat::wnd_release_capture();
  plat::wnd_send(window, message, scroll_wparam(plat::SB_THUMBPOSITION, pos));
  return true;
}

}  // namespace

int imgview_register() { return plat::wnd_register_class(IMGVIEW_CLASS, &imgview_window_proc) ? 1 : 0; }

WindowHandle imgview_create(WindowHandle parent, int id, int x, int y, int width, int height, std::uint32_t style,
                            std::uint32_t ex_style, const plat::Picture* picture) {
  (void)style, (void)ex_style;
  // WM_CREATE reads this while wnd_create runs. It is cleared straight afterwards, so a view of
  // this class created by other means starts empty and does not pick up an old pointer.
  g_creating = picture;
  WindowHandle w = plat::wnd_create(IMGVIEW_CLASS, parent, {x, y, x + width, y + height}, id);
  g_creating = nullptr;
  return w;
}

int imgview_client_size(WindowHandle window, int* width, int* height) {
  const IMGVIEW_STATE* s = state_of(window);
  if (!s) {
    plat::wnd_client_size(window, width, height);
    return 1;
  }
  const UiRect r = plat::wnd_rect(window);
  *width = r.right - r.left - s->border_w;
  *height = r.bottom - r.top - s->border_h;
  return 1;
}

int imgview_set_picture(WindowHandle window, const plat::Picture* picture, int paint_now) {
  IMGVIEW_STATE* s = state_of(window);
  if (!s) return 0;
  // The border is measured only in WM_CREATE, so it has to survive the reset; without it
  // imgview_client_size would return the full window size.
  const std::int32_t bw = s->border_w, bh = s->border_h;
  *s = IMGVIEW_STATE{};
  s->border_w = bw;
  s->border_h = bh;
  // The sizes must be in place before the layout, which chooses the bars from them.
  take_picture(s, picture);
  imgview_layout(window);
  if (paint_now) imgview_paint(window);
  return 1;
}

const IMGVIEW_STATE* imgview_state(WindowHandle window) { return state_of(window); }

void imgview_layout(WindowHandle window) {
  IMGVIEW_STATE* s = state_of(window);
  if (!s) return;
  int w = 0, h = 0;
  imgview_client_size(window, &w, &h);
  const int pw = s->pic_width, ph = s->pic_height;
  // A bar takes space from the other direction and can make the second bar necessary. In a 300 by
  // 200 window a 290 by 400 picture is only too tall, but the vertical bar leaves 283 columns,
  // fewer than 290, so the horizontal bar appears and the height drops to 183.
  if (s->has_picture && (w < pw || h < ph)) {
    const bool wide = w < pw, tall = h < ph;
    if (wide && tall) {
      w -= IMGVIEW_BAR;
      h -= IMGVIEW_BAR;
    } else if (tall) {
      w -= IMGVIEW_BAR;
      if (w < pw) h -= IMGVIEW_BAR;
    } else {
      h -= IMGVIEW_BAR;
      if (h < ph) w -= IMGVIEW_BAR;
    }
  }
  // A window smaller than a bar would give a negative view size.
  w = std::max(w, 0);
  h = std::max(h, 0);
  s->view_w = w;
  s->view_h = h;
  s->bars = 0;
  // The comparison uses the size left after the bars, so the bits set here agree with the space
  // taken above. An empty view has a width of 0 and never gets a bar.
  if (pw <= w) {
    s->offset_x = (w - pw) / 2;
    s->scroll_x = 0;
  } else {
    s->offset_x = 0;
    // A resize keeps the scroll position where it can; a view that grew near the end of the
    // picture moves back just enough to stay filled.
    s->scroll_x = std::clamp(s->scroll_x, 0, pw - w);
    s->hmax = pw - 1;
    s->hpage = w + 1;
    s->bars |= IMGVIEW_HBAR;
  }
  if (ph <= h) {
    s->offset_y = (h - ph) / 2;
    s->scroll_y = 0;
  } else {
    s->offset_y = 0;
    s->scroll_y = std::clamp(s->scroll_y, 0, ph - h);
    s->vmax = ph - 1;
    s->vpage = h + 1;
    s->bars |= IMGVIEW_VBAR;
  }
}

void imgview_paint(WindowHandle window) {
  if (g_painting || !state_of(window)) return;
  plat::wnd_invalidate(window);
  plat::wnd_update(window);
}

bool imgview_band_rect(WindowHandle window, int first, int count, UiRect* out) {
  const IMGVIEW_STATE* s = state_of(window);
  if (!s || !s->has_picture || count <= 0) return false;
  // The overlap of two row ranges, end excluded. Rows 90 to 109 with scroll_y 100 and view_h 50
  // give from 100 and to 110, which are client rows 0 to 9 when offset_y is 0.
  const int from = std::max(first, s->scroll_y), to = std::min(first + count, s->scroll_y + s->view_h);
  int vw, vh;
  visible_size(s, &vw, &vh);
  if (from >= to || vw <= 0) return false;
  *out = {s->offset_x, s->offset_y + from - s->scroll_y, s->offset_x + vw, s->offset_y + to - s->scroll_y};
  return true;
}

void imgview_band_done(WindowHandle window, const plat::Picture* picture, int first, int count, int follow) {
  IMGVIEW_STATE* s = state_of(window);
  if (!s || count <= 0) return;
  // A band of a picture that has since been replaced is ignored; a null picture stands for the
  // current one.
  if (picture && picture != s->picture) return;
  const int h = s->view_h;
  // Scrolling happens only when part of the band lies outside the view. For 20 rows from 250 in a
  // view of 100 the new position is 170, so rows 170 to 269 show. Since every visible row moves,
  // the whole view is repainted and not just the band.
  if (follow && (first + count > s->scroll_y + h || first < s->scroll_y)) {
    // The band's last row at the bottom, or its first at the top when it is higher than the view.
    const int pos = count > h ? first : first + count - h;
    s->scroll_y = std::clamp(pos, 0, scroll_room(s->pic_height, h));
    imgview_paint(window);
    return;
  }
  UiRect r;
  if (!imgview_band_rect(window, first, count, &r)) return;
  plat::wnd_invalidate(window, &r);
  plat::wnd_update(window);
}

std::intptr_t imgview_window_proc(WindowHandle window, unsigned message, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
  switch (message) {
    case plat::WM_CREATE: {
      // The view size stays 0 until WM_SIZE or imgview_set_picture runs the layout, so nothing of
      // the picture is drawn before that.
      auto* s = new IMGVIEW_STATE{};
      take_picture(s, g_creating);
      const UiRect r = plat::wnd_rect(window);
      int cw = 0, ch = 0;
      plat::wnd_client_size(window, &cw, &ch);
      s->border_w = r.right - r.left - cw;
      s->border_h = r.bottom - r.top - ch;
      plat::wnd_set_user(window, reinterpret_cast<std::intptr_t>(s));
      return 0;
    }
    case plat::WM_DESTROY:
      // The user value is cleared after the delete so that later calls find no state instead of a
      // freed one. Deleting null does nothing.
      delete state_of(window);
      plat::wnd_set_user(window, 0);
      return 0;
    case plat::WM_SIZE:
      imgview_layout(window);
      return 0;
    case plat::WM_PAINT: {
      IMGVIEW_STATE* s = state_of(window);
      if (!s || g_painting) return 0;
      g_painting = true;
      // The window layer passes the surface to draw on in lparam.
      paint_into(reinterpret_cast<plat::Surface2D*>(lparam), s);
      g_painting = false;
      return 0;
    }
    case plat::WM_SETCURSOR:
      plat::ui().set_cursor(plat::ui().stock_cursor(plat::CURSOR_ARROW));
      return 1;
    case plat::WM_HSCROLL:
    case plat::WM_VSCROLL:
      if (IMGVIEW_STATE* s = state_of(window)) on_scroll(window, s, message == plat::WM_VSCROLL, wparam);
      return 0;
    case plat::WM_LBUTTONDOWN:
      if (IMGVIEW_STATE* s = state_of(window))
        on_bar_press(window, s, plat::wnd_lparam_x(lparam), plat::wnd_lparam_y(lparam));
      return 0;
    case plat::WM_MOUSEWHEEL:
      if (IMGVIEW_STATE* s = state_of(window); s && (s->bars & IMGVIEW_VBAR)) {
        // The high word is a signed 16-bit delta with 120 to a notch. A delta of 240 is two
        // notches and moves up 80 pixels, -120 moves down 40, and less than a full notch counts as
        // 0.
        const int notches = static_cast<std::int16_t>((wparam >> 16) & 0xFFFF) / 120;
        scroll_to(window, s, true, s->scroll_y - notches * kWheelStep);
      }
      return 0;
    default:
      return 0;
  }
}

/*
 * Keeps one Bar record per window handle and turns mouse and timer messages into notifications for
 * the parent. A press in bar_proc picks a part, takes the capture and starts either a thumb drag
 * or a repeat timer; end_press closes both. Painting and hit testing share the layout that
 * geometry computes. A notification runs the parent's code, which may destroy the bar, so a Bar
 * pointer must be looked up again with bar_of before it is used after notify.
 */
#include "platform/ui/wnd_scrollbar.h"

#include <algorithm>
#include <map>

#include "platform/ui/dlg_template.h"

namespace plat {

namespace scrollbar_detail {

constexpr unsigned kRepeatTimer = 1;
constexpr unsigned kFirstRepeatMs = 400, kRepeatMs = 50;
constexpr int kMinThumb = 8;
constexpr int kColorButtonText = 18;

struct Bar {
  bool vertical = true;
  ScrollBarInfo info;
  ScrollPart pressed = ScrollPart::None;
  bool hot = false;       // the mouse is on the pressed part
  int grab = 0;           // a dragged thumb: the press's distance from the thumb's start
  // The last mouse point in client pixels, kept so that a timer tick can test the part under a
  // mouse that is not moving.
  int last_x = 0, last_y = 0;
};

// The bars' states by window, dropped at WM_DESTROY (a bar still open at the
// end goes with the table).
std::map<WindowHandle, Bar>& bars() {
  static std::map<WindowHandle, Bar> table;
  return table;
}

Bar* bar_of(WindowHandle window) {
  if (!window || wnd_class_name(window) != SCROLLBAR_CLASS) return nullptr;
  const auto it = bars().find(window);
  return it == bars().end() ? nullptr : &it->second;
}

// The bar along its axis: its length, the arrows' size, the thumb's place.
struct Geometry {
  int length = 0, thickness = 0, arrow = 0;
  int thumb_start = 0, thumb_length = 0;  // 0 long: no thumb
  int first = 0, last = 0;                // the positions the thumb stands for
};

// Counted in long long because max - min + 1 can pass INT_MAX, for example with min 0 and max
// INT_MAX.
long long range_of(const ScrollBarInfo& i) { return static_cast<long long>(i.max) - i.min + 1; }

// With page 0 two positions are enough; otherwise the range must exceed the page. From 0 to 99 a
// page of 99 is enabled and a page of 100 is not.
bool enabled(const ScrollBarInfo& i) { return i.max > i.min && (i.page <= 0 || i.page < range_of(i)); }

Geometry geometry(WindowHandle window, const Bar& b, int pos) {
  Geometry g;
  int w = 0, h = 0;
  wnd_client_size(window, &w, &h);
  g.length = b.vertical ? h : w;
  g.thickness = b.vertical ? w : h;
  // A bar too short for two square arrows splits its length between them, which leaves a track of
  // 0 or 1 pixel and so no thumb.
  g.arrow = g.length >= 2 * g.thickness ? g.thickness : g.length / 2;
  const ScrollBarInfo& i = b.info;
  g.first = i.min;
  g.last = i.page > 0 ? i.max - i.page + 1 : i.max;
  const int track = g.length - 2 * g.arrow;
  if (!enabled(i) || track < kMinThumb) return g;
  const long long range = range_of(i);
  // A bar 17 thick and 134 long has arrows of 17 and a track of 100. With positions 0 to 99 and
  // page 20 the thumb is 20 long and last is 80, so position 40 puts its start at 17 + 80 * 40 /
  // 80 = 57.
  g.thumb_length = i.page > 0 ? static_cast<int>(track * static_cast<long long>(i.page) / range) : g.thickness;
  // std::clamp needs a low bound no higher than the high one; the early return for a track under
  // kMinThumb ensures that.
  g.thumb_length = std::clamp(g.thumb_length, kMinThumb, track);
  const long long span = static_cast<long long>(g.last) - g.first;
  const long long along = std::clamp(static_cast<long long>(pos) - g.first, 0LL, std::max(span, 0LL));
  g.thumb_start = g.arrow + (span > 0 ? static_cast<int>((track - g.thumb_length) * along / span) : 0);
  return g;
}

ScrollPart part_at(WindowHandle window, const Bar& b, int x, int y) {
  const Geometry g = geometry(window, b, b.info.pos);
  const int at = b.vertical ? y : x, across = b.vertical ? x : y;
  if (at < 0 || at >= g.length || across < 0 || across >= g.thickness) return ScrollPart::None;
  if (at < g.arrow) return ScrollPart::LineUp;
  if (at >= g.length - g.arrow) return ScrollPart::LineDown;
  if (!enabled(b.info)) return ScrollPart::None;
  // A track too short for a thumb still pages, split at the bar's middle.
  if (g.thumb_length == 0) return at < g.length / 2 ? ScrollPart::PageUp : ScrollPart::PageDown;
  if (at < g.thumb_start) return ScrollPart::PageUp;
  return at < g.thumb_start + g.thumb_length ? ScrollPart::Thumb : ScrollPart::PageDown;
}

// The parent may destroy the bar while it hears: callers look their bar up again afterwards.
void notify(WindowHandle window, bool vertical, unsigned code, int pos) {
  const WindowHandle parent = wnd_parent(window);
  if (parent)
    wnd_send(parent, vertical ? WM_VSCROLL : WM_HSCROLL, make_wparam(code, static_cast<unsigned>(pos)),
             wnd_id(window));
}

// The callers pass only arrow and track parts, since a dragged thumb has codes of its own; the
// default therefore stands for PageDown.
unsigned code_of(ScrollPart part) {
  switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    default: return SB_PAGEDOWN;
  }
}

// Ends a press: a dragged thumb's place is told unless the drag was lost.
void end_press(WindowHandle window, Bar& b, bool accepted) {
  if (b.pressed == ScrollPart::None) return;
  // Copied out first, since the lines below reset the bar and the parent may destroy it during the
  // first notify.
  const ScrollPart part = b.pressed;
  const bool vertical = b.vertical;
  const int track = b.info.track;
  // Cleared before any call goes out: releasing the capture can bring WM_CAPTURECHANGED back into
  // end_press, and that nested call must find no press and return, or the parent would hear the
  // ending twice.
  b.pressed = ScrollPart::None;
  b.hot = false;
  b.info.track = b.info.pos;
  wnd_kill_timer(window, kRepeatTimer);
  wnd_invalidate(window, nullptr);
  if (wnd_capture() == window) wnd_release_capture();
  if (part == ScrollPart::Thumb && accepted) notify(window, vertical, SB_THUMBPOSITION, track);
  if (bar_of(window)) notify(window, vertical, SB_ENDSCROLL, 0);
}

// A small filled triangle pointing along the bar (toward `up`) or away.
void arrow_glyph(Surface2D& s, const UiRect& r, bool vertical, bool up, std::uint32_t colour, int shift) {
  const int cx = (r.left + r.right) / 2 + shift, cy = (r.top + r.bottom) / 2 + shift;
  for (int i = 0; i < 4; ++i) {
    const int along = (up ? -2 + i : 1 - i);
    if (vertical) s.draw_line(cx - i, cy + along, cx + i, cy + along, colour, 1);
    else s.draw_line(cx + along, cy - i, cx + along, cy + i, colour, 1);
  }
}

void paint(WindowHandle window, const Bar& b, Surface2D& s) {
  UiBackend& u = ui();
  const std::uint32_t face = u.system_color(COLOR_BTNFACE), light = u.system_color(COLOR_BTNHIGHLIGHT);
  const std::uint32_t shadow = u.system_color(COLOR_BTNSHADOW), dark = u.system_color(COLOR_3DDKSHADOW);
  // The track halfway between the face and the highlight, as the system's bars show it.
  std::uint32_t track = 0;
  // Averages one byte at a time, so that no channel carries into the next: 0xC0 and 0xFF give
  // 0xDF.
  for (int shift = 0; shift < 24; shift += 8)
    track |= ((((face >> shift) & 0xFF) + ((light >> shift) & 0xFF)) / 2) << shift;
  // During a drag the thumb is drawn at track, which follows the mouse; pos stays where the parent
  // last set it.
  const Geometry g = geometry(window, b, b.pressed == ScrollPart::Thumb ? b.info.track : b.info.pos);
  const auto along = [&](int from, int to) -> UiRect {
    return b.vertical ? UiRect{0, from, g.thickness, to} : UiRect{from, 0, to, g.thickness};
  };
  s.fill_rect(along(0, g.length), track);
  const bool on = enabled(b.info);
  if (on && b.hot && (b.pressed == ScrollPart::PageUp || b.pressed == ScrollPart::PageDown)) {
    const UiRect r = b.pressed == ScrollPart::PageUp ? along(g.arrow, g.thumb_length ? g.thumb_start : g.length / 2)
                                                     : along(g.thumb_length ? g.thumb_start + g.thumb_length
                                                                            : g.length / 2,
                                                             g.length - g.arrow);
    s.fill_rect(r, dark);
  }
  const std::uint32_t glyph = on ? u.system_color(kColorButtonText) : shadow;
  for (const bool up : {true, false}) {
    const UiRect r = up ? along(0, g.arrow) : along(g.length - g.arrow, g.length);
    const bool pushed = b.hot && b.pressed == (up ? ScrollPart::LineUp : ScrollPart::LineDown);
    s.button_face(r, pushed);
    arrow_glyph(s, r, b.vertical, up, glyph, pushed ? 1 : 0);
  }
  if (g.thumb_length > 0) s.button_face(along(g.thumb_start, g.thumb_start + g.thumb_length), false);
}

std::intptr_t bar_proc(WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  Bar* b = bar_of(window);
  if (!b) return 0;
  switch (message) {
    case WM_PAINT:
      if (auto* s = reinterpret_cast<Surface2D*>(lparam)) paint(window, *b, *s);
      return 0;
    case WM_SIZE: wnd_invalidate(window, nullptr); return 0;
    // The second of two quick presses arrives as a double click; it is handled as a press, so
    // rapid clicks on an arrow each count.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (b->pressed != ScrollPart::None) return 0;
      const int x = wnd_lparam_x(lparam), y = wnd_lparam_y(lparam);
      const ScrollPart part = part_at(window, *b, x, y);
      if (part == ScrollPart::None || !enabled(b->info)) return 0;
      b->pressed = part;
      b->hot = true;
      b->last_x = x, b->last_y = y;
      b->info.track = b->info.pos;
      wnd_set_capture(window);
      wnd_invalidate(window, nullptr);
      if (part == ScrollPart::Thumb) {
        b->grab = (b->vertical ? y : x) - geometry(window, *b, b->info.pos).thumb_start;
        return 0;
      }
      notify(window, b->vertical, code_of(part), 0);
      // The parent may have destroyed the bar or ended the press, for example by taking the
      // capture; the timer starts only when a press on the same part still runs.
      b = bar_of(window);
      if (b && b->pressed == part) wnd_set_timer(window, kRepeatTimer, kFirstRepeatMs);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (b->pressed == ScrollPart::None) return 0;
      b->last_x = wnd_lparam_x(lparam), b->last_y = wnd_lparam_y(lparam);
      if (b->pressed == ScrollPart::Thumb) {
        const Geometry g = geometry(window, *b, b->info.pos);
        const int room = g.length - 2 * g.arrow - g.thumb_length;
        const int start = (b->vertical ? b->last_y : b->last_x) - b->grab - g.arrow;
        const long long span = static_cast<long long>(g.last) - g.first;
        // Turns the thumb's start back into a position, rounding to the nearest by adding half of
        // room. With room 80 and positions 0 to 10, a start of 20 is 2.5 steps, and (200 + 40) /
        // 80 gives 3.
        const int track = room > 0 ? g.first + static_cast<int>((std::clamp(start, 0, room) * span + room / 2) / room)
                                   : g.first;
        if (track != b->info.track) {
          b->info.track = track;
          wnd_invalidate(window, nullptr);
          notify(window, b->vertical, SB_THUMBTRACK, track);
        }
        return 0;
      }
      // Leaving the part only clears hot: the press goes on, and its repeats resume once the mouse
      // is back.
      const bool hot = part_at(window, *b, b->last_x, b->last_y) == b->pressed;
      if (hot != b->hot) {
        b->hot = hot;
        wnd_invalidate(window, nullptr);
      }
      return 0;
    }
    case WM_TIMER:
      if (wparam != kRepeatTimer || b->pressed == ScrollPart::None || b->pressed == ScrollPart::Thumb) return 0;
      // A page press stops once the thumb has come under the mouse.
      b->hot = part_at(window, *b, b->last_x, b->last_y) == b->pressed;
      wnd_invalidate(window, nullptr);
      if (b->hot) notify(window, b->vertical, code_of(b->pressed), 0);
      b = bar_of(window);
      // Set again while the press lasts, even with the mouse off the part; the first tick thereby
      // changes the period from 400 ms to 50 ms.
      if (b && b->pressed != ScrollPart::None) wnd_set_timer(window, kRepeatTimer, kRepeatMs);
      return 0;
    case WM_LBUTTONUP: end_press(window, *b, true); return 0;
    // Losing the capture abandons a drag: the parent hears SB_ENDSCROLL without SB_THUMBPOSITION.
    case WM_CAPTURECHANGED: end_press(window, *b, false); return 0;
    case WM_DESTROY: bars().erase(window); return 0;
    default: return 0;
  }
}

}  // namespace scrollbar_detail

WindowHandle scrollbar_create(WindowHandle parent, bool vertical, const UiRect& rect, int id) {
  using namespace scrollbar_detail;
  wnd_register_class(SCROLLBAR_CLASS, &bar_proc);
  const WindowHandle bar = wnd_create(SCROLLBAR_CLASS, parent, rect, id, 0);
  if (bar) {
    Bar fresh;  // over what a destroyed window at the same place may have left
    fresh.vertical = vertical;
    bars()[bar] = fresh;
    wnd_invalidate(bar, nullptr);
  }
  return bar;
}

void scrollbar_set_range(WindowHandle bar, int min, int max, int page) {
  scrollbar_detail::Bar* b = scrollbar_detail::bar_of(bar);
  if (!b) return;
  ScrollBarInfo& i = b->info;
  i.min = min;
  i.max = std::max(max, min);
  i.page = static_cast<int>(std::clamp<long long>(page, 0, scrollbar_detail::range_of(i)));
  // The old position goes through the new limits: 80 becomes 40 under a range of 0 to 49 with page
  // 10.
  scrollbar_set_pos(bar, i.pos);
  wnd_invalidate(bar, nullptr);
}

int scrollbar_set_pos(WindowHandle bar, int pos) {
  scrollbar_detail::Bar* b = scrollbar_detail::bar_of(bar);
  if (!b) return 0;
  ScrollBarInfo& i = b->info;
  const int last = i.page > 0 ? i.max - i.page + 1 : i.max;
  const int clamped = std::clamp(pos, i.min, std::max(last, i.min));
  if (clamped != i.pos) {
    i.pos = clamped;
    wnd_invalidate(bar, nullptr);
  }
  // A parent answers SB_THUMBTRACK by setting the position in the middle of a drag; track must
  // then stay with the mouse.
  if (b->pressed != ScrollPart::Thumb) i.track = i.pos;
  return i.pos;
}

ScrollBarInfo scrollbar_info(WindowHandle bar) {
  const scrollbar_detail::Bar* b = scrollbar_detail::bar_of(bar);
  return b ? b->info : ScrollBarInfo{};
}

ScrollPart scrollbar_part_at(WindowHandle bar, int x, int y) {
  const scrollbar_detail::Bar* b = scrollbar_detail::bar_of(bar);
  return b ? scrollbar_detail::part_at(bar, *b, x, y) : ScrollPart::None;
}

}  // namespace plat

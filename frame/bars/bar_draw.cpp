/*
 * Draws the bars' lines, bevels and captions with filled rectangles and text calls, and packs
 * 32-bit numbers into bytes. Colours are asked from the backend at each call, so nothing is cached
 * here. The drawing routines do nothing on a null surface, while the byte helpers check nothing
 * and need four valid bytes.
 */
#include "frame/bars/bar_draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace bars {

std::uint32_t sys_colour(int index) { return plat::ui().system_color(index); }

void line(plat::Surface2D* s, int x0, int y0, int x1, int y1, std::uint32_t colour, int width) {
  if (!s) return;
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  const int w = std::max(width, 1);
  for (int i = 0; i <= n; ++i) {
    // Steps along the longer axis so no gap opens: (0,0) to (4,2) gives n = 4 and y = 0, 0, 1, 1,
    // 2. Testing n keeps a single point from dividing by zero.
    const int x = x0 + (n ? (x1 - x0) * i / n : 0), y = y0 + (n ? (y1 - y0) * i / n : 0);
    s->fill_rect({x, y, x + w, y + w}, colour);
  }
}

void edge(plat::Surface2D* s, const plat::UiRect& r, bool sunken) {
  if (!s) return;
  const std::uint32_t dark = sys_colour(plat::COLOR_BTNSHADOW), light = sys_colour(plat::COLOR_BTNHIGHLIGHT);
  const std::uint32_t tl = sunken ? dark : light, br = sunken ? light : dark;
  s->fill_rect({r.left, r.top, r.right, r.top + 1}, tl);
  s->fill_rect({r.left, r.top, r.left + 1, r.bottom}, tl);
  // Painted last, so these colours win the bottom-left and top-right corner pixels.
  s->fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, br);
  s->fill_rect({r.right - 1, r.top, r.right, r.bottom}, br);
}

void text(plat::Surface2D* s, int x, int y, const char* t, std::uint32_t colour, bool disabled) {
  if (!s || !t) return;
  const int n = static_cast<int>(std::strlen(t));
  if (!disabled) {
    s->draw_text(x, y, t, n, colour);
    return;
  }
  s->draw_text(x + 1, y + 1, t, n, sys_colour(plat::COLOR_BTNHIGHLIGHT));
  s->draw_text(x, y, t, n, sys_colour(plat::COLOR_BTNSHADOW));
}

void put_i32(std::uint8_t* out, std::int32_t value) {
  // Shifting an unsigned copy makes negative values and host byte order irrelevant: 258 becomes 2,
  // 1, 0, 0.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

std::int32_t get_i32(const std::uint8_t* in) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

}  // namespace bars

/*
 * Builds buttons, edges, lines and centred text from a surface's own fill_rect, text_extent and
 * draw_text, so a subclass that supplies those gets the rest without overriding it. Clipping is
 * left to those calls. The colours of the button and edge frames come from the backend that ui()
 * returns, asked afresh at each call.
 */
#include "platform/ui/ui.h"

#include <cstring>

namespace plat {

namespace {

// Top and left sides in one colour, bottom and right in another, one pixel wide.
void two_tone_frame(Surface2D& s, const UiRect& r, std::uint32_t top_left, std::uint32_t bottom_right) {
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
  s.fill_rect({r.left, r.top, r.right, r.top + 1}, top_left);
  s.fill_rect({r.left, r.top, r.left + 1, r.bottom}, top_left);
  // Drawn last, so the top-right and bottom-left corner pixels take this colour.
  s.fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
  s.fill_rect({r.right - 1, r.top, r.right, r.bottom}, bottom_right);
}

}  // namespace

void Surface2D::button_face(const UiRect& rect, bool pushed) {
  UiBackend& u = ui();
  const std::uint32_t face = u.system_color(COLOR_BTNFACE), shadow = u.system_color(COLOR_BTNSHADOW);
  const std::uint32_t dark = u.system_color(COLOR_3DDKSHADOW), light = u.system_color(COLOR_BTNHIGHLIGHT);
  fill_rect(rect, face);
  // On a rect 2 wide or high this is empty, and two_tone_frame draws nothing for it.
  const UiRect inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  if (pushed) {
    two_tone_frame(*this, rect, dark, dark);
    two_tone_frame(*this, inner, shadow, shadow);
  } else {
    two_tone_frame(*this, rect, light, dark);
    two_tone_frame(*this, inner, face, shadow);
  }
}

void Surface2D::sunken_edge(const UiRect& rect) {
  two_tone_frame(*this, rect, ui().system_color(COLOR_BTNSHADOW), ui().system_color(COLOR_BTNHIGHLIGHT));
}

void Surface2D::draw_line(int x0, int y0, int x1, int y1, std::uint32_t color, int width) {
  // Width 3 gives half 1, a square centred on the point; width 2 gives 0, a square reaching right
  // and down.
  const int w = width < 1 ? 1 : width, half = (w - 1) / 2;
  // Cut to the surface (and a line's width around it) first, so a line of
  // far ends plots only what can show.
  double t0 = 0, t1 = 1;
  const double fx = x0, fy = y0, ddx = static_cast<double>(x1) - x0, ddy = static_cast<double>(y1) - y0;
  const double lo_x = -w, lo_y = -w, hi_x = this->width() + w, hi_y = this->height() + w;
  // Each pair measures the line against one border. On a surface 100 wide at width 1, x from -50
  // to 150 gives t0 = -49 / -200 = 0.245 and t1 = 151 / 200 = 0.755, so the ends move to -1 and
  // 101.
  const double p[4] = {-ddx, ddx, -ddy, ddy}, q[4] = {fx - lo_x, hi_x - fx, fy - lo_y, hi_y - fy};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      // Parallel to this border and beyond it: nothing can show.
      if (q[i] < 0) return;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = t > t0 ? t : t0;
    else t1 = t < t1 ? t : t1;
  }
  if (t0 > t1) return;
  if (t0 > 0 || t1 < 1) {
    const double ax = fx + t0 * ddx, ay = fy + t0 * ddy, bx = fx + t1 * ddx, by = fy + t1 * ddy;
    x0 = static_cast<int>(ax < 0 ? ax - 0.5 : ax + 0.5), y0 = static_cast<int>(ay < 0 ? ay - 0.5 : ay + 0.5);
    x1 = static_cast<int>(bx < 0 ? bx - 0.5 : bx + 0.5), y1 = static_cast<int>(by < 0 ? by - 0.5 : by + 0.5);
  }
  long long x = x0, y = y0;
  // dy is minus the vertical distance, so err weighs one axis against the other: (0, 0) to (2, 1)
  // plots (0, 0), (1, 1), (2, 1).
  const long long dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y0 - y1 : y1 - y0;
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  long long err = dx + dy;
  for (;;) {
    const int px = static_cast<int>(x) - half, py = static_cast<int>(y) - half;
    fill_rect({px, py, px + w, py + w}, color);
    if (x == x1 && y == y1) break;
    const long long e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

void Surface2D::draw_text_centred(const UiRect& rect, const char* text, int length, std::uint32_t color) {
  int cx = 0, cy = 0;
  text_extent(text, length, &cx, &cy);
  draw_text(rect.left + (rect.right - rect.left - cx) / 2, rect.top + (rect.bottom - rect.top - cy) / 2, text, length,
            color);
}

void Surface2D::font_metrics(int* ascent, int* descent) {
  int cx = 0, cy = 0;
  text_extent("9", 1, &cx, &cy);
  const int above = cy * 4 / 5;
  if (ascent) *ascent = above;
  if (descent) *descent = cy - above;
}

LogFont logfont_of(const char* face, int height, int weight, bool italic, int escapement) {
  LogFont font{};
  font.height = height;
  font.weight = weight;
  font.italic = italic ? 1 : 0;
  font.escapement = escapement;
  font.orientation = escapement;
  // The struct starts zeroed and its last byte is left alone, so a longer name is cut but still
  // ended.
  if (face) std::strncpy(font.face_name, face, sizeof font.face_name - 1);
  return font;
}

}  // namespace plat

/*
 * Turns the lines of a view into pixels of the two planes in raster_state. raster_view_line sets
 * the clip, cuts the segment in world coordinates, converts it to pixels and calls the installed
 * line hook. The default hook chooses a thin or wide line, draws it through a pixel writer, then
 * counts it and reports it for redraw. The writers check only the plane bounds, so the clip must
 * be applied by the line functions that call them. Wide patterned lines step along the centre line
 * and lay a span across it at each pixel.
 */
#include "render/raster/raster_hook.h"

#include <algorithm>
#include <cstdlib>

#include "core/app/line_limit.h"
#include "render/raster/raster_step.h"
#include "render/screen/screen_maps.h"

using namespace raster_detail;

// Starts switched off and without planes, so the default line hook does nothing until off is
// cleared.
RASTER_STATE raster_state;

namespace {

int thin_threshold() { return app_thin_line_threshold(); }

// The sign of v: -1, 0 or 1.
int sign(int v) { return (v > 0) - (v < 0); }

// Bresenham steps along (dx, dy) from (x, y), not stopping at its end: calls
// step(x, y, minor) after each step, minor set when the minor axis moved too.
template <class Step>
int walk_direction(int x, int y, int dx, int dy, int k, Step&& step) {
  // dx and dy give only a direction, so k may run past their length. For (4, 2) the error starts
  // at 0 and turns positive after each odd step, so y moves on every second step. Returns 0 as
  // soon as step does, else 1.
  const int sx = sign(dx), sy = sign(dy);
  const int ax = std::abs(dx), ay = std::abs(dy);
  // Without a direction there is nothing to step along; the loop would only repeat the starting
  // pixel.
  if (ax == 0 && ay == 0) return 1;
  const bool x_major = ax >= ay;
  const int major = x_major ? ax : ay, minor = x_major ? ay : ax;
  int e = 2 * minor - major;
  for (int i = 0; i < k; ++i) {
    bool moved = false;
    if (e > 0) {
      if (x_major) y += sy; else x += sx;
      e -= 2 * major;
      moved = true;
    }
    if (x_major) x += sx; else y += sy;
    e += 2 * minor;
    if (!step(x, y, moved)) return 0;
  }
  return 1;
}

// Bounds are inclusive, so a box one pixel wide has left equal to right. The box is changed even
// when the answer is false, and is then not usable.
bool box_cut(RECT16* r, const RECT16& by) {
  r->left = std::max(r->left, by.left);
  r->top = std::max(r->top, by.top);
  r->right = std::min(r->right, by.right);
  r->bottom = std::min(r->bottom, by.bottom);
  return r->left <= r->right && r->top <= r->bottom;
}

// Clamps where a plain cast would wrap: 40000 becomes 32767 and not -25536, which would turn a box
// inside out.
std::int16_t clamp16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

void raster_hooks_default() {
  raster_state.line_hook_fn = &raster_line_hook;
  raster_state.colour_hook_fn = &raster_set_colour;
}

void raster_bind_screen_maps() {
  const SCREEN_MAPS& m = screen_maps;
  const bool there = !m.maps_missing && m.screen_map && m.base_map;
  raster_state.plane_a = there ? m.screen_map : nullptr;
  raster_state.plane_b = there ? m.base_map : nullptr;
  // The stride serves as width so that y * width finds the right row; the clip below uses the real
  // width and keeps lines out of any padding. Without maps both sizes are 0 and raster_plot
  // rejects all pixels.
  raster_state.width = there ? m.stride : 0;
  raster_state.height = there ? m.height : 0;
  raster_state.clip = {0, 0, clamp16(m.width - 1), clamp16(m.height - 1)};
}

void raster_set_colour(int colour) {
  raster_state.requested = static_cast<std::uint8_t>(colour);
  const bool marker = colour == CLR_PASS_BACKGROUND || colour == CLR_HIGHLIGHT || colour == CLR_MARKER;
  raster_state.colour = static_cast<std::uint8_t>(marker ? CLR_MARKER_CURRENT : colour);
}

void raster_line_hook(int x0, int y0, int x1, int y1) {
  RASTER_STATE& r = raster_state;
  // A line dropped here is neither counted nor marked for redraw.
  if (r.off) return;
  if (r.colour < CLR_BLINK1 && r.width_class <= thin_threshold())
    raster_line(x0, y0, x1, y1, &r.clip, r.colour, raster_plot);
  else
    raster_line_wide(x0, y0, x1, y1, r.colour);
  ++screen_maps.drawn_items;
  // Takes the unclipped end points, and runs even when the clip hid the whole line.
  redraw_add_dirty(x0, y0, x1, y1);
  redraw_flush_if_due();
}

int raster_line_wide(int x0, int y0, int x1, int y1, int colour) {
  const RASTER_STATE& r = raster_state;
  // Width 0 makes raster_line_thick fall back to a one-pixel line, which is how a special colour
  // is drawn in a thin width class.
  const int width = r.width_class > thin_threshold() ? r.wide_width : 0;
  const RASTER_PLOT plot = colour >= CLR_BLINK1 && r.checker > 0 ? raster_plot_checker : raster_plot;
  return raster_line_thick(x0, y0, x1, y1, &r.clip, width, colour, plot);
}

int raster_plot(int x, int y, int colour) {
  const RASTER_STATE& r = raster_state;
  // Answers 1 for a pixel outside the planes, since 0 would tell the line to stop.
  if (x < 0 || y < 0 || x >= r.width || y >= r.height) return 1;
  const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width) + static_cast<std::size_t>(x);
  if (r.plane_a) r.plane_a[at] = static_cast<std::uint8_t>(colour);
  if (r.plane_b) r.plane_b[at] = static_cast<std::uint8_t>(colour);
  return 1;
}

int raster_plot_checker(int x, int y, int colour) {
  const int d = raster_state.checker;
  if (d <= 0) return raster_plot(x, y, colour);
  // Adding 2 * d before the second modulo keeps the cells even across zero: with d = 2, v = -1
  // gives 3, the high half. The pixel (1, 2) is low in x and high in y, so it takes colour + 1.
  const auto low_half = [d](int v) { return ((v % (2 * d)) + 2 * d) % (2 * d) < d; };
  return raster_plot(x, y, low_half(x) != low_half(y) ? colour + 1 : colour);
}

// k counts steps on the longer axis, not distance. From (0, 0) with target (10, 0), three steps
// reach (3, 0), or (-3, 0) when away is set. The target does not stop the walk, and equal points
// leave the position unchanged.
void raster_line_advance(int* x, int* y, int tx, int ty, int k, int away) {
  const int dx = away ? *x - tx : tx - *x, dy = away ? *y - ty : ty - *y;
  int ox = *x, oy = *y;
  walk_direction(ox, oy, dx, dy, k, [&](int px, int py, bool) {
    ox = px, oy = py;
    return true;
  });
  *x = ox, *y = oy;
}

int raster_span_symmetric(int cx, int cy, int dx, int dy, const RECT16* box, int k, int colour, RASTER_PLOT plot) {
  // A pixel outside the box counts as done, so the walk can go on to its mirror and to later
  // pixels.
  const auto put = [&](int x, int y) { return !box || in_clip(*box, x, y) ? plot(x, y, colour) != 0 : true; };
  if (!put(cx, cy)) return 0;
  const bool x_major = std::abs(dx) >= std::abs(dy);
  int px = cx, py = cy;
  return walk_direction(cx, cy, dx, dy, k, [&](int x, int y, bool minor) {
    // The pixel beside a minor-axis step closes the gap a diagonal leaves.
    if (minor) {
      // Takes the new major and the old minor coordinate: a step from (1, 0) to (2, 1) on an
      // x-major walk also fills (2, 0). Without it neighbouring spans of a slanted line would
      // leave holes.
      const int bx = x_major ? x : px, by = x_major ? py : y;
      if (!put(bx, by) || !put(2 * cx - bx, 2 * cy - by)) return false;
    }
    px = x, py = y;
    return put(x, y) && put(2 * cx - x, 2 * cy - y);
  });
}

int raster_line_pattern(int x0, int y0, int x1, int y1, const RECT16* clip, int width, const std::uint8_t* lengths,
                        const std::uint8_t* colours, int m, RASTER_PLOT plot) {
  if (width <= 1) return raster_line_dashed(x0, y0, x1, y1, clip, lengths, colours, m, plot);
  if (!plot || m <= 0 || !lengths || !colours) return 1;
  if (m == 1) return raster_line_thick(x0, y0, x1, y1, clip, width, colours[0], plot);
  int k = 0;
  while (k < m && lengths[k] == 0) ++k;
  if (k == m) return 1;  // a pattern of no length would never advance
  // Splits the width around the centre pixel, the larger half on the low side: width 4 gives h1 =
  // 1 and h2 = 2, width 3 gives 1 and 1.
  const int h1 = (width - 1) / 2, h2 = width - h1 - 1;
  RECT16 area{clamp16(std::min(x0, x1) - h2), clamp16(std::min(y0, y1) - h2), clamp16(std::max(x0, x1) + h2),
              clamp16(std::max(y0, y1) + h2)};
  if (clip && !box_cut(&area, *clip)) return 1;
  // A single point has no direction to lay a span across, so it becomes a square in the first
  // colour that has a length.
  if (x0 == x1 && y0 == y1) return raster_line_thick(x0, y0, x1, y1, &area, width, colours[k], plot);
  int sx = x0, sy = y0, ex = x1, ey = y1;
  // Both ends move outwards by the cap. The originals stay untouched as targets, and the pattern
  // starts at the beginning of the first cap.
  raster_line_advance(&sx, &sy, x1, y1, h2, 1);
  raster_line_advance(&ex, &ey, x0, y0, h2, 1);
  const int px = -(y1 - y0), py = x1 - x0;  // across the line
  int left = lengths[k];
  bool drawn = false;
  int result = 1;
  step_line(sx, sy, ex, ey, [&](int cx, int cy) {
    // Read before the pattern advances, so the pixel that uses up a run still gets that run's
    // colour: lengths 2 and 1 give a, a, b, a, a, b.
    const int colour = colours[k];
    if (--left == 0) {
      do k = (k + 1) % m;
      while (lengths[k] == 0);
      left = lengths[k];
    }
    if (colour == RASTER_NONE) return STEP_GO;
    // The span walks h2 steps to both sides, and this box trims the excess for even widths: width
    // 4 on a horizontal line keeps cy - 2 to cy + 1.
    RECT16 span{clamp16(cx - h2), clamp16(cy - h2), clamp16(cx + h1), clamp16(cy + h1)};
    // The centre moves one way on each axis, so once spans have left the area after drawing they
    // cannot come back and the line may end.
    if (!box_cut(&span, area)) return drawn ? STEP_END : STEP_GO;
    drawn = true;
    if (!raster_span_symmetric(cx, cy, px, py, &span, h2, colour, plot)) {
      result = 0;
      return STEP_STOP;
    }
    return STEP_GO;
  });
  return result;
}

int raster_line_dashed(int x0, int y0, int x1, int y1, const RECT16* clip, int width, int dash, int gap, int colour,
                       RASTER_PLOT plot) {
  if (!plot) return 1;
  // Handled here because a zero gap or dash would otherwise reach the pattern as an empty entry.
  if (dash <= 0 || gap <= 0) return raster_line_thick(x0, y0, x1, y1, clip, width, colour, plot);
  const std::uint8_t lengths[2] = {static_cast<std::uint8_t>(dash), static_cast<std::uint8_t>(gap)};
  const std::uint8_t colours[2] = {static_cast<std::uint8_t>(colour), RASTER_NONE};
  return raster_line_pattern(x0, y0, x1, y1, clip, width, lengths, colours, 2, plot);
}

void raster_view_line(const VP2_MAP* view, double x1, double y1, double x2, double y2) {
  // Set before the hook is checked, so the view's clip is in force even when no hook is installed.
  raster_state.clip = {view->dx0, view->dy0, view->dx1, view->dy1};
  if (!raster_state.line_hook_fn) return;
  // Clipped in world first: the device conversion clamps each coordinate on
  // its own, which would turn a line with a far end.
  if (vp2_clip_segment(view, &x1, &y1, &x2, &y2) == 2) return;
  raster_state.line_hook_fn(vp2_world_x_to_device(view, x1), vp2_world_y_to_device(view, y1),
                      vp2_world_x_to_device(view, x2), vp2_world_y_to_device(view, y2));
}

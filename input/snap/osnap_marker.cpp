/*
 * Draws object snap markers as straight lines and generates outlines as lists of points. A snap
 * mode's id is turned into a shape, and the shape is sent line by line to a function the caller
 * supplies, so the shapes don't depend on where they are drawn. A 0 from that function ends the
 * shape at once and travels up as the result. Drawing a found snap takes the pending hit from the
 * shared point state, clears it, then draws marker and caption. The outline functions fill the
 * caller's arrays and write nothing when the capacity is too small.
 */
#include <cmath>

#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "input/point_state.h"
#include "input/snap/osnap.h"
#include "render/aux/aux_draw.h"
#include "render/raster/raster.h"
#include "render/redraw/redraw.h"
#include "render/views/render_view_seams.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

// The circle's twelve vertices, kept for the last half size.
struct MarkerCircle {
  // No request can match -1, since osnap_marker_shape passes 1 or more, so the first circle fills
  // the arrays.
  int half = -1;
  int xs[12], ys[12];
};
MarkerCircle g_marker_circle;

// The cached vertices are offsets from the centre, so moving the marker reuses them and only a new
// half size recomputes them.
int circle_shape(int x, int y, int c, OsnapLineFn line) {
  MarkerCircle& k = g_marker_circle;
  if (k.half != c) {
    int n = 0;
    outline_circle(c, 0, 0, 12, k.xs, k.ys, 12, &n);
    k.half = c;
  }
  for (int i = 0; i < 12; ++i) {
    // The modulo closes the ring: vertex 11 joins vertex 0.
    const int j = (i + 1) % 12;
    if (!line(x + k.xs[i], y + k.ys[i], x + k.xs[j], y + k.ys[j])) return 0;
  }
  return 1;
}

int square(int x, int y, int c, OsnapLineFn line) {
  return line(x - c, y - c, x + c, y - c) && line(x + c, y - c, x + c, y + c) && line(x + c, y + c, x - c, y + c) &&
                 line(x - c, y + c, x - c, y - c)
             ? 1
             : 0;
}

int diagonals(int x, int y, int c, OsnapLineFn line) {
  return line(x - c, y - c, x + c, y + c) && line(x - c, y + c, x + c, y - c) ? 1 : 0;
}

// An id without a case gets OSNAP_MARK_NONE, which draws nothing and still counts as success.
int shape_of(std::int32_t id) {
  switch (id) {
    case OSNAP_END:
    case OSNAP_PART_END: return OSNAP_MARK_SQUARE;
    case OSNAP_CENTRE: return OSNAP_MARK_CIRCLE;
    case OSNAP_MIDDLE: return OSNAP_MARK_TRIANGLE;
    case OSNAP_INTERSECTION: return OSNAP_MARK_X;
    case OSNAP_PERPENDICULAR: return OSNAP_MARK_CORNER;
    case OSNAP_NEAREST: return OSNAP_MARK_HOURGLASS;
    case OSNAP_TANGENT: return OSNAP_MARK_CIRCLE_TOP;
    case OSNAP_QUADRANT: return OSNAP_MARK_DIAMOND;
    case OSNAP_MESH_END: return OSNAP_MARK_X_CIRCLE;
    default: return OSNAP_MARK_NONE;
  }
}

// The marker's lines in the current view, in the marker colour.
int g_marker_line_colour = 15;
// OsnapLineFn has no colour argument, so the colour arrives through g_marker_line_colour, which
// must be set before the shape is drawn.
int view_marker_line(int x0, int y0, int x1, int y1) {
  if (!redraw_select_plot()) return 0;
  // The mask keeps the index within the four rectangles: 5 would read rectangle 1.
  const std::int16_t* r = views_state.view_screen_rects[views_state.view_current_index & 3];
  const RECT16 clip{r[0], r[1], r[2], r[3]};
  return raster_line(x0, y0, x1, y1, &clip, g_marker_line_colour, redraw_state.plot);
}

// The count is written only on success; a refused outline leaves the caller's value alone.
bool fits(int n, int capacity, int* count) {
  if (capacity < n) return false;
  *count = n;
  return true;
}

void put(int* xs, int* ys, int i, int x, int y) {
  xs[i] = x;
  ys[i] = y;
}

}  // namespace

int osnap_marker_shape(int shape, int x, int y, int size, OsnapLineFn line) {
  // Half the size, rounded down but at least 1, so a shape can't shrink to a point: 9 gives 4, and
  // 1 or 0 gives 1.
  const int c = size / 2 < 1 ? 1 : size / 2;
  switch (shape) {
    case OSNAP_MARK_SQUARE: return square(x, y, c, line);
    case OSNAP_MARK_TRIANGLE:
      return line(x - c, y + c, x + c, y + c) && line(x + c, y + c, x, y - c) && line(x, y - c, x - c, y + c) ? 1 : 0;
    case OSNAP_MARK_X: return diagonals(x, y, c, line);
    case OSNAP_MARK_CORNER:
      // Two long sides form the corner; the two short lines meet at the snapped point itself.
      return line(x - c, y - c, x - c, y + c) && line(x - c, y + c, x + c, y + c) && line(x - c, y, x, y) &&
                     line(x, y, x, y + c)
                 ? 1
                 : 0;
    case OSNAP_MARK_HOURGLASS:
      return line(x - c, y - c, x + c, y - c) && line(x - c, y + c, x + c, y + c) && diagonals(x, y, c, line) ? 1 : 0;
    case OSNAP_MARK_CIRCLE: return circle_shape(x, y, c, line);
    case OSNAP_MARK_CIRCLE_TOP: return line(x - c, y - c, x + c, y - c) && circle_shape(x, y, c, line) ? 1 : 0;
    case OSNAP_MARK_DIAMOND:
      return line(x - c, y, x, y + c) && line(x, y + c, x + c, y) && line(x + c, y, x, y - c) &&
                     line(x, y - c, x - c, y)
                 ? 1
                 : 0;
    case OSNAP_MARK_X_CIRCLE: return diagonals(x, y, c, line) && circle_shape(x, y, c, line) ? 1 : 0;
    default: return 1;
  }
}

int osnap_marker(std::int32_t id, int x, int y, int size, OsnapLineFn line) {
  return osnap_marker_shape(shape_of(id), x, y, size, line);
}

int osnap_draw_found_marker() {
  INP_POINT_STATE& s = inp_point_state;
  const int found = s.snap_hits;
  // Cleared before any drawing, so a hit is used once even if drawing stops part way.
  s.snap_hits = 0;
  // The stored value is the mode's index plus one: 3 means mode 2, and 0 asks for -1.
  const OSNAP_MODE* m = osnap_mode(found - 1);
  if (!m) return 1;
  const int x = s.snap_marker[0], y = s.snap_marker[1];
  const int size = reg_settings.reg_osnap_marker_size;
  if (reg_settings.reg_osnap_show_marker && m->marker) {
    g_marker_line_colour = reg_settings.reg_osnap_marker_colour;
    if (!m->marker(m->id, x, y, size, view_marker_line)) return 0;
  }
  const bool loupe = render_view_seams.view_loupe_active && render_view_seams.view_loupe_active();
  // An active loupe suppresses the caption unless a replay is set. The text starts one pixel past
  // the half size: size 10 at x 100 puts it at 106.
  if (reg_settings.reg_osnap_show_caption && (!loupe || osnap_state.replay))
    if (!view_draw_text_current(x + size / 2 + 1, y + size / 2 + 1, 0, 0, txt_load(m->name_text))) return 0;
  return wnd_redraw_may_continue();
}

// ---- outline generators ----

int outline_plus(int a, int b, int* xs, int* ys, int capacity, int* count) {
  if (!fits(12, capacity, count)) return 0;
  // Half the width of the arms: a 10 and b 7 give arms that reach 10 and are 6 wide.
  const int e = a - b;
  const int v[12][2] = {{-e, e}, {-e, a}, {e, a},  {e, e},   {a, e},   {a, -e},
                        {e, -e}, {e, -a}, {-e, -a}, {-e, -e}, {-a, -e}, {-a, e}};
  for (int i = 0; i < 12; ++i) put(xs, ys, i, v[i][0], v[i][1]);
  return 1;
}

int outline_diamond(int a, int b, int* xs, int* ys, int capacity, int* count) {
  if (!fits(4, capacity, count)) return 0;
  put(xs, ys, 0, -b, 0);
  put(xs, ys, 1, 0, a);
  put(xs, ys, 2, b, 0);
  put(xs, ys, 3, 0, -a);
  return 1;
}

int outline_octagon(int a, int b, int* xs, int* ys, int capacity, int* count) {
  if (!fits(8, capacity, count)) return 0;
  // With a 10 and b 3 the diagonal corners lie at 7, 7 and the others at 10 on the axes.
  const int v[8][2] = {{b - a, a - b}, {0, a},  {a - b, a - b}, {a, 0},
                       {a - b, b - a}, {0, -a}, {b - a, b - a}, {-a, 0}};
  for (int i = 0; i < 8; ++i) put(xs, ys, i, v[i][0], v[i][1]);
  return 1;
}

int outline_x(int a, int b, int* xs, int* ys, int capacity, int* count) {
  if (!fits(12, capacity, count)) return 0;
  // The notches lie a - b from the centre on the axes: with a 10 and b 3 one is at (0, 7), between
  // the arm corners (-3, 10) and (3, 10).
  const int v[12][2] = {{b - a, 0}, {-a, b}, {-b, a},  {0, a - b}, {b, a},   {a, b},
                        {a - b, 0}, {a, -b}, {b, -a}, {0, b - a}, {-b, -a}, {-a, -b}};
  for (int i = 0; i < 12; ++i) put(xs, ys, i, v[i][0], v[i][1]);
  return 1;
}

int outline_flower(int a, int b, int c, int d, int* xs, int* ys, int capacity, int* count) {
  if (!fits(16, capacity, count)) return 0;
  // Half a turn of points; negating them gives the other half in the same order, so the sixteen
  // form one closed ring.
  const int v[8][2] = {{0, d}, {a, c}, {b, b}, {c, a}, {d, 0}, {c, -a}, {b, -b}, {a, -c}};
  for (int i = 0; i < 8; ++i) {
    put(xs, ys, i, v[i][0], v[i][1]);
    put(xs, ys, i + 8, -v[i][0], -v[i][1]);
  }
  return 1;
}

int outline_rect_octagon(int x0, int y0, int x1, int y1, int a, int* xs, int* ys, int capacity, int* count) {
  if (!fits(8, capacity, count)) return 0;
  const int v[8][2] = {{x0, y0 + a}, {x0 + a, y0}, {x1 - a, y0}, {x1, y0 + a},
                       {x1, y1 - a}, {x1 - a, y1}, {x0 + a, y1}, {x0, y1 - a}};
  for (int i = 0; i < 8; ++i) put(xs, ys, i, v[i][0], v[i][1]);
  return 1;
}

int outline_circle(int r, int x, int y, int n, int* xs, int* ys, int capacity, int* count) {
  if (n < 0 || !fits(n, capacity, count)) return 0;
  // With n 0 the step is 0, which avoids the division and yields an empty outline.
  const double step = n > 0 ? 2 * M_PI / n : 0;
  const double c = std::cos(step), s = std::sin(step);
  double px = r, py = 0;
  for (int i = 0; i < n; ++i) {
    // Only the stored copy is rounded; px and py keep full precision, so errors of up to half a
    // pixel don't add up round the circle.
    put(xs, ys, i, x + static_cast<int>(std::lround(px)), y + static_cast<int>(std::lround(py)));
    // The old px is still needed for py, so the new x waits in nx.
    const double nx = px * c - py * s;
    py = px * s + py * c;
    px = nx;
  }
  return 1;
}

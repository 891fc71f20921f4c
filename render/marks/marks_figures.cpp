// Polygons placed at world points, arrows, arrow shapes and point markers.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geom/kernel/vp2.h"
#include "render/aux/aux_draw.h"
#include "render/displist/dl_replay.h"
#include "render/draw/lightset.h"
#include "render/marks/marks.h"
#include "render/redraw/redraw.h"
#include "render/views/view_rec.h"

// The process-wide size of the outline markers, in pixels.
static std::int32_t ras_marker_size = 3;

// Pairs with the outline markers only: ras_marker_outline reads this size, while the filled
// markers have their sizes fixed in ras_marker_filled.
void ras_marker_size_reset() { ras_marker_size = 3; }

namespace {

// Narrows the colour to 8 bits before color_resolve_code rewrites it in place, so callers may pass
// either a code or a plain colour.
std::uint8_t figure_resolve(int colour) {
  std::uint8_t c = static_cast<std::uint8_t>(colour);
  color_resolve_code(&c);
  return c;
}

// The mask keeps the index within the four stored rectangles; it does not replace figure_view_ok,
// which the callers run before they reach view_array.
RECT16 figure_view_rect(int view) {
  const std::int16_t* r = views_state.view_screen_rects[view & 3];
  return {r[0], r[1], r[2], r[3]};
}

bool figure_view_ok(int view) { return view >= 0 && view < VIEW_COUNT; }

// A world point in the view's own coordinates (x, y on the window, z towards
// the viewer); false when the view's clipping hides it.
bool figure_view_point(int view, const D_POINT* world, D_POINT* out) {
  // Indexes view_array unchecked, so figure_view_ok has to come first; the callers rely on the
  // short circuit of || for that.
  return viewdef_project_point(&views_state.view_array[view].proj, world, out) != 0;
}

// Fills the device polygon unless both colours say nothing.
int figure_fill(int view, const int* xs, const int* ys, int count, int fill, int outline, RASTER_PLOT plot) {
  // Both colours are resolved before the comparison, so a code that resolves to RASTER_NONE counts
  // as no colour too. Nothing to draw answers 1, because 0 would tell the callers to stop.
  const std::uint8_t f = figure_resolve(fill), o = figure_resolve(outline);
  if (count <= 0 || (f == RASTER_NONE && o == RASTER_NONE)) return 1;
  const RECT16 clip = figure_view_rect(view);
  return raster_fill_polygons_rec(xs, ys, count, &clip, f, o, plot);
}

// The polygon (offsets in pixels, x along, y across to the left) turned to
// point along the view-coordinate direction p -> q and moved to p's device
// position. Axis-aligned directions are placed exactly; others take the
// integer part of each coordinate plus 0.5.
int figure_along(int view, const double* xs, const double* ys, int count, const D_POINT& p, const D_POINT& q,
                 int fill, int outline, RASTER_PLOT plot) {
  // The direction is measured in view coordinates, not pixels, so depth plays no part: two world
  // points one behind the other on the screen have length 0 and leave here before the division
  // below.
  const double dx = q.x - p.x, dy = q.y - p.y, length = std::hypot(dx, dy);
  if (length < geo_tolerance) return 1;
  double c = dx / length, b = dy / length;
  int exact = 0;
  // Here c and b are the cosine and sine of the direction. A nearly level or upright one is
  // snapped to exactly 1 or -1 with the other at 0, which keeps whole offsets whole after turning.
  if (std::fabs(b) < geo_angle_tolerance)
    c = c < 0 ? -1 : 1, b = 0, exact = 1;
  else if (std::fabs(c) < geo_angle_tolerance)
    b = b < 0 ? -1 : 1, c = 0, exact = 1;
  std::int16_t x0, y0;
  vp2_world_to_device(&views_state.view_array[view].proj.window, p.x, p.y, &x0, &y0);
  int dxs[RAS_POLY_MAX], dys[RAS_POLY_MAX];
  count = std::min(count, RAS_POLY_MAX);
  for (int i = 0; i < count; ++i) {
    // The b term is subtracted from y because device y grows downwards. Pointing up the window (c
    // = 0, b = 1), the offset (10, 2) lands at (x0 + 2, y0 - 10); pointing right (c = 1, b = 0) it
    // lands at (x0 + 10, y0 + 2).
    const double x = x0 + c * xs[i] + b * ys[i], y = y0 + c * ys[i] - b * xs[i];
    if (exact) {
      dxs[i] = static_cast<int>(std::lround(x));
      dys[i] = static_cast<int>(std::lround(y));
    } else {
      // Truncation goes towards zero, so this differs from lround for negative coordinates: 2.6
      // gives 3 either way, but -2.6 becomes -2.1 and then -2, where lround gives -3.
      dxs[i] = static_cast<int>(std::trunc(x + 0.5));
      dys[i] = static_cast<int>(std::trunc(y + 0.5));
    }
  }
  return figure_fill(view, dxs, dys, count, fill, outline, plot);
}

// Integer polygon points as doubles.
int figure_widen(const int* xs, const int* ys, int count, double* dx, double* dy) {
  // The clamp protects the callers' arrays of RAS_POLY_MAX; a negative count becomes 0, which
  // figure_fill later answers as nothing to draw.
  count = std::clamp(count, 0, RAS_POLY_MAX);
  for (int i = 0; i < count; ++i) dx[i] = xs[i], dy[i] = ys[i];
  return count;
}

// The arrow shapes of ras_arrow_shape; the number of points.
int figure_arrow_points(int kind, int b, int c, int d, int e, int* xs, int* ys) {
  // The caller supplies room for 24 points, the largest count, reached by the four-way shape.
  if (kind <= 0) return 0;
  if (kind == 1) {
    // The origin is the middle of the tail and the tip lies at b + d. With b = 6, c = 4, d = 10, e
    // = 1 the shaft runs from 0 to 10 and the head from 10 to 16.
    const int px[7] = {0, d, d, b + d, d, d, 0}, py[7] = {e, e, c, 0, -c, -e, -e};
    std::copy(px, px + 7, xs);
    std::copy(py, py + 7, ys);
    return 7;
  }
  if (kind == 2) {
    // Here the origin is the centre: the shaft runs from -d to d, so it is twice as long as that
    // of kind 1, with tips at b + d and -b - d.
    const int px[10] = {-d, d, d, b + d, d, d, -d, -d, -b - d, -d}, py[10] = {e, e, c, 0, -c, -e, -e, -c, 0, c};
    std::copy(px, px + 10, xs);
    std::copy(py, py + 10, ys);
    return 10;
  }
  // Four arms: the head of kind 1 and the inner corner, turned by quarters.
  const int ax[6] = {d, d, b + d, d, d, e}, ay[6] = {-e, -c, 0, c, e, e};
  int n = 0;
  for (int q = 0; q < 4; ++q)
    for (int i = 0; i < 6; ++i) {
      // Each pass of the inner loop turns the point a quarter, (x, y) to (-y, x). The sixth point
      // (e, e) is the corner between two arms: the next arm starts at (d, -e) turned, which is (e,
      // d), so the outline runs on without crossing itself.
      int x = ax[i], y = ay[i];
      for (int k = 0; k < q; ++k) {
        const int t = x;
        x = -y, y = t;
      }
      xs[n] = x, ys[n] = y, ++n;
    }
  return n;
}

// A given towards that coincides with point on the screen draws nothing; it does not fall back to
// the unrotated placement.
int figure_place(int view, const int* xs, const int* ys, int count, const D_POINT* point, const D_POINT* towards,
                 int fill, int outline, RASTER_PLOT plot) {
  if (towards) return ras_polygon_along(view, xs, ys, count, point, towards, fill, outline, plot);
  return ras_polygon_at(view, xs, ys, count, point, fill, outline, plot);
}

// The point-marker seam of the auxiliary graphics.
int figure_point_marker_seam(int x, int y, int kind, int size, int filled, const std::uint8_t* colours,
                             const RECT16* clip, RASTER_PLOT plot) {
  // A filled marker ignores size and needs two entries in colours; an outline marker reads only
  // the first.
  if (filled) return ras_marker_filled(x, y, kind, clip, colours[0], colours[1], plot);
  // ras_marker_outline takes its size from the shared variable, so the size is swapped in for this
  // one call and put back whatever the call answers. A size of 0 or less uses the current one.
  const std::int32_t saved = ras_marker_size;
  if (size > 0) ras_marker_size = size;
  const int r = ras_marker_outline(x, y, kind, clip, colours[0], plot);
  ras_marker_size = saved;
  return r;
}

// A replayed list's point marker: the standard codes 0..6 as the outline
// markers over the replay's pixel routine, which keeps to its own window.
// Symbol markers (codes of 1000 and up) are the projections' drawing, not
// built: nothing.
void figure_replay_marker_seam(int x, int y, std::int32_t style, int colour, DL_PIXEL_FN pixel) {
  // Style 2 passes this test but has no figure in ras_marker_outline, so it draws nothing as well.
  if (style < 0 || style > 6) return;
  ras_marker_outline(x, y, static_cast<int>(style), nullptr, colour, pixel);
}

// The light marking's point marker: the marker type in each view of the mask.
void figure_light_segment_seam(int view_mask, const D_POINT* a, const D_POINT* b, int colour) {
  // Bit v of the mask stands for view v: a mask of 5 marks views 0 and 2. Bits from VIEW_COUNT
  // upwards are ignored.
  for (int v = 0; v < VIEW_COUNT; ++v)
    if (view_mask & (1 << v)) view_mark_segment_all(v, a, b, colour);
}

void figure_light_marker_seam(int view_mask, const D_POINT* p, int type, int colour1, int colour2) {
  // The two colours are narrowed to bytes in a local array, which lasts only until this function
  // returns.
  const std::uint8_t colours[2] = {static_cast<std::uint8_t>(colour1), static_cast<std::uint8_t>(colour2)};
  for (int v = 0; v < VIEW_COUNT; ++v)
    if (view_mask & (1 << v)) view_mark_point_all(v, p, type, 0, colours);
}

}  // namespace

int ras_polygon_at(int view, const int* xs, const int* ys, int count, const D_POINT* world, int fill, int outline,
                   RASTER_PLOT plot) {
  D_POINT p;
  // An unusable view number or a hidden point answers 1, so a caller drawing several figures
  // carries on.
  if (!figure_view_ok(view) || !figure_view_point(view, world, &p)) return 1;
  std::int16_t x0, y0;
  vp2_world_to_device(&views_state.view_array[view].proj.window, p.x, p.y, &x0, &y0);
  int dxs[RAS_POLY_MAX], dys[RAS_POLY_MAX];
  count = std::clamp(count, 0, RAS_POLY_MAX);
  // The offsets are added without a turn or a change of sign, so a positive ys lies below the
  // point on the screen.
  for (int i = 0; i < count; ++i) dxs[i] = x0 + xs[i], dys[i] = y0 + ys[i];
  return figure_fill(view, dxs, dys, count, fill, outline, plot);
}

int ras_polygon_along(int view, const int* xs, const int* ys, int count, const D_POINT* from, const D_POINT* to,
                      int fill, int outline, RASTER_PLOT plot) {
  D_POINT p, q;
  // Both points must survive the projection; if either is hidden, the whole polygon is left out,
  // even when its own position is visible.
  if (!figure_view_ok(view) || !figure_view_point(view, from, &p) || !figure_view_point(view, to, &q)) return 1;
  double dx[RAS_POLY_MAX], dy[RAS_POLY_MAX];
  const int n = figure_widen(xs, ys, count, dx, dy);
  return figure_along(view, dx, dy, n, p, q, fill, outline, plot);
}

int ras_arrow(int view, double head_length, double head_half_width, double shaft_half_width, int style,
              const D_POINT* from, const D_POINT* to, int fill, int outline, RASTER_PLOT plot) {
  D_POINT p, q;
  if (!figure_view_ok(view) || !figure_view_point(view, from, &p) || !figure_view_point(view, to, &q)) return 1;
  const double length = std::hypot(q.x - p.x, q.y - p.y);
  if (length < geo_tolerance) return 1;
  const VP2_MAP& map = views_state.view_array[view].proj.window;
  // g is three head lengths in window units, the margin used to decide whether clipping moved an
  // end far. The head sizes themselves stay in pixels, so they do not change with the zoom.
  const double g = 3 * vp2_device_len_to_world(&map, head_length);
  // Only an arrow longer than six head lengths is clipped. Pulling in far ends keeps the device
  // positions, which are held in 16 bits, close to the view.
  if (length > 2 * g) {
    // The clipping works on copies, because settle compares the clipped ends with the original p
    // and q.
    double x0 = p.x, y0 = p.y, x1 = q.x, y1 = q.y;
    if (vp2_clip_segment(&map, &x0, &y0, &x1, &y1) == 2) return 1;
    // An end the clipping moved far goes a further g out, so that its head
    // falls outside the view; one moved a little stays where it was.
    auto settle = [g](D_POINT* end, double x, double y) {
      const double moved = std::hypot(end->x - x, end->y - y);
      if (moved <= g) return;
      // Divides by moved, which is above g here. With g = 30, an end cut back by 500 is put 30
      // beyond the cut, on the same line, so the arrow keeps its direction.
      end->x = x + g * (end->x - x) / moved;
      end->y = y + g * (end->y - y) / moved;
    };
    settle(&p, x0, y0);
    settle(&q, x1, y1);
  }
  if (!(style & 4)) {
    // The triangle has its tip at offset 0 and opens along +x. Placed at p towards q it makes the
    // head at from; the second call swaps p and q to put the same triangle at to. No shaft is
    // drawn in this branch.
    const double hx[3] = {0, head_length, head_length}, hy[3] = {0, head_half_width, -head_half_width};
    if ((style & 1) && !figure_along(view, hx, hy, 3, p, q, fill, outline, plot)) return 0;
    if ((style & 2) && !figure_along(view, hx, hy, 3, q, p, fill, outline, plot)) return 0;
    return 1;
  }
  // A solid arrow: one outline of the shaft and the heads wanted.
  const double device_length = std::trunc(std::hypot(q.x - p.x, q.y - p.y) / map.scale + 0.5);
  // Two heads share the length: each may take half of it.
  const double head = std::min(head_length, (style & 3) == 3 ? device_length / 2 : device_length);
  // From here on everything is in pixels along the shaft, from 0 at p to L at q, measured after
  // the ends were settled.
  const double c = head_half_width, e = shaft_half_width, L = device_length;
  // Ten points are the most needed, five for each head; an end without a head takes two.
  double xs[10], ys[10];
  int n = 0;
  auto put = [&](double x, double y) { xs[n] = x, ys[n] = y, ++n; };
  // The far end is walked from -e to +e and the near end back from +e to -e, so the points go once
  // round the arrow. With style 6, L = 100, head = 10, c = 4, e = 1 they are (90, -1), (90, -4),
  // (100, 0), (90, 4), (90, 1), (0, 1), (0, -1).
  if (style & 2) {
    put(L - head, -e), put(L - head, -c), put(L, 0), put(L - head, c), put(L - head, e);
  } else {
    put(L, -e), put(L, e);
  }
  if (style & 1) {
    put(head, e), put(head, c), put(0, 0), put(head, -c), put(head, -e);
  } else {
    put(0, e), put(0, -e);
  }
  return figure_along(view, xs, ys, n, p, q, fill, outline, plot);
}

int ras_arrow_shape(int view, int kind, int b, int c, int d, int e, const D_POINT* point, const D_POINT* towards,
                    int fill, int outline, RASTER_PLOT plot) {
  // Sized for the four-way shape of figure_arrow_points, four arms of six points.
  int xs[24], ys[24];
  const int n = figure_arrow_points(kind, b, c, d, e, xs, ys);
  if (n == 0) return 1;
  return figure_place(view, xs, ys, n, point, towards, fill, outline, plot);
}

int ras_shape_at(int view, int kind, int size, const D_POINT* point, const D_POINT* towards, int fill, int outline,
                 RASTER_PLOT plot) {
  // Sixteen points is the largest marker shape, the star; a kind without a shape gives 0 and is
  // answered as drawn.
  int xs[16], ys[16];
  const int n = ras_marker_shape(kind, size, xs, ys);
  if (n == 0) return 1;
  return figure_place(view, xs, ys, n, point, towards, fill, outline, plot);
}

int raster_shape_a(int count, int size, int* xs, int* ys) {
  // At least three points make a polygon, and sixteen is the room the callers provide.
  count = std::clamp(count, 3, 16);
  for (int i = 0; i < count; ++i) {
    const double a = GEO_TWO_PI * i / count;
    xs[i] = static_cast<int>(std::lround(size * std::cos(a)));
    // The sine is negated so that the points run anticlockwise on a screen whose y grows
    // downwards: count 4 and size 2 give (2, 0), (0, -2), (-2, 0), (0, 2).
    ys[i] = static_cast<int>(std::lround(-size * std::sin(a)));
  }
  return count;
}

int raster_shape_b(int arm, int half, int* xs, int* ys) {
  // A plus of twelve corners turned by 45 degrees.
  const int px[12] = {half, half, -half, -half, -arm, -arm, -half, -half, half, half, arm, arm};
  const int py[12] = {half, arm, arm, half, half, -half, -half, -arm, -arm, -half, -half, half};
  for (int i = 0; i < 12; ++i) {
    // The turn is (x - y, x + y) / sqrt(2), rounded to pixels. With arm 4 and half 2 the inner
    // corner (2, 2) becomes (0, 3) and the arm corner (2, 4) becomes (-1, 4).
    xs[i] = static_cast<int>(std::lround((px[i] - py[i]) / std::sqrt(2.0)));
    ys[i] = static_cast<int>(std::lround((px[i] + py[i]) / std::sqrt(2.0)));
  }
  return 12;
}

int raster_shape_c(int outer, int inner, int* xs, int* ys) {
  for (int i = 0; i < 16; ++i) {
    // Even points lie on the outer radius and odd ones on the inner, 22.5 degrees apart. For radii
    // 5 and 3 the first two are (5, 0) and (3, -1).
    const double a = GEO_TWO_PI * i / 16, r = i % 2 ? inner : outer;
    xs[i] = static_cast<int>(std::lround(r * std::cos(a)));
    ys[i] = static_cast<int>(std::lround(-r * std::sin(a)));
  }
  return 16;
}

int raster_shape_d(int half_x, int half_y, int* xs, int* ys) {
  const int px[4] = {half_x, 0, -half_x, 0}, py[4] = {0, -half_y, 0, half_y};
  std::copy(px, px + 4, xs);
  std::copy(py, py + 4, ys);
  return 4;
}

int raster_shape_e(int pole, int flag_length, int flag_half, int height, int* xs, int* ys) {
  // The foot of the pole is at the origin and the figure rises to negative y. The values 2, 5, 3,
  // 9 used for type 100 give (0, 0), (2, 0), (2, -3), (7, -6), (2, -9), (0, -9).
  const int px[6] = {0, pole, pole, pole + flag_length, pole, 0};
  const int py[6] = {0, 0, -height + 2 * flag_half, -height + flag_half, -height, -height};
  std::copy(px, px + 6, xs);
  std::copy(py, py + 6, ys);
  return 6;
}

int ras_marker_shape(int kind, int size, int* xs, int* ys) {
  // The lower limit of 1 keeps the arms of the cross and the inner points of the star from
  // shrinking to nothing at sizes 0 and 1.
  const int half = std::max(1, size / 2);
  switch (kind) {
    case 0: return raster_shape_b(size, half, xs, ys);
    case 1: return raster_shape_a(8, size, xs, ys);
    case 3: return raster_shape_c(size, half, xs, ys);
    case 4: return raster_shape_d(size, size, xs, ys);
    case 5: return raster_shape_a(6, size, xs, ys);
    case 6: return raster_shape_a(4, size, xs, ys);
    default: return 0;
  }
}

int ras_marker_filled(int x, int y, int type, const RECT16* clip, int fill, int outline, RASTER_PLOT plot) {
  int xs[16], ys[16], n = 0;
  switch (type) {
    case 0: n = raster_shape_b(4, 2, xs, ys); break;
    case 1: n = raster_shape_a(3, 1, xs, ys); break;
    case 3: n = raster_shape_c(5, 3, xs, ys); break;
    case 4: n = raster_shape_d(4, 4, xs, ys); break;
    case 5: n = raster_shape_a(5, 3, xs, ys); break;
    case 6: n = raster_shape_a(4, 2, xs, ys); break;
    case 100: n = raster_shape_e(2, 5, 3, 9, xs, ys); break;
    default: return 1;
  }
  const std::uint8_t f = figure_resolve(fill), o = figure_resolve(outline);
  if (f == RASTER_NONE && o == RASTER_NONE) return 1;
  // The shape is built about the origin and moved only after the colour test, in the local arrays.
  for (int i = 0; i < n; ++i) xs[i] += x, ys[i] += y;
  return raster_fill_polygons_rec(xs, ys, n, clip, f, o, plot);
}

int ras_marker_outline(int x, int y, int type, const RECT16* clip, int colour, RASTER_PLOT plot) {
  const int s = ras_marker_size;
  // Segments as (x1, y1, x2, y2) relative to the point.
  int seg[4][4];
  // Four rows are enough for the largest figures, types 3 and 4; a new type with more segments
  // needs a larger seg.
  int n = 0;
  auto add = [&](int a, int b, int c, int d) {
    seg[n][0] = a, seg[n][1] = b, seg[n][2] = c, seg[n][3] = d, ++n;
  };
  // Types 0, 3 and 4 follow ras_marker_size, while 1, 5 and 6 have fixed sizes. Type 1 is three
  // rows of three pixels, a 3 by 3 block around the point.
  switch (type) {
    case 0: add(s, s, -s, -s), add(s, -s, -s, s); break;
    case 1: add(-1, -1, 1, -1), add(-1, 0, 1, 0), add(-1, 1, 1, 1); break;
    case 3: add(s, s, -s, -s), add(s, -s, -s, s), add(0, s, 0, -s), add(s, 0, -s, 0); break;
    case 4: add(s, 0, 0, s), add(0, s, -s, 0), add(-s, 0, 0, -s), add(0, -s, s, 0); break;
    case 5: add(0, 4, 0, -4), add(4, 0, -4, 0); break;
    case 6: add(0, 2, 0, -2), add(2, 0, -2, 0); break;
    default: return 1;
  }
  const std::uint8_t c = figure_resolve(colour);
  // The first segment refused by the plot ends the marker, leaving those already drawn.
  for (int i = 0; i < n; ++i)
    if (!raster_line(x + seg[i][0], y + seg[i][1], x + seg[i][2], y + seg[i][3], clip, c, plot)) return 0;
  return 1;
}

void ras_marks_install() {
  // Only function pointers are stored, so a repeated call changes nothing.
  aux_seams.point_marker = &figure_point_marker_seam;
  light_mark_seams.marker = &figure_light_marker_seam;
  light_mark_seams.segment = &figure_light_segment_seam;
  dl_replay_seams.marker = &figure_replay_marker_seam;
}

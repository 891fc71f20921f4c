/*
 * Draws what a waiting prompt would produce as 2D rubber lines that follow the cursor. Each
 * callback turns the screen position into a world point; for a dimension, ends_through carries
 * that point into the dimension's own coordinates and works out new line ends, and own_to_view
 * brings them back to the view. The two shared states must be filled before the callbacks run.
 * dim_preview_cb stores the moved ends in the shared record, while dim_preview_line_cb goes
 * through a copy and leaves the record as it was.
 */
#include "ui/prompts/dim_preview.h"

#include <algorithm>
#include <cmath>

#include "geom/curves/curve_sample.h"
#include "geom/kernel/mat4.h"
#include "input/anchors.h"
#include "macro/input_aids.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/drafting/dim_layout.h"
#include "scene/drafting/drafting.h"

// The ends in dim are input as well as output: a straight dimension takes its direction from them
// and a radial one its radius, so each cursor move builds on the ends the last one left.
DIM_PREVIEW_STATE dim_preview_state;
// The corners are in different coordinates, first in world and second in the view, so first must
// go through view_world_to_view before the two are compared or joined.
SHEET_FRAME_STATE sheet_frame_state;

namespace {

constexpr int kDimColour = 240;

// One 2D rubber line in the current view; its answer is the may-continue
// answer unless the view refused the line.
int rubber_line(const D_POINT& a, const D_POINT& b) {
  if (!view_raster_segment_view(views_state.view_current_index, a.x, a.y, b.x, b.y, 0, kDimColour)) return 0;
  return wnd_redraw_may_continue();
}

// A point of the dimension's own coordinates in the current view.
D_POINT own_to_view(const DIM_REC& d, const D_POINT& p) {
  const MAT4 f = d.frame;
  D_POINT w, v;
  mat4_xform_point(&f, &p, &w);
  view_world_to_view(&w, &v);
  return v;
}

// The cursor in world coordinates: through the point converter, or through
// the drawing converter (view coordinates) when by_draw is set.
bool cursor_world(int x, int y, bool by_draw, D_POINT* out) {
  double p[3] = {0, 0, 0};
  const int ok = by_draw ? req_call_preview_1(x, y, p) : req_call_preview_2(x, y, p);
  if (!ok) return false;
  const D_POINT c{p[0], p[1], p[2]};
  if (by_draw)
    view_view_to_world(&c, out);
  else
    *out = c;
  // Checked after the conversion, so that a NaN or infinite coordinate from either converter never
  // reaches the geometry below.
  return vec3_is_finite(out) != 0;
}

// The ends of d's dimension line through the world point, in d's own
// coordinates: straight dimensions keep the direction of their line and take
// the feet of the measured points; an angular one puts both ends on the arc
// about its centre through the point; a radial one turns its outer end
// towards the point.
bool ends_through(const DIM_REC& d, const D_POINT& cursor, D_POINT ends[2]) {
  // The frame takes own coordinates to world, so its inverse is needed here; a frame that cannot
  // be inverted gives no line.
  const MAT4 f = d.frame;
  MAT4 inv;
  if (!mat4_invert(&f, &inv)) return false;
  D_POINT c;
  mat4_xform_point(&inv, &cursor, &c);
  // The dimension is laid out in its own xy plane, so the cursor's height above it is dropped; the
  // ends keep the z they had.
  c.z = 0;
  const D_POINT o0 = d.objects[0], o1 = d.objects[1], centre = d.centre;
  const D_POINT e0 = d.ends[0], e1 = d.ends[1];
  switch (d.kind) {
    case DIM_KIND_ANGULAR: {
      // The cursor sets only the radius; the directions come from the measured points. With the
      // centre at (0, 0), the cursor at (3, 4) and a measured point at (10, 0), r is 5 and that
      // end lands at (5, 0).
      const double r = std::hypot(c.x - centre.x, c.y - centre.y);
      D_POINT u0{o0.x - centre.x, o0.y - centre.y, 0}, u1{o1.x - centre.x, o1.y - centre.y, 0};
      if (r <= geo_tolerance || !vec3_normalize(&u0) || !vec3_normalize(&u1)) return false;
      ends[0] = {centre.x + r * u0.x, centre.y + r * u0.y, e0.z};
      ends[1] = {centre.x + r * u1.x, centre.y + r * u1.y, e1.z};
      return true;
    }
    case DIM_KIND_RADIAL: {
      // The length of the present line is kept and only its direction follows the cursor, so a
      // radial line already shorter than the tolerance cannot be turned.
      const double r = std::hypot(e1.x - e0.x, e1.y - e0.y);
      D_POINT u{c.x - e0.x, c.y - e0.y, 0};
      if (r <= geo_tolerance || !vec3_normalize(&u)) return false;
      ends[0] = e0;
      ends[1] = {e0.x + r * u.x, e0.y + r * u.y, e1.z};
      return true;
    }
    default: {
      // The present ends give the direction; when they coincide, the line is taken parallel to the
      // measured points instead.
      D_POINT u{e1.x - e0.x, e1.y - e0.y, 0};
      if (!vec3_normalize(&u)) {
        u = {o1.x - o0.x, o1.y - o0.y, 0};
        if (!vec3_normalize(&u)) return false;
      }
      // The line through c along u; each end the foot of its measured point.
      const double t0 = (o0.x - c.x) * u.x + (o0.y - c.y) * u.y;
      // With u = (1, 0), the cursor at (5, 7) and measured points (0, 0) and (10, 2), t0 is -5 and
      // t1 is 5, so the ends become (0, 7) and (10, 7).
      const double t1 = (o1.x - c.x) * u.x + (o1.y - c.y) * u.y;
      ends[0] = {c.x + t0 * u.x, c.y + t0 * u.y, e0.z};
      ends[1] = {c.x + t1 * u.x, c.y + t1 * u.y, e1.z};
      // Measured points square across the line share one foot and leave nothing to measure. The
      // array is already overwritten by then, so a caller must not take its contents as good after
      // false.
      return std::hypot(ends[1].x - ends[0].x, ends[1].y - ends[0].y) > geo_tolerance;
    }
  }
}

}  // namespace

double dim_line_at_point(const D_POINT* cursor, D_POINT* start, D_POINT* end) {
  // A copy, so that trying a cursor position does not move the shared dimension.
  DIM_REC d = dim_preview_state.dim;
  D_POINT ends[2] = {d.ends[0], d.ends[1]};
  if (ends_through(d, *cursor, ends)) {
    d.ends[0] = ends[0];
    d.ends[1] = ends[1];
  } else if (d.kind == DIM_KIND_ANGULAR) {
    // On the centre: an arc of no radius, which the band leaves undrawn.
    ends[0] = ends[1] = d.centre;
  }
  // Angular ends stay in own coordinates because dim_preview_line_cb still has to build the arc
  // from them; the others are ready to draw in the view.
  if (d.kind == DIM_KIND_ANGULAR) {
    *start = ends[0];
    *end = ends[1];
  } else {
    *start = own_to_view(d, ends[0]);
    *end = own_to_view(d, ends[1]);
  }
  return dim_measured_value(&d);
}

int dim_points_from_cursor(const D_POINT* cursor, DIM_REC* d) {
  // The ends go through a local array and are copied only on success, which is what keeps d
  // unchanged on failure.
  D_POINT ends[2];
  if (!ends_through(*d, *cursor, ends)) return 0;
  d->ends[0] = ends[0];
  d->ends[1] = ends[1];
  return 1;
}

int sheet_frame_fit(const D_POINT* cursor, double* scale) {
  D_POINT first;
  view_world_to_view(&sheet_frame_state.first, &first);
  const double dx = cursor->x - first.x, dy = cursor->y - first.y;
  if (!std::isfinite(dx) || !std::isfinite(dy) || std::hypot(dx, dy) <= geo_tolerance) return 0;
  const bool landscape = std::fabs(dx) > std::fabs(dy);
  const double w = landscape ? 297.0 : 210.0, h = landscape ? 210.0 : 297.0;
  // The larger ratio makes the frame reach the cursor both ways. For a move of 600 by 300 the
  // ratios are about 2.02 and 1.43, so s is 2.02, or 2.5 with snapping.
  double s = std::max(std::fabs(dx) / w, std::fabs(dy) / h);
  if (macro_state.snap_grid.snap_on) {
    static constexpr double kScales[] = {1, 2, 2.5, 4, 5, 10, 15, 20, 25, 40, 50, 75, 100};
    const double* at = std::find_if(std::begin(kScales), std::end(kScales), [s](double v) { return v >= s; });
    // Past the table the scale goes up to the next full hundred: 120 becomes 200.
    s = at != std::end(kScales) ? *at : std::ceil(s / 100) * 100;
  }
  *scale = s;
  // The signs of the move are carried over, so the frame opens towards the cursor in any of the
  // four quadrants.
  sheet_frame_state.second = {first.x + std::copysign(w * s, dx), first.y + std::copysign(h * s, dy), first.z};
  return 1;
}

int dim_preview_segment_cb(const D_POINT* a, const D_POINT* b, void* dimension) {
  const DIM_REC& d = *static_cast<const DIM_REC*>(dimension);
  return rubber_line(own_to_view(d, *a), own_to_view(d, *b));
}

int dim_preview_all() {
  DIM_REC& d = dim_preview_state.dim;
  struct Run {
    DIM_REC* d;
    int stopped;
  } run{&d, 0};
  // The generator's own result is not used below, so a stop is noted in run, which is how
  // dim_preview_all tells it from a finished drawing.
  const DraftSegmentFn segment = [](const D_POINT* a, const D_POINT* b, void* user) {
    auto* r = static_cast<Run*>(user);
    if (dim_preview_segment_cb(a, b, r->d)) return 1;
    r->stopped = 1;
    return 0;
  };
  dim_rebuild_from_block(&d, segment, &run);
  return run.stopped ? 0 : wnd_redraw_may_continue();
}

int dim_preview_line_cb(int x, int y) {
  anchors_state.inp_first_draw = 0;
  D_POINT p;
  if (!cursor_world(x, y, false, &p)) return wnd_redraw_may_continue();
  D_POINT a, b;
  dim_line_at_point(&p, &a, &b);
  const DIM_REC& d = dim_preview_state.dim;
  if (d.kind != DIM_KIND_ANGULAR) return rubber_line(a, b);
  const D_POINT centre = d.centre;
  if (vec3_equal_tol(&a, &centre, geo_tolerance)) return wnd_redraw_may_continue();
  DRAFT_ARC arc{};
  double start = 0, sweep = 0, radius = 0;
  if (!arc_angles_from_points(&centre, &a, &b, d.arc_dir, &start, &sweep, &radius))
    return wnd_redraw_may_continue();
  arc.radius = radius;
  arc.centre = centre;
  arc.start = a;
  arc.end = b;
  arc.start_angle = start;
  arc.sweep = sweep;
  const int n = arc_chord_count(&arc, curves_state.curve_sample_step);
  if (n < 0) return wnd_redraw_may_continue();
  // The arc is sampled in own coordinates and each sample is then carried into the view. Sample 0
  // only sets the starting point: 4 chords take samples at 0, 0.25, 0.5, 0.75 and 1.
  D_POINT previous{};
  for (int i = 0; i <= n; ++i) {
    D_POINT q;
    dim_arc_point_at(&arc, static_cast<double>(i) / n, &q);
    const D_POINT v = own_to_view(d, q);
    if (i > 0 && !view_raster_segment_view(views_state.view_current_index, previous.x, previous.y, v.x, v.y, 0,
                                           kDimColour))
      return 0;
    previous = v;
  }
  return wnd_redraw_may_continue();
}

int dim_preview_cb(int x, int y) {
  anchors_state.inp_first_draw = 0;
  D_POINT p;
  if (!cursor_world(x, y, (dim_preview_state.flags & DIM_PREVIEW_CURSOR_BY_DRAW) != 0, &p))
    return wnd_redraw_may_continue();
  // A cursor that gives no line leaves the stored ends alone and draws nothing for this move.
  if (!dim_points_from_cursor(&p, &dim_preview_state.dim)) return wnd_redraw_may_continue();
  return dim_preview_all();
}

int sheet_frame_preview_cb(int x, int y) {
  anchors_state.inp_first_draw = 0;
  D_POINT p;
  if (!cursor_world(x, y, false, &p)) return wnd_redraw_may_continue();
  D_POINT c;
  view_world_to_view(&p, &c);
  double scale = 0;
  // Called for the second corner it stores in sheet_frame_state; the scale itself is not needed
  // for drawing.
  if (!sheet_frame_fit(&c, &scale)) return wnd_redraw_may_continue();
  D_POINT first;
  view_world_to_view(&sheet_frame_state.first, &first);
  const double x0 = first.x, y0 = first.y, x1 = sheet_frame_state.second.x, y1 = sheet_frame_state.second.y;
  const double sides[4][4] = {{x0, y0, x0, y1}, {x0, y1, x1, y1}, {x1, y1, x1, y0}, {x1, y0, x0, y0}};
  for (const auto& s : sides)
    if (!view_raster_segment_view(views_state.view_current_index, s[0], s[1], s[2], s[3], 0, kDimColour)) return 0;
  return wnd_redraw_may_continue();
}

/*
 * Finds the point of an element, or the vertex of a list, that looks nearest to a pick reference
 * in the current view. Distances are taken in view x and y, while the answer goes back in world
 * coordinates. An object passes through obj_nearest_point, which gets its element's kind and data
 * and hands them to elem_nearest_point, and that picks the routine for the kind. The last pick hit
 * in sel_state supplies the element, so the pick must come first for an object made of several.
 */
#include "input/select/nearest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "geom/curves/point_on.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_entity.h"
#include "input/select/sel_req.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

constexpr int kKindNotHandled = 13111, kNoElement = 13216;

D_POINT nearest_to_view(const D_POINT& p) {
  D_POINT v;
  view_world_to_view(&p, &v);
  return v;
}

double nearest_view_distance(const D_POINT* ref, const D_POINT& world) {
  const D_POINT v = nearest_to_view(world);
  return pt2_distance(ref, &v);
}

// The angle a lies in the arc's range from start over the signed sweep.
bool nearest_angle_in_sweep(double a, double start, double sweep) {
  // Brings the offset from start into 0..2π along the sweep's direction, so arcs across the zero
  // angle work. Start 350°, sweep 30°, a 10°: the offset is -340°, becomes 20° and lies inside.
  constexpr double kTurn = 2 * std::numbers::pi;
  double d = sweep >= 0 ? a - start : start - a;
  d = std::fmod(d, kTurn);
  if (d < 0) d += kTurn;
  return d <= std::fabs(sweep) + 1e-12;
}

}  // namespace

int pts_nearest_index(const D_POINT* ref, const D_POINT* points, int n) {
  if (n <= 0 || !views_state.view_current) return 0;
  int best = 0;
  double best_d = nearest_view_distance(ref, points[0]);
  // Walking down with a strict comparison gives the tie rule: distances 5, 3, 3 answer index 2,
  // since index 1 is no nearer than the best so far.
  for (int i = n - 1; i >= 1; --i) {
    const double d = nearest_view_distance(ref, points[i]);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

D_POINT* curve_nearest_vertex(const D_POINT* ref, const D_POINT* points, int n, D_POINT* out) {
  if (n <= 0) return nullptr;
  *out = points[pts_nearest_index(ref, points, n)];
  return out;
}

int elem_line_nearest_point(const void* line, const D_POINT* ref, D_POINT* out) {
  const auto* l = static_cast<const LINE_DATA*>(line);
  if (!elem_data_is_finite(GEO_KIND_LINE, l, 1) || !views_state.view_current) return 0;
  const D_POINT a = nearest_to_view(l->start), b = nearest_to_view(l->end);
  // The foot of the perpendicular is found in the view, and its fraction t is then applied to the
  // world ends. With a view line from (0,0) to (10,0) and ref (12,3), t is 120 / 100 = 1.2,
  // clamped to 1: the end point.
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // Seen end-on the whole line lies under one view point: its start is as near as any.
  double t = len2 > 0 ? ((ref->x - a.x) * dx + (ref->y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  out->x = l->start.x + t * (l->end.x - l->start.x);
  out->y = l->start.y + t * (l->end.y - l->start.y);
  out->z = l->start.z + t * (l->end.z - l->start.z);
  return 1;
}

int elem_arc_nearest_point(const void* circle, int is_arc, const D_POINT* ref, D_POINT* out) {
  const auto* c = static_cast<const CIRCLE_DATA*>(circle);
  if (!elem_data_is_finite(is_arc ? GEO_KIND_ARC : GEO_KIND_CIRCLE, c, is_arc) || !views_state.view_current) return 0;
  // Without a radius or a normal there is no plane to build the local frame from.
  if (c->radius < geo_tolerance || vec3_length(&c->normal) < geo_tolerance) return 0;
  // In the local frame the circle lies in z = 0 about the origin, so a point on it is just an
  // angle.
  ARC_DATA local;
  MAT4 to_local, to_world;
  arc_to_local(c, is_arc, &local, &to_local, &to_world);
  // The line of sight through the reference, in the circle's own frame.
  const D_POINT v0{ref->x, ref->y, 0.0}, v1{ref->x, ref->y, 1.0};
  D_POINT w0, w1, p0, p1;
  view_view_to_world(&v0, &w0);
  view_view_to_world(&v1, &w1);
  mat4_xform_point(&to_local, &w0, &p0);
  mat4_xform_point(&to_local, &w1, &p1);
  const D_POINT d{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
  const double r = c->radius;
  double qx, qy;
  // The test is relative to the length of d; a line of sight almost parallel to the plane would
  // make the division by d.z blow up.
  if (std::fabs(d.z) > 1e-9 * std::max(1.0, vec3_length(&d))) {
    // Where the line of sight meets the plane: the circle point in that direction.
    const double s = -p0.z / d.z;
    qx = p0.x + s * d.x;
    qy = p0.y + s * d.y;
  } else {
    // Seen edge-on: the circle point nearest to the line of sight.
    const double dl = std::hypot(d.x, d.y);
    const double ux = dl > 0 ? d.x / dl : 1.0, uy = dl > 0 ? d.y / dl : 0.0;
    // f is the distance of the line of sight from the centre, (fx, fy) its foot. When f < r the
    // line cuts the circle, and stepping back along it by half the chord gives a crossing: r 5 and
    // f 3 give a step of 4. Otherwise the foot's direction alone is used.
    const double along = -(p0.x * ux + p0.y * uy);
    const double fx = p0.x + along * ux, fy = p0.y + along * uy, f = std::hypot(fx, fy);
    if (f < r) {
      const double back = std::sqrt(r * r - f * f);
      qx = fx - back * ux;
      qy = fy - back * uy;
    } else {
      qx = fx;
      qy = fy;
    }
  }
  // A reference over the centre has no direction, so the start angle stands in for it.
  double a = std::hypot(qx, qy) > geo_tolerance ? std::atan2(qy, qx) : local.start_angle;
  if (is_arc && !nearest_angle_in_sweep(a, local.start_angle, local.sweep)) {
    const auto* arc = static_cast<const ARC_DATA*>(circle);
    *out = nearest_view_distance(ref, arc->end) < nearest_view_distance(ref, arc->start) ? arc->end : arc->start;
    return 1;
  }
  const D_POINT on{r * std::cos(a), r * std::sin(a), 0.0};
  mat4_xform_point(&to_world, &on, out);
  return 1;
}

int elem_spline_nearest_point(const void* spline, const D_POINT* ref, D_POINT* out) {
  SPLINE s;
  if (!spline_from_object_data(static_cast<const SPLINE_DATA*>(spline), &s)) return 0;
  const auto at = [&s](double t) {
    double v[3];
    curve_point_at(&s, std::clamp(t, 0.0, 1.0), v, 0);
    return D_POINT{v[0], v[1], v[2]};
  };
  // The nearest of the samples, then a golden-section search between its neighbours.
  const int n = std::clamp(16 * std::max<int>(s.ctrl_count, s.fit_count), 64, 2048);
  int best = 0;
  double best_d = nearest_view_distance(ref, at(0));
  for (int i = 1; i <= n; ++i) {
    const double d = nearest_view_distance(ref, at(static_cast<double>(i) / n));
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  // The bracket runs from the sample before the best to the one after, cut at the curve's ends.
  double lo = std::max(0, best - 1) / static_cast<double>(n), hi = std::min(n, best + 1) / static_cast<double>(n);
  const double g = (std::sqrt(5.0) - 1) / 2;
  double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
  double f1 = nearest_view_distance(ref, at(x1)), f2 = nearest_view_distance(ref, at(x2));
  // Each step shortens the bracket to about 0.618 of its length and reuses one of the two inner
  // distances, so only one new curve point is evaluated.
  for (int it = 0; it < 60; ++it) {
    if (f1 < f2) {
      hi = x2, x2 = x1, f2 = f1;
      x1 = hi - g * (hi - lo);
      f1 = nearest_view_distance(ref, at(x1));
    } else {
      lo = x1, x1 = x2, f1 = f2;
      x2 = lo + g * (hi - lo);
      f2 = nearest_view_distance(ref, at(x2));
    }
  }
  // The search may settle on a worse point where the distance has several dips in the bracket; the
  // best sample is then kept.
  const double t = (lo + hi) / 2;
  *out = nearest_view_distance(ref, at(t)) <= best_d ? at(t) : at(static_cast<double>(best) / n);
  spline_free(&s);
  return 1;
}

int elem_nearest_point(int kind, const void* data, const D_POINT* ref, D_POINT* out) {
  switch (kind) {
    case GEO_KIND_POINT:
      std::memcpy(out, data, sizeof *out);
      return 1;
    case GEO_KIND_LINE:
      return elem_line_nearest_point(data, ref, out);
    case GEO_KIND_CIRCLE:
      return elem_arc_nearest_point(data, 0, ref, out);
    case GEO_KIND_ARC:
      return elem_arc_nearest_point(data, 1, ref, out);
    case GEO_KIND_SPLINE:
      return elem_spline_nearest_point(data, ref, out);
    default:
      geo_error = kKindNotHandled;
      return 0;
  }
}

int obj_element_at_pick(ENT_HEADER* object, int* kind, void* data, int size) {
  // The owner chain is climbed from the drawn entity, so asking for a container that holds it
  // still gives the element actually hit, not the container.
  const PICK_HIT& h = sel_state.sel_pick_hit;
  bool from_hit = false;
  if (object && h.geometry_valid)
    for (const ENT_HEADER* e = h.drawn; e; e = e->owner)
      if (e == object) from_hit = true;
  if (from_hit) {
    *kind = h.geometry.kind;
    std::memcpy(data, h.geometry.data, static_cast<std::size_t>(std::min<int>(size, sizeof h.geometry.data)));
    return 1;
  }
  // A typed reference has no pick of its own: the object is the element.
  PICK_HIT whole;
  if (object && pick_hit_from_object(object, &whole) == 0) {
    *kind = whole.geometry.kind;
    std::memcpy(data, whole.geometry.data, static_cast<std::size_t>(std::min<int>(size, sizeof whole.geometry.data)));
    // The data are copied out before the hit is released.
    pick_hit_release(&whole);
    return 1;
  }
  geo_error = kNoElement;
  return 0;
}

int obj_nearest_point(ENT_HEADER* object, const D_POINT* ref, D_POINT* out) {
  int kind = 0;
  // Aligned for doubles, as the routines read the buffer through geometry structures.
  alignas(8) std::uint8_t data[OMOD_MAX_SIMPLE_SIZE + 1];
  if (!obj_element_at_pick(object, &kind, data, sizeof data)) return 0;
  return elem_nearest_point(kind, data, ref, out);
}

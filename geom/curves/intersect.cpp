/*
 * Intersects points, lines, circles and arcs in space by reducing each pair to a planar problem.
 * geo_intersect_pair picks the routine by kind; the 3D routines check their input, flatten it into
 * a coordinate plane or a circle's own frame, call the geo2d_ functions on unbounded shapes, then
 * discard points outside bounded elements and map the rest back. In the 3D routines 0 means
 * unusable input, while 1 means the question was answered, possibly with a count of 0. geo_error
 * is shared state that holds the reason for an empty answer.
 */
#include "geom/curves/intersect.h"

#include <cmath>
#include <initializer_list>

#include "geom/curves/point_on.h"
#include "geom/curves/predicates.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/geo_errors.h"

namespace {

// How far line3_intersect reaches along each ray, in length tolerances.
constexpr double LONG_SEGMENT = 1e9;

// A range test, which relies on the elementary kinds being numbered in one unbroken run.
bool is_elementary(int kind) { return kind >= GEO_KIND_POINT && kind <= GEO_KIND_ARC; }

bool all_finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// The refusal of input that is not finite: no point, the general reason.
int refuse(std::int16_t* count) {
  *count = 0;
  geo_error = GEO_TXT_NO_INTERSECTION;
  return 0;
}

}  // namespace

// The segments serve only to define their lines, so the point may lie outside both; callers apply
// the bounds themselves.
int geo2d_line_line_intersect(const LINE_DATA* s1, const LINE_DATA* s2, D_POINT* out) {
  if (!pt2_is_finite(&s1->start) || !pt2_is_finite(&s1->end) || !pt2_is_finite(&s2->start) ||
      !pt2_is_finite(&s2->end))
    return 0;
  double a1, b1, c1, a2, b2, c2;
  if (!line2_from_points(&s1->start, &s1->end, &a1, &b1, &c1)) return 0;
  if (!line2_from_points(&s2->start, &s2->end, &a2, &b2, &c2)) return 0;
  return line2_intersect(a1, b1, c1, a2, b2, c2, out);
}

// Returns the number of points. (a, b) must be of unit length, since l is used directly as the
// signed distance from the centre to the line.
int geo2d_line_circle_intersect(double a, double b, double c, double cx, double cy, double radius, D_POINT out[2]) {
  const double t = geo_tolerance;
  if (!all_finite({a, b, c, cx, cy, radius})) return 0;
  const double l = a * cx + b * cy + c;
  if (std::fabs(l) - radius >= t) return 0;
  const D_POINT foot = {cx - a * l, cy - b * l, 0};
  // Within the tolerance on either side of touching, the foot of the perpendicular is the single
  // answer. It lies on the line, and may miss the circle by less than the tolerance.
  if (radius - std::fabs(l) < t) {
    out[0] = foot;
    return 1;
  }
  // h is half the chord. For the line y = 3 and a circle of radius 5 about the origin, the foot is
  // (0,3) and h is 4, giving (4,3) and (-4,3). The tests above ensure radius exceeds |l|, so the
  // root is real.
  const double h = std::sqrt(radius * radius - l * l);
  out[0] = {foot.x + b * h, foot.y - a * h, 0};
  out[1] = {foot.x - b * h, foot.y + a * h, 0};
  return 2;
}

int geo2d_circle_circle_intersect(double x1, double y1, double r1, double x2, double y2, double r2, D_POINT out[2]) {
  const double t = geo_tolerance;
  if (!all_finite({x1, y1, r1, x2, y2, r2})) return 0;
  const double g = std::hypot(x1 - x2, y1 - y2);
  // Circles about the same centre have no direction between them to divide by, so they leave here;
  // only equal radii set the special reason.
  if (g < t) {
    if (std::fabs(r1 - r2) < t) geo_error = GEO_TXT_SAME_CIRCLES;
    return 0;
  }
  // The first test finds circles too far apart, the second one circle lying inside the other
  // without touching it.
  if (g > t + r1 + r2 || std::fmin(r1, r2) + g + t < std::fmax(r1, r2)) return 0;
  const double ux = (x1 - x2) / g, uy = (y1 - y2) / g;
  // Distance from the second centre, towards the first, to the common chord. With centres (0,0)
  // and (6,0) and both radii 5, d is 3 and h is 4, so the points are (3,4) and (3,-4).
  const double d = (g + (r2 * r2 - r1 * r1) / g) / 2;
  const double mx = x2 + d * ux, my = y2 + d * uy;
  const double hh = r2 * r2 - d * d;
  // Near contact, rounding or the tolerance can make hh slightly negative; it then counts as
  // touching, with one point.
  const double h = hh > 0 ? std::sqrt(hh) : 0;
  if (h < t) {
    out[0] = {mx, my, 0};
    return 1;
  }
  out[0] = {mx + h * uy, my - h * ux, 0};
  out[1] = {mx - h * uy, my + h * ux, 0};
  return 2;
}

int geo_point_on_elem(const D_POINT* p, int kind, const void* data, int bounded, D_POINT out[2], std::int16_t* count) {
  *count = 0;
  if (!vec3_is_finite(p) || !elem_data_is_finite(kind, data, bounded)) return refuse(count);
  if (elem_point_on(0, p, kind, data, bounded)) {
    out[0] = *p;
    *count = 1;
  }
  return 1;
}

int geo_segments_intersect3d(const LINE_DATA* s1, int bounded1, const LINE_DATA* s2, int bounded2, D_POINT* out,
                             std::int16_t* count) {
  if (!elem_data_is_finite(GEO_KIND_LINE, s1, 1) || !elem_data_is_finite(GEO_KIND_LINE, s2, 1)) return refuse(count);
  // The default reason, set in advance. It is not cleared here when a point is found, so a caller
  // must look at the count before reading it.
  geo_error = GEO_TXT_NO_INTERSECTION;
  *count = 0;
  D_POINT d;
  vec3_sub(&s1->end, &s1->start, &d);
  if (!vec3_normalize(&d)) {
    geo_error = GEO_TXT_NULL_LINE;
    return 0;
  }
  D_POINT foot;
  const double d0 = pt_project_on_plane(&s1->start, &d, &s2->start, &foot);
  const double d1 = pt_project_on_plane(&s1->start, &d, &s2->end, &foot);
  // One end of the second segment spans the plane together with the first segment, and the other
  // is then tested against that plane.
  const D_POINT* far = d1 > d0 ? &s2->end : &s2->start;
  const D_POINT* near = d1 > d0 ? &s2->start : &s2->end;
  D_POINT n;
  double pd;
  // No plane means the chosen end is in line with the first segment. A second segment without
  // length is an input error; otherwise the answer is collinear, with no point.
  if (!plane_from_3_points(&s1->start, &s1->end, far, &n, &pd)) {
    if (!line_check_length(s2)) return 0;
    geo_error = GEO_TXT_COLLINEAR;
    return 1;
  }
  if (std::fabs(plane_signed_distance(&n, near, pd)) >= geo_tolerance) {
    geo_error = GEO_TXT_NOT_COPLANAR;
    return 1;
  }

  // In the coordinate plane that the plane's normal is most nearly perpendicular to.
  const int k = vec3_largest_axis(&n);
  LINE_DATA f1, f2;
  pt_drop_axis(&s1->start, &f1.start, k);
  pt_drop_axis(&s1->end, &f1.end, k);
  pt_drop_axis(&s2->start, &f2.start, k);
  pt_drop_axis(&s2->end, &f2.end, k);
  D_POINT x;
  if (!geo2d_line_line_intersect(&f1, &f2, &x)) return 1;
  double v;
  // Recovers the dropped coordinate from the plane equation, dividing by the largest component of
  // the normal and so never by a small one. For the plane z = 5, with normal (0,0,1) and pd = -5,
  // v comes out as 5.
  switch (k) {
    case 1: v = -(n.y * x.x + n.z * x.y + pd) / n.x; break;
    case 2: v = -(n.x * x.x + n.z * x.y + pd) / n.y; break;
    default: v = -(n.x * x.x + n.y * x.y + pd) / n.z; break;
  }
  if (bounded1 && !elem2_point_on(&x, GEO_KIND_LINE, 1, &f1)) return 1;
  if (bounded2 && !elem2_point_on(&x, GEO_KIND_LINE, 1, &f2)) return 1;
  pt_insert_axis(&x, out, k, v);
  *count = 1;
  return 1;
}

int line3_intersect(const RAY3* r1, const RAY3* r2, D_POINT* out) {
  const double reach = LONG_SEGMENT * geo_tolerance;
  LINE_DATA s1, s2;
  ray_to_segment(r1, reach, &s1);
  ray_to_segment(r2, reach, &s2);
  std::int16_t count = 0;
  // The count must be tested as well, because collinear, skew or parallel rays also return 1,
  // without a point.
  return geo_segments_intersect3d(&s1, 1, &s2, 1, out, &count) && count == 1;
}

int geo_segment_circle3d(const LINE_DATA* line, int line_bounded, const CIRCLE_DATA* circle, int arc_bounded,
                         D_POINT out[2], std::int16_t* count) {
  if (!elem_data_is_finite(GEO_KIND_LINE, line, 1) || !elem_data_is_finite(GEO_KIND_ARC, circle, arc_bounded))
    return refuse(count);
  geo_error = GEO_TXT_NO_INTERSECTION;
  *count = 0;
  // The bounded flag is passed by address, so the value used from here on is the one this check
  // leaves behind.
  if (!arc_check_shape(circle, &arc_bounded)) return 0;
  D_POINT dir;
  vec3_sub(&line->end, &line->start, &dir);
  if (!vec3_normalize(&dir)) {
    geo_error = GEO_TXT_NULL_LINE;
    return 0;
  }
  // The normal need not be of unit length; distances to the plane need one.
  D_POINT n = circle->normal;
  vec3_normalize(&n);
  const double w = -vec3_dot(&n, &circle->centre);
  bool coplanar = std::fabs(plane_signed_distance(&n, &line->start, w)) < geo_tolerance &&
                  std::fabs(plane_signed_distance(&n, &line->end, w)) < geo_tolerance;
  D_POINT pierce;
  if (!coplanar) {
    const int hit = line_plane_intersect(&n, w, &line->start, &dir, &pierce);
    if (hit == -1) return 1;
    // A result of 0 is treated like a line lying in the plane, even though the distance test on
    // its ends did not say so.
    coplanar = hit == 0;
  }
  if (!coplanar) {
    // A line that crosses the plane has one candidate, which must lie on both elements to count.
    if (line_point_on(&pierce, line, line_bounded) && arc_point_on(0, &pierce, circle, arc_bounded)) {
      out[0] = pierce;
      *count = 1;
    }
    return 1;
  }

  ARC_DATA local;
  MAT4 to_local, to_world;
  elem_plane_local(circle, arc_bounded, &local, &to_local, &to_world);
  LINE_DATA flat;
  mat4_xform_point(&to_local, &line->start, &flat.start);
  mat4_xform_point(&to_local, &line->end, &flat.end);
  double a, b, c;
  if (!line2_from_points(&flat.start, &flat.end, &a, &b, &c)) return 1;
  D_POINT pts[2];
  // In the local frame the circle is centred on the origin. The unbounded line meets the full
  // circle first, and the filters below then shorten pts and k according to the bounds.
  std::int16_t k = static_cast<std::int16_t>(geo2d_line_circle_intersect(a, b, c, 0, 0, local.radius, pts));
  if (line_bounded) elem2_filter_points(pts, &k, GEO_KIND_LINE, 1, &flat);
  if (arc_bounded) elem2_filter_points(pts, &k, GEO_KIND_ARC, 1, &local);
  for (int i = 0; i < k; ++i) mat4_xform_point(&to_world, &pts[i], &out[i]);
  *count = k;
  return 1;
}

int geo_circles3d(const CIRCLE_DATA* c1, int bounded1, const CIRCLE_DATA* c2, int bounded2, D_POINT out[2],
                  std::int16_t* count) {
  if (!elem_data_is_finite(GEO_KIND_ARC, c1, bounded1) || !elem_data_is_finite(GEO_KIND_ARC, c2, bounded2))
    return refuse(count);
  geo_error = GEO_TXT_NO_INTERSECTION;
  *count = 0;
  if (!arc_check_shape(c1, &bounded1) || !arc_check_shape(c2, &bounded2)) return 0;
  ARC_DATA local;
  MAT4 to_local, to_world;
  D_POINT pts[2];
  std::int16_t k = 0;
  const bool parallel = vec3_direction_compare(&c1->normal, 0, &c2->normal, 0) != 0;
  if (parallel) {
    elem_plane_local(c1, bounded1, &local, &to_local, &to_world);
    D_POINT centre2;
    mat4_xform_point(&to_local, &c2->centre, &centre2);
    // Parallel planes at different heights share no point, which is a valid answer with count 0.
    if (std::fabs(centre2.z) >= geo_tolerance) return 1;
    k = static_cast<std::int16_t>(
        geo2d_circle_circle_intersect(0, 0, local.radius, centre2.x, centre2.y, c2->radius, pts));
  } else {
    double line[3];
    // For tilted planes, the trace of the second plane in the first circle's frame is a line, so
    // the problem becomes a line against a circle.
    if (!elem_planes_trace(c1, bounded1, &local, &to_local, &to_world, c2, line)) return 1;
    k = static_cast<std::int16_t>(geo2d_line_circle_intersect(line[0], line[1], line[2], 0, 0, local.radius, pts));
  }
  if (k == 0) return 1;
  if (bounded1) elem2_filter_points(pts, &k, GEO_KIND_ARC, 1, &local);
  // In the parallel case the points lie on the second circle already.
  std::int16_t kept = 0;
  for (int i = 0; i < k; ++i) {
    D_POINT p;
    mat4_xform_point(&to_world, &pts[i], &p);
    // With tilted planes a candidate is known to lie only on the first circle and in the second
    // plane, so the second circle itself must still be tested.
    if (arc_point_on(parallel ? 1 : 0, &p, c2, bounded2)) out[kept++] = p;
  }
  *count = kept;
  return 1;
}

int geo_intersect_pair(int kind1, const void* data1, int bounded1, int kind2, const void* data2, int bounded2,
                       D_POINT out[2], std::int16_t* count) {
  *count = 0;
  if (!is_elementary(kind1) || !is_elementary(kind2)) {
    geo_error = GEO_TXT_BAD_KIND;
    return 0;
  }
  // A full circle has no ends, so any bounded flag the caller passed for it is dropped.
  if (kind1 == GEO_KIND_CIRCLE) bounded1 = 0;
  if (kind2 == GEO_KIND_CIRCLE) bounded2 = 0;
  if (kind1 == GEO_KIND_POINT)
    return geo_point_on_elem(static_cast<const D_POINT*>(data1), kind2, data2, bounded2, out, count);
  if (kind2 == GEO_KIND_POINT)
    return geo_point_on_elem(static_cast<const D_POINT*>(data2), kind1, data1, bounded1, out, count);
  const auto* line1 = static_cast<const LINE_DATA*>(data1);
  // All four views are prepared at once, but only those matching the kinds are dereferenced below.
  const auto* line2 = static_cast<const LINE_DATA*>(data2);
  const auto* circle1 = static_cast<const CIRCLE_DATA*>(data1);
  const auto* circle2 = static_cast<const CIRCLE_DATA*>(data2);
  if (kind1 == GEO_KIND_LINE && kind2 == GEO_KIND_LINE)
    return geo_segments_intersect3d(line1, bounded1, line2, bounded2, out, count);
  if (kind1 == GEO_KIND_LINE) return geo_segment_circle3d(line1, bounded1, circle2, bounded2, out, count);
  // The line always goes first, so a circle-line pair is handed over with its elements swapped,
  // each keeping its own bounded flag.
  if (kind2 == GEO_KIND_LINE) return geo_segment_circle3d(line2, bounded2, circle1, bounded1, out, count);
  return geo_circles3d(circle1, bounded1, circle2, bounded2, out, count);
}

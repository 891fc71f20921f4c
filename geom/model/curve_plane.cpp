/*
 * Fits a plane to the points collected from an object and tests each of them against it.
 * obj_plane_get either reports the plane, or the common line, to the caller, or without a plane
 * buffer records the answer in the object's flat bit; a PolyLine asked for its plane skips the fit
 * and uses its placement. geo_curve_frame_at is separate: it builds its points from the ends of a
 * path's first and last members.
 */
#include "geom/model/curve_plane.h"

#include <cmath>
#include <cstring>

#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "geom/curves/contour.h"
#include "geom/kernel/mat4.h"
#include "geom/model/curve_collect.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"

namespace {

constexpr int kPlaneNoPlaneMessage = 12618;

D_POINT plane_sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D_POINT plane_cross(const D_POINT& a, const D_POINT& b) {
  D_POINT c;
  vec3_cross(&a, &b, &c);
  return c;
}

void plane_set_flat(ENT_HEADER* object, bool flat) {
  if (flat) object->flags2 |= CURVE_FLAT;
  else object->flags2 = static_cast<std::uint16_t>(object->flags2 & ~CURVE_FLAT);
}

// A polyline carries its plane in its placement: the plane's z axis through its start.
int plane_of_polyline(ENT_HEADER* object, double plane[4]) {
  const MAT4& placement = ent_data_as<CONTOUR>(object)->placement;
  D_POINT start{0, 0, 0};
  geo_curve_end_point(object, &start, 0);
  MAT4 inverse;
  // A placement that cannot be inverted gives no plane. Otherwise the start goes into local
  // coordinates and back, landing where it was up to rounding.
  if (!mat4_invert(&placement, &inverse)) return 0;
  D_POINT p;
  mat4_xform_point(&inverse, &start, &p);
  mat4_xform_point(&placement, &p, &p);
  const D_POINT z{0, 0, 1};
  D_POINT n;
  mat4_xform_normal(&placement, &z, &n);
  if (!vec3_normalize_tol(&n)) {
    msg_show(kPlaneNoPlaneMessage, nullptr, 0);
    return 0;
  }
  // The offset follows from n.p + d = 0: with normal (0, 0, 1) and a start at z = 5, d is -5.
  plane[0] = n.x, plane[1] = n.y, plane[2] = n.z, plane[3] = -vec3_dot(&n, &p);
  return 1;
}

// The plane through the points; 1 with n (unit), 2 when they lie on one line
// (u its unit direction), 0 when they give neither.
int plane_of_points(const BARR* pts, D_POINT* n, D_POINT* u) {
  const std::int32_t count = pts->count;
  const auto at = [&](std::int32_t i) { return curve_pt_at(pts, i).p; };
  if (count < 2) return 0;
  const D_POINT p0 = at(0);
  if (count >= 3) {
    // A fan from the first point, in the order collected.
    D_POINT sum{0, 0, 0};
    // Summing the fan's cross products lets all points weigh in. The unit square gives (0, 0, 1)
    // twice, so the sum (0, 0, 2) normalises to (0, 0, 1); collected the other way round, the
    // normal is opposite.
    D_POINT prev = plane_sub(at(1), p0);
    for (std::int32_t k = 2; k < count; ++k) {
      const D_POINT next = plane_sub(at(k), p0);
      const D_POINT c = plane_cross(prev, next);
      sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
      prev = next;
    }
    // The sum vanishes for points on one line, but also when loops of opposite turn cancel, so the
    // search below still looks for a plane.
    if (vec3_normalize_tol(&sum)) {
      *n = sum;
      return 1;
    }
  }
  *u = plane_sub(at(1), p0);
  if (!vec3_normalize_tol(u)) return 0;
  double farthest = 0;
  D_POINT f{};
  for (std::int32_t k = 2; k < count; ++k) {
    const D_POINT q = at(k);
    // As u is a unit vector, the length of this product is the distance of q from the line.
    const D_POINT c = plane_cross(plane_sub(q, p0), *u);
    const double d = std::sqrt(vec3_dot(&c, &c));
    if (d > farthest) farthest = d, f = q;
  }
  if (farthest > geo_tolerance) {
    *n = plane_cross(*u, plane_sub(f, p0));
    if (vec3_normalize_tol(n)) return 1;
  }
  return 2;
}

}  // namespace

int obj_plane_get(ENT_HEADER* object, double plane[4], double line[6]) {
  if (plane) std::memset(plane, 0, 4 * sizeof(double));
  if (line) std::memset(line, 0, 6 * sizeof(double));
  if (!object) return 0;
  // Only a request for the plane takes this way; without a buffer a PolyLine goes through its
  // collected points like other types.
  if (plane && object->type == OT_POLYLINE) return plane_of_polyline(object, plane);
  BARR pts;
  if (!obj_collect_curves(&pts, object, 0)) return 0;
  D_POINT n{}, u{};
  const int kind = plane_of_points(&pts, &n, &u);
  const D_POINT p0 = pts.count > 0 ? curve_pt_at(&pts, 0).p : D_POINT{};
  bool planar = false;
  if (kind == 1) {
    const double d = -vec3_dot(&n, &p0);
    planar = true;
    // The fit gives a normal even for points out of plane, so each one is checked; the first
    // outside the tolerance ends the loop.
    for (std::int32_t k = 0; k < pts.count && planar; ++k) {
      const D_POINT p = curve_pt_at(&pts, k).p;
      planar = std::fabs(vec3_dot(&n, &p) + d) < geo_tolerance;
    }
    if (plane && planar) plane[0] = n.x, plane[1] = n.y, plane[2] = n.z, plane[3] = d;
  }
  // Freed ahead of all the returns below; p0 was copied out because the line result still needs
  // it.
  barr_free(&pts);
  if (kind == 0) return 0;
  if (kind == 2) {
    if (!plane) {
      plane_set_flat(object, true);
      return 1;
    }
    if (line) line[0] = p0.x, line[1] = p0.y, line[2] = p0.z, line[3] = u.x, line[4] = u.y, line[5] = u.z;
    return 2;
  }
  // With a buffer the flat bit stays untouched, and for -1 the plane keeps its zeros.
  if (plane) return planar ? 1 : -1;
  plane_set_flat(object, planar);
  return 1;
}

int geo_curve_frame_at(ENT_HEADER* path, double t, D_POINT* origin, D_POINT* first, D_POINT* second,
                       std::uint8_t* colour) {
  if (!path || path->type != OT_PATH) return 0;
  const auto* data = ent_data_as<PATH_DATA>(path);
  ENT_HEADER* head = data->members.first;
  ENT_HEADER* tail = data->members.last;
  if (!head || !tail || head->type != OT_LINE) return 0;
  const D_POINT zero{0, 0, 0}, unit{1, 0, 0};
  D_POINT z0, z1;
  mat4_xform_point(&data->placement, &zero, &z0);
  mat4_xform_point(&data->placement, &unit, &z1);
  // The scale is the placed length of the unit x vector: a matrix that doubles lengths turns t = 3
  // into a step of 6.
  const double s = vec3_distance(&z0, &z1);
  D_POINT a{}, b{}, c{};
  geo_curve_end_point(head, &a, 0);
  geo_curve_end_point(head, &b, 1);
  geo_curve_end_point(tail, &c, 0);
  *colour = head->colour;
  *first = a;
  *second = b;
  D_POINT normal;
  // The colour, first and second are already written, so a 0 from here on leaves them changed.
  if (!vec3_plane_normal(&a, &b, &c, &normal)) return 0;
  // In the plane of A, B, C (a rigid frame at A): towards the middle of B and C.
  D_POINT q{(b.x + c.x) / 2 - a.x, (b.y + c.y) / 2 - a.y, (b.z + c.z) / 2 - a.z};
  if (!vec3_normalize_tol(&q)) return 0;
  const double step = t * s;
  const D_POINT o{a.x + step * q.x, a.y + step * q.y, a.z + step * q.z};
  D_POINT ua = plane_sub(a, o), ub = plane_sub(b, o);
  vec3_normalize(&ua);
  vec3_normalize(&ub);
  D_POINT w = plane_cross(ua, ub);
  vec3_normalize(&w);
  // w is perpendicular to the plane, so this is the unit vector square to o-A on the side of B.
  const D_POINT side = plane_cross(w, ua);
  *second = {o.x + step * side.x, o.y + step * side.y, o.z + step * side.z};
  *origin = o;
  return 1;
}

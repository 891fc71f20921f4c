#include "geom/model/contour_shape.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "core/containers/barr.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/curve_collect.h"

namespace {

int cshape_plane_of(const std::vector<D_POINT>& pts, double plane[4]) {
  if (pts.size() < 2) return 0;
  // Newell's normal; for an open or straight curve the widest cross product.
  D_POINT n{0, 0, 0};
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const D_POINT& a = pts[i];
    const D_POINT& b = pts[(i + 1) % pts.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  if (std::sqrt(vec3_dot(&n, &n)) < geo_tolerance * geo_tolerance) {
    double best = 0;
    D_POINT d0;
    vec3_sub(&pts.back(), &pts.front(), &d0);
    for (const D_POINT& p : pts) {
      D_POINT d1, c;
      vec3_sub(&p, &pts.front(), &d1);
      vec3_cross(&d0, &d1, &c);
      const double l = vec3_dot(&c, &c);
      if (l > best) best = l, n = c;
    }
  }
  if (!vec3_normalize(&n) || std::sqrt(vec3_dot(&n, &n)) < 0.5) return 2;
  const double d = -vec3_dot(&n, &pts.front());
  for (const D_POINT& p : pts)
    if (std::fabs(vec3_dot(&n, &p) + d) > geo_tolerance) return -1;
  plane[0] = n.x, plane[1] = n.y, plane[2] = n.z, plane[3] = d;
  return 1;
}

}  // namespace

std::vector<D_POINT> geo_curve_points(ENT_HEADER* curve) {
  std::vector<D_POINT> out;
  BARR points;
  if (obj_collect_curves(&points, curve, 0)) {
    out.reserve(static_cast<std::size_t>(points.count));
    for (std::int32_t i = 0; i < points.count; ++i) out.push_back(curve_pt_at(&points, i).p);
  }
  barr_free(&points);
  return out;
}

int geo_curve_plane(ENT_HEADER* curve, double plane[4]) { return cshape_plane_of(geo_curve_points(curve), plane); }

int contour_convex(ENT_HEADER* object) {
  const std::vector<D_POINT> pts = geo_curve_points(object);
  double plane[4];
  if (cshape_plane_of(pts, plane) != 1) return 2;
  MAT4 m;
  mat4_identity(&m);
  const D_POINT normal{plane[0], plane[1], plane[2]};
  if (!mat4_align_z_to_dir(&m, &normal, 0)) return 2;
  std::vector<D_POINT> flat(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    mat4_xform_point(&m, &pts[i], &flat[i]);
    flat[i].z = 0;
  }
  int side = 0;
  for (std::size_t i = 1; i < flat.size(); ++i) {
    double a, b, c;
    if (!line2_from_points(&flat[i - 1], &flat[i], &a, &b, &c)) continue;  // a repeated point makes no line
    for (std::size_t j = 0; j < flat.size(); ++j) {
      if (j == i - 1 || j == i) continue;
      const int s = num_sign_tol(a * flat[j].x + b * flat[j].y + c, geo_tolerance);
      if (s == 0) continue;
      if (side == 0) side = s;
      else if (s != side) return 0;
    }
  }
  return 1;
}

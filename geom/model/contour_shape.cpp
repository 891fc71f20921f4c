#include "geom/model/contour_shape.h"

#include <cstddef>
#include <vector>

#include "core/containers/barr.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/curve_collect.h"
#include "geom/model/curve_plane.h"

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

int contour_convex(ENT_HEADER* object) {
  const std::vector<D_POINT> pts = geo_curve_points(object);
  double plane[4];
  if (pts.empty() || obj_plane_get(object, plane, nullptr) != 1) return 2;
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
  // No point off any segment's line: a polyline's placement gives such a
  // straight run a plane, but there is no shape in it to judge.
  return side == 0 ? 2 : 1;
}

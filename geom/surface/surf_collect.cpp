/*
 * Answers two questions about a curve object by way of its collected points: where a given
 * fraction of its length lies, and whether its start falls inside a contour. Both treat the curve
 * as the polyline that obj_collect_curves returns, so lengths and positions are those of the
 * chords. The inside test gets its point from geo_curve_point_at with t = 0 and leaves the
 * decision to contour_point_inside_chain.
 */
#include "geom/surface/surf_collect.h"

#include <vector>

#include "geom/curves/contour_point_inside.h"
#include "geom/curves/spline.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"

int geo_curve_point_at(ENT_HEADER* curve, D_POINT* out, double t) {
  BARR pts;
  if (!obj_collect_curves(&pts, curve, 0) || pts.count < 1) {
    barr_free(&pts);
    return 0;
  }
  const auto at = [&](std::int32_t i) { return curve_pt_at(&pts, i).p; };
  const std::int32_t n = pts.count;
  if (t <= 0 || n < 2) {
    *out = at(0);
  } else if (t >= 1) {
    *out = at(n - 1);
  } else {
    double total = 0;
    for (std::int32_t i = 1; i < n; ++i) {
      const D_POINT a = at(i - 1), b = at(i);
      total += vec3_distance(&a, &b);
    }
    // Lengths 3 and 7 with t = 0.5 give want = 5; the first segment uses up 3, and 2 / 7 of the
    // second is left to go. The preset last point stands when rounding leaves want just above the
    // final length, or when all lengths are zero.
    double want = t * total;
    *out = at(n - 1);
    for (std::int32_t i = 1; i < n; ++i) {
      const D_POINT a = at(i - 1), b = at(i);
      const double d = vec3_distance(&a, &b);
      if (want <= d && d > 0) {
        const double k = want / d;
        *out = {a.x + k * (b.x - a.x), a.y + k * (b.y - a.y), a.z + k * (b.z - a.z)};
        break;
      }
      want -= d;
    }
  }
  barr_free(&pts);
  return 1;
}

int contour_point_inside(ENT_HEADER* curve, ENT_HEADER* contour, const D_POINT* normal) {
  BARR pts;
  if (!obj_collect_curves(&pts, contour, 0)) return 0;
  D_POINT p;
  if (!geo_curve_point_at(curve, &p, 0)) {
    barr_free(&pts);
    return 0;
  }
  std::vector<D_POINT> chain;
  chain.reserve(static_cast<std::size_t>(pts.count));
  for (std::int32_t i = 0; i < pts.count; ++i) chain.push_back(curve_pt_at(&pts, i).p);
  barr_free(&pts);
  return contour_point_inside_chain(&p, chain.data(), static_cast<int>(chain.size()), normal);
}

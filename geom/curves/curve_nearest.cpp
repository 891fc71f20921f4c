/*
 * Finds where a spline comes closest to a point, a segment, a patch or another spline. Each search
 * hands num_minimize a pair of callbacks, the squared distance and its gradient, along with the
 * two shapes and a start vector x. x[0] is the parameter on the curve, and the entries after it
 * place the point on the other shape. The result depends on the start values the caller passes,
 * and the searches that take a range then check the parameter found against it.
 */
#include "geom/curves/curve_nearest.h"

#include <cmath>
#include <limits>

#include "geom/kernel/num_minimize.h"

namespace {

// The limits handed to num_minimize: the smaller for the search with one unknown, the larger for
// those with two or three.
constexpr int CN_POINT_LIMIT = 50;
constexpr int CN_LIMIT = 400;

// The curve at t (kind 0 point, 1 derivative), t taken into 0..1 as the
// evaluator's band takes it, so that a parameter past an end stands for the
// end; NaN for a t that is not a number, so that the solver stops on it.
D_POINT cn_eval(const void* curve, double t, int kind) {
  // NaN fails both comparisons in the clamp below and would otherwise reach the evaluator
  // unchanged.
  if (std::isnan(t)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan, nan};
  }
  double xyz[3];
  curve_point_at(static_cast<const SPLINE*>(curve), t < 0 ? 0.0 : t > 1 ? 1.0 : t, xyz, kind);
  return {xyz[0], xyz[1], xyz[2]};
}

// A + (B - A) u (+ (C0 - A) v for a patch).
D_POINT on_segment(const D_POINT* a, double u) {
  D_POINT q;
  vec3_lerp(&a[0], &a[1], u, &q);
  return q;
}
// u = v = 0 gives the first corner, u = 1 the second and v = 1 the third. Neither is limited here,
// so the point can lie anywhere in the patch's plane.
D_POINT on_patch(const D_POINT* a, double u, double v) {
  return {a[0].x + (a[1].x - a[0].x) * u + (a[2].x - a[0].x) * v,
          a[0].y + (a[1].y - a[0].y) * u + (a[2].y - a[0].y) * v,
          a[0].z + (a[1].z - a[0].z) * u + (a[2].z - a[0].z) * v};
}

}  // namespace

double fit_point_curve_value(const void* curve, const void* point, const double* x) {
  const D_POINT c = cn_eval(curve, x[0], 0);
  return vec3_distance_sq(&c, static_cast<const D_POINT*>(point));
}

// Fills g and returns its length, as the other gradient callbacks here do.
double fit_point_curve_grad(const void* curve, const void* point, const double* x, double* g) {
  const D_POINT c = cn_eval(curve, x[0], 0), dc = cn_eval(curve, x[0], 1);
  g[0] = dist_sq_slope(&c, static_cast<const D_POINT*>(point), &dc);
  return vec_norm_n(g, 1);
}

double fit_segment_curve_value(const void* curve, const void* segment, const double* x) {
  const D_POINT c = cn_eval(curve, x[0], 0);
  const D_POINT q = on_segment(static_cast<const D_POINT*>(segment), x[1]);
  return vec3_distance_sq(&c, &q);
}

double fit_segment_curve_grad(const void* curve, const void* segment, const double* x, double* g) {
  const D_POINT* ab = static_cast<const D_POINT*>(segment);
  const D_POINT c = cn_eval(curve, x[0], 0), dc = cn_eval(curve, x[0], 1);
  const D_POINT q = on_segment(ab, x[1]);
  D_POINT e;
  vec3_sub(&ab[1], &ab[0], &e);
  g[0] = dist_sq_slope(&c, &q, &dc);
  // The minus sign is there because moving q along e changes c - q by -e. On a line with c = 5, q
  // = 2 and e = 1, the squared distance 9 falls at a rate of 6 as u grows.
  g[1] = -dist_sq_slope(&c, &q, &e);
  return vec_norm_n(g, 2);
}

double fit_patch_curve_value(const void* curve, const void* patch, const double* x) {
  const D_POINT c = cn_eval(curve, x[0], 0);
  const D_POINT q = on_patch(static_cast<const D_POINT*>(patch), x[1], x[2]);
  return vec3_distance_sq(&c, &q);
}

double fit_patch_curve_grad(const void* curve, const void* patch, const double* x, double* g) {
  const D_POINT* abc = static_cast<const D_POINT*>(patch);
  const D_POINT c = cn_eval(curve, x[0], 0), dc = cn_eval(curve, x[0], 1);
  const D_POINT q = on_patch(abc, x[1], x[2]);
  D_POINT e1, e2;
  vec3_sub(&abc[1], &abc[0], &e1);
  vec3_sub(&abc[2], &abc[0], &e2);
  g[0] = dist_sq_slope(&c, &q, &dc);
  // Both edges start at the first corner, matching on_patch; the signs are negative as for the
  // segment.
  g[1] = -dist_sq_slope(&c, &q, &e1);
  g[2] = -dist_sq_slope(&c, &q, &e2);
  return vec_norm_n(g, 3);
}

double fit_curve_curve_value(const void* curve, const void* other, const double* x) {
  const D_POINT c = cn_eval(curve, x[0], 0), d = cn_eval(other, x[1], 0);
  return vec3_distance_sq(&c, &d);
}

double fit_curve_curve_grad(const void* curve, const void* other, const double* x, double* g) {
  const D_POINT c = cn_eval(curve, x[0], 0), dc = cn_eval(curve, x[0], 1);
  const D_POINT d = cn_eval(other, x[1], 0), dd = cn_eval(other, x[1], 1);
  g[0] = dist_sq_slope(&c, &d, &dc);
  g[1] = -dist_sq_slope(&c, &d, &dd);
  return vec_norm_n(g, 2);
}

int curve_param_accepted(double p, const double range[2]) {
  // Half open, so that ranges laid end to end accept a shared parameter once: of 0..0.5 and
  // 0.5..1, only the second takes 0.5. The end value 1 has no range after it and is let in
  // separately.
  return (range[0] <= p && p < range[1]) || (p == 1 && range[1] == 1);
}

int curve_nearest_to_point(const SPLINE* curve, const D_POINT* point, double* t, double* distance) {
  double x[1] = {*t};
  num_minimize(&fit_point_curve_value, &fit_point_curve_grad, curve, point, x, 1, CN_POINT_LIMIT);
  // A solver result that is not finite falls back to the caller's start value.
  double r = std::isfinite(x[0]) ? x[0] : *t;
  if (r < -geo_angle_tolerance) r = 0;
  if (r > 1 + geo_angle_tolerance) r = 1;
  *t = r;
  // Measured again at the parameter finally kept, so that the distance and t belong together even
  // after the fallback or a move to an end.
  const D_POINT c = cn_eval(curve, r, 0);
  *distance = vec3_distance(point, &c);
  return 1;
}

int curve_nearest_to_patch(const SPLINE* curve, const D_POINT patch[3], double* t, const double range[2],
                           double* distance) {
  // The search starts at the patch's first corner.
  double x[3] = {*t, 0, 0};
  *distance = num_minimize(&fit_patch_curve_value, &fit_patch_curve_grad, curve, patch, x, 3, CN_LIMIT);
  *t = curve_param_accepted(x[0], range) ? x[0] : -1;
  // The return value is 1 even when the range rejects the parameter; the caller has to look for t
  // = -1, which no curve parameter in 0..1 can be.
  return 1;
}

int curve_nearest_to_segment(const SPLINE* curve, const D_POINT segment[2], double* t, double u,
                             const double range[2], double* distance) {
  // u only seeds the search; the place found on the segment is not handed back.
  double x[2] = {*t, u};
  *distance = num_minimize(&fit_segment_curve_value, &fit_segment_curve_grad, curve, segment, x, 2, CN_LIMIT);
  *t = curve_param_accepted(x[0], range) ? x[0] : -1;
  return 1;
}

int curve_nearest_between_curves(const SPLINE* curve1, const SPLINE* curve2, double* t, double* u,
                                 const double range1[2], const double range2[2], double* distance) {
  double x[2] = {*t, *u};
  *distance = num_minimize(&fit_curve_curve_value, &fit_curve_curve_grad, curve1, curve2, x, 2, CN_LIMIT);
  // A rejected parameter keeps its start value here instead of becoming -1, and each is judged by
  // itself, so t may change while u stays.
  if (curve_param_accepted(x[0], range1)) *t = x[0];
  if (curve_param_accepted(x[1], range2)) *u = x[1];
  return 1;
}

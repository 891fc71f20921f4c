/*
 * Computes the kernel's basic measures: boxes and ranges, unit vectors, angles, the place of a
 * point against a segment, and decimal rounding. Everything works on the caller's values; the
 * state shared between calls is the two tolerances and the error id defined here.
 * geo_set_tolerance_by_extents rescales the length tolerance, and the degeneracy and on-segment
 * tests read it at call time, so the same points can get another answer once it has changed.
 */
#include "geom/kernel/vec.h"

#include <algorithm>

double geo_tolerance = GEO_LENGTH_TOLERANCE_START;
double geo_angle_tolerance = 1e-6;
std::int32_t geo_error = 0;

void num_range(const double* values, std::int16_t count, double* min, double* max) {
  *min = GEO_BOX_EMPTY_MIN;
  *max = GEO_BOX_EMPTY_MAX;
  for (int i = 0; i < count; ++i) {
    if (values[i] < *min) *min = values[i];
    if (values[i] > *max) *max = values[i];
  }
}

void vec3_bbox(const D_POINT* points, std::int16_t count, D_POINT* min, D_POINT* max) {
  *min = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  *max = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  for (int i = 0; i < count; ++i) vec3_bbox_extend(&points[i], min, max);
}

namespace {

int normalize_below(D_POINT* v, double limit) {
  const double square = v->x * v->x + v->y * v->y + v->z * v->z;
  // Already unit (a work plane's normal mostly is): the root and the divisions
  // would give it back bit for bit.
  if (square == 1 && limit <= 1) return 1;
  const double len = std::sqrt(square);
  if (len < limit) {
    *v = {0, 0, 0};
    return 0;
  }
  *v = {v->x / len, v->y / len, v->z / len};
  return 1;
}

}  // namespace

int vec3_normalize(D_POINT* v) { return normalize_below(v, GEO_NORMALIZE_MIN); }

// At the starting tolerance the limit is 1e-11. It grows with the model, so a vector that still
// has a direction in a small model may collapse to zero in a large one.
int vec3_normalize_tol(D_POINT* v) { return normalize_below(v, geo_tolerance / 10000); }

int vec3_plane_normal(const D_POINT* a, const D_POINT* b, const D_POINT* c, D_POINT* out) {
  D_POINT ab, ac;
  vec3_sub(b, a, &ab);
  vec3_sub(c, a, &ac);
  vec3_cross(&ab, &ac, out);
  return vec3_normalize_tol(out);
}

double angle_of_xy(double x, double y) {
  if (std::fabs(x) < GEO_DIRECTION_MIN && std::fabs(y) < GEO_DIRECTION_MIN) return 0;
  double a = std::atan2(y, x);
  // Tested before the wrap: -1e-9 answers 0, where adding 2π would give almost a full turn.
  if (std::fabs(a) < geo_angle_tolerance) return 0;
  while (a < 0) a += GEO_TWO_PI;
  return a;
}

double vec3_signed_angle(D_POINT* a, D_POINT* b) {
  vec3_normalize(a);
  vec3_normalize(b);
  const double c = vec3_dot(a, b);
  // The cutoff is on the cosine: 1 - 1e-6 corresponds to about 0.0014 rad, and smaller angles
  // answer 0. The two cutoffs also keep a dot product rounded past ±1 out of acos.
  if (c > 1 - geo_angle_tolerance) return 0;
  if (c < geo_angle_tolerance - 1) return GEO_PI;
  D_POINT n;
  vec3_cross(a, b, &n);
  const double angle = std::acos(c);
  return n.z < 0 ? -angle : angle;
}

int geo_point_on_segment(const D_POINT* p, const D_POINT* a, const D_POINT* b, int* code) {
  int c = 0;
  int result = 0;
  if (vec3_equal_tol(p, a, geo_tolerance)) {
    c = 1;
    result = 1;
  } else if (vec3_equal_tol(p, b, geo_tolerance)) {
    c = 2;
    result = 1;
  } else {
    D_POINT d, e;
    vec3_sub(b, a, &d);
    vec3_sub(p, a, &e);
    // The dominant axis; ties go to the later axis.
    int k = 2;
    if (std::fabs(d.x) > std::fabs(d.y) && std::fabs(d.x) > std::fabs(d.z))
      k = 0;
    else if (std::fabs(d.y) > std::fabs(d.z))
      k = 1;
    const double dk = vec3_coord(&d, k);
    // Ends closer than this on their widest axis give no line to divide by, so the code stays 0.
    if (std::fabs(dk) >= geo_tolerance) {
      const double t = vec3_coord(&e, k) / dk;
      D_POINT q;
      vec3_lerp(a, b, t, &q);
      if (vec3_equal_tol(p, &q, geo_tolerance)) {
        const bool inside = t >= 0 && t <= 1;
        c = inside ? 3 : 4;
        result = inside ? 1 : 0;
      }
    }
  }
  if (code) *code = c;
  return result;
}

void geo_set_tolerance_by_extents(const D_POINT* a, const D_POINT* b) {
  const double coords[6] = {a->x, a->y, a->z, b->x, b->y, b->z};
  double m = 0;
  for (double c : coords) {
    // An infinite tolerance would make every point equal to every other.
    if (!std::isfinite(c)) {
      geo_tolerance = GEO_LENGTH_TOLERANCE_START;
      return;
    }
    if (std::fabs(c) > m) m = std::fabs(c);
  }
  // A largest coordinate of 5000 gives 5e-4.
  geo_tolerance = m > 1 ? m * 1e-7 : GEO_LENGTH_TOLERANCE_START;
}

double math_round_decimals(double x, std::int16_t n) {
  double p = 1;
  double base = 10;
  // Squares the base once per bit of n: for 5 (binary 101) p becomes 10, then 10 * 10^4. A
  // negative n inverts p: 1260 with n = -2 gives floor(12.6 + 0.5) = 13, then 13 / 0.01 = 1300.
  for (int e = n < 0 ? -n : n; e > 0; e >>= 1) {
    if (e & 1) p *= base;
    base *= base;
  }
  if (n < 0) p = 1 / p;
  return std::floor(x * p + 0.5) / p;
}

double vec3_segment_distance(const D_POINT* p, const D_POINT* a, const D_POINT* b) {
  D_POINT ab, ap;
  vec3_sub(b, a, &ab);
  vec3_sub(p, a, &ap);
  const double len2 = vec3_dot(&ab, &ab);
  const double t = len2 > 0 ? std::clamp(vec3_dot(&ap, &ab) / len2, 0.0, 1.0) : 0.0;
  D_POINT foot;
  vec3_lerp(a, b, t, &foot);
  return vec3_distance(p, &foot);
}

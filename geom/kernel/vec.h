// Points, vectors and the two process-wide tolerances of the geometry kernel.
//
// Everything here is plain functions over plain values: nothing allocates and
// nothing reports. Degenerate input answers 0 (a null vector, collinear
// points, a point off a segment) with the outputs as each function says; an
// output may always be one of the inputs.
#pragma once

#include <cmath>
#include <cstdint>

// A point or vector in model space; an array of n points is 3n doubles.
struct D_POINT {
  double x, y, z;
};
static_assert(sizeof(D_POINT) == 3 * sizeof(double));

// The length tolerance: 1e-7 at start, rescaled to the model's size by
// geo_set_tolerance_by_extents. Point equality, degeneracy and zero lengths
// are tested against it.
extern double geo_tolerance;
// The angle, cosine and unit-vector tolerance, 1e-6; nothing changes it.
extern double geo_angle_tolerance;
// The text id of the last geometry failure the user should see; never cleared.
extern std::int32_t geo_error;

constexpr double GEO_LENGTH_TOLERANCE_START = 1e-7;
// Empty boxes and ranges start with these as minimum and maximum.
constexpr double GEO_BOX_EMPTY_MIN = 1e35;
constexpr double GEO_BOX_EMPTY_MAX = -1e35;
// The shortest length that still has a direction (ten times the smallest
// normal double): lines through two points, planes through three points,
// the angle of a vector and the normalisations that may drop z divide by
// nothing shorter.
constexpr double GEO_DIRECTION_MIN = 2.2250738585072014e-307;
// The shortest vector that vec3_normalize and g2_normalize scale to unit
// length (a thousand times the smallest normal double).
constexpr double GEO_NORMALIZE_MIN = 2.2250738585072014e-305;
constexpr double GEO_PI = 3.141592653589793;
constexpr double GEO_HALF_PI = 1.5707963267948966;
constexpr double GEO_TWO_PI = 6.283185307179586;
constexpr double GEO_DEG_TO_RAD = 0.017453292519943295;

// Saves geo_tolerance, sets a working value for one operation and puts the
// saved value back when the scope ends, on every path.
class GeoToleranceScope {
 public:
  explicit GeoToleranceScope(double working) : saved_(geo_tolerance) { geo_tolerance = working; }
  ~GeoToleranceScope() { geo_tolerance = saved_; }
  GeoToleranceScope(const GeoToleranceScope&) = delete;
  GeoToleranceScope& operator=(const GeoToleranceScope&) = delete;

 private:
  double saved_;
};

// Coordinate k (0 x, 1 y, 2 z) of a point.
inline double vec3_coord(const D_POINT* p, int k) { return k == 0 ? p->x : k == 1 ? p->y : p->z; }
// 1 when no coordinate is NaN or infinite (x and y only for the plane form).
inline int vec3_is_finite(const D_POINT* p) { return std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z); }
inline int pt2_is_finite(const D_POINT* p) { return std::isfinite(p->x) && std::isfinite(p->y); }

inline int int16_sign(std::int16_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
// -1 below -tol, 1 above tol, else 0 (±tol itself gives 0).
inline int num_sign_tol(double a, double tol) { return a < -tol ? -1 : a > tol ? 1 : 0; }

// Minimum and maximum of count values, starting from the empty range.
void num_range(const double* values, std::int16_t count, double* min, double* max);
// Per-axis minimum and maximum of count points, starting from the empty box.
void vec3_bbox(const D_POINT* points, std::int16_t count, D_POINT* min, D_POINT* max);
// Grows the box (min, max) to take in the point.
inline void vec3_bbox_extend(const D_POINT* p, D_POINT* min, D_POINT* max) {
  if (min->x > p->x) min->x = p->x;
  if (min->y > p->y) min->y = p->y;
  if (min->z > p->z) min->z = p->z;
  if (max->x < p->x) max->x = p->x;
  if (max->y < p->y) max->y = p->y;
  if (max->z < p->z) max->z = p->z;
}

// To unit length; a length below 2.2250738585072014e-305 makes it (0, 0, 0) and answers 0.
int vec3_normalize(D_POINT* v);
// The same with the limit geo_tolerance / 10000.
int vec3_normalize_tol(D_POINT* v);

// A box test per axis, not a distance: 1 when every coordinate differs by at most tol.
inline int vec3_equal_tol(const D_POINT* a, const D_POINT* b, double tol) {
  return std::fabs(a->x - b->x) <= tol && std::fabs(a->y - b->y) <= tol && std::fabs(a->z - b->z) <= tol;
}
inline void vec3_to_float(const D_POINT* p, float out[3]) {
  out[0] = static_cast<float>(p->x);
  out[1] = static_cast<float>(p->y);
  out[2] = static_cast<float>(p->z);
}
inline void vec3_negate(const D_POINT* v, D_POINT* out) { *out = {-v->x, -v->y, -v->z}; }
inline void vec3_sub(const D_POINT* a, const D_POINT* b, D_POINT* out) {
  *out = {a->x - b->x, a->y - b->y, a->z - b->z};
}
inline void vec3_add(const D_POINT* a, const D_POINT* b, D_POINT* out) {
  *out = {a->x + b->x, a->y + b->y, a->z + b->z};
}
// a + (b - a) t per axis.
inline void vec3_lerp(const D_POINT* a, const D_POINT* b, double t, D_POINT* out) {
  *out = {a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, a->z + (b->z - a->z) * t};
}
inline double vec3_dot(const D_POINT* a, const D_POINT* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
inline double vec3_distance(const D_POINT* a, const D_POINT* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// a × b; both are read before out is written.
inline void vec3_cross(const D_POINT* a, const D_POINT* b, D_POINT* out) {
  *out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
}

// The unit normal of (B - A) × (C - A); 0 with out zero for collinear or coinciding points.
// Distance from p to the segment a-b (to a when the two ends meet).
double vec3_segment_distance(const D_POINT* p, const D_POINT* a, const D_POINT* b);
int vec3_plane_normal(const D_POINT* a, const D_POINT* b, const D_POINT* c, D_POINT* out);

// The polar angle of (x, y) in [0, 2π); 0 for a null vector and for angles
// within geo_angle_tolerance of 0.
double angle_of_xy(double x, double y);

// The angle from a to b in [-π, π], signed by the z of a × b. Both vectors are
// normalised in place.
double vec3_signed_angle(D_POINT* a, D_POINT* b);

// Where P lies against the segment A→B (geo_tolerance): code 1 at A, 2 at B,
// 3 between (result 1 for these), 4 on the line outside, 0 off the line
// (result 0). The code is written when its address is not null.
int geo_point_on_segment(const D_POINT* p, const D_POINT* a, const D_POINT* b, int* code);

// geo_tolerance from a model's box: 1e-7 of its largest coordinate above one
// unit, else 1e-7. A coordinate that is not finite gives 1e-7.
void geo_set_tolerance_by_extents(const D_POINT* a, const D_POINT* b);

// x rounded to n decimal places, halves upwards; a negative n rounds to tens,
// hundreds and so on.
double math_round_decimals(double x, std::int16_t n);

/*
 * Answers small questions about lines, segments, boxes and planes, mostly as a status with the
 * result written through pointers. The functions build on each other: the bisector and the 2D
 * projection start from line2_from_points, the closest point of a segment goes through
 * pt_project_on_plane to line_plane_intersect, and the line of two planes comes from
 * planes3_intersect with an added third plane. No state is kept between calls, so they need no
 * order.
 */
#include "geom/kernel/lines.h"

#include <cmath>

namespace {

constexpr double STEP_ZERO = 1e-20;

// x to the power n (n >= 0) by repeated squaring.
double power(double x, int n) {
  double p = 1;
  // For n = 5 (binary 101) p takes x, skips x², then takes x⁴, while x is squared at each bit.
  for (; n > 0; n >>= 1) {
    if (n & 1) p *= x;
    x *= x;
  }
  return p;
}

}  // namespace

int line2_from_points(const D_POINT* a, const D_POINT* b, double* la, double* lb, double* lc) {
  // (na, nb) is A→B turned a quarter left, so a x + b y + c is positive to the left of A→B.
  const double na = a->y - b->y, nb = b->x - a->x;
  const double len = std::sqrt(na * na + nb * nb);
  if (len < GEO_DIRECTION_MIN) {
    *la = na;
    *lb = nb;
    return 0;
  }
  *la = na / len;
  *lb = nb / len;
  *lc = -(a->x * *la + a->y * *lb);
  return 1;
}

int line2_perp_bisector(const D_POINT* a, const D_POINT* b, double* la, double* lb, double* lc) {
  double na, nb, nc;
  // The locals keep the outputs untouched on failure. The bisector's normal is the unit vector
  // from A to B: for (0, 0) and (4, 0) the result is 1, 0, -2, the line x = 2.
  if (!line2_from_points(a, b, &na, &nb, &nc)) return 0;
  *lc = ((a->y + b->y) * na - (a->x + b->x) * nb) / 2;
  *la = nb;
  *lb = -na;
  return 1;
}

int line2_intersect(double a1, double b1, double c1, double a2, double b2, double c2, D_POINT* out) {
  const double det = a1 * b2 - b1 * a2;
  if (std::fabs(det) < geo_angle_tolerance * geo_angle_tolerance) return 0;
  *out = {(b1 * c2 - b2 * c1) / det, (a2 * c1 - a1 * c2) / det, 0};
  return 1;
}

int pt2_project_on_line(const D_POINT* a, const D_POINT* b, const D_POINT* p, D_POINT* out) {
  double la, lb, lc;
  if (!line2_from_points(a, b, &la, &lb, &lc)) return 0;
  // The second line is the perpendicular through P. Its normal is (a, b) turned by a right angle,
  // so the determinant is 1 up to rounding and the parallel case cannot arise here.
  return line2_intersect(la, lb, lc, -lb, la, -(p->y * la - p->x * lb), out);
}

double seg2_param_of_point(const D_POINT* a, const D_POINT* b, const D_POINT* p) {
  const bool along_x = std::fabs(b->y - a->y) < std::fabs(b->x - a->x);
  const double diff = along_x ? b->x - a->x : b->y - a->y;
  if (std::fabs(diff) < geo_tolerance) return 0;
  // Not clamped, and the other coordinate is ignored: with A (0, 0) and B (10, 2), P (5, 9) gives
  // 0.5 and P (12, 0) gives 1.2.
  return along_x ? (p->x - a->x) / diff : (p->y - a->y) / diff;
}

int vec3_normalize_opt_z(int keep_z, const D_POINT* v, D_POINT* out) {
  const D_POINT w = {v->x, v->y, keep_z ? v->z : 0};
  const double len = vec3_length(&w);
  if (len < GEO_DIRECTION_MIN) {
    *out = {0, 0, 0};
    return 0;
  }
  *out = {w.x / len, w.y / len, w.z / len};
  return 1;
}

double vec3_det3(const D_POINT* a, const D_POINT* b, const D_POINT* c) {
  D_POINT bc;
  vec3_cross(b, c, &bc);
  return vec3_dot(a, &bc);
}

int vec3_largest_axis(const D_POINT* v) {
  const double x = std::fabs(v->x), y = std::fabs(v->y), z = std::fabs(v->z);
  if (x > y && x > z) return 1;
  if (y > z) return 2;
  return 3;
}

int vec3_direction_compare(const D_POINT* a, int a_unit, const D_POINT* b, int b_unit) {
  D_POINT u = *a, w = *b;
  // A nonzero flag is the caller's promise of unit length; that vector is then compared as given.
  if (!a_unit && !vec3_normalize_opt_z(1, a, &u)) return 1;
  if (!b_unit && !vec3_normalize_opt_z(1, b, &w)) return 1;
  const double t = geo_angle_tolerance;
  if (std::fabs(u.x - w.x) < t && std::fabs(u.y - w.y) < t && std::fabs(u.z - w.z) < t) return 1;
  if (std::fabs(u.x + w.x) < t && std::fabs(u.y + w.y) < t && std::fabs(u.z + w.z) < t) return -1;
  return 0;
}

double seg3_param_of_point(const D_POINT* a, const D_POINT* b, const D_POINT* p) {
  const double dx = std::fabs(b->x - a->x), dy = std::fabs(b->y - a->y), dz = std::fabs(b->z - a->z);
  int k = 2;
  if (dx > dy && dx > dz)
    k = 0;
  else if (dy >= dx && dy > dz)
    k = 1;
  const double diff = vec3_coord(b, k) - vec3_coord(a, k);
  if (std::fabs(diff) < geo_tolerance) return 0;
  return (vec3_coord(p, k) - vec3_coord(a, k)) / diff;
}

int seg3_trim_extend(LINE_DATA* seg, double a, double b) {
  // The start is copied because both new ends are measured from the old one.
  const D_POINT s = seg->start;
  D_POINT d;
  vec3_sub(&seg->end, &s, &d);
  const double len = vec3_length(&d);
  if (len < geo_tolerance) return 0;
  // A length of 10 with a = 2 and b = 3 gives 0.2 and 1.3, so the ends land 2 and 13 from the old
  // start. Negative amounts move the ends the other way.
  const double ta = a / len, tb = 1 + b / len;
  // Refuses a trim that would collapse or reverse the segment, before anything is written.
  if (tb - ta < geo_angle_tolerance) return 0;
  seg->start = {s.x + ta * d.x, s.y + ta * d.y, s.z + ta * d.z};
  seg->end = {s.x + tb * d.x, s.y + tb * d.y, s.z + tb * d.z};
  return 1;
}

double seg3_closest_point(const D_POINT* p, const LINE_DATA* seg, D_POINT* out) {
  const D_POINT a = seg->start, b = seg->end;
  D_POINT d;
  vec3_sub(&a, &b, &d);
  if (!vec3_normalize(&d)) {
    *out = a;
    return vec3_distance(&a, p);
  }
  D_POINT foot;
  // The plane through P square to the segment cuts its line at the foot of the perpendicular. The
  // sign of d does not matter here.
  const double dist = pt_project_on_plane(&a, &d, p, &foot);
  // The axis on which the segment spreads most gives the most reliable test of whether the foot
  // lies between the ends.
  const int k = vec3_largest_axis(&d) - 1;
  double lo, hi;
  num_order_pair(vec3_coord(&a, k), vec3_coord(&b, k), &lo, &hi);
  const double f = vec3_coord(&foot, k);
  if (f >= lo && f <= hi) {
    *out = foot;
    return dist;
  }
  const double da = vec3_distance(&a, p), db = vec3_distance(&b, p);
  *out = da <= db ? a : b;
  return da <= db ? da : db;
}

void line3_canonical(const LINE_DATA* seg, RAY3* out) {
  D_POINT d;
  vec3_sub(&seg->end, &seg->start, &d);
  // A segment without length still yields a line, parallel to the x axis through its start.
  if (!vec3_normalize(&d)) d = {1, 0, 0};
  // Taking away the part along d leaves the point nearest the origin: (3, 4, 0) to (3, 9, 0) has s
  // = 4 and gives (3, 0, 0). Reversing the segment flips only the direction.
  const double s = vec3_dot(&seg->start, &d);
  const D_POINT p = {seg->start.x - s * d.x, seg->start.y - s * d.y, seg->start.z - s * d.z};
  *out = {p, d};
}

void pt3_pick_coords(const D_POINT* a, const D_POINT* b, int bits, D_POINT* out) {
  *out = {(bits & 4) ? b->x : a->x, (bits & 2) ? b->y : a->y, (bits & 1) ? b->z : a->z};
}

int bbox_disjoint(const D_POINT a[2], const D_POINT b[2]) {
  const double e = geo_tolerance;
  for (int k = 0; k < 3; ++k)
    if (vec3_coord(&a[0], k) > vec3_coord(&b[1], k) + e || vec3_coord(&b[0], k) - e > vec3_coord(&a[1], k)) return 1;
  return 0;
}

void box_transform_bounds(const MAT4* m, const D_POINT* a, const D_POINT* b, D_POINT* min, D_POINT* max) {
  D_POINT lo = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  D_POINT hi = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  // All eight corners are needed: a unit square turned by 45° about z has its x extremes at the
  // two corners that are not a and b. The results are written after the loop, so min and max may
  // be a and b themselves.
  for (int bits = 0; bits < 8; ++bits) {
    D_POINT c;
    pt3_pick_coords(a, b, bits, &c);
    if (m) mat4_xform_point(m, &c, &c);
    vec3_bbox_extend(&c, &lo, &hi);
  }
  *min = lo;
  *max = hi;
}

int plane_from_3_points(const D_POINT* p1, const D_POINT* p2, const D_POINT* p3, D_POINT* n, double* d) {
  D_POINT u, w;
  vec3_sub(p1, p2, &u);
  vec3_sub(p1, p3, &w);
  vec3_cross(&u, &w, n);
  // The length is twice the triangle's area, so coincident and collinear points both fail below.
  // In that case n keeps the raw cross product and d this length, not a plane.
  const double len = std::hypot(std::hypot(n->x, n->y), n->z);
  *d = len;
  if (len < GEO_DIRECTION_MIN) return 0;
  *n = {n->x / len, n->y / len, n->z / len};
  *d = -vec3_dot(p1, n);
  return 1;
}

int line_plane_intersect(const D_POINT* n, double d, const D_POINT* p, const D_POINT* v, D_POINT* out) {
  // Input that is not finite meets the plane nowhere: no NaN point as a success.
  if (!vec3_is_finite(n) || !std::isfinite(d) || !vec3_is_finite(p) || !vec3_is_finite(v)) return -1;
  const double m = vec3_dot(n, v);
  const double o = vec3_dot(n, p) + d;
  // m scales with the length of v, so this is an angle test only for unit vectors.
  if (std::fabs(m) < geo_angle_tolerance) return std::fabs(o) < geo_tolerance ? 0 : -1;
  const double s = o / m;
  const D_POINT x = {p->x - s * v->x, p->y - s * v->y, p->z - s * v->z};
  // Finite input can still overflow in the products above.
  if (!vec3_is_finite(&x)) return -1;
  *out = x;
  return 1;
}

double pt_project_on_plane(const D_POINT* p, const D_POINT* n, const D_POINT* c, D_POINT* foot) {
  // Without a usable normal the point stays where it is.
  if (line_plane_intersect(n, -vec3_dot(n, c), p, n, foot) != 1) *foot = *p;
  return vec3_distance(c, foot);
}

int planes3_intersect(const D_POINT* n1, double d1, const D_POINT* n2, double d2, const D_POINT* n3, double d3,
                      D_POINT* out) {
  // Cramer's rule on n · p = -d, with the coefficients gathered by column; the moved d explains
  // the minus signs in the result.
  const D_POINT cx = {n1->x, n2->x, n3->x}, cy = {n1->y, n2->y, n3->y}, cz = {n1->z, n2->z, n3->z};
  const D_POINT cd = {d1, d2, d3};
  const double det = vec3_det3(&cx, &cy, &cz);
  if (std::fabs(det) < geo_angle_tolerance) return 0;
  *out = {-vec3_det3(&cd, &cy, &cz) / det, -vec3_det3(&cx, &cd, &cz) / det, -vec3_det3(&cx, &cy, &cd) / det};
  return 1;
}

int planes2_intersect_line(const D_POINT* n1, double d1, const D_POINT* n2, double d2, RAY3* out) {
  D_POINT dir;
  vec3_cross(n1, n2, &dir);
  if (!vec3_normalize(&dir)) return 0;
  D_POINT p;
  // The third plane passes through the origin square to the line, so p is the line's point nearest
  // the origin. For unit normals the determinant is the sine of the angle between the planes.
  if (!planes3_intersect(n1, d1, n2, d2, &dir, 0, &p)) return 0;
  *out = {p, dir};
  return 1;
}

double num_round_to_step(double value, double step) {
  if (std::fabs(step) < STEP_ZERO) return value;
  if (step < -STEP_ZERO) return std::trunc(value);
  // Rounding the magnitude and restoring the sign keeps halves symmetric: with step 1, 2.5 gives 3
  // and -2.5 gives -3.
  const double m = std::floor(std::fabs(value) / step + 0.5) * step;
  return value < 0 ? -m : m;
}

int num_solve_quadratic(double a, double b, double c, double roots[2]) {
  // Non-finite coefficients would give NaN roots that no caller filters.
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return 0;
  // Treated as linear, b x + c = 0. With b negligible as well the answer is 0 roots, even when c
  // is 0 too.
  if (std::fabs(a) < geo_angle_tolerance) {
    if (std::fabs(b) < geo_tolerance) return 0;
    roots[0] = -c / b;
    return 1;
  }
  const double e = b / a;
  double g = e * e / 4 - c / a;
  // Rounding can push the discriminant of a double root slightly below zero; snapping it to 0
  // keeps that root, which is then reported once with roots[1] unset.
  if (std::fabs(g) < geo_tolerance * geo_tolerance) g = 0;
  if (g < 0) return 0;
  const double h = -e / 2;
  const double r = std::sqrt(g);
  if (r < geo_tolerance) {
    roots[0] = h;
    return 1;
  }
  // For x² - 5x + 6, h = 2.5 and r = 0.5 give 3 and 2.
  roots[0] = h + r;
  roots[1] = h - r;
  return 2;
}

double num_polynomial(double x, int degree, const double* c) {
  if (degree < 0) return 0;
  // c must hold degree + 1 coefficients, the constant first.
  double sum = c[0];
  for (int k = 1; k <= degree; ++k) sum += c[k] * power(x, k);
  return sum;
}

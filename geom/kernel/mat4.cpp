#include "geom/kernel/mat4.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/msg/msg.h"
#include "geom/kernel/geo_errors.h"

namespace {

// A matrix is singular when its determinant is not above this share of the
// permanent of its magnitudes, whatever the scale of the rows and columns:
// singular to working precision. Four units of rounding, the share at which
// a full-pivot LU decomposition of a 4×4 matrix (Eigen's rank threshold)
// finds a pivot gone; matrices built singular land below a third of it, and
// the inverse of one just above it is as good as that decomposition's.
constexpr double SINGULAR_RATIO = 4 * DBL_EPSILON;
constexpr double PERMANENT_FLOOR = 1e-280;

double& at(MAT4* m, int r, int c) { return m->m[4 * r + c]; }
double at(const MAT4* m, int r, int c) { return m->m[4 * r + c]; }

void apply_rotation(MAT4* m, int axis, double radians) {
  static constexpr int PAIRS[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  const int b = PAIRS[axis - 1][0];
  const int a = PAIRS[axis - 1][1];
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  MAT4 r;
  mat4_identity(&r);
  at(&r, b, b) = c;
  at(&r, a, a) = c;
  at(&r, a, b) = s;
  at(&r, b, a) = -s;
  mat4_premultiply(m, &r);
}

}  // namespace

void mat4_identity(MAT4* m) {
  static constexpr MAT4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  *m = kIdentity;
}

void mac_init_record(void* record, std::size_t size) {
  std::memset(record, 0, size);
  MAT4 identity;
  mat4_identity(&identity);
  std::memcpy(record, &identity, sizeof identity);
}

void mat4_premultiply(MAT4* a, const MAT4* b) {
  // Column by column, so B must not be changed under us.
  MAT4 copy;
  if (a == b) {
    copy = *b;
    b = &copy;
  }
  for (int c = 0; c < 4; ++c) {
    double t[4];
    for (int i = 0; i < 4; ++i)
      t[i] = at(b, i, 0) * at(a, 0, c) + at(b, i, 1) * at(a, 1, c) + at(b, i, 2) * at(a, 2, c) + at(b, i, 3) * at(a, 3, c);
    for (int i = 0; i < 4; ++i) at(a, i, c) = t[i];
  }
}

void mat4_translate(MAT4* m, const D_POINT* v) {
  MAT4 t;
  mat4_identity(&t);
  t[3] = v->x;
  t[7] = v->y;
  t[11] = v->z;
  mat4_premultiply(m, &t);
}

void mat4_rotate_axis(MAT4* m, std::int32_t axis, double angle) {
  if (axis == 0 || axis < -3 || axis > 3) return;
  if (axis > 0)
    apply_rotation(m, axis, angle * GEO_DEG_TO_RAD);
  else
    apply_rotation(m, -axis, angle);
}

void mat4_scale_axis(MAT4* m, std::int32_t axis, double s) {
  if (axis < 1 || axis > 4) return;
  MAT4 t;
  mat4_identity(&t);
  if (axis == 4)
    t[15] = 1 / s;
  else
    t[5 * (axis - 1)] = s;
  mat4_premultiply(m, &t);
}

void mat4_scale_uniform(MAT4* m, double s) {
  for (int axis = 1; axis <= 3; ++axis) mat4_scale_axis(m, axis, s);
}

MAT4 mat4_frame_along(const D_POINT& o, const D_POINT& x) {
  const double ax = std::fabs(x.x), ay = std::fabs(x.y), az = std::fabs(x.z);
  const D_POINT w = az <= ax && az <= ay ? D_POINT{0, 0, 1} : (ay <= ax ? D_POINT{0, 1, 0} : D_POINT{1, 0, 0});
  D_POINT y, z;
  vec3_cross(&w, &x, &y);
  vec3_normalize(&y);
  vec3_cross(&x, &y, &z);
  return MAT4{{x.x, y.x, z.x, o.x, x.y, y.y, z.y, o.y, x.z, y.z, z.z, o.z, 0, 0, 0, 1}};
}

int mat4_align_z_to_dir(MAT4* m, const D_POINT* dir, int flag) {
  double ax, az;
  if (!vec3_dir_angles(dir, &ax, &az, flag)) return 0;
  mat4_rotate_axis(m, -3, az);
  mat4_rotate_axis(m, -1, ax);
  return 1;
}

int mat4_rotate_about_line(MAT4* m, const D_POINT* p, const D_POINT* dir, double angle) {
  double ax, az;
  if (!vec3_dir_angles(dir, &ax, &az, 0)) return 0;
  const D_POINT to = *p;
  D_POINT from;
  vec3_negate(p, &from);
  MAT4 r;
  mat4_identity(&r);
  mat4_translate(&r, &from);
  mat4_rotate_axis(&r, -3, az);
  mat4_rotate_axis(&r, -1, ax);
  mat4_rotate_axis(&r, -3, angle);
  mat4_rotate_axis(&r, -1, -ax);
  mat4_rotate_axis(&r, -3, -az);
  mat4_translate(&r, &to);
  mat4_premultiply(m, &r);
  return 1;
}

namespace {

// The 2×2 minors of rows 0-1 (s) and of rows 2-3 (c), over the column pairs
// 01 02 03 12 13 23 (c in the reverse order, so that s[k] pairs with c[k]).
struct Minors {
  double s[6], c[6];
};

// The minors of a; answers the determinant.
double minors(const double* a, Minors* m) {
  double* s = m->s;
  double* c = m->c;
  s[0] = a[0] * a[5] - a[4] * a[1];
  s[1] = a[0] * a[6] - a[4] * a[2];
  s[2] = a[0] * a[7] - a[4] * a[3];
  s[3] = a[1] * a[6] - a[5] * a[2];
  s[4] = a[1] * a[7] - a[5] * a[3];
  s[5] = a[2] * a[7] - a[6] * a[3];
  c[0] = a[10] * a[15] - a[14] * a[11];
  c[1] = a[9] * a[15] - a[13] * a[11];
  c[2] = a[9] * a[14] - a[13] * a[10];
  c[3] = a[8] * a[15] - a[12] * a[11];
  c[4] = a[8] * a[14] - a[12] * a[10];
  c[5] = a[8] * a[13] - a[12] * a[9];
  return s[0] * c[0] - s[1] * c[1] + s[2] * c[2] + s[3] * c[3] - s[4] * c[4] + s[5] * c[5];
}

// Two doubles as one value: the inverse is formed two entries at a time (one
// SSE2 operation on x86-64), as fixed-size matrix libraries form it.
typedef double Pair __attribute__((vector_size(16)));

// The inverse: the cofactors, transposed into place, times f = 1 / det. Each
// pair of entries takes the same three minors, weighted by column j of rows
// 1 and 0 (u[j]) or of rows 3 and 2 (w[j]). Every entry of a is read before
// out is written: out may be a.
void inverse_from(const double* a, const Minors& m, double f, double* out) {
  const double* s = m.s;
  const double* c = m.c;
  const Pair u0 = {a[4], a[0]}, u1 = {a[5], a[1]}, u2 = {a[6], a[2]}, u3 = {a[7], a[3]};
  const Pair w0 = {a[12], a[8]}, w1 = {a[13], a[9]}, w2 = {a[14], a[10]}, w3 = {a[15], a[11]};
  const Pair plus = {f, -f}, minus = {-f, f};
  const Pair r[8] = {
      (u1 * c[0] - u2 * c[1] + u3 * c[2]) * plus,  (w1 * s[5] - w2 * s[4] + w3 * s[3]) * plus,
      (u0 * c[0] - u2 * c[3] + u3 * c[4]) * minus, (w0 * s[5] - w2 * s[2] + w3 * s[1]) * minus,
      (u0 * c[1] - u1 * c[3] + u3 * c[5]) * plus,  (w0 * s[4] - w1 * s[2] + w3 * s[0]) * plus,
      (u0 * c[2] - u1 * c[4] + u2 * c[5]) * minus, (w0 * s[3] - w1 * s[1] + w2 * s[0]) * minus,
  };
  for (int k = 0; k < 8; ++k) {
    out[2 * k] = r[k][0];
    out[2 * k + 1] = r[k][1];
  }
}

// The determinant's expansion over the magnitudes with every sign positive:
// the permanent of |a|, which bounds |det| and which the rounding of det
// scales with.
double permanent(const double* a) {
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = std::fabs(a[i]);
  const double p0 = m[0] * m[5] + m[4] * m[1], p1 = m[0] * m[6] + m[4] * m[2];
  const double p2 = m[0] * m[7] + m[4] * m[3], p3 = m[1] * m[6] + m[5] * m[2];
  const double p4 = m[1] * m[7] + m[5] * m[3], p5 = m[2] * m[7] + m[6] * m[3];
  const double q5 = m[10] * m[15] + m[14] * m[11], q4 = m[9] * m[15] + m[13] * m[11];
  const double q3 = m[9] * m[14] + m[13] * m[10], q2 = m[8] * m[15] + m[12] * m[11];
  const double q1 = m[8] * m[14] + m[12] * m[10], q0 = m[8] * m[13] + m[12] * m[9];
  return p0 * q5 + p1 * q4 + p2 * q3 + p3 * q2 + p4 * q1 + p5 * q0;
}

// The product of the rows' magnitude sums: at least the permanent, and cheap
// enough to settle most matrices without it.
double permanent_bound(const double* a) {
  using std::fabs;
  return (fabs(a[0]) + fabs(a[1]) + fabs(a[2]) + fabs(a[3])) * (fabs(a[4]) + fabs(a[5]) + fabs(a[6]) + fabs(a[7])) *
         (fabs(a[8]) + fabs(a[9]) + fabs(a[10]) + fabs(a[11])) *
         (fabs(a[12]) + fabs(a[13]) + fabs(a[14]) + fabs(a[15]));
}

// Regular against a permanent (or a bound of it) computed within the range of
// doubles: finite, and far enough above the underflow for the determinant to
// keep its digits.
bool regular(double det, double perm) {
  return std::fabs(det) > SINGULAR_RATIO * perm && perm > PERMANENT_FLOOR && perm <= DBL_MAX;
}

}  // namespace

int mat4_invert(const MAT4* source, MAT4* destination) {
  const double* a = source->m;
  Minors m;
  double det = minors(a, &m);
  // Most matrices pass on a bound of the permanent; the permanent itself, and
  // a rescaled matrix, only decide the doubtful ones.
  if (regular(det, permanent_bound(a)) || regular(det, permanent(a))) {
    inverse_from(a, m, 1 / det, destination->m);
    return 1;
  }
  // Products of four entries leave the range of doubles for entries far from
  // 1; the matrix scaled by a power of two (exactly) decides then.
  bool finite = true;
  double big = 0;
  for (double e : source->m) {
    finite = finite && std::isfinite(e);
    big = std::fmax(big, std::fabs(e));
  }
  if (finite && big > 0) {
    int exponent;
    std::frexp(big, &exponent);
    MAT4 scaled;
    for (int i = 0; i < 16; ++i) scaled.m[i] = std::ldexp(a[i], -exponent);
    det = minors(scaled.m, &m);
    if (regular(det, permanent(scaled.m))) {
      inverse_from(scaled.m, m, std::ldexp(1.0, -exponent) / det, destination->m);
      return 1;
    }
  }
  // A refused matrix leaves the destination as it was.
  msg_show(GEO_TXT_SINGULAR_MATRIX, nullptr, 0);
  return 0;
}

void mat4_xform_point_xy_float(const MAT4* m, const D_POINT* p, float out[2]) {
  D_POINT q;
  mat4_xform_point(m, p, &q);
  out[0] = static_cast<float>(q.x);
  out[1] = static_cast<float>(q.y);
}

void mat4_normal_matrix(const MAT4* m, double out[9]) {
  const double* a = m->m;
  const double c[9] = {a[5] * a[10] - a[6] * a[9], a[6] * a[8] - a[4] * a[10], a[4] * a[9] - a[5] * a[8],
                       a[2] * a[9] - a[1] * a[10], a[0] * a[10] - a[2] * a[8], a[1] * a[8] - a[0] * a[9],
                       a[1] * a[6] - a[2] * a[5], a[2] * a[4] - a[0] * a[6], a[0] * a[5] - a[1] * a[4]};
  // Columns square to each other and of one length: the part itself carries
  // normals, and keeps its rounding (the common case costs nothing new).
  const double cols[3][3] = {{a[0], a[4], a[8]}, {a[1], a[5], a[9]}, {a[2], a[6], a[10]}};
  auto dot = [&](int i, int j) { return cols[i][0] * cols[j][0] + cols[i][1] * cols[j][1] + cols[i][2] * cols[j][2]; };
  const double g0 = dot(0, 0), g1 = dot(1, 1), g2 = dot(2, 2);
  const double eps = 1e-12 * std::fmax(g0, std::fmax(g1, g2));
  if (std::fabs(g0 - g1) <= eps && std::fabs(g1 - g2) <= eps && std::fabs(dot(0, 1)) <= eps &&
      std::fabs(dot(1, 2)) <= eps && std::fabs(dot(0, 2)) <= eps) {
    const double part[9] = {a[0], a[1], a[2], a[4], a[5], a[6], a[8], a[9], a[10]};
    for (int i = 0; i < 9; ++i) out[i] = part[i];
    return;
  }
  const double det = a[0] * c[0] + a[1] * c[1] + a[2] * c[2];
  const double f = det != 0 && std::isfinite(det) ? std::copysign(1 / std::cbrt(std::fabs(det)), det) : 1;
  for (int i = 0; i < 9; ++i) out[i] = c[i] * f;
}

void mat4_xform_normal(const MAT4* m, const D_POINT* n, D_POINT* out) {
  double t[9];
  mat4_normal_matrix(m, t);
  const double x = n->x, y = n->y, z = n->z;
  *out = {t[0] * x + t[1] * y + t[2] * z, t[3] * x + t[4] * y + t[5] * z, t[6] * x + t[7] * y + t[8] * z};
}

int mat4_xform_point_dir(const MAT4* m, D_POINT* p, D_POINT* dir) {
  const double len = std::sqrt(vec3_dot(dir, dir));
  D_POINT e;
  vec3_add(p, dir, &e);
  mat4_xform_point(m, p, p);
  mat4_xform_point(m, &e, &e);
  D_POINT d;
  vec3_sub(&e, p, &d);
  if (!vec3_normalize(&d)) return 0;
  *dir = {d.x * len, d.y * len, d.z * len};
  return 1;
}

void mat4_xform_plane(const MAT4* m, const D_POINT* n, const D_POINT* p, double out[4]) {
  D_POINT nn, pp;
  mat4_xform_normal(m, n, &nn);
  mat4_xform_point(m, p, &pp);
  out[0] = nn.x;
  out[1] = nn.y;
  out[2] = nn.z;
  out[3] = -vec3_dot(&nn, &pp);
}

int mat4_is_mirror(const MAT4* m) {
  // The sign of the 3×3 determinant, whatever the scale: a change of units is
  // no mirror. Singular (as mat4_invert judges it) counts as one.
  const double* a = m->m;
  const double det = a[0] * (a[5] * a[10] - a[9] * a[6]) - a[1] * (a[4] * a[10] - a[8] * a[6]) +
                     a[2] * (a[4] * a[9] - a[8] * a[5]);
  double b[11];
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) b[i] = std::fabs(a[i]);
  const double perm = b[0] * (b[5] * b[10] + b[9] * b[6]) + b[1] * (b[4] * b[10] + b[8] * b[6]) +
                      b[2] * (b[4] * b[9] + b[8] * b[5]);
  return det > SINGULAR_RATIO * perm ? 0 : 1;
}

int vec3_dir_angles(const D_POINT* dir, double* angle_x, double* angle_z, int flag) {
  *angle_x = 0;
  *angle_z = 0;
  D_POINT d = *dir;
  if (!vec3_normalize(&d)) return 0;
  const double h = std::hypot(d.x, d.y);
  if (h >= geo_angle_tolerance)
    *angle_z = -GEO_HALF_PI - angle_of_xy(d.x, d.y);
  else if (flag == 0)
    *angle_z = GEO_PI;
  *angle_x = GEO_HALF_PI - angle_of_xy(-h, d.z);
  return 1;
}

int vec3_turn_about_axis(const D_POINT* a, const D_POINT* axis, double angle, D_POINT* out) {
  D_POINT n;
  vec3_cross(axis, a, &n);
  if (!vec3_normalize(&n)) {
    *out = {0, 0, 0};
    return 0;
  }
  const double c = std::cos(angle), s = std::sin(angle);
  *out = {a->x * c + n.x * s, a->y * c + n.y * s, a->z * c + n.z * s};
  return 1;
}

int mat4_decompose(const MAT4* m, D_POINT* origin, double* angle_z, double* angle_x, double* turn_z, double* scale_x,
                   double* scale_y, double* scale_z) {
  static constexpr D_POINT O = {0, 0, 0}, X = {1, 0, 0}, Y = {0, 1, 0}, Z = {0, 0, 1};
  MAT4 w = *m;
  mat4_xform_point(&w, &O, origin);
  D_POINT back;
  vec3_negate(origin, &back);
  mat4_translate(&w, &back);

  D_POINT z;
  mat4_xform_point(&w, &Z, &z);
  if (!vec3_dir_angles(&z, angle_x, angle_z, 0)) return 0;
  mat4_rotate_axis(&w, -3, *angle_z);
  mat4_rotate_axis(&w, -1, *angle_x);

  D_POINT x;
  mat4_xform_point(&w, &X, &x);
  *turn_z = -std::atan2(x.y, x.x);
  mat4_rotate_axis(&w, -3, *turn_z);

  D_POINT s;
  mat4_xform_point(&w, &X, &s);
  *scale_x = s.x;
  mat4_xform_point(&w, &Y, &s);
  *scale_y = s.y;
  mat4_xform_point(&w, &Z, &s);
  *scale_z = s.z;
  return 1;
}

int ocs_from_extrusion(const D_POINT* n, MAT4* to_world, MAT4* to_local) {
  constexpr double kAxisBand = 1.0 / 64;
  const D_POINT pole = std::fabs(n->x) < kAxisBand && std::fabs(n->y) < kAxisBand ? D_POINT{0, 1, 0} : D_POINT{0, 0, 1};
  D_POINT ax, ay;
  vec3_cross(&pole, n, &ax);
  vec3_normalize(&ax);
  vec3_cross(n, &ax, &ay);
  vec3_normalize(&ay);
  MAT4 m;
  mat4_identity(&m);
  const D_POINT* axes[3] = {&ax, &ay, n};
  for (int c = 0; c < 3; ++c) {
    m[c] = axes[c]->x;
    m[4 + c] = axes[c]->y;
    m[8 + c] = axes[c]->z;
  }
  *to_world = m;
  return mat4_invert(&m, to_local);
}

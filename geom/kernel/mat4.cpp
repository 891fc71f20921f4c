#include "geom/kernel/mat4.h"

#include <cmath>

#include "core/msg/msg.h"
#include "geom/kernel/geo_errors.h"

namespace {

constexpr double PIVOT_LIMIT = 1e-35;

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
  for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? 1 : 0;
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

int mat4_invert(const MAT4* source, MAT4* destination) {
  // Worked on a copy: a singular matrix leaves the caller's destination (which
  // may be the source) as it was.
  MAT4 w = *source;
  int row_of[4];
  int col_of[4];
  for (int k = 0; k < 4; ++k) {
    int pr = k, pc = k;
    double big = at(&w, k, k);
    for (int i = k; i < 4; ++i)
      for (int j = k; j < 4; ++j)
        if (std::fabs(at(&w, i, j)) > std::fabs(big)) {
          big = at(&w, i, j);
          pr = i;
          pc = j;
        }
    row_of[k] = pr;
    col_of[k] = pc;
    if (pr > k)
      for (int j = 0; j < 4; ++j) {
        const double hold = -at(&w, k, j);
        at(&w, k, j) = at(&w, pr, j);
        at(&w, pr, j) = hold;
      }
    if (pc > k)
      for (int i = 0; i < 4; ++i) {
        const double hold = -at(&w, i, k);
        at(&w, i, k) = at(&w, i, pc);
        at(&w, i, pc) = hold;
      }
    if (std::fabs(big) < PIVOT_LIMIT) {
      msg_show(GEO_TXT_SINGULAR_MATRIX, nullptr, 0);
      return 0;
    }
    for (int i = 0; i < 4; ++i)
      if (i != k) at(&w, i, k) /= -big;
    for (int i = 0; i < 4; ++i) {
      if (i == k) continue;
      const double hold = at(&w, i, k);
      for (int j = 0; j < 4; ++j)
        if (j != k) at(&w, i, j) += hold * at(&w, k, j);
    }
    for (int j = 0; j < 4; ++j)
      if (j != k) at(&w, k, j) /= big;
    at(&w, k, k) = 1 / big;
  }
  // Undo the exchanges, last first: a row exchange of the source is a column
  // exchange of the inverse and the other way round.
  for (int k = 2; k >= 0; --k) {
    const int i = row_of[k];
    if (i > k)
      for (int j = 0; j < 4; ++j) {
        const double hold = at(&w, j, k);
        at(&w, j, k) = -at(&w, j, i);
        at(&w, j, i) = hold;
      }
    const int j = col_of[k];
    if (j > k)
      for (int c = 0; c < 4; ++c) {
        const double hold = at(&w, k, c);
        at(&w, k, c) = -at(&w, j, c);
        at(&w, j, c) = hold;
      }
  }
  *destination = w;
  return 1;
}

void mat4_xform_point_xy_float(const MAT4* m, const D_POINT* p, float out[2]) {
  D_POINT q;
  mat4_xform_point(m, p, &q);
  out[0] = static_cast<float>(q.x);
  out[1] = static_cast<float>(q.y);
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
  mat4_xform_vector(m, n, &nn);
  mat4_xform_point(m, p, &pp);
  out[0] = nn.x;
  out[1] = nn.y;
  out[2] = nn.z;
  out[3] = -vec3_dot(&nn, &pp);
}

int mat4_is_mirror(const MAT4* m) {
  const D_POINT mx = {m->m[0], m->m[4], m->m[8]};
  const D_POINT my = {m->m[1], m->m[5], m->m[9]};
  const D_POINT mz = {m->m[2], m->m[6], m->m[10]};
  D_POINT c;
  vec3_cross(&mx, &my, &c);
  return vec3_dot(&c, &mz) < geo_tolerance;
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

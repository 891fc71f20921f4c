/*
 * Computes points relative to a segment and composes matrices with a translation or a rotation in
 * a frame, keeping no state between calls.
 */
#include "geom/kernel/xform_points.h"

#include <cmath>

int seg_nearest_point_side(const D_POINT* a, const D_POINT* b, const D_POINT* p, D_POINT* out, int* side) {
  D_POINT ab, ap;
  vec3_sub(b, a, &ab);
  vec3_sub(p, a, &ap);
  const double l2 = vec3_dot(&ab, &ab);
  const double t = l2 > 0 ? vec3_dot(&ap, &ab) / l2 : 0;
  int where;
  if (t < 0) {
    *out = *a;
    where = -1;
  } else if (t > 1) {
    *out = *b;
    where = 1;
  } else {
    vec3_lerp(a, b, t, out);
    where = 0;
  }
  // The turn from a - q to p - q about z.
  const D_POINT u = {a->x - out->x, a->y - out->y, 0};
  const D_POINT v = {p->x - out->x, p->y - out->y, 0};
  // With a (0, 0), b (4, 0) and p (1, 2), t is 0.25 and the cross product is -2, so a point to the
  // left of a to b gives -1. When out is a, u is zero and the side is 0.
  const double cross = u.x * v.y - u.y * v.x;
  if (side) *side = cross > 1e-8 ? 1 : cross < -1e-8 ? -1 : 0;
  return where;
}

int vec_point_along(const D_POINT* a, const D_POINT* b, double d, D_POINT* out) {
  D_POINT u;
  vec3_sub(b, a, &u);
  const double l = std::sqrt(vec3_dot(&u, &u));
  if (!(l > 0)) {
    *out = *a;
    return 0;
  }
  *out = {a->x + d * u.x / l, a->y + d * u.y / l, a->z + d * u.z / l};
  return 1;
}

void pt_perp_left(const D_POINT* a, const D_POINT* b, D_POINT* out) {
  const double dx = b->x - a->x, dy = b->y - a->y;
  *out = {a->x - dy, a->y + dx, a->z};
}

void mat_copy_translate(MAT4* out, const MAT4* m, const D_POINT* v) {
  *out = *m;
  mat4_translate(out, v);
}

int mat_rotate_in_frame(MAT4* m, const MAT4* frame, int axis, double angle) {
  MAT4 r;
  if (axis < 0 || axis > 2 || !mat4_invert(frame, &r)) return 0;
  // r starts as the inverse frame and takes the rotation and then the frame; m is written only at
  // the end, so a failure leaves it as it was.
  mat4_rotate_axis(&r, -(axis + 1), angle);
  mat4_premultiply(&r, frame);
  *m = r;
  return 1;
}

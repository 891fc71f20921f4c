/*
 * Builds frame matrices from points and directions, and supplies the current matrix pair they are
 * measured in. ucs_frame_from_two_points goes through world coordinates and leaves the axes to
 * ucs_from_three_points; ucs_matrix_at_last_point and ucs_frame_along align a direction with Z and
 * invert the result. Whatever runs in mode 1, and the frame at the last point in any mode, needs a
 * current view, since its pointer is not checked.
 */
#include "render/views/ucs_frames.h"

#include <algorithm>
#include <cmath>

#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

// An override other than 0 wins over the current view's own mode; 1 selects the view's matrices
// and 2 the UCS pair.
int ucs_mode() {
  return view_coords_state.coord_override ? view_coords_state.coord_override
                                          : view_coords_state.coord_state[views_state.view_current_index].mode;
}

int unit_or_fail(D_POINT* v) {
  const double len = std::sqrt(vec3_dot(v, v));
  // A vector this short has no usable direction; it stays unscaled and the 0 makes the frame fail.
  if (len < geo_tolerance / 10000.0) return 0;
  *v = {v->x / len, v->y / len, v->z / len};
  return 1;
}

void identity_at(const D_POINT* origin, MAT4* out) {
  mat4_identity(out);
  (*out)[3] = origin->x;
  (*out)[7] = origin->y;
  (*out)[11] = origin->z;
}

}  // namespace

int ucs_from_three_points(const D_POINT* origin, const D_POINT* on_x, const D_POINT* in_plane, MAT4* out) {
  const D_POINT o = *origin;
  D_POINT x, y1, z, y;
  vec3_sub(on_x, &o, &x);
  vec3_sub(in_plane, &o, &y1);
  bool ok = unit_or_fail(&x) && unit_or_fail(&y1);
  if (ok) {
    // Points on one line give a zero cross product and fail here. Otherwise in_plane only picks
    // the side of Y: with x = (1, 0, 0) and y1 = (0.6, 0.8, 0), z becomes (0, 0, 1) and y becomes
    // (0, 1, 0).
    vec3_cross(&x, &y1, &z);
    ok = unit_or_fail(&z);
  }
  if (ok) {
    vec3_cross(&z, &x, &y);
    ok = unit_or_fail(&y);
  }
  identity_at(&o, out);
  if (!ok) return 0;
  const D_POINT axes[3] = {x, y, z};
  // Axis c fills the elements c, 4 + c and 8 + c, leaving the translation in 3, 7 and 11 as
  // identity_at set it.
  for (int c = 0; c < 3; ++c) {
    (*out)[c] = axes[c].x;
    (*out)[4 + c] = axes[c].y;
    (*out)[8 + c] = axes[c].z;
  }
  return 1;
}

void ucs_get_matrix_first(MAT4* out) {
  switch (ucs_mode()) {
    case 1: *out = views_state.view_current->proj.to_world; break;
    case 2: *out = view_coords_state.ucs_pair[1]; break;
    default: mat4_identity(out);
  }
}

void ucs_get_matrix_second(MAT4* out) {
  switch (ucs_mode()) {
    case 1: *out = views_state.view_current->proj.to_view; break;
    case 2: *out = view_coords_state.ucs_pair[0]; break;
    default: mat4_identity(out);
  }
}

int ucs_frame_from_two_points(const D_POINT* first, const D_POINT* second, MAT4* out) {
  MAT4 to_world, to_ucs;
  ucs_get_matrix_first(&to_world);
  ucs_get_matrix_second(&to_ucs);
  D_POINT a, b;
  mat4_xform_point(&to_world, first, &a);
  mat4_xform_point(&to_world, second, &b);
  // The second point takes the first one's world height, which keeps the X axis level.
  b.z = a.z;
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len <= geo_tolerance) {
    mat4_identity(out);
    return 0;
  }
  // One unit from a, square to the line in plan: a = (0, 0) and b = (3, 4) give len 5 and c =
  // (-0.8, 0.6).
  D_POINT c{a.x - dy / len, a.y + dx / len, a.z};
  // Back to the current coordinates, because first is still given in them.
  mat4_xform_point(&to_ucs, &b, &b);
  mat4_xform_point(&to_ucs, &c, &c);
  return ucs_from_three_points(first, &b, &c, out);
}

int ucs_matrix_at_last_point(MAT4* out) {
  D_POINT p, axis;
  view_view_to_world(&view_coords_state.last_point, &p);
  inp_work_plane_normal(&axis);
  MAT4 m;
  mat4_identity(&m);
  // The matrix is built from world to frame, hence the negated point; the inversion at the end
  // turns it round.
  const D_POINT minus{-p.x, -p.y, -p.z};
  mat4_translate(&m, &minus);
  if (!mat4_align_z_to_dir(&m, &axis, 0)) {
    identity_at(&p, out);
    return 0;
  }
  return mat4_invert(&m, out);
}

int ucs_frame_along(const D_POINT* origin, const D_POINT* point, MAT4* out) {
  D_POINT dir;
  vec3_sub(point, origin, &dir);
  MAT4 m;
  mat4_identity(&m);
  if (!mat4_align_z_to_dir(&m, &dir, 0) || !mat4_invert(&m, out)) {
    identity_at(origin, out);
    return 0;
  }
  // Added after the inversion, so the origin goes in with its own sign.
  mat4_translate(out, origin);
  return 1;
}

void ucs_set_origin(const D_POINT* point) {
  MAT4 to_world, m;
  ucs_get_matrix_first(&to_world);
  ucs_get_matrix_second(&m);
  D_POINT w;
  mat4_xform_point(&to_world, point, &w);
  MAT4 t;
  mat4_identity(&t);
  mat4_translate(&t, &w);
  // m · t: the translation is applied first.
  mat4_premultiply(&t, &m);
  view_coords_state.ucs_construction_matrix = t;
}

int ucs_check_axes_square() {
  const D_POINT unit[4] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  D_POINT w[4];
  for (int k = 0; k < 4; ++k) view_coord_to_world(&unit[k], &w[k]);
  double deviation[3];  // from 90 degrees against world Z: z, x, y
  for (int k = 1; k < 4; ++k) {
    D_POINT d;
    vec3_sub(&w[k], &w[0], &d);
    vec3_normalize(&d);
    // Rounding can push d.z just past 1, where acos would give NaN.
    const double angle = std::acos(std::clamp(d.z, -1.0, 1.0)) * 180.0 / GEO_PI;
    deviation[k - 1] = std::fabs(angle - 90.0);
  }
  if (deviation[0] > 10.0) return 2;
  // Z is nearly level here, so the steeper of X and Y is taken, and a tie goes to Y: deviations of
  // 30 for X and 59 for Y give 1.
  return deviation[1] <= deviation[2] ? 1 : 0;
}

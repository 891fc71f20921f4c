// Four-by-four transforms: the one transform type of the core.
//
// MAT4 is 16 doubles, row-major (element 4r + c is row r, column c); points
// are column vectors, so the translation sits in elements 3, 7 and 11 and the
// bottom row is never used when transforming. Every building routine puts the
// new transform after the existing one: M := T · M.
//
// Failures: mat4_invert shows message 5039 for a singular matrix, and for one
// with an entry that is not finite, and answers 0 with the destination
// unchanged; a null direction answers 0 with the matrix unchanged; an axis
// number outside the allowed set leaves the matrix as it was. Singular means
// singular to working precision at the scale of the matrix, not against a
// fixed number: the determinant is at most 4 units of rounding (4 ·
// DBL_EPSILON) of the permanent of the entries' magnitudes (its bound for
// entries of those sizes), a share that scaling rows or columns, such as a
// change of units or a distant translation, does not move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "geom/kernel/vec.h"

struct MAT4 {
  double m[16];
  double& operator[](int i) { return m[i]; }
  const double& operator[](int i) const { return m[i]; }
};
static_assert(sizeof(MAT4) == 16 * sizeof(double));

void mat4_identity(MAT4* m);
// Zeroes a record whose first member is its MAT4 (a placement or contour
// record) and sets that matrix to the identity.
void mac_init_record(void* record, std::size_t size);
template <class R>
  requires requires(R r) { r.placement; }
inline void mac_init_record(R* record) {
  static_assert(std::is_trivially_copyable_v<R> && std::is_standard_layout_v<R>);
  static_assert(offsetof(R, placement) == 0 && sizeof(record->placement) == sizeof(MAT4));
  mac_init_record(record, sizeof(R));
}
// a := b · a; b may be a itself.
void mat4_premultiply(MAT4* a, const MAT4* b);
void mat4_translate(MAT4* m, const D_POINT* v);
// Rotation about coordinate axis |axis| (1 x, 2 y, 3 z), right-handed; a
// positive axis takes degrees, a negative one radians.
void mat4_rotate_axis(MAT4* m, std::int32_t axis, double angle);
// s in the diagonal of axis 1..3; axis 4 puts 1/s into element 15.
void mat4_scale_axis(MAT4* m, std::int32_t axis, double s);
void mat4_scale_uniform(MAT4* m, double s);
// Turns the direction onto +z (angles of vec3_dir_angles with the flag).
int mat4_align_z_to_dir(MAT4* m, const D_POINT* dir, int flag);
// The frame of a line: origin o, first axis the unit direction x, third axis
// square to it, taken from the world axis the line is least along.
MAT4 mat4_frame_along(const D_POINT& o, const D_POINT& x);
// Rotation by angle (radians) about the line through p along dir, right-handed about dir.
int mat4_rotate_about_line(MAT4* m, const D_POINT* p, const D_POINT* dir, double angle);
// The inverse from the cofactors and the determinant; source and destination
// may be one matrix.
int mat4_invert(const MAT4* source, MAT4* destination);

// The object frame of a planar entity given by its extrusion direction N (used
// as given, not normalised): x axis (0, 1, 0) × N when N lies within 1/64 of
// the world z axis in both x and y, else (0, 0, 1) × N; y axis N × x; both
// normalised. to_world has the axes as its columns and no translation. The
// result of mat4_invert for to_local (0 for a null direction).
int ocs_from_extrusion(const D_POINT* n, MAT4* to_world, MAT4* to_local);

// Rows 0-2 of m · (p, 1).
inline void mat4_xform_point(const MAT4* m, const D_POINT* p, D_POINT* out) {
  const double x = p->x, y = p->y, z = p->z;
  const double* a = m->m;
  *out = {a[0] * x + a[1] * y + a[2] * z + a[3], a[4] * x + a[5] * y + a[6] * z + a[7],
          a[8] * x + a[9] * y + a[10] * z + a[11]};
}
// The upper-left 3×3 part times v: no translation.
inline void mat4_xform_vector(const MAT4* m, const D_POINT* v, D_POINT* out) {
  const double x = v->x, y = v->y, z = v->z;
  const double* a = m->m;
  *out = {a[0] * x + a[1] * y + a[2] * z, a[4] * x + a[5] * y + a[6] * z, a[8] * x + a[9] * y + a[10] * z};
}
void mat4_xform_point_xy_float(const MAT4* m, const D_POINT* p, float out[2]);
// The matrix (row-major 3×3) that carries normals of surfaces moved by m: the
// inverse transpose of m's 3×3 part, scaled by |det|^(-1/3) so that under a
// rotation, mirror or uniform scale it is that part itself (and is then
// returned as it stands). A singular part gives its cofactor matrix, which
// still carries the normal of the plane it maps onto.
void mat4_normal_matrix(const MAT4* m, double out[9]);
// A surface normal moved by m (mat4_normal_matrix · n): square to the moved
// surface under any transform, also a non-uniform scale; not renormalised.
void mat4_xform_normal(const MAT4* m, const D_POINT* n, D_POINT* out);
// Moves a point and a direction anchored at it; the direction keeps its
// length. 0 when the moved direction is null: d unchanged, p already moved.
int mat4_xform_point_dir(const MAT4* m, D_POINT* p, D_POINT* dir);
// The plane through p with normal n, moved: a, b, c, d of a x + b y + c z + d = 0
// (the normal moved as mat4_xform_normal does, not renormalised).
void mat4_xform_plane(const MAT4* m, const D_POINT* n, const D_POINT* p, double out[4]);
// 1 when the 3×3 part reverses orientation (a negative determinant, whatever
// its size) or is singular as mat4_invert judges it.
int mat4_is_mirror(const MAT4* m);

// The angles (radians) about z, then about x, that turn dir onto +z. A vertical
// direction gets angle z π with flag 0 and 0 with any other flag. 0 with both
// angles 0 when dir is null.
int vec3_dir_angles(const D_POINT* dir, double* angle_x, double* angle_z, int flag);
// a cos θ + n sin θ with n = unit(axis × a); 0 with out zero when axis × a is null.
int vec3_turn_about_axis(const D_POINT* a, const D_POINT* axis, double angle, D_POINT* out);
// Takes m apart into origin, orientation (angle z and angle x of the z image,
// then a turn about z) and scale. Rebuild on the identity: scale, rotate by
// -turn_z about z, -angle_x about x, -angle_z about z, translate by the origin.
int mat4_decompose(const MAT4* m, D_POINT* origin, double* angle_z, double* angle_x, double* turn_z, double* scale_x,
                   double* scale_y, double* scale_z);

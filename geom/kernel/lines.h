// Lines, planes and small geometric functions: implicit 2D lines, 3D lines,
// segments and boxes, planes, and small numeric tasks.
//
// A 2D line is a, b, c with a x + b y + c = 0 and (a, b) of unit length; a
// plane is a unit normal n and d with n · p + d = 0; a segment is a LINE_DATA.
// Tolerances are those of vec.h. Nothing allocates or reports: degenerate
// input answers 0 (or -1 for a line parallel to a plane) with the outputs
// unset or zeroed as each function says.
#pragma once

#include <cstdint>

#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

// A 3D line: a point and a direction.
struct RAY3 {
  D_POINT p;
  D_POINT v;
};

// 2D lines and points (x and y of a D_POINT).
// 0 (a, b unnormalised, c unset) when A and B coincide.
int line2_from_points(const D_POINT* a, const D_POINT* b, double* la, double* lb, double* lc);
int line2_perp_bisector(const D_POINT* a, const D_POINT* b, double* la, double* lb, double* lc);
// 0 when the lines are parallel (|det| below the square of the angle tolerance); z of out is 0.
int line2_intersect(double a1, double b1, double c1, double a2, double b2, double c2, D_POINT* out);
int pt2_project_on_line(const D_POINT* a, const D_POINT* b, const D_POINT* p, D_POINT* out);
// The parameter of P along A→B on the dominant axis; 0 when that difference is below the length tolerance.
double seg2_param_of_point(const D_POINT* a, const D_POINT* b, const D_POINT* p);
inline double pt2_distance(const D_POINT* a, const D_POINT* b) { return std::hypot(a->x - b->x, a->y - b->y); }

// Vectors.
// The unit vector of v, or of (x, y, 0) when the flag is 0; 0 with out zero for a null vector.
int vec3_normalize_opt_z(int keep_z, const D_POINT* v, D_POINT* out);
inline D_POINT* vec3_scale(const D_POINT* v, double s, D_POINT* out) {
  *out = {s * v->x, s * v->y, s * v->z};
  return out;
}
inline double vec3_length(const D_POINT* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }
// A · (B × C).
double vec3_det3(const D_POINT* a, const D_POINT* b, const D_POINT* c);
// 1 x, 2 y, 3 z: the axis of the strictly largest component; ties go to the later axis.
int vec3_largest_axis(const D_POINT* v);
// 1 same direction, -1 opposite, 0 neither (angle tolerance per coordinate);
// a null vector answers 1.
int vec3_direction_compare(const D_POINT* a, int a_unit, const D_POINT* b, int b_unit);

// 3D lines, segments and boxes.
double seg3_param_of_point(const D_POINT* a, const D_POINT* b, const D_POINT* p);
// The start moves by a towards the end, the end moves on by b.
int seg3_trim_extend(LINE_DATA* seg, double a, double b);
inline void ray_to_segment(const RAY3* ray, double t, LINE_DATA* out) {
  const D_POINT p = ray->p;
  *out = {p, {p.x + t * ray->v.x, p.y + t * ray->v.y, p.z + t * ray->v.z}};
}
// The closest point of the segment to P; the distance.
double seg3_closest_point(const D_POINT* p, const LINE_DATA* seg, D_POINT* out);
// The line through the segment as its point nearest the origin and its unit direction.
void line3_canonical(const LINE_DATA* seg, RAY3* out);
// Corner of the box (a, b): x from b with bit 4, y with bit 2, z with bit 1.
void pt3_pick_coords(const D_POINT* a, const D_POINT* b, int bits, D_POINT* out);
// 1 when the boxes (minimum and maximum corner each) are apart by more than
// the length tolerance on some axis; boxes that touch within it are not.
int bbox_disjoint(const D_POINT a[2], const D_POINT b[2]);
// The box of the eight corners moved by m (none: unmoved).
void box_transform_bounds(const MAT4* m, const D_POINT* a, const D_POINT* b, D_POINT* min, D_POINT* max);

// Planes.
inline double plane_signed_distance(const D_POINT* n, const D_POINT* p, double d) { return vec3_dot(n, p) + d; }
inline double plane_offset(const D_POINT* n, const D_POINT* p) { return -vec3_dot(n, p); }
int plane_from_3_points(const D_POINT* p1, const D_POINT* p2, const D_POINT* p3, D_POINT* n, double* d);
// 1 with the point; 0 when the line lies in the plane; -1 when parallel to it
// or when an input is not finite (out unchanged then).
int line_plane_intersect(const D_POINT* n, double d, const D_POINT* p, const D_POINT* v, D_POINT* out);
// Projects P along n onto the plane through C; the distance from C to the foot.
double pt_project_on_plane(const D_POINT* p, const D_POINT* n, const D_POINT* c, D_POINT* foot);
int planes3_intersect(const D_POINT* n1, double d1, const D_POINT* n2, double d2, const D_POINT* n3, double d3,
                      D_POINT* out);
int planes2_intersect_line(const D_POINT* n1, double d1, const D_POINT* n2, double d2, RAY3* out);

// Numbers.
inline void num_order_pair(double a, double b, double* lo, double* hi) {
  const bool swap = a > b;
  *lo = swap ? b : a;
  *hi = swap ? a : b;
}
// Halves round away from zero; a negative step truncates to a whole number;
// a step below 1e-20 in size leaves the value.
double num_round_to_step(double value, double step);
// The real roots of a x² + b x + c = 0 (the larger first); their number.
int num_solve_quadratic(double a, double b, double c, double roots[2]);
// c0 + c1 x + … + cn xⁿ; 0 for a negative degree.
double num_polynomial(double x, int degree, const double* c);

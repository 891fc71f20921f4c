// Plane geometry: 3×3 plane transforms, 2D vectors, lines through two points,
// side and turn tests, the simple-polygon test and circular arcs from two
// points and a radius or from three points.
//
// A plane point is a D_POINT whose z is ignored: the routines read x and y and
// write only x and y. Arrays of plane points are D_POINT arrays. Angles are
// radians, counter-clockwise positive. Degenerate input answers 0 (0.0 for
// g2_param_of_point) with the outputs as each routine says; only
// g2_arc_centre sets geo_error (13180). Nothing allocates or reports.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

// 9 doubles, row-major; the translation in elements 2 and 5; elements 6, 7, 8
// form a projective row.
struct G2_MAT3 {
  double m[9];
  double& operator[](int i) { return m[i]; }
  const double& operator[](int i) const { return m[i]; }
};
static_assert(sizeof(G2_MAT3) == 9 * sizeof(double));

// Centre, radius and direction (1 counter-clockwise).
struct G2_CIRCLE {
  double cx, cy, r;
  std::int32_t dir;
};

// Matrices (M := T · M, the new transform after the existing one).
void g2_mat3_identity(G2_MAT3* m);
// a := b · a; b may be a itself.
void g2_mat3_premultiply(G2_MAT3* a, const G2_MAT3* b);
// Divides by w only when both |1 - w| and |w| exceed geo_tolerance.
void g2_mat3_xform_point(const G2_MAT3* m, const D_POINT* p, D_POINT* out);
// Adjugate over determinant; 0 with the destination unchanged when
// |determinant| < geo_tolerance. Source and destination may be one matrix.
int g2_mat3_invert(const G2_MAT3* source, G2_MAT3* destination);
void g2_translate_by(G2_MAT3* m, const D_POINT* v);
void g2_mat3_rotate(G2_MAT3* m, double angle);
// s in the diagonal element of axis 1 or 2; axis 3 puts 1/s into element 8.
void g2_mat3_scale_axis(G2_MAT3* m, std::int32_t axis, double s);
// Kind 1 mirrors in the x axis (element 4 = -s), kind 2 in the y axis (element 0 = -s).
void g2_mat3_mirror(G2_MAT3* m, std::int32_t kind, double s);
// Minus the polar angle of v (0 for a vector shorter than geo_angle_tolerance).
int g2_dir_angle(const D_POINT* v, double* angle);
// Turns v onto +x.
int g2_align_to_dir(G2_MAT3* m, const D_POINT* v);

// Vectors.
inline void g2_add(const D_POINT* a, const D_POINT* b, D_POINT* out) {
  const double x = a->x + b->x, y = a->y + b->y;
  out->x = x;
  out->y = y;
}
inline void pt2_sub(const D_POINT* a, const D_POINT* b, D_POINT* out) {
  const double x = a->x - b->x, y = a->y - b->y;
  out->x = x;
  out->y = y;
}
inline void g2_negate(const D_POINT* v, D_POINT* out) {
  out->x = -v->x;
  out->y = -v->y;
}
inline void g2_scale(const D_POINT* v, double s, D_POINT* out) {
  out->x = v->x * s;
  out->y = v->y * s;
}
inline double g2_dot(const D_POINT* a, const D_POINT* b) { return a->x * b->x + a->y * b->y; }
inline double g2_distance(const D_POINT* a, const D_POINT* b) { return std::hypot(a->x - b->x, a->y - b->y); }
inline int pt2_equal_tol(const D_POINT* a, const D_POINT* b, double tol) {
  return std::fabs(a->x - b->x) <= tol && std::fabs(a->y - b->y) <= tol;
}
// A length below 2.2250738585072014e-305 sets (0, 0) and answers 0.
int g2_normalize(D_POINT* v);
int g2_normalize_to(const D_POINT* v, D_POINT* out);
// 0 not parallel; 1 same direction; -1 opposite (or a null vector).
int vec2_parallel(const D_POINT* a, const D_POINT* b);
// The angle between the directions, negative clockwise; 0 for a null vector.
double vec2_signed_angle(const D_POINT* a, const D_POINT* b);
void pt2_bbox(const D_POINT* points, std::int16_t count, D_POINT* min, D_POINT* max);

// Lines through p → q; 0 when p and q coincide (geo_tolerance).
int g2_direction(const D_POINT* p, const D_POINT* q, D_POINT* out);
// The unit normal on the right of p → q.
int g2_line_normal(const D_POINT* p, const D_POINT* q, D_POINT* out);
int g2_line_equation(const D_POINT* p, const D_POINT* q, double* a, double* b, double* c);
// The perpendicular bisector as its direction (the normal of p → q) and the midpoint.
int g2_bisector(const D_POINT* p, const D_POINT* q, D_POINT* normal, D_POINT* mid);
// p + t (q - p); out untouched when p and q coincide.
int g2_point_at(const D_POINT* p, const D_POINT* q, double t, D_POINT* out);
double g2_param_of_point(const D_POINT* p, const D_POINT* q, const D_POINT* r);
// 1 when r lies on the right of p → q, -1 on the left, 0 on the line.
int g2_point_side(const D_POINT* p, const D_POINT* q, const D_POINT* r);
int g2_collinear3(const D_POINT* a, const D_POINT* b, const D_POINT* c);
// The lines p1 + t1 d1 and p2 + t2 d2; 0 when parallel. t1 and t2 may be null.
int g2_lines_intersect(const D_POINT* d1, const D_POINT* p1, double* t1, const D_POINT* d2, const D_POINT* p2, double* t2,
                       D_POINT* out);
// 1 counter-clockwise, -1 clockwise or collinear, 0 when q coincides with p or r.
int g2_turn_dir(const D_POINT* p, const D_POINT* q, const D_POINT* r);
// n + 1 points, the last equal to the first: 1 when no two non-adjacent edges cross.
int poly2_is_simple(const D_POINT* points, int n);

// Arcs and circles.
void circle2_point_at(const G2_CIRCLE* c, double angle, D_POINT* out);
// Start angle and sweep from start to end about the centre; equal ends make a
// full turn; a clockwise sweep (direction 0) lies in (-2π, 0].
void g2_arc_angles(const D_POINT* start, const D_POINT* end, const D_POINT* centre, std::int32_t dir,
                   double* start_angle, double* sweep);
// The centre of the circle of the radius through p and q: on the right of
// p → q for a positive radius and flag 0; a negative radius or the flag
// mirrors it. 0 when no such circle exists.
int g2_arc_centre(const D_POINT* p, const D_POINT* q, double radius, int flag, D_POINT* out);
// The arc from p1 through p2 to p3; every output may be null.
int g2_arc_3points(const D_POINT* p1, const D_POINT* p2, const D_POINT* p3, D_POINT* centre, double* radius,
                   std::int32_t* dir, double* start_angle, double* sweep);
int g2_arc_3points_rec(const D_POINT points[3], G2_CIRCLE* c, double* start_angle, double* sweep);
void g2_arc_midpoint(const D_POINT* start, const D_POINT* end, const G2_CIRCLE* c, D_POINT* out);
// The point at parameter t of the arc; nothing is written (0) unless 0 < t < 1.
int g2_arc_point_at(const D_POINT* start, const D_POINT* end, const D_POINT* centre, std::int32_t dir, double t,
                    D_POINT* out);
int g2_arc2_midpoint(const D_POINT* start, const D_POINT* end, double radius, int flag, const D_POINT* centre,
                     D_POINT* out);
int g2_arc3_midpoint(const D_POINT* start, const D_POINT* end, const D_POINT* on_arc, D_POINT* out);

/*
 * Transforms, lines and arcs in the plane. Each transform builds an elementary matrix and
 * premultiplies it, so calls act on a point in the order they are made. Many line routines rest on
 * g2_line_normal, whose normal points to the right of p → q; side tests, bisectors and arc centres
 * take their sign from it. Arcs go from points to a centre, by crossing two bisectors or by
 * offsetting a chord's midpoint, then to a start angle and signed sweep, and from an angle back to
 * a point.
 */
#include "geom/kernel/plane2.h"

#include <algorithm>
#include <cmath>

#include "geom/kernel/geo_errors.h"

namespace {

void premultiply_by(G2_MAT3* m, const G2_MAT3& t) { g2_mat3_premultiply(m, &t); }

G2_MAT3 identity() {
  G2_MAT3 t;
  g2_mat3_identity(&t);
  return t;
}

}  // namespace

void g2_mat3_identity(G2_MAT3* m) {
  for (int i = 0; i < 9; ++i) m->m[i] = (i % 4 == 0) ? 1 : 0;
}

// Works one column of a at a time: t holds the new column because all three sums need the old one.
// When both arguments are one matrix, b must be a copy, since the first column written would
// change the rows read for the next.
void g2_mat3_premultiply(G2_MAT3* a, const G2_MAT3* b) {
  G2_MAT3 copy;
  if (a == b) {
    copy = *b;
    b = &copy;
  }
  for (int c = 0; c < 3; ++c) {
    double t[3];
    for (int i = 0; i < 3; ++i)
      t[i] = b->m[3 * i] * a->m[c] + b->m[3 * i + 1] * a->m[3 + c] + b->m[3 * i + 2] * a->m[6 + c];
    for (int i = 0; i < 3; ++i) a->m[3 * i + c] = t[i];
  }
}

void g2_mat3_xform_point(const G2_MAT3* m, const D_POINT* p, D_POINT* out) {
  const double* a = m->m;
  double x = a[0] * p->x + a[1] * p->y + a[2];
  double y = a[3] * p->x + a[4] * p->y + a[5];
  const double w = a[6] * p->x + a[7] * p->y + a[8];
  if (std::fabs(1 - w) > geo_tolerance && std::fabs(w) > geo_tolerance) {
    x /= w;
    y /= w;
  }
  out->x = x;
  out->y = y;
}

int g2_mat3_invert(const G2_MAT3* source, G2_MAT3* destination) {
  const double* a = source->m;
  const double c0 = a[4] * a[8] - a[5] * a[7];
  const double c3 = a[5] * a[6] - a[3] * a[8];
  const double c6 = a[3] * a[7] - a[4] * a[6];
  const double det = a[0] * c0 + a[1] * c3 + a[2] * c6;
  if (std::fabs(det) < geo_tolerance) return 0;
  const G2_MAT3 inv = {{c0 / det, (a[2] * a[7] - a[1] * a[8]) / det, (a[1] * a[5] - a[2] * a[4]) / det,
                        c3 / det, (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
                        c6 / det, (a[1] * a[6] - a[0] * a[7]) / det, (a[0] * a[4] - a[1] * a[3]) / det}};
  *destination = inv;
  return 1;
}

void g2_translate_by(G2_MAT3* m, const D_POINT* v) {
  G2_MAT3 t = identity();
  t[2] = v->x;
  t[5] = v->y;
  premultiply_by(m, t);
}

void g2_mat3_rotate(G2_MAT3* m, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  G2_MAT3 t = identity();
  t[0] = c;
  t[1] = -s;
  t[3] = s;
  t[4] = c;
  premultiply_by(m, t);
}

// The index 4 * (axis - 1) picks diagonal element 0, 4 or 8. Axis 3 acts through the division by
// w: starting from the identity, s = 2 makes w = 0.5, which doubles x and y in
// g2_mat3_xform_point.
void g2_mat3_scale_axis(G2_MAT3* m, std::int32_t axis, double s) {
  if (axis < 1 || axis > 3) return;
  G2_MAT3 t = identity();
  t[4 * (axis - 1)] = axis == 3 ? 1 / s : s;
  premultiply_by(m, t);
}

void g2_mat3_mirror(G2_MAT3* m, std::int32_t kind, double s) {
  if (kind != 1 && kind != 2) return;
  G2_MAT3 t = identity();
  t[kind == 1 ? 4 : 0] = -s;
  premultiply_by(m, t);
}

// A near-null vector has no direction but still answers 1 with angle 0, so g2_align_to_dir then
// leaves the matrix as it was.
int g2_dir_angle(const D_POINT* v, double* angle) {
  *angle = 0;
  if (std::hypot(v->x, v->y) < geo_angle_tolerance) return 1;
  D_POINT u;
  if (!g2_normalize_to(v, &u)) return 0;
  *angle = -angle_of_xy(u.x, u.y);
  return 1;
}

int g2_align_to_dir(G2_MAT3* m, const D_POINT* v) {
  double angle;
  if (!g2_dir_angle(v, &angle)) return 0;
  g2_mat3_rotate(m, angle);
  return 1;
}

int g2_normalize(D_POINT* v) { return g2_normalize_to(v, v); }

int g2_normalize_to(const D_POINT* v, D_POINT* out) {
  const double len = std::sqrt(v->x * v->x + v->y * v->y);
  if (len < GEO_NORMALIZE_MIN) {
    out->x = 0;
    out->y = 0;
    return 0;
  }
  const double x = v->x / len, y = v->y / len;
  out->x = x;
  out->y = y;
  return 1;
}

// The cross product grows with both lengths, so the tolerance reads as an angle only for unit
// vectors; short vectors pass as parallel sooner.
int vec2_parallel(const D_POINT* a, const D_POINT* b) {
  if (std::fabs(a->x * b->y - a->y * b->x) >= geo_angle_tolerance) return 0;
  return g2_dot(a, b) > geo_angle_tolerance ? 1 : -1;
}

double vec2_signed_angle(const D_POINT* a, const D_POINT* b) {
  D_POINT u, w;
  if (!g2_normalize_to(a, &u) || !g2_normalize_to(b, &w)) return 0;
  const double angle = std::acos(std::clamp(g2_dot(&u, &w), -1.0, 1.0));
  return u.x * w.y - u.y * w.x < 0 ? -angle : angle;
}

void pt2_bbox(const D_POINT* points, std::int16_t count, D_POINT* min, D_POINT* max) {
  min->x = min->y = GEO_BOX_EMPTY_MIN;
  max->x = max->y = GEO_BOX_EMPTY_MAX;
  for (int i = 0; i < count; ++i) {
    if (points[i].x < min->x) min->x = points[i].x;
    if (points[i].y < min->y) min->y = points[i].y;
    if (points[i].x > max->x) max->x = points[i].x;
    if (points[i].y > max->y) max->y = points[i].y;
  }
}

int g2_direction(const D_POINT* p, const D_POINT* q, D_POINT* out) {
  if (pt2_equal_tol(p, q, geo_tolerance)) return 0;
  pt2_sub(q, p, out);
  return 1;
}

// Turns q - p a quarter clockwise: (0,0) → (2,0) gives (0,-2), then the unit normal (0,-1).
int g2_line_normal(const D_POINT* p, const D_POINT* q, D_POINT* out) {
  if (pt2_equal_tol(p, q, geo_tolerance)) return 0;
  const D_POINT n = {q->y - p->y, -(q->x - p->x), 0};
  return g2_normalize_to(&n, out);
}

// With a unit normal, a x + b y + c is the signed distance from the line, positive on the right.
// (0,1) → (2,1) gives 0, -1, 1, that is 1 - y.
int g2_line_equation(const D_POINT* p, const D_POINT* q, double* a, double* b, double* c) {
  D_POINT n;
  if (!g2_line_normal(p, q, &n)) return 0;
  *a = n.x;
  *b = n.y;
  *c = -(n.x * p->x + n.y * p->y);
  return 1;
}

int g2_bisector(const D_POINT* p, const D_POINT* q, D_POINT* normal, D_POINT* mid) {
  D_POINT n;
  if (!g2_line_normal(p, q, &n)) return 0;
  const double mx = (p->x + q->x) / 2, my = (p->y + q->y) / 2;
  normal->x = n.x;
  normal->y = n.y;
  mid->x = mx;
  mid->y = my;
  return 1;
}

int g2_point_at(const D_POINT* p, const D_POINT* q, double t, D_POINT* out) {
  if (pt2_equal_tol(p, q, geo_tolerance)) return 0;
  const double x = p->x + t * (q->x - p->x), y = p->y + t * (q->y - p->y);
  out->x = x;
  out->y = y;
  return 1;
}

// Reads one coordinate only, so r is taken to lie on the line: (0,0) → (4,2) with r = (1,9) gives
// 0.25. When x differs too little to divide by, y must differ by more than the tolerance, since p
// and q do not coincide.
double g2_param_of_point(const D_POINT* p, const D_POINT* q, const D_POINT* r) {
  if (pt2_equal_tol(p, q, geo_tolerance)) return 0.0;
  const double dx = q->x - p->x;
  if (std::fabs(dx) > geo_tolerance) return (r->x - p->x) / dx;
  return (r->y - p->y) / (q->y - p->y);
}

int g2_point_side(const D_POINT* p, const D_POINT* q, const D_POINT* r) {
  D_POINT n;
  if (!g2_line_normal(p, q, &n)) return 0;
  const double a = (r->x - p->x) * n.x + (r->y - p->y) * n.y;
  if (std::fabs(a) < geo_tolerance) return 0;
  return a > geo_tolerance ? 1 : -1;
}

int g2_collinear3(const D_POINT* a, const D_POINT* b, const D_POINT* c) {
  const double twice_area = a->x * b->y + c->y * b->x + a->y * c->x - b->y * c->x - a->x * c->y - b->x * a->y;
  return std::fabs(twice_area) < geo_tolerance;
}

int g2_lines_intersect(const D_POINT* d1, const D_POINT* p1, double* t1, const D_POINT* d2, const D_POINT* p2, double* t2,
                       D_POINT* out) {
  if (vec2_parallel(d1, d2) != 0) return 0;
  // Eliminating t1 from p1 + t1 d1 = p2 + t2 d2 leaves t2 over the cross product, which the
  // parallel test has kept away from 0. Directions (1,0) from (0,0) and (0,1) from (3,-2) give s2
  // = 2, s1 = 3 and the point (3,0).
  const double s2 = ((p2->x - p1->x) * d1->y + (p1->y - p2->y) * d1->x) / (d1->x * d2->y - d1->y * d2->x);
  const double s1 = std::fabs(d1->x) > geo_tolerance ? (s2 * d2->x + p2->x - p1->x) / d1->x
                                                      : (s2 * d2->y + p2->y - p1->y) / d1->y;
  const double x = p1->x + s1 * d1->x, y = p1->y + s1 * d1->y;
  if (t1) *t1 = s1;
  if (t2) *t2 = s2;
  out->x = x;
  out->y = y;
  return 1;
}

int g2_turn_dir(const D_POINT* p, const D_POINT* q, const D_POINT* r) {
  if (pt2_equal_tol(p, q, geo_tolerance) || pt2_equal_tol(r, q, geo_tolerance)) return 0;
  // The sine of the turn, so that nearly collinear points count as collinear.
  D_POINT u = {q->x - p->x, q->y - p->y, 0};
  D_POINT w = {r->x - p->x, r->y - p->y, 0};
  g2_normalize(&u);
  g2_normalize(&w);
  return u.x * w.y - u.y * w.x > geo_angle_tolerance ? 1 : -1;
}

int poly2_is_simple(const D_POINT* points, int n) {
  // An end point on the other edge counts as a crossing; collinear overlapping
  // edges do not.
  auto cross = [](const D_POINT* a, const D_POINT* b, const D_POINT* c, const D_POINT* d) {
    const int s1 = g2_point_side(a, b, c), s2 = g2_point_side(a, b, d);
    const int s3 = g2_point_side(c, d, a), s4 = g2_point_side(c, d, b);
    // One pair of ends must lie strictly on opposite sides. Edges sharing a vertex have a 0 in
    // both products and so do not count, which lets the second loop start at the adjacent edge.
    return (s1 * s2 < 0 && s3 * s4 <= 0) || (s1 * s2 <= 0 && s3 * s4 < 0);
  };
  if (n <= 3) return 1;
  // The first edge is handled apart because the closing edge meets it at points[0]; for n = 4 it
  // is tested against edge 2 only.
  for (int j = 2; j <= n - 2; ++j)
    if (cross(&points[0], &points[1], &points[j], &points[j + 1])) return 0;
  for (int i = 2; i <= n - 2; ++i)
    for (int j = i; j <= n - 1; ++j)
      if (cross(&points[i - 1], &points[i], &points[j], &points[j + 1])) return 0;
  return 1;
}

void circle2_point_at(const G2_CIRCLE* c, double angle, D_POINT* out) {
  out->x = c->cx + c->r * std::cos(angle);
  out->y = c->cy + c->r * std::sin(angle);
}

void g2_arc_angles(const D_POINT* start, const D_POINT* end, const D_POINT* centre, std::int32_t dir,
                   double* start_angle, double* sweep) {
  const double s = angle_of_xy(start->x - centre->x, start->y - centre->y);
  double sw = GEO_TWO_PI;
  if (!pt2_equal_tol(start, end, geo_tolerance)) {
    double e = angle_of_xy(end->x - centre->x, end->y - centre->y);
    // Raising e by a full turn when it lies before s gives the counter-clockwise sweep; the
    // clockwise one is that less a full turn. From 90° to 0°, e becomes 360° and the sweep 270°,
    // or -90° with dir 0.
    if (e < s) e += GEO_TWO_PI;
    sw = e - s;
    if (dir == 0) sw -= GEO_TWO_PI;
  }
  *start_angle = s;
  *sweep = sw;
}

int g2_arc_centre(const D_POINT* p, const D_POINT* q, double radius, int flag, D_POINT* out) {
  const double tol = geo_tolerance;
  bool negative = false;
  if (radius < -tol) {
    radius = std::fabs(radius);
    negative = true;
  }
  const double h = g2_distance(p, q) / 2;
  if (h - tol > radius) return 0;
  D_POINT n;
  if (!g2_line_normal(p, q, &n)) {
    geo_error = GEO_TXT_POINTS_COINCIDE;
    return 0;
  }
  // The offset from the midpoint is the other leg of a right triangle: (0,0) → (6,0) with radius 5
  // has h = 3, offset 4 and centre (3,-4). The clamp covers a radius that falls short of h within
  // the tolerance.
  g2_scale(&n, std::sqrt(std::max(0.0, radius * radius - h * h)), &n);
  // A negative radius and a set flag cancel each other.
  if (negative != (flag != 0)) g2_negate(&n, &n);
  out->x = (p->x + q->x) / 2 + n.x;
  out->y = (p->y + q->y) / 2 + n.y;
  return 1;
}

int g2_arc_3points(const D_POINT* p1, const D_POINT* p2, const D_POINT* p3, D_POINT* centre, double* radius,
                   std::int32_t* dir, double* start_angle, double* sweep) {
  // Collinear points give -1 here, not 0; they drop out later, when their two bisectors turn out
  // parallel.
  const int turn = g2_turn_dir(p1, p2, p3);
  if (turn == 0) return 0;
  D_POINT n1, m1, n2, m2, c = {0, 0, 0};
  if (!g2_bisector(p1, p2, &n1, &m1) || !g2_bisector(p2, p3, &n2, &m2)) return 0;
  if (!g2_lines_intersect(&n1, &m1, nullptr, &n2, &m2, nullptr, &c)) return 0;
  // Everything is read before anything is written: an output may be an input.
  const double r = g2_distance(p1, &c);
  const std::int32_t d = turn == 1 ? 1 : 0;
  double s = 0, sw = 0;
  const bool angles = dir || start_angle || sweep;
  if (angles) g2_arc_angles(p1, p3, &c, d, &s, &sw);
  if (centre) {
    centre->x = c.x;
    centre->y = c.y;
  }
  if (radius) *radius = r;
  if (!angles) return 1;
  if (dir) *dir = d;
  if (start_angle) *start_angle = s;
  if (sweep) *sweep = sw;
  return 1;
}

int g2_arc_3points_rec(const D_POINT points[3], G2_CIRCLE* c, double* start_angle, double* sweep) {
  D_POINT centre;
  double r;
  std::int32_t dir;
  if (!g2_arc_3points(&points[0], &points[1], &points[2], &centre, &r, &dir, start_angle, sweep)) return 0;
  *c = {centre.x, centre.y, r, dir};
  return 1;
}

void g2_arc_midpoint(const D_POINT* start, const D_POINT* end, const G2_CIRCLE* c, D_POINT* out) {
  const D_POINT centre = {c->cx, c->cy, 0};
  double s, sw;
  g2_arc_angles(start, end, &centre, c->dir, &s, &sw);
  circle2_point_at(c, s + sw / 2, out);
}

int g2_arc_point_at(const D_POINT* start, const D_POINT* end, const D_POINT* centre, std::int32_t dir, double t,
                    D_POINT* out) {
  if (!(t > 0 && t < 1)) return 0;
  double s, sw;
  g2_arc_angles(start, end, centre, dir, &s, &sw);
  const G2_CIRCLE c = {centre->x, centre->y, g2_distance(start, centre), dir};
  circle2_point_at(&c, s + t * sw, out);
  return 1;
}

// The flag picks the centre's side and is also the sweep direction. For (0,0) → (6,0) and radius
// 5, flag 0 gives centre (3,-4), a clockwise sweep and the short arc's middle (3,1); radius -5
// gives centre (3,4) and the long arc's middle (3,9). When a centre is passed in, radius is not
// used.
int g2_arc2_midpoint(const D_POINT* start, const D_POINT* end, double radius, int flag, const D_POINT* centre,
                     D_POINT* out) {
  D_POINT c = {0, 0, 0};
  if (centre) {
    c = *centre;
  } else {
    if (!out) return 1;
    if (!g2_arc_centre(start, end, radius, flag, &c)) return 0;
  }
  if (out) g2_arc_point_at(start, end, &c, flag, 0.5, out);
  return 1;
}

int g2_arc3_midpoint(const D_POINT* start, const D_POINT* end, const D_POINT* on_arc, D_POINT* out) {
  D_POINT c = {0, 0, 0};
  double r;
  std::int32_t dir;
  if (!g2_arc_3points(start, on_arc, end, &c, &r, &dir, nullptr, nullptr)) return 0;
  return g2_arc2_midpoint(start, end, r, dir, &c, out);
}

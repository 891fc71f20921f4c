/*
 * Computes its answers by plain arithmetic on the caller's points, with no state kept between
 * calls. The two ray tests share the same interpolation of y at P's x, one sorting the cases by
 * tolerance, the other made for counting crossings.
 */
#include "geom/curves/predicates.h"

#include <cmath>

#include "geom/kernel/lines.h"

int plane_through_point_pair(const D_POINT* a, const LINE_DATA* pair, D_POINT* n, double* d) {
  return plane_from_3_points(a, &pair->start, &pair->end, n, d);
}

int seg_pair_plane(const LINE_DATA* s, const LINE_DATA* t, D_POINT* n, double* d) {
  D_POINT dir, foot;
  vec3_sub(&s->end, &s->start, &dir);
  vec3_normalize_opt_z(1, &dir, &dir);
  const double d0 = pt_project_on_plane(&s->start, &dir, &t->start, &foot);
  const double d1 = pt_project_on_plane(&s->start, &dir, &t->end, &foot);
  // The farther end builds the plane because an end lying on S's line would be collinear with S
  // and give none. The nearer end is then only tested against that plane.
  const D_POINT* far = d1 > d0 ? &t->end : &t->start;
  const D_POINT* other = d1 > d0 ? &t->start : &t->end;
  if (!plane_from_3_points(far, &s->start, &s->end, n, d)) return 0;
  return std::fabs(plane_signed_distance(n, other, *d)) < geo_tolerance ? 1 : -1;
}

void pt_drop_axis(const D_POINT* p, D_POINT* out, int axis) {
  switch (axis) {
    case 1: *out = {p->y, p->z, 0}; break;
    case 2: *out = {p->x, p->z, 0}; break;
    case 3: *out = {p->x, p->y, 0}; break;
    default: out->z = 0; break;
  }
}

void pt_insert_axis(const D_POINT* p, D_POINT* out, int axis, double v) {
  const double x = p->x, y = p->y;
  switch (axis) {
    case 1: *out = {v, x, y}; break;
    case 2: *out = {x, v, y}; break;
    case 3: *out = {x, y, v}; break;
    default: break;
  }
}

int seg2_ray_classify(const D_POINT* a, const D_POINT* b, const D_POINT* p) {
  const double t = geo_tolerance;
  double xmin, xmax;
  num_order_pair(a->x, b->x, &xmin, &xmax);
  if (xmin - t > p->x || xmax + t < p->x) return 0;
  // Spans in x below the tolerance are settled here, so the division by b->x - a->x further down
  // does not meet a near-zero divisor.
  if (std::fabs(xmin - xmax) < t) {
    double ymin, ymax;
    num_order_pair(a->y, b->y, &ymin, &ymax);
    if (ymin - t > p->y) return 4;
    return p->y <= ymax + t ? -1 : 0;
  }
  const double y = a->y + (p->x - a->x) / (b->x - a->x) * (b->y - a->y);
  if (y - t > p->y) {
    if (p->x < xmin + t) return 2;
    if (p->x > xmax - t) return 3;
    return 1;
  }
  return p->y <= y + t ? -1 : 0;
}

int seg2_ray_cross(const D_POINT* a, const D_POINT* b, const D_POINT* p) {
  double xmin, xmax;
  num_order_pair(a->x, b->x, &xmin, &xmax);
  if (xmin == xmax) return 0;
  // The left end counts and the right end does not, so a vertex shared by two segments running on
  // in x is counted once: for P.x = 2, the segment from 0 to 2 gives 0 and the one from 2 to 4 is
  // tested.
  if (xmin > p->x || xmax <= p->x) return 0;
  const double y = a->y + (p->x - a->x) / (b->x - a->x) * (b->y - a->y);
  if (y > p->y) return 1;
  if (y < p->y) return 0;
  return -1;
}

void vec3_projection_axes(const D_POINT* n, int* first, int* second) {
  const double x = std::fabs(n->x), y = std::fabs(n->y), z = std::fabs(n->z);
  // The axis of the largest component is dropped, which keeps the projection from degenerating.
  // With all three equal, z is dropped.
  if (x > y && x > z) {
    *first = 1;
    *second = 2;
  } else if (y < x) {
    *first = 0;
    *second = 1;
  } else if (y > z) {
    *first = 0;
    *second = 2;
  } else {
    *first = 0;
    *second = 1;
  }
}

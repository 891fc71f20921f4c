/*
 * Walks one loop of a polygon record edge by edge and sums what each edge adds: a cross product
 * for the area, a ray crossing for the inside test. The next edge is checked before it is read,
 * and the step count bounds a ring that does not come back to its first edge. The inside test
 * takes two projection axes from the face normal, counts crossings from one vertex and decides by
 * parity.
 */
#include "geom/solid/cntr_loops.h"

#include "geom/curves/predicates.h"
#include "geom/kernel/lines.h"

namespace {

// A use that the walk may read: its edge and both its vertices inside the arrays.
bool use_ok(const CNTR* r, int e) {
  if (!cntr_edge_valid(r, e)) return false;
  const int s = cntr_use_start(r, e), t = cntr_use_end(r, e);
  return s >= 1 && s <= r->cap_v && t >= 1 && t <= r->cap_v;
}

bool ring_ok(const CNTR* r, int l) { return l >= 1 && l <= r->nr && use_ok(r, r->rings[l].edge); }

bool face_ok(const CNTR* r, int f) { return r->planes && f >= 1 && f <= r->nf; }

D_POINT plane_normal(const CNTR* r, int f) {
  const CNTR_PLANE& p = r->planes[f];
  return {p.a, p.b, p.c};
}

}  // namespace

int cntr_loop_area_along_normal(const CNTR* r, int f, int l, double* value) {
  *value = 0;
  if (!face_ok(r, f) || !ring_ok(r, l)) return 0;
  const int first = r->rings[l].edge;
  const D_POINT v0 = r->verts[cntr_use_start(r, first)];
  D_POINT sum = {0, 0, 0};
  bool spike = false;
  int prev = 0;
  int e = first;
  for (int step = 0; step < r->ne; ++step) {
    if (prev != 0 && cntr_use_end(r, e) == cntr_use_start(r, prev)) spike = true;
    D_POINT u, w, c;
    vec3_sub(&v0, &r->verts[cntr_use_start(r, e)], &u);
    vec3_sub(&v0, &r->verts[cntr_use_end(r, e)], &w);
    vec3_cross(&u, &w, &c);
    vec3_add(&sum, &c, &sum);
    prev = e;
    e = cntr_use_next(r, e);
    if (e == first) {
      const D_POINT n = plane_normal(r, f);
      *value = vec3_dot(&sum, &n);
      return spike ? 0 : 1;
    }
    if (!use_ok(r, e)) return 0;
  }
  return 0;
}

int cntr_loop_crossings(const CNTR* r, int v, int l, int b, int c) {
  if (v < 1 || v > r->cap_v || !ring_ok(r, l)) return 2;
  const D_POINT* pv = &r->verts[v];
  const double g = vec3_coord(pv, c), h = vec3_coord(pv, b);
  const int first = r->rings[l].edge;
  int count = 0;
  int e = first;
  for (int step = 0; step < r->ne; ++step) {
    const int s = cntr_use_start(r, e), t = cntr_use_end(r, e);
    if (s == v || t == v) return 2;
    const D_POINT* pe = &r->verts[s];
    const D_POINT* pf = &r->verts[t];
    const double ec = vec3_coord(pe, c), fc = vec3_coord(pf, c);
    double lo, hi;
    num_order_pair(ec, fc, &lo, &hi);
    // Half-open, so a corner at height 1 between edges 0..1 and 1..2 counts once, for the lower
    // edge. An edge with equal heights does not pass, which keeps the division below from being by
    // zero.
    if (lo < g && g <= hi) {
      const double eb = vec3_coord(pe, b), fb = vec3_coord(pf, b);
      if (h < eb + (fb - eb) * (ec - g) / (ec - fc)) ++count;
    }
    e = cntr_use_next(r, e);
    if (e == first) return count == 0 ? 2 : count;
    if (!use_ok(r, e)) return 2;
  }
  return 2;
}

int cntr_vertex_in_loop(const CNTR* r, int f, int a, int b) {
  if (!face_ok(r, f) || !ring_ok(r, a)) return 0;
  const D_POINT n = plane_normal(r, f);
  int first, second;
  vec3_projection_axes(&n, &first, &second);
  const int v = cntr_use_start(r, r->rings[a].edge);
  // The answer 2 for a touching, missed or broken loop is even, so it reads as not inside.
  return cntr_loop_crossings(r, v, b, first, second) % 2 == 1;
}

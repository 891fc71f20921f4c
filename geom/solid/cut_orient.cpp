// Orientation of cut segments and their filing as cut edges of a face.
#include "geom/solid/cut_orient.h"

#include <cmath>
#include <cstdlib>

#include "core/msg/msg.h"
#include "geom/solid/bool_edges.h"

namespace {

// n is taken by value, so the caller's vector keeps its length. Only the two pointers change
// places; the points they name stay put.
int orient_along(const D_POINT** p, const D_POINT** q, D_POINT n, const char* name) {
  D_POINT d;
  vec3_sub(*q, *p, &d);
  if (!vec3_normalize(&n) || !vec3_normalize(&d)) {
    msg_show(13004, name, 0);
    return 0;
  }
  // Both vectors have length one here, so the product is the cosine of the angle between them and
  // the tolerance acts alike on long and short segments. With n = (0,0,1), a segment from z = 5
  // down to z = 2 gives -1 and its ends are exchanged.
  if (num_sign_tol(vec3_dot(&n, &d), geo_tolerance) < 0) {
    const D_POINT* t = *p;
    *p = *q;
    *q = t;
  }
  return 1;
}

}  // namespace

int b_ort(const D_POINT** p, const D_POINT** q, const CNTR_PLANE* n1, const CNTR_PLANE* n2) {
  const D_POINT a{n1->a, n1->b, n1->c}, b{n2->a, n2->b, n2->c};
  D_POINT n;
  vec3_cross(&a, &b, &n);
  return orient_along(p, q, n, "b_ort");
}

int b_ort_on(const CNTR* r, int e, const D_POINT** p, const D_POINT** q) {
  if (!cntr_edge_valid(r, e)) {
    msg_show(13004, "b_ort_on", 0);
    return 0;
  }
  D_POINT n;
  vec3_sub(&r->verts[cntr_use_end(r, e)], &r->verts[cntr_use_start(r, e)], &n);
  return orient_along(p, q, n, "b_ort_on");
}

int b_add_face_cut_edge(CNTR* r, const D_POINT* p, const D_POINT* q, CNTR_CROSS_LIST* list, int i, int f) {
  if (!r->sides || !r->rings || !r->faces || f < 1 || f > r->nf || i < 1 || i >= list->count ||
      r->faces[f].ring <= 0 || r->faces[f].ring > r->nr) {
    // A face without rings has nothing to hang a chain off.
    msg_show(13004, "b_add_face_cut_edge", 0);
    return 0;
  }
  // Growth moves the upper vertex region, where crossings and often P and Q live.
  const CNTR_CROSS lo = list->items[i - 1], hi = list->items[i];
  const D_POINT at_lo = r->verts[lo.vertex], at_hi = r->verts[hi.vertex];
  const D_POINT pp = *p, qq = *q;
  const int vp = cntr_add_vertex(r, &pp);
  if (!vp) return 0;
  const int vq = cntr_add_vertex(r, &qq);
  if (!vq) return 0;
  const int e = cntr_add_edge(r, vp, vq);
  // e indexes the sides and edges below, so a zero or negative answer has to leave here.
  if (e <= 0) return e;
  r->sides[e].face_a = r->sides[e].face_b = static_cast<std::int16_t>(f);
  r->edges[e].flags = 1;
  const int axis = solid_state.cntr_sort_axis;
  // The lower end along the sort axis is paired with item i-1, the upper with item i. On axis 0
  // with P at x = 5 and Q at x = 2, vl becomes vq and vh becomes vp.
  int vl = vp, vh = vq;
  if (vec3_coord(&r->verts[vq], axis) < vec3_coord(&r->verts[vp], axis)) vl = vq, vh = vp;
  if (lo.code == 1 && std::fabs(vec3_coord(&r->verts[vl], axis) - vec3_coord(&at_lo, axis)) < geo_tolerance &&
      !b_split_edge_at_vertex(r, lo.edge, vl))
    return 0;
  if (hi.code == 1 && std::fabs(vec3_coord(&r->verts[vh], axis) - vec3_coord(&at_hi, axis)) < geo_tolerance &&
      !b_split_edge_at_vertex(r, hi.edge, vh))
    return 0;
  // The end of the ring list: 0, or minus the ring that holds the chain.
  int last = r->faces[f].ring;
  // The step count ends the walk when the ring list runs in a circle.
  for (int steps = 0; r->rings[last].next > 0; ++steps) {
    if (steps > r->nr || r->rings[last].next > r->nr) {
      msg_show(13004, "b_add_face_cut_edge", 0);
      return 0;
    }
    last = r->rings[last].next;
  }
  const int tail = r->rings[last].next;
  // A chain exists, so the new edge goes in at its head: if ring 4 holds edge 9 and e is 12,
  // next_a of 12 becomes 9 and ring 4 then names 12.
  if (tail < 0) {
    r->sides[e].next_a = r->rings[-tail].edge;
    r->rings[-tail].edge = static_cast<std::int16_t>(e);
    return e;
  }
  const int k = cntr_add_ring(r, e);
  if (!k) return 0;
  r->rings[last].next = static_cast<std::int16_t>(-k);
  return e;
}

int b_item_edge(const CNTR* r, const CNTR_CROSS_LIST* list, int i) {
  const CNTR_CROSS& a = list->items[i - 1];
  const CNTR_CROSS& b = list->items[i];
  // The range check keeps an item without a usable edge from indexing the edge array.
  const int k = std::abs(b.edge);
  if (k >= 1 && k <= r->ne) {
    const int s = r->edges[k].vstart, t = r->edges[k].vend;
    if ((s == a.vertex && t == b.vertex) || (s == b.vertex && t == a.vertex)) return b.edge;
  }
  return a.edge;
}

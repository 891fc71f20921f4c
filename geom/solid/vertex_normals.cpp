#include "geom/solid/vertex_normals.h"

#include <cstdlib>

#include "geom/solid/cntr_topo.h"

VERTEX_NORMAL_STATE vertex_normal_state{};

int vertex_step_next(int c, const CNTR* r) { return cntr_use_next(r, c); }

int vertex_step_previous(int c, const CNTR* r) {
  int p = c;
  for (int guard = 0; guard <= 2 * r->ne; ++guard) {
    const int q = cntr_use_next(r, p);
    if (q == c) return p;
    if (!cntr_edge_valid(r, q)) return 0;
    p = q;
  }
  return 0;
}

namespace {

int vn_face_of(const CNTR* r, int c) { return c > 0 ? r->sides[c].face_a : r->sides[-c].face_b; }

D_POINT vn_plane_normal(const CNTR* r, int f) { return D_POINT{r->planes[f].a, r->planes[f].b, r->planes[f].c}; }

// Puts the starting piece back into r; 1 when it is there.
int vn_reload(CNTR_SET* set, CNTR* r, int key) {
  if (r->id == key) return 1;
  CNTR_SUMMARY s{};
  return set && cntr_set_find(set, key, &s, nullptr) && cntr_set_load(set, s.slot, r) && r->id == key;
}

}  // namespace

int vertex_normal_walk(CNTR_SET* set, CNTR* r, int a, D_POINT* normal, VertexCreaseFn crease, int flat) {
  if (!r || !r->sides || !r->planes || !cntr_edge_valid(r, a)) return 0;
  const int start_key = r->id;
  bool restart = crease && crease(r, a);
  D_POINT sum{0, 0, 0};
  bool flat_face = false;
  VertexStepFn& step = vertex_normal_state.step;
  step = vertex_step_next;
  // A turn at a crease or a free border: the sum starts again and the walk
  // goes back the other way from the face it came from.
  auto turn = [&](int* c) {
    *c = -*c;
    if (restart) return false;
    sum = D_POINT{0, 0, 0};
    step = vertex_step_previous;
    restart = true;
    return true;
  };
  int c = a;
  for (int steps = 0; steps < 200; ++steps) {
    if (!cntr_edge_valid(r, c)) break;
    const int f = vn_face_of(r, c);
    if (f > r->nf) break;
    if (f < 1) {
      const int k = cntr_use_next(r, c);
      CNTR_SUMMARY s{};
      if (k != 0 && set && cntr_set_find(set, k, &s, nullptr)) {
        const D_POINT p0 = r->verts[cntr_use_end(r, c)], p1 = r->verts[cntr_use_start(r, c)];
        const int from = r->id;
        if (!cntr_set_load(set, s.slot, r)) break;
        const int e = cntr_find_open_edge(r, &p0, &p1, from);
        if (!e) break;
        c = -e;
        // Back at the start across a border: a full turn (the start use may be the border's).
        if (!restart && c == a && r->id == start_key) break;
        continue;
      }
      // No piece across (or one that cannot be found): the walk turns.
      if (!turn(&c)) break;
      continue;
    }
    if (flat && (r->faces[f].flags & 1)) {
      *normal = vn_plane_normal(r, f);
      flat_face = true;
      break;
    }
    const D_POINT n = vn_plane_normal(r, f);
    sum.x += n.x;
    sum.y += n.y;
    sum.z += n.z;
    c = -step(c, r);
    if (crease && cntr_edge_valid(r, c) && crease(r, c)) {
      if (!turn(&c)) break;
    } else if (!restart && c == a && r->id == start_key) {
      break;  // a full turn
    }
  }
  step = vertex_step_next;
  if (!vn_reload(set, r, start_key)) return 0;
  if (flat_face) return 1;
  if (vec3_normalize(&sum)) {
    *normal = sum;
    return 1;
  }
  int f = vn_face_of(r, a);
  if (f < 1) f = vn_face_of(r, -a);
  if (f < 1 || f > r->nf) {
    *normal = D_POINT{0, 0, 1};
    return 0;
  }
  *normal = vn_plane_normal(r, f);
  return 1;
}

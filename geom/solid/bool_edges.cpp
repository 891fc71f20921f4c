// Edge routines of the solid operations: open edges, paired splits, loop
// relinking, copied neighbour items, bisector sides and edge classes.
#include "geom/solid/bool_edges.h"

#include <cmath>
#include <cstdlib>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/solid/cntr_topo.h"

// Empties both set pointers, the scratch record and the debug hook at once. The scratch record is
// not freed by this, so whoever supplied it still has to do that.
void bool_edge_state_clear() { solid_state.bool_edge_state = BOOL_EDGE_STATE{}; }

namespace {

constexpr int kTextNoPieceAcross = 5020;
constexpr int kTextNoEdgeAcross = 5021;
constexpr int kTextNoOpenEdge = 5027;
// Two bits for each side, bits 12-13 for A and 14-15 for B. They lie exactly two apart, so a shift
// by 2 turns one side's bits into the other's.
constexpr std::uint16_t kSideA = 0x3000, kSideB = 0xC000;

// Answers 0 so that a caller can report and fail in one return.
int edges_fail(int text) {
  msg_show(13004, txt_load(text), 0);
  return 0;
}

// The summary number of the piece with the id in a set; 0 when none.
int edges_find_piece(const CNTR_SET* set, int id) {
  if (!set) return 0;
  for (std::int32_t i = 1; i <= set->sums.count; ++i)
    if (cntr_set_summary(set, i)->id == id) return i;
  return 0;
}

// The lowest-numbered vertex within the tolerance wins when several lie close together.
int edges_find_vertex(const CNTR* r, const D_POINT* p) {
  for (int i = 1; i <= r->nv; ++i)
    if (vec3_equal_tol(&r->verts[i], p, geo_tolerance)) return i;
  return 0;
}

void edges_copy_item(CNTR* r, int from, int to) {
  auto* nbrs = static_cast<CNTR_NBR*>(r->nbrs);
  if (nbrs && from >= 1 && to >= 1) nbrs[to] = nbrs[from];
}

// Splits the edge p-q of the piece across (id) where the point lies, and
// stores the piece back. 1 or 0.
int edges_split_across(const CNTR* r, int id, const D_POINT& p, const D_POINT& q, const D_POINT& at) {
  BOOL_EDGE_STATE& st = solid_state.bool_edge_state;
  // The current operand's set is searched first and the other one only if the id isn't there, so
  // an id found in both is taken from the current operand.
  const int cur = st.current == 1 ? 1 : 0;
  CNTR_SET* set = st.sets[cur];
  int n = edges_find_piece(set, id);
  if (!n) {
    set = st.sets[1 - cur];
    n = edges_find_piece(set, id);
  }
  if (!n) return edges_fail(kTextNoPieceAcross);
  // The shared scratch record is used when there is one; otherwise a record is made for this call,
  // and done frees only that one. Each return after this point has to go through done.
  CNTR* w = st.scratch;
  if (!w && !(w = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1)))
    return 0;
  auto done = [&](int ok) {
    if (w != st.scratch) {
      cntr_nbr_free(w);
      cntr_free(&w);
    }
    return ok;
  };
  CNTR_SUMMARY* s = cntr_set_summary(set, n);
  if (!cntr_set_load(set, s->slot, w)) return done(0);
  // Looks for the edge whose open side names r's own piece, which is the other half of the same
  // seam.
  const int k = poly_find_open_edge(w, &p, &q, r->id);
  if (!k) return done(edges_fail(kTextNoEdgeAcross));
  const int v = cntr_add_vertex(w, &at);
  if (!v) return done(0);
  const int m = cntr_split_edge(w, k, v);
  if (m == 0) return done(0);
  // A negative m means no new edge was made, so there is no neighbour item to copy.
  if (m > 0) edges_copy_item(w, k, m);
  if (!cntr_set_store(set, s->slot, w, CNTR_TYPE_FULL)) return done(0);
  if (s->state == CNTR_STATE_ACTIVE) s->state = CNTR_STATE_FINISHED;
  return done(1);
}

}  // namespace

// An edge with faces on both sides is passed over, and the key has to match on a side that is
// itself open. With face_a 7, face_b -3 and next_b 12, key 12 or 0 finds the edge, but a key equal
// to next_a does not, because side A has a face.
int poly_find_open_edge(const CNTR* r, const D_POINT* p, const D_POINT* q, int key) {
  if (!r->sides) return 0;
  for (int i = 1; i <= r->ne; ++i) {
    const CNTR_SIDES& s = r->sides[i];
    if (s.face_a > 0 && s.face_b > 0) continue;
    if (key != 0 && !(s.face_a <= 0 && s.next_a == key) && !(s.face_b <= 0 && s.next_b == key)) continue;
    const D_POINT &a = r->verts[r->edges[i].vstart], &b = r->verts[r->edges[i].vend];
    if ((vec3_equal_tol(&a, p, geo_tolerance) && vec3_equal_tol(&b, q, geo_tolerance)) ||
        (vec3_equal_tol(&a, q, geo_tolerance) && vec3_equal_tol(&b, p, geo_tolerance)))
      return i;
  }
  return 0;
}

int poly_split_edge_pair(CNTR* r, int e, int v) {
  const int b = std::abs(e);
  if (!r->sides || b < 1 || b > r->ne || v < 1 || v > r->cap_v) return cntr_fail(1001);
  if (v == r->edges[b].vstart || v == r->edges[b].vend) return -b;
  // Sides and end points are copied before anything is split, since the split changes the edge
  // they come from.
  const CNTR_SIDES s = r->sides[b];
  const D_POINT p = r->verts[r->edges[b].vstart], q = r->verts[r->edges[b].vend], at = r->verts[v];
  // A seam side continues in another piece, which must be split alike.
  if (s.face_a < 0 && s.next_a != 0 && !edges_split_across(r, s.next_a, p, q, at)) return 0;
  // When both sides lead to the same piece, it was already split for side A and must not be split
  // twice. This record comes last, so a failure across leaves its edge whole.
  if (s.face_b < 0 && s.next_b != 0 && s.next_b != s.next_a && !edges_split_across(r, s.next_b, p, q, at)) return 0;
  const int n = cntr_split_edge(r, b, v);
  if (n > 0) edges_copy_item(r, b, n);
  return n;
}

// Narrows the use e, which runs between the vertices of items pos - 1 and pos, to the stretch p-q
// and answers the use covering it. A split leaves the half at the edge's start under the old
// number and gives the other half a new one, so the answer depends on which end the edge starts
// from.
int poly_relink_loop_edge(CNTR* r, POLY_LOOP_ITEM* items, int pos, int e, const D_POINT* p, const D_POINT* q) {
  const int b = std::abs(e);
  if (pos < 1 || b < 1 || b > r->ne) return 0;
  const int vp = edges_find_vertex(r, p), vq = edges_find_vertex(r, q);
  if (!vp || !vq) return 0;
  const int l = items[pos - 1].vertex, m = items[pos].vertex, o = r->edges[b].vstart;
  const int sign = e > 0 ? 1 : -1;
  auto split = [&](int v) { return std::abs(poly_split_edge_pair(r, b, v)); };
  if (vp == l && vq == m) return e;
  if (vq == m) {
    const int n = split(vp);
    if (!n) return 0;
    return l == o ? sign * n : e;
  }
  // From here q falls short of the old end, so the item has to end at q.
  items[pos - 1].vertex = static_cast<std::int16_t>(vq);
  int res = e;
  if (vp == l) {
    const int n = split(vq);
    if (!n) return 0;
    if (m == o) res = sign * n;
  } else {
    // The point further from the edge's start is split first, so the nearer one still lies on edge
    // b. For e = 5 starting at l, the split at q makes, say, 9 for q-m, the one at p makes 10 for
    // p-q, and 10 is the answer; for e = -5 the sign turns with it.
    const int first = m == o ? vp : vq, second = m == o ? vq : vp;
    if (!split(first)) return 0;
    const int n = split(second);
    if (!n) return 0;
    res = sign * n;
  }
  // The follower of a use in its loop: next_a for a forward use, next_b for a backward one.
  auto position = [r](int x) { return x >= 1 ? r->sides[x].next_a : r->sides[-x].next_b; };
  if (e == items[pos - 1].link) {
    const int x = items[pos].link;
    // Checked before the link is used as an index into the sides.
    if (x == 0 || std::abs(x) > r->ne) return 0;
    items[pos - 1].link = position(x);
  } else {
    items[pos - 1].link = static_cast<std::int16_t>(res);
    items[pos].link = position(res);
  }
  return res;
}

int poly_copy_edge_data(CNTR* r, const D_POINT* p, const D_POINT* q, const CNTR* other, int key, int other_edge,
                        int stored) {
  const int k = poly_find_open_edge(r, p, q, key);
  const int o = std::abs(other_edge);
  if (!k || o < 1 || o > other->ne) return edges_fail(kTextNoOpenEdge);
  auto* mine = static_cast<CNTR_NBR*>(r->nbrs);
  const auto* theirs = static_cast<const CNTR_NBR*>(other->nbrs);
  if (mine && theirs) mine[k] = theirs[o];
  const std::uint16_t of = other->edges[o].flags;
  std::uint16_t sides = of & (kSideA | kSideB);
  // Different start vertices mean the two edges run opposite ways, so A and B change places:
  // 0x1000 becomes 0x4000 and 0x8000 becomes 0x2000.
  if (!vec3_equal_tol(&r->verts[r->edges[k].vstart], &other->verts[other->edges[o].vstart], geo_tolerance))
    sides = static_cast<std::uint16_t>(((of & kSideA) << 2) | ((of & kSideB) >> 2));
  // The low 12 bits of the edge stay; the side bits above them are replaced, not merged.
  r->edges[k].flags = static_cast<std::uint16_t>((r->edges[k].flags & 0x0fff) | CNTR_EDGE_CUT | sides);
  CNTR_SET* set = solid_state.bool_edge_state.sets[solid_state.bool_edge_state.current == 1 ? 1 : 0];
  // A stored number within the set's range is taken as it is, without comparing its id with the
  // key; otherwise the piece is searched by id.
  const int n = set && stored >= 1 && stored <= set->sums.count ? stored : edges_find_piece(set, key);
  if (n) cntr_set_summary(set, n)->state = CNTR_STATE_FINISHED;
  return 1;
}

// Steps from the edge's start along normal x direction and takes the sign of that point against
// the plane. With normal (0,0,1) and direction (1,0,0) the step is (0,1,0), so from the origin the
// plane y = 0 gives 1. A side without a face uses face 1, and 0 can mean either on the plane or
// invalid input.
int cntr_vertex_bisector(const CNTR* r, int e, const CNTR_PLANE* plane) {
  if (!cntr_edge_valid(r, e) || !r->planes || r->nf < 1) return 0;
  const int b = std::abs(e);
  int f = e > 0 ? r->sides[b].face_a : r->sides[b].face_b;
  if (f < 1 || f > r->nf) f = 1;
  const D_POINT n{r->planes[f].a, r->planes[f].b, r->planes[f].c};
  const D_POINT& s = r->verts[cntr_use_start(r, e)];
  D_POINT d, in, at;
  vec3_sub(&r->verts[cntr_use_end(r, e)], &s, &d);
  vec3_normalize(&d);
  vec3_cross(&n, &d, &in);
  vec3_add(&s, &in, &at);
  return num_sign_tol(plane->a * at.x + plane->b * at.y + plane->c * at.z + plane->d, geo_tolerance);
}

int poly_classify_edge(const CNTR* r, int e, const CNTR* other, int a, int b, int dir) {
  static constexpr int kBefore[9] = {1, 3, 0, 2, 2, 0, 0, 0, 0};
  static constexpr int kAfter[9] = {1, 1, 1, 1, 2, 2, 1, 3, 0};
  if (!cntr_edge_valid(r, e) || !r->planes || r->nf < 1 || !other->planes || a < 1 || a > other->nf || b < 1 ||
      b > other->nf)
    return 0;
  const int sa = cntr_vertex_bisector(r, e, &other->planes[a]);
  const int sb = cntr_vertex_bisector(r, e, &other->planes[b]);
  // Maps the two signs to 0..8: sa = -1 and sb = 0 give 1, where the first table holds 3 and the
  // second 1.
  const int k = (sa + 1) * 3 + (sb + 1);
  const int code = dir < 0 ? kBefore[k] : kAfter[k];
  // Codes 0 and 1 are final. Codes 2 and 3 only choose the plane to compare with, a or b, and
  // stand in the tables just where that plane's sign is 0. The answer is then made anew: 3 for
  // like normals, 2 otherwise.
  if (code < 2) return code;
  int f = e > 0 ? r->sides[std::abs(e)].face_a : r->sides[std::abs(e)].face_b;
  if (f < 1 || f > r->nf) f = 1;
  const CNTR_PLANE& own = r->planes[f];
  const CNTR_PLANE& with = other->planes[code == 2 ? a : b];
  const double t = geo_angle_tolerance;
  const bool same =
      std::fabs(own.a - with.a) <= t && std::fabs(own.b - with.b) <= t && std::fabs(own.c - with.c) <= t;
  return same ? 3 : 2;
}

int poly_debug_line(const D_POINT* p, const D_POINT* q) {
  return solid_state.bool_edge_state.debug_line ? solid_state.bool_edge_state.debug_line(p, q) : 0;
}

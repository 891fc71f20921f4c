// Splitting oversized faces: the bisecting and the diagonal cutter, chord
// insertion and the regrouping of rings into faces.
#include "geom/solid/face_split.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geom/solid/cntr_loops.h"
#include "geom/solid/cntr_topo.h"
#include "geom/solid/cut_orient.h"

namespace {

// Bisections of one face before it counts as uncuttable.
constexpr int kMaxCuts = 20000;

// The rings of face f in list order; false for a broken list.
bool split_face_rings(const CNTR* r, int f, std::vector<int>* rings) {
  rings->clear();
  if (f < 1 || f > r->nf) return false;
  for (int k = r->faces[f].ring; k != 0; k = r->rings[k].next) {
    if (k < 0 || k > r->nr || static_cast<int>(rings->size()) >= r->nr) return false;
    rings->push_back(k);
  }
  return true;
}

D_POINT split_face_normal(const CNTR* r, int f) {
  const CNTR_PLANE& p = r->planes[f];
  return {p.a, p.b, p.c};
}

// Makes the crossing of item k a vertex of the record (growth shifts the
// items' upper vertices with the region); *added tells a new vertex.
int split_take_vertex(CNTR* r, CNTR_CROSS_LIST* list, int k, bool* added) {
  *added = false;
  const int v = list->items[k].vertex;
  if (v <= r->nv) return v;
  const D_POINT p = r->verts[v];
  if (r->nv >= r->vtop) {
    if (!cntr_grow(r, CNTR_GROW_VERTS, 0, 0, 0)) return 0;
    for (int i = 0; i < list->count; ++i)
      if (list->items[i].vertex > r->nv)
        list->items[i].vertex = static_cast<std::int16_t>(list->items[i].vertex + CNTR_GROW_VERTS);
  }
  const int before = r->nv;
  const int n = cntr_add_vertex(r, &p);
  if (!n) return 0;
  *added = r->nv > before;
  list->items[k].vertex = static_cast<std::int16_t>(n);
  return n;
}

// Writes face number f into every use of its rings.
void split_write_face(CNTR* r, int f) {
  std::vector<int> rings, uses;
  if (!split_face_rings(r, f, &rings)) return;
  for (int k : rings)
    if (cntr_loop_uses(r, r->rings[k].edge, &uses))
      for (int u : uses) cntr_use_face_slot(r, u) = static_cast<std::int16_t>(f);
}

// Removes ring k from face f's list; 0 when it is not there.
int split_unlink_ring(CNTR* r, int f, int k) {
  std::vector<int> rings;
  if (!split_face_rings(r, f, &rings)) return 0;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (rings[i] != k) continue;
    (i == 0 ? r->faces[f].ring : r->rings[rings[i - 1]].next) = r->rings[k].next;
    r->rings[k].next = 0;
    return 1;
  }
  return 0;
}

void split_append_ring(CNTR* r, int f, int k) {
  int last = r->faces[f].ring;
  if (last == 0) {
    r->faces[f].ring = static_cast<std::int16_t>(k);
    return;
  }
  while (r->rings[last].next > 0) last = r->rings[last].next;
  r->rings[last].next = static_cast<std::int16_t>(k);
}

// One bisection of face f by the plane through the middle of the longest
// side of its box. The crossing list is the caller's scratch.
int split_bisect(CNTR* r, int f, CNTR_CROSS_LIST* list, BARR* cuts) {
  std::vector<int> rings, uses;
  if (!split_face_rings(r, f, &rings) || rings.empty()) return cntr_fail(1001);
  D_POINT lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  for (int k : rings) {
    if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) return cntr_fail(1001);
    for (int u : uses) vec3_bbox_extend(&r->verts[cntr_use_start(r, u)], &lo, &hi);
  }
  const double ex = hi.x - lo.x, ey = hi.y - lo.y, ez = hi.z - lo.z;
  CNTR_PLANE plane{0, 0, 1, -(lo.z + ez / 2)};
  if (ex > ey && ex > ez)
    plane = CNTR_PLANE{1, 0, 0, -(lo.x + ex / 2)};
  else if (ey > ez)
    plane = CNTR_PLANE{0, 1, 0, -(lo.y + ey / 2)};
  list->count = 0;
  r->vtop = r->cap_v;
  if (!cntr_face_plane_cross(r, f, list, &plane)) return 0;
  // The middle of the face's own box always crosses it; no crossing means a degenerate face.
  if (list->count == 0) return cntr_fail(1014);
  const D_POINT nf = split_face_normal(r, f), np{plane.a, plane.b, plane.c};
  solid_state.cntr_sort_axis = static_cast<std::int16_t>(vec3_dominant_axis(&nf, &np));
  cntr_sort_entries(r->verts, list, solid_state.cntr_sort_axis);
  return cntr_insert_cut_chords(r, f, list, cuts) && cntr_copy_loop(r, f);
}

// Adds the chord a-b inside face f: both its sides on f, linked into the
// rings at both ends, which it splits or joins. Crossings that met in one
// vertex and stretches along an existing edge add nothing. 1 or 0.
int split_add_chord(CNTR* r, int f, int a, int b, int flags) {
  if (a == b || cntr_find_edge(r, a, b)) return 1;
  const int e = cntr_add_edge(r, a, b);
  if (e == 0) return 0;
  if (e < 0) return 1;
  r->edges[e].flags = static_cast<std::uint16_t>(flags);
  r->sides[e].face_a = r->sides[e].face_b = static_cast<std::int16_t>(f);
  int wa = 0, wb = 0;
  const int ka = cntr_find_attach_side(r, f, e, &wa);
  const int kb = cntr_find_attach_side(r, f, -e, &wb);
  if (!ka || !kb) return cntr_fail(1001);
  cntr_link_side_after(r, e, wa);
  cntr_link_side_after(r, -e, wb);
  return cntr_split_or_join_rings(r, f, ka, kb, e);
}

// Faces that hold a ring.
std::vector<char> split_live_faces(const CNTR* r) {
  std::vector<char> live(r->nf + 1, 0);
  for (int f = 1; f <= r->nf; ++f) live[f] = r->faces[f].ring != 0;
  return live;
}

// Bisects face f and the faces cut from it until none of them is oversized.
int split_divide(CNTR* r, int f, BARR* cuts) {
  CNTR_CROSS_LIST list{};
  std::vector<int> work{f};
  int ok = 1, cuts_made = 0;
  while (ok && !work.empty()) {
    const int g = work.back();
    const int size = cntr_face_size(r, g);
    if (size < 0) {
      ok = cntr_fail(1001);
      break;
    }
    if (size <= CNTR_FACE_SIZE_MAX) {
      work.pop_back();
      continue;
    }
    if (++cuts_made > kMaxCuts) {
      ok = cntr_fail(1014);
      break;
    }
    const std::vector<char> before = split_live_faces(r);
    if (!split_bisect(r, g, &list, cuts)) {
      ok = 0;
      break;
    }
    int added = 0;
    for (int h = 1; h <= r->nf; ++h)
      if (r->faces[h].ring != 0 && (h >= static_cast<int>(before.size()) || !before[h])) work.push_back(h), ++added;
    // A cut that divided nothing would be repeated for ever.
    if (!added) ok = cntr_fail(1014);
  }
  r->vtop = r->cap_v;
  cntr_index_free(&list);
  cntr_free_global_index();
  return ok;
}

}  // namespace

int cntr_face_size(const CNTR* r, int f) {
  std::vector<int> rings, uses;
  if (!r->faces || !r->rings || !r->sides || !split_face_rings(r, f, &rings)) return -1;
  int size = 0;
  for (int k : rings) {
    if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) return -1;
    size += static_cast<int>(uses.size()) + 1;
  }
  return size;
}

int cntr_find_oversized_loop(const CNTR* r) {
  if (!r->faces) return 0;
  for (int f = 1; f <= r->nf; ++f)
    if (r->faces[f].ring != 0 && cntr_face_size(r, f) > CNTR_FACE_SIZE_MAX) return f;
  return 0;
}

int cntr_merge_sorted_entries(CNTR* r, BARR* cuts) {
  if (!r->planes) return cntr_fail(1002);
  for (int f = cntr_find_oversized_loop(r); f != 0; f = cntr_find_oversized_loop(r))
    if (!split_divide(r, f, cuts)) return 0;
  return 1;
}

int cntr_divide_face(CNTR* r, int f) {
  if (!r->planes) return cntr_fail(1002);
  if (!r->faces || f < 1 || f > r->nf) return cntr_fail(1001);
  return split_divide(r, f, nullptr);
}

int cntr_insert_chords(CNTR* r, int f, CNTR_CROSS_LIST* list, BARR* cuts, int flags) {
  int state = -1, pending = -1, saved = -1, out = 0;
  for (int i = 0; i < list->count; ++i) {
    cntr_cross_parity(list->items[i].code, &state, &pending, &saved, &out);
    if (state != 1 || i + 1 >= list->count) continue;
    int ends[2];
    for (int k = 0; k < 2; ++k) {
      bool added = false;
      ends[k] = split_take_vertex(r, list, i + k, &added);
      if (!ends[k]) return 0;
      const CNTR_CROSS& c = list->items[i + k];
      if (c.code != 1) continue;
      const int b = std::abs(c.edge);
      if (b < 1 || b > r->ne) return cntr_fail(1001);
      const CNTR_CUT_RECORD cut{r->verts[r->edges[b].vstart], r->verts[r->edges[b].vend], r->verts[ends[k]]};
      const int n = cntr_split_edge_at_vertex(r, c.edge, ends[k]);
      if (n == 0) return 0;
      if (n > 0 && added && cuts && !barr_append(cuts, &cut)) return 0;
    }
    if (!split_add_chord(r, f, ends[0], ends[1], flags)) return 0;
  }
  return 1;
}

int cntr_insert_cut_chords(CNTR* r, int f, CNTR_CROSS_LIST* list, BARR* cuts) {
  return cntr_insert_chords(r, f, list, cuts, CNTR_EDGE_FLAT);
}

int cntr_copy_loop(CNTR* r, int f) {
  BARR list{};
  if (!barr_init(&list, sizeof(CNTR_RING_ITEM))) return 0;
  const int ok = cntr_regroup_rings(r, f, &list);
  barr_free(&list);
  return ok;
}

int cntr_regroup_rings(CNTR* r, int f, BARR* list) {
  std::vector<int> rings;
  if (!r->planes || !split_face_rings(r, f, &rings)) return cntr_fail(1001);
  barr_truncate(list, 0);
  int outer = 0, outers = 0;
  for (int k : rings) {
    double area = 0;
    cntr_loop_area_along_normal(r, f, k, &area);
    CNTR_RING_ITEM item{static_cast<std::int16_t>(k), static_cast<std::int16_t>(f), 0, 0, 0};
    if (area < 0) {
      item.hole_area = -area;
    } else {
      item.outer_area = area;
      ++outers;
      if (!outer) {
        outer = k;
      } else {
        if (!split_unlink_ring(r, f, k)) return cntr_fail(1008);
        const int g = cntr_add_face(r, k);
        if (!g) return 0;
        r->faces[g].flags = r->faces[f].flags;
        r->faces[g].material = r->faces[f].material;
        r->planes[g] = r->planes[f];
        item.face = static_cast<std::int16_t>(g);
      }
    }
    if (!barr_append(list, &item)) return 0;
  }
  // The outer ring heads the face's list, whatever joins left in front of it.
  if (outer && r->faces[f].ring != outer) {
    if (!split_unlink_ring(r, f, outer)) return cntr_fail(1008);
    r->rings[outer].next = r->faces[f].ring;
    r->faces[f].ring = static_cast<std::int16_t>(outer);
  }
  if (outers > 1) {
    const int n = list->count;
    auto at = [list](int i) { return static_cast<CNTR_RING_ITEM*>(barr_at(list, i)); };
    for (int i = 0; i < n; ++i) {
      CNTR_RING_ITEM* hole = at(i);
      if (hole->outer_area > 0 || hole->hole_area == 0) continue;
      std::vector<int> cands;
      for (int j = 0; j < n; ++j) {
        const CNTR_RING_ITEM* o = at(j);
        if (o->hole_area == 0 && o->outer_area >= hole->hole_area && cntr_vertex_in_loop(r, f, hole->ring, o->ring))
          cands.push_back(j);
      }
      if (cands.empty()) continue;
      int best = cands[0], best_depth = -1;
      for (int j : cands) {
        int depth = 0;
        for (int m : cands)
          if (m != j && cntr_vertex_in_loop(r, f, at(j)->ring, at(m)->ring)) ++depth;
        if (depth > best_depth) best = j, best_depth = depth;
      }
      hole->candidate = at(best)->ring;
      const int g = at(best)->face;
      if (g == f) continue;
      if (!split_unlink_ring(r, f, hole->ring)) return cntr_fail(1008);
      split_append_ring(r, g, hole->ring);
      hole->face = static_cast<std::int16_t>(g);
    }
  }
  for (int i = 0; i < list->count; ++i) {
    const CNTR_RING_ITEM* item = static_cast<CNTR_RING_ITEM*>(barr_at(list, i));
    if (item->face != f && item->outer_area >= 0 && item->hole_area == 0) split_write_face(r, item->face);
  }
  return 1;
}

void cntr_renumber_loops_from(CNTR* r, int n) {
  for (int f = n + 1; f <= r->nf; ++f)
    if (r->faces[f].ring != 0) split_write_face(r, f);
}

// --- The diagonal cutter ------------------------------------------------------

namespace {

// Ends of a chord list: at most this many, as the cutter's work list holds.
constexpr int kChordListMax = 50;
// Attempts to move a chord's ends off the rings it crosses.
constexpr int kChordRetries = 50;

// The chord state of one face while it is cut.
struct ChordFace {
  int f;
  D_POINT n;  // the face's unit normal
  int sign;   // orientation sign of its outer ring
};

double chord_orient(const CNTR* r, const ChordFace& c, int a, int b, int v) {
  return tri_orientation_value(r, a, b, v, &c.n);
}

// The zero band of an orientation value over a base of length len.
double chord_band(double len) { return geo_tolerance * (len > 1 ? len : 1); }

// Parameter along a-b of the point v projected on it.
double chord_param(const D_POINT& a, const D_POINT& b, const D_POINT& v) {
  D_POINT d, w;
  vec3_sub(&b, &a, &d);
  vec3_sub(&v, &a, &w);
  const double dd = vec3_dot(&d, &d);
  return dd > 0 ? vec3_dot(&w, &d) / dd : 0;
}

// 1 when the chord a-b meets the edge s-t other than at a shared end
// (properly or by touching), with the parameter along a-b in *at.
bool chord_meets(const CNTR* r, const ChordFace& c, int a, int b, int s, int t, double* at) {
  if (s == a || s == b || t == a || t == b) return false;
  const D_POINT &pa = r->verts[a], &pb = r->verts[b], &ps = r->verts[s], &pt = r->verts[t];
  const double lab = vec3_distance(&pa, &pb), lst = vec3_distance(&ps, &pt);
  const int d1 = num_sign_tol(chord_orient(r, c, a, b, s), chord_band(lab));
  const int d2 = num_sign_tol(chord_orient(r, c, a, b, t), chord_band(lab));
  const int d3 = num_sign_tol(chord_orient(r, c, s, t, a), chord_band(lst));
  const int d4 = num_sign_tol(chord_orient(r, c, s, t, b), chord_band(lst));
  if (d1 * d2 < 0 && d3 * d4 < 0) {
    const double o3 = chord_orient(r, c, s, t, a), o4 = chord_orient(r, c, s, t, b);
    *at = o3 / (o3 - o4);
    return true;
  }
  auto within = [](double u) { return u > 0 && u < 1; };
  if (d1 == 0 && within(chord_param(pa, pb, ps))) return *at = chord_param(pa, pb, ps), true;
  if (d2 == 0 && within(chord_param(pa, pb, pt))) return *at = chord_param(pa, pb, pt), true;
  if (d3 == 0 && within(chord_param(ps, pt, pa))) return *at = 0, true;
  if (d4 == 0 && within(chord_param(ps, pt, pb))) return *at = 1, true;
  return false;
}

struct ChordHit {
  double at;
  int use;
};

// The edges of ring k that the chord a-b meets, nearest to a first.
bool chord_hits(const CNTR* r, const ChordFace& c, int k, int a, int b, std::vector<ChordHit>* hits) {
  hits->clear();
  std::vector<int> uses;
  if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) return false;
  for (int u : uses) {
    double at = 0;
    if (chord_meets(r, c, a, b, cntr_use_start(r, u), cntr_use_end(r, u), &at)) hits->push_back({at, u});
  }
  std::sort(hits->begin(), hits->end(), [](const ChordHit& x, const ChordHit& y) { return x.at < y.at; });
  return true;
}

// 1 when the chord a-b leaves vertex v into the face at one of v's corners.
bool chord_enters(const CNTR* r, const ChordFace& c, int v, int other) {
  std::vector<int> rings, uses;
  if (!split_face_rings(r, c.f, &rings)) return false;
  for (int k : rings) {
    if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) return false;
    for (int u : uses) {
      if (cntr_use_end(r, u) != v) continue;
      const int h = cntr_use_next(r, u);
      if (h != -u && cntr_corner_admits(r, other, u, h, c.f)) return true;
    }
  }
  return false;
}

// A chord that may be added: distinct ends, no edge between them yet, inside
// the face at both ends and meeting no edge of any ring (of ring `only`
// alone when it is not 0).
bool chord_clear(const CNTR* r, const ChordFace& c, int a, int b, int only = 0) {
  if (a == b || cntr_find_edge(r, a, b) || !chord_enters(r, c, a, b) || !chord_enters(r, c, b, a)) return false;
  std::vector<int> rings;
  std::vector<ChordHit> hits;
  if (!split_face_rings(r, c.f, &rings)) return false;
  for (int k : rings)
    if ((!only || k == only) && (!chord_hits(r, c, k, a, b, &hits) || !hits.empty())) return false;
  return true;
}

// The end of hit h's edge nearer to the crossing; the other end when it
// would repeat `avoid`.
int chord_near_end(const CNTR* r, int a, int b, const ChordHit& h, int avoid) {
  D_POINT x;
  vec3_lerp(&r->verts[a], &r->verts[b], h.at, &x);
  const int s = cntr_use_start(r, h.use), t = cntr_use_end(r, h.use);
  const int v = nearer_vertex(r, s, &x, t);
  return v == avoid ? (v == s ? t : s) : v;
}

// The neighbours of v on the outer ring.
bool chord_ring_neighbours(const std::vector<int>& ring_verts, int a, int b) {
  const int n = static_cast<int>(ring_verts.size());
  for (int i = 0; i < n; ++i)
    if (ring_verts[i] == a && (ring_verts[(i + 1) % n] == b || ring_verts[(i + n - 1) % n] == b)) return true;
  return false;
}

// Moves the ends of P-Q off the outer ring's edges that it crosses, by the
// signs of the ring's vertices from P to Q. False when the factor fails.
bool chord_make_valid(const CNTR* r, const ChordFace& c, int outer, int* p, int* q) {
  std::vector<int> uses;
  if (!cntr_loop_uses(r, r->rings[outer].edge, &uses)) return false;
  std::vector<int> verts;
  for (int u : uses) verts.push_back(cntr_use_start(r, u));
  std::vector<ChordHit> hits;
  for (int round = 0; round < kChordRetries; ++round) {
    if (*p == *q || chord_ring_neighbours(verts, *p, *q)) return false;
    if (!chord_hits(r, c, outer, *p, *q, &hits) || static_cast<int>(hits.size()) >= kChordListMax) return false;
    if (hits.empty()) return chord_clear(r, c, *p, *q, outer);
    std::vector<int> list;
    for (const ChordHit& h : hits) list.push_back(chord_near_end(r, *p, *q, h, 0));
    // The signs of the ring's vertices from P towards Q: the first and each change.
    const int n = static_cast<int>(verts.size());
    int from = 0;
    while (from < n && verts[from] != *p) ++from;
    if (from == n) return false;
    std::vector<int> signs;
    const double band = chord_band(vec3_distance(&r->verts[*p], &r->verts[*q]));
    for (int i = 1; i < n && verts[(from + i) % n] != *q && signs.size() < 3; ++i) {
      const int s = num_sign_tol(chord_orient(r, c, *p, *q, verts[(from + i) % n]) * c.sign, band);
      if (signs.empty() || signs.back() != s) signs.push_back(s);
    }
    if (signs.empty() || signs[0] == 0) return false;  // the next vertex on the chord's line: no way forward
    if (signs.size() == 3 && signs[0] > 0 && signs[1] == 0 && signs[2] > 0) return false;
    const int np = signs[0] > 0 ? list[0] : *p;
    const int nq = signs[0] > 0 ? (list.size() >= 2 ? list[1] : *q) : list[0];
    if (np == *p && nq == *q) return false;
    *p = np;
    *q = nq;
  }
  return false;
}

// The chord ends from P to Q through the holes P-Q crosses: P, the entry and
// exit vertex of each crossed hole in order along the chord, Q.
bool chord_through_holes(const CNTR* r, const ChordFace& c, const std::vector<int>& rings, int p, int q,
                         std::vector<int>* ends) {
  struct Pass {
    double at;
    int in, out;
  };
  std::vector<Pass> passes;
  std::vector<ChordHit> hits;
  for (std::size_t i = 1; i < rings.size(); ++i) {
    if (!chord_hits(r, c, rings[i], p, q, &hits)) return false;
    if (hits.empty()) continue;
    if (static_cast<int>(hits.size()) >= kChordListMax) return false;
    const int in = chord_near_end(r, p, q, hits.front(), 0);
    const int out = chord_near_end(r, p, q, hits.back(), in);
    passes.push_back({hits.front().at, in, out});
  }
  if (2 * passes.size() + 2 > static_cast<std::size_t>(kChordListMax)) return false;
  std::sort(passes.begin(), passes.end(), [](const Pass& x, const Pass& y) { return x.at < y.at; });
  ends->assign(1, p);
  for (const Pass& s : passes) ends->push_back(s.in), ends->push_back(s.out);
  ends->push_back(q);
  for (std::size_t i = 0; i + 1 < ends->size(); i += 2)
    if (!chord_clear(r, c, (*ends)[i], (*ends)[i + 1])) return false;
  return true;
}

// Cuts face f once by a chord path; 0 (1014) when no factor gives one.
int chord_cut_face(CNTR* r, int f) {
  std::vector<int> rings, uses;
  if (!split_face_rings(r, f, &rings) || rings.empty() || !cntr_face_plane(r, f)) return cntr_fail(1014);
  ChordFace c{f, split_face_normal(r, f), ring_orientation_sign(r, f)};
  const int outer = rings[0];
  if (!cntr_loop_uses(r, r->rings[outer].edge, &uses)) return cntr_fail(1014);
  const int n = static_cast<int>(uses.size());
  D_POINT centre{0, 0, 0};
  for (int u : uses) vec3_add(&centre, &r->verts[cntr_use_start(r, u)], &centre);
  centre = D_POINT{centre.x / n, centre.y / n, centre.z / n};
  int start = 0;
  for (int i = 1; i < n; ++i)
    if (vec3_distance(&r->verts[cntr_use_start(r, uses[i])], &centre) <
        vec3_distance(&r->verts[cntr_use_start(r, uses[start])], &centre))
      start = i;
  for (double factor : {2.0, 3.0, 1.5, 4.0, 1.0}) {
    const int k = std::max(1, static_cast<int>(std::floor(n / factor)));
    int p = cntr_use_start(r, uses[start]);
    int q = cntr_use_end(r, uses[(start + k - 1) % n]);
    std::vector<int> ends;
    if (!chord_make_valid(r, c, outer, &p, &q) || !chord_through_holes(r, c, rings, p, q, &ends)) continue;
    for (std::size_t i = 0; i + 1 < ends.size(); i += 2)
      if (!split_add_chord(r, f, ends[i], ends[i + 1], CNTR_EDGE_FLAT)) return cntr_fail(1014);
    return cntr_copy_loop(r, f) ? 1 : cntr_fail(1014);
  }
  return cntr_fail(1014);
}

}  // namespace

int cntr_split_long_loops(CNTR* r, CNTR_SET* set, std::int16_t* counter) {
  if (!r->planes || !r->faces) return cntr_fail(1014);
  int cuts = 0;
  for (int f = cntr_find_oversized_loop(r); f != 0; f = cntr_find_oversized_loop(r)) {
    const int nf = r->nf;
    if (++cuts > kMaxCuts || !chord_cut_face(r, f)) return 0;
    // A cut that divided nothing would be repeated for ever.
    if (r->nf == nf && cntr_face_size(r, f) > CNTR_FACE_SIZE_MAX) return cntr_fail(1014);
  }
  return set ? cntr_set_add_split(set, counter, r) : 1;
}

double tri_orientation_value(const CNTR* r, int a, int b, int c, const D_POINT* normal) {
  D_POINT u, w, x;
  vec3_sub(&r->verts[b], &r->verts[a], &u);
  vec3_sub(&r->verts[c], &r->verts[a], &w);
  vec3_cross(&u, &w, &x);
  return vec3_dot(&x, normal);
}

int ring_orientation_sign(const CNTR* r, int f) {
  std::vector<int> rings, uses;
  if (!r->planes || !split_face_rings(r, f, &rings) || rings.empty() ||
      !cntr_loop_uses(r, r->rings[rings[0]].edge, &uses))
    return 1;
  const D_POINT n = split_face_normal(r, f);
  const int v0 = cntr_use_start(r, uses[0]);
  double sum = 0;
  for (std::size_t i = 1; i + 1 < uses.size(); ++i)
    sum += tri_orientation_value(r, v0, cntr_use_start(r, uses[i]), cntr_use_start(r, uses[i + 1]), &n);
  return sum < 0 ? -1 : 1;
}

int interval_overlap(double a, double b, double c, double d) {
  const double lo = std::min(a, b), hi = std::max(a, b);
  return (c >= lo && c <= hi) || (d >= lo && d <= hi);
}

int segments_bbox_overlap(const D_POINT* a, const D_POINT* b, const D_POINT* c, const D_POINT* d) {
  return interval_overlap(a->x, b->x, c->x, d->x) || interval_overlap(a->y, b->y, c->y, d->y) ||
         interval_overlap(a->z, b->z, c->z, d->z);
}

int segment_intersection_3d(const D_POINT* a, const D_POINT* b, const D_POINT* c, const D_POINT* d, D_POINT* out) {
  const double tol = geo_tolerance;
  D_POINT u, v, x;
  vec3_sub(b, a, &u);
  vec3_sub(d, c, &v);
  auto tiny = [tol](const D_POINT& w) { return std::fabs(w.x) < tol && std::fabs(w.y) < tol && std::fabs(w.z) < tol; };
  if (tiny(u) || tiny(v)) return 0;
  vec3_cross(&u, &v, &x);
  const double cx[3] = {x.x, x.y, x.z};
  int k = -1;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(cx[i]) > 1e-6) k = i;
  if (k < 0) return 0;
  // In the plane of the two coordinates other than k: a + s u = c + t v.
  const int i = (k + 1) % 3, j = (k + 2) % 3;
  const double ua[3] = {u.x, u.y, u.z}, va[3] = {v.x, v.y, v.z};
  D_POINT w;
  vec3_sub(c, a, &w);
  const double wa[3] = {w.x, w.y, w.z};
  const double det = ua[i] * va[j] - ua[j] * va[i];
  if (det == 0) return 0;
  const double t = (ua[j] * wa[i] - ua[i] * wa[j]) / det;
  if (!(t > -tol && t < 1 + tol)) return 0;
  D_POINT p;
  vec3_lerp(c, d, t, &p);
  int m = -1;
  for (int q = 0; q < 3; ++q)
    if (std::fabs(ua[q]) > tol) m = q;
  const double pa[3] = {p.x - a->x, p.y - a->y, p.z - a->z};
  const double s = pa[m] / ua[m];
  if (!(s > -tol && s < 1 + tol)) return 0;
  *out = p;
  return 1;
}

int nearer_vertex(const CNTR* r, int u, const D_POINT* point, int v) {
  return vec3_distance(&r->verts[u], point) < vec3_distance(&r->verts[v], point) ? u : v;
}

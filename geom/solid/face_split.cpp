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
  cntr_sort_axis = static_cast<std::int16_t>(vec3_dominant_axis(&nf, &np));
  cntr_sort_entries(r->verts, list, cntr_sort_axis);
  return cntr_insert_cut_chords(r, f, list, cuts) && cntr_copy_loop(r, f);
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
    // Crossings that met in one vertex, and stretches along a border edge, cut nothing.
    if (ends[0] == ends[1] || cntr_find_edge(r, ends[0], ends[1])) continue;
    const int e = cntr_add_edge(r, ends[0], ends[1]);
    if (e == 0) return 0;
    if (e < 0) continue;
    r->edges[e].flags = static_cast<std::uint16_t>(flags);
    r->sides[e].face_a = r->sides[e].face_b = static_cast<std::int16_t>(f);
    int wa = 0, wb = 0;
    const int ka = cntr_find_attach_side(r, f, e, &wa);
    const int kb = cntr_find_attach_side(r, f, -e, &wb);
    if (!ka || !kb) return cntr_fail(1001);
    cntr_link_side_after(r, e, wa);
    cntr_link_side_after(r, -e, wb);
    if (!cntr_split_or_join_rings(r, f, ka, kb, e)) return 0;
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

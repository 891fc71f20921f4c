// Plane sections of polygon records: stretches per face and their loops.
#include "geom/solid/plane_section.h"

#include <cmath>
#include <cstdlib>

#include "geom/solid/cut_orient.h"

namespace {

// Marks an output edge taken while the loops are chained.
constexpr std::uint16_t kSectTaken = 0x1000;

D_POINT sect_normal(const CNTR_PLANE& p) { return {p.a, p.b, p.c}; }

// The face's plane is parallel to the cutting plane (either sense).
bool sect_parallel(const CNTR_PLANE& f, const CNTR_PLANE& p) {
  // Components are compared directly, so both normals must have unit length. The offset d plays no
  // part: a face lying in the cutting plane counts as parallel too.
  const double t = geo_angle_tolerance;
  const bool same = std::fabs(f.a - p.a) <= t && std::fabs(f.b - p.b) <= t && std::fabs(f.c - p.c) <= t;
  const bool opposite = std::fabs(f.a + p.a) <= t && std::fabs(f.b + p.b) <= t && std::fabs(f.c + p.c) <= t;
  return same || opposite;
}

// The face on the side of the use along which the stretch to item i runs;
// the crossed face itself when the use names none.
int sect_stretch_face(const CNTR* piece, const CNTR_CROSS_LIST* list, int i, int f) {
  const int e = b_item_edge(piece, list, i);
  if (!cntr_edge_valid(piece, e) || !piece->sides) return f;
  // The sign of the use picks the side: use 7 reads face_a of edge 7, use -7 reads its face_b.
  const int g = e > 0 ? piece->sides[e].face_a : piece->sides[-e].face_b;
  return g >= 1 && g <= piece->nf ? g : f;
}

}  // namespace

CNTR* sect_output_new() { return cntr_new(CNTR_TYPE_FULL, 500, 500, 10, 10, 1); }

int bbox_plane_side(const D_POINT box[2], const CNTR_PLANE* plane, double tolerance) {
  // The value 2 means that no corner has been seen yet; the first corner sets the side that the
  // others must match.
  int side = 2;
  for (int k = 0; k < 8; ++k) {
    const D_POINT c{box[k & 1].x, box[(k >> 1) & 1].y, box[(k >> 2) & 1].z};
    const int s = num_sign_tol(plane->a * c.x + plane->b * c.y + plane->c * c.z + plane->d, tolerance);
    if (side == 2) side = s;
    if (s != side || s == 0) return 0;
  }
  return side;
}

int sect_pair_crossings(CNTR* piece, CNTR_CROSS_LIST* crossings, const CNTR_PLANE* plane, CNTR* output) {
  const int f = solid_state.cntr_cur_face;
  int state = -1, pending = -1, saved = -1, out = 0;
  for (int i = 0; i < crossings->count; ++i) {
    // The parity state is carried from one crossing to the next, so the list must already be
    // sorted along the section line.
    cntr_cross_parity(crossings->items[i].code, &state, &pending, &saved, &out);
    // State 1 means that the stretch from this item to the next lies inside the face; the last
    // item has no next and starts none.
    if (state != 1 || i + 1 >= crossings->count) continue;
    const D_POINT* p = &piece->verts[crossings->items[i].vertex];
    const D_POINT* q = &piece->verts[crossings->items[i + 1].vertex];
    const int a = cntr_add_vertex(output, p);
    const int b = a ? cntr_add_vertex(output, q) : 0;
    if (!a || !b) return 0;
    // Ends within the tolerance became one point: the neighbours meet there.
    if (a == b || cntr_find_edge(output, a, b)) continue;
    // The edge is looked up from item i + 1, the item at which the stretch ends.
    const int g = sect_stretch_face(piece, crossings, i + 1, f);
    // Taken only after both vertices are in, since adding one may move the array.
    const D_POINT* from = &output->verts[a];
    const D_POINT* to = &output->verts[b];
    if (!b_ort(&from, &to, &piece->planes[g], plane)) return 0;
    // b_ort may have exchanged the two pointers; comparing from with the address of a tells which
    // way the edge must run.
    const int e = from == &output->verts[a] ? cntr_add_edge(output, a, b) : cntr_add_edge(output, b, a);
    if (!e) return 0;
    output->sides[e].face_a = 1;
  }
  return 1;
}

int sect_cntr_by_plane(CNTR* piece, const CNTR_PLANE* plane, CNTR* output) {
  if (!piece->planes) return 0;
  CNTR_CROSS_LIST list{};
  const std::int16_t saved_face = solid_state.cntr_cur_face;
  int ok = 1;
  const D_POINT np = sect_normal(*plane);
  for (int f = 1; f <= piece->nf && ok; ++f) {
    // Parallel faces have no single line in common with the plane, so they add no stretches, even
    // when they lie in it.
    if (piece->faces[f].ring == 0 || sect_parallel(piece->planes[f], *plane)) continue;
    piece->vtop = piece->cap_v;
    list.count = 0;
    if (!cntr_face_plane_cross(piece, f, &list, plane)) {
      // Leaves the loop instead of returning, so that the current face is restored and the list
      // freed below.
      ok = 0;
      break;
    }
    if (list.count == 0) continue;
    const D_POINT nf = sect_normal(piece->planes[f]);
    solid_state.cntr_sort_axis = static_cast<std::int16_t>(vec3_dominant_axis(&nf, &np));
    cntr_sort_entries(piece->verts, &list, solid_state.cntr_sort_axis);
    // sect_pair_crossings takes its face from here, not as an argument.
    solid_state.cntr_cur_face = static_cast<std::int16_t>(f);
    ok = sect_pair_crossings(piece, &list, plane, output);
  }
  solid_state.cntr_cur_face = saved_face;
  piece->vtop = piece->cap_v;
  cntr_index_free(&list);
  return ok;
}

int sect_chain_loops(CNTR* output) {
  CNTR* r = output;
  const int ne = r->ne;
  // Edges by their start and by their end vertex.
  std::vector<std::vector<int>> from(r->nv + 1), to(r->nv + 1);
  for (int e = 1; e <= ne; ++e) {
    // A next_a left at 0 marks the end of an open loop, which is where sect_loop_edges stops.
    r->sides[e].next_a = 0;
    r->edges[e].flags = static_cast<std::uint16_t>(r->edges[e].flags & ~kSectTaken);
    from[r->edges[e].vstart].push_back(e);
    to[r->edges[e].vend].push_back(e);
  }
  auto taken = [r](int e) { return (r->edges[e].flags & kSectTaken) != 0; };
  auto take = [r](int e) { r->edges[e].flags = static_cast<std::uint16_t>(r->edges[e].flags | kSectTaken); };
  int count = 0, prev_ring = 0, scan = 1, ok = 1;
  while (count < ne) {
    while (scan <= ne && taken(scan)) ++scan;
    if (scan > ne) break;
    int first = scan;
    // The ring starts with a provisional first edge; growing an open chain backwards may replace
    // it below.
    const int k = cntr_add_ring(r, first);
    if (!k) {
      ok = 0;
      break;
    }
    if (prev_ring) r->rings[prev_ring].next = static_cast<std::int16_t>(k);
    prev_ring = k;
    take(first);
    ++count;
    bool closed = false;
    for (int cur = first;;) {
      const int end = r->edges[cur].vend;
      // Tested before looking for a following edge, so the loop closes on its first return to the
      // start vertex, even if other edges leave from there.
      if (end == r->edges[first].vstart) {
        r->sides[cur].next_a = static_cast<std::int16_t>(first);
        closed = true;
        break;
      }
      int next = 0;
      for (int g : from[end])
        if (!taken(g)) {
          next = g;
          break;
        }
      if (!next) break;
      r->sides[cur].next_a = static_cast<std::int16_t>(next);
      take(next);
      ++count;
      cur = next;
    }
    if (!closed)
      for (bool grew = true; grew;) {
        grew = false;
        for (int h : to[r->edges[first].vstart])
          if (!taken(h)) {
            // An open chain grows at its front: each free edge ending at the start vertex is
            // linked ahead and becomes the new first edge.
            r->sides[h].next_a = static_cast<std::int16_t>(first);
            take(h);
            ++count;
            first = h;
            grew = true;
            break;
          }
      }
    // With edges 1: 2→3, 2: 1→2 and 3: 3→4, the forward walk links 1 to 3, the backward walk puts
    // 2 in front, and the ring starts at edge 2 with the order 2, 1, 3.
    r->rings[k].edge = static_cast<std::int16_t>(first);
  }
  // Runs after a failure as well, so the working flag does not stay in the record.
  for (int e = 1; e <= ne; ++e) r->edges[e].flags = static_cast<std::uint16_t>(r->edges[e].flags & ~kSectTaken);
  return ok;
}

bool sect_loop_edges(const CNTR* output, int k, std::vector<int>* edges, bool* closed) {
  edges->clear();
  *closed = false;
  if (k < 1 || k > output->nr) return false;
  const int first = output->rings[k].edge;
  for (int e = first; e != 0;) {
    // The size limit stops a chain that runs into a circle not containing its first edge. The
    // edges gathered so far stay in the list although the answer is false.
    if (e < 1 || e > output->ne || static_cast<int>(edges->size()) >= output->ne) return false;
    edges->push_back(e);
    e = output->sides[e].next_a;
    if (e == first) {
      *closed = true;
      break;
    }
  }
  return !edges->empty();
}

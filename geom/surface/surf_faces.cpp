/*
 * Turns rings of points into a flat face record and files that record in a contour set, whole or
 * split. The vertices, edges, rings and face are written into a CNTR first; the finished record is
 * then checked and added, and face_from_contours goes on to make an object of the set. Face ids
 * come from the shared surf_state.poly_counter, which face_from_contours restarts and the other
 * functions carry on from.
 */
#include "geom/surface/surf_faces.h"

#include <algorithm>

#include "core/containers/barr.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_group.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/solid/face_split.h"
#include "geom/surface/surf_state.h"

namespace {

// Sums a term for each edge, so concave corners and points in line do no harm. The result follows
// the ring's normal by the right-hand rule, with twice the area as its length: a unit square run
// counter-clockwise in xy gives (0, 0, 2).
D_POINT sf_newell(const std::vector<D_POINT>& ring) {
  D_POINT n{0, 0, 0};
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const D_POINT& a = ring[i];
    const D_POINT& b = ring[(i + 1) % ring.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

}  // namespace

int surf_face_from_rings(CNTR* r, const std::vector<std::vector<D_POINT>>& rings) {
  cntr_reset(r);
  r->id = surf_state.poly_counter++;
  if (rings.empty()) return 0;
  D_POINT outer{0, 0, 0};
  int face = 0, previous = 0;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    std::vector<D_POINT> ring = rings[k];
    // A repeated closing point would become a second vertex at the same place, joined to the first
    // by an edge of no length.
    if (ring.size() > 1 && vec3_equal_tol(&ring.front(), &ring.back(), geo_tolerance)) ring.pop_back();
    if (ring.size() < 3) return 0;
    const D_POINT n = sf_newell(ring);
    if (k == 0)
      outer = n;
    else if (vec3_dot(&n, &outer) > 0)
      std::reverse(ring.begin(), ring.end());
    std::vector<int> verts, uses;
    for (const D_POINT& p : ring) {
      // Every ring point becomes a vertex of its own, even where rings touch.
      if (r->nv >= r->vtop && !cntr_grow(r, CNTR_GROW_VERTS, 0, 0, 0)) return 0;
      r->verts[++r->nv] = p;
      verts.push_back(r->nv);
    }
    for (std::size_t i = 0; i < verts.size(); ++i) {
      const int e = cntr_add_edge(r, verts[i], verts[(i + 1) % verts.size()]);
      if (!e) return 0;
      r->edges[e].flags = CNTR_EDGE_SHARP;
      uses.push_back(e);
    }
    const int ring_no = cntr_add_ring(r, uses[0]);
    if (!ring_no) return 0;
    if (!face) {
      face = cntr_add_face(r, ring_no);
      if (!face) return 0;
    } else {
      // The face is made from the border ring; each hole hangs on the ring before it through next,
      // so the order of rings is kept.
      r->rings[previous].next = static_cast<std::int16_t>(ring_no);
    }
    previous = ring_no;
    // Each edge use learns its face and the use that follows it; the last one points back to the
    // first, which closes the loop.
    for (std::size_t i = 0; i < uses.size(); ++i) {
      cntr_use_face_slot(r, uses[i]) = static_cast<std::int16_t>(face);
      cntr_use_next_slot(r, uses[i]) = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
    }
  }
  r->faces[face].flags = 1;
  return 1;
}

int surf_face_add(CNTR* r, CNTR_SET* set) {
  if (!cntr_check(r)) return 0;
  // A record exactly at both limits is still added whole. The splitter takes new ids from the same
  // counter, so the pieces do not repeat ids already given.
  if (r->nv > CNTR_PIECE_VERTS || r->ne > CNTR_PIECE_EDGES)
    return cntr_split_long_loops(r, set, &surf_state.poly_counter);
  return cntr_set_add(r, set);
}

int surf_cap_from_rings(CNTR* r, CNTR_SET* set, const std::vector<std::vector<D_POINT>>& rings,
                        std::uint8_t material) {
  if (!surf_face_from_rings(r, rings)) return 0;
  // The byte is set while the face is still one record, before the add may cut it up.
  for (int f = 1; f <= r->nf; ++f) r->faces[f].material = material;
  return surf_face_add(r, set);
}

int face_from_contours(ENT_HEADER* first, ENT_HEADER** out) {
  *out = nullptr;
  std::vector<std::vector<D_POINT>> rings;
  for (ENT_HEADER* e = first; e; e = e->links[1].next) {
    BARR pts;
    if (!obj_collect_curves(&pts, e, 0)) return 0;
    std::vector<D_POINT> ring;
    for (std::int32_t i = 0; i < pts.count; ++i) ring.push_back(curve_pt_at(&pts, i).p);
    barr_free(&pts);
    if (ring.size() < 3) return 0;
    rings.push_back(std::move(ring));
  }
  if (rings.empty()) return 0;
  // Each call numbers its faces from the same start, whatever was built before it.
  surf_state.poly_counter = -32767;
  CNTR_SET set{};
  if (!cntr_set_init(&set)) return 0;
  CNTR* record = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
  const bool ok = record && surf_face_from_rings(record, rings) && surf_face_add(record, &set);
  // The record is a work buffer of this function and is freed on success and failure alike, before
  // the set becomes an object.
  cntr_free(&record);
  if (!ok) {
    cntr_set_make_bodies(&set, 2, 0, nullptr, nullptr);
    return 0;
  }
  return obj_pick_and_group(&set, out) > 0 ? 1 : 0;
}

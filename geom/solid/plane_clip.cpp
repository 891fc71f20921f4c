// Clipping polygon records by planes, in wire and face form.
#include "geom/solid/plane_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/msg/msg.h"
#include "geom/solid/cntr_topo.h"
#include "geom/solid/face_split.h"

namespace {

double clip_value(const CNTR_PLANE& p, const D_POINT& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

// Points within the tolerance count as on the plane. The value is a true distance only when (a, b,
// c) has unit length.
int clip_side(const CNTR_PLANE& p, const D_POINT& v) { return num_sign_tol(clip_value(p, v), geo_tolerance); }

// The side of the box's eight corners: 1 when none is below and one is
// above, -1 when none is above, 0 when it straddles.
int clip_box_side(const double* box, const CNTR_PLANE& p) {
  bool above = false, below = false;
  for (int k = 0; k < 8; ++k) {
    // The bits of k choose between the two corners stored in the box: k = 5 takes box[3], box[1]
    // and box[5].
    const D_POINT c{box[(k & 1) ? 3 : 0], box[(k & 2) ? 4 : 1], box[(k & 4) ? 5 : 2]};
    const int s = clip_side(p, c);
    above = above || s > 0;
    below = below || s < 0;
  }
  return above && below ? 0 : above ? 1 : -1;
}

// -1 when the box lies wholly below some plane, 0 when some plane straddles
// it, 1 when every plane leaves it whole.
int clip_box_planes(const CNTR* r, const CNTR_PLANE* planes, int count) {
  bool straddled = false;
  for (int i = 0; i < count; ++i) {
    const int s = clip_box_side(r->box, planes[i]);
    // What is kept must lie above every plane, so one plane with the box below it settles the
    // answer and the rest need no test.
    if (s < 0) return -1;
    straddled = straddled || s == 0;
  }
  return straddled ? 0 : 1;
}

// Clears the face and next of every use of the ring (check: "err_v_del_face1").
int clip_clear_ring(CNTR* r, int k) {
  int u = r->rings[k].edge;
  for (int steps = 0; u != 0; ++steps) {
    if (u < -r->ne || u > r->ne || steps > r->ne) {
      msg_show(13004, "err_v_del_face1", 0);
      return 0;
    }
    // Read before the slots are cleared, since clearing the next slot would lose the way on. A
    // chain that ends in 0 is accepted here, while clip_renumber_ring reports it as broken.
    const int next = cntr_use_next(r, u);
    cntr_use_face_slot(r, u) = 0;
    cntr_use_next_slot(r, u) = 0;
    if (next == r->rings[k].edge) break;
    u = next;
  }
  return 1;
}

// Writes face number i into every use of the ring (check: "err_v_del_face2").
int clip_renumber_ring(CNTR* r, int k, int i) {
  const int first = r->rings[k].edge;
  int u = first;
  for (int steps = 0;; ++steps) {
    if (u == 0 || u < -r->ne || u > r->ne || steps > r->ne) {
      msg_show(13004, "err_v_del_face2", 0);
      return 0;
    }
    cntr_use_face_slot(r, u) = static_cast<std::int16_t>(i);
    u = cntr_use_next(r, u);
    if (u == first) return 1;
  }
}

// The side of the ring: its first vertex off the plane decides; a ring in
// the plane counts as below.
int clip_ring_side(const CNTR* r, int k, const CNTR_PLANE& p) {
  // One vertex can decide only if the ring has no vertices on both sides, so the faces must have
  // been cut along the plane first. A walk that meets an invalid edge also ends as below.
  const int first = r->rings[k].edge;
  int u = first;
  for (int steps = 0; cntr_edge_valid(r, u) && steps <= r->ne; ++steps) {
    const int s = clip_side(p, r->verts[cntr_use_start(r, u)]);
    if (s != 0) return s;
    u = cntr_use_next(r, u);
    if (u == first) break;
  }
  return -1;
}

}  // namespace

void cntr_drop_deleted_edges(CNTR* r) {
  auto* nbrs = static_cast<CNTR_NBR*>(r->nbrs);
  int kept = 0;
  for (int j = 1; j <= r->ne; ++j) {
    // Copying down in place works because kept never passes j: with edge 2 of 4 deleted, 3 moves
    // to 2, 4 to 3, and ne becomes 3. The parallel arrays move along, but ring edges and next
    // links keep the old numbers, so a record that uses those links needs more than this.
    if (r->edges[j].vstart == 0) continue;
    if (++kept == j) continue;
    r->edges[kept] = r->edges[j];
    if (r->sides) r->sides[kept] = r->sides[j];
    if (r->angles && j <= r->cap_a) r->angles[kept] = r->angles[j];
    if (nbrs) nbrs[kept] = nbrs[j];
  }
  r->ne = static_cast<std::int16_t>(kept);
}

int cntr_clip_edges_by_planes(CNTR* r, const CNTR_PLANE* planes, int count) {
  if (count <= 0) return 1;
  const int box = clip_box_planes(r, planes, count);
  if (box < 0) {
    r->ne = r->nv = 0;
    return 1;
  }
  if (box > 0) return 1;
  for (int i = 0; i < count; ++i) {
    const CNTR_PLANE& p = planes[i];
    for (int j = 1; j <= r->ne; ++j) {
      CNTR_EDGE& e = r->edges[j];
      // Copies, so that both points stay usable if cntr_add_vertex has to move the vertex array.
      const D_POINT a = r->verts[e.vstart], b = r->verts[e.vend];
      const double sa = clip_value(p, a), sb = clip_value(p, b);
      const int ca = num_sign_tol(sa, geo_tolerance), cb = num_sign_tol(sb, geo_tolerance);
      if (ca * cb < 0) {
        D_POINT x;
        // The fraction is measured from a: with sa = -1 and sb = 3 the new point lies a quarter of
        // the way to b and replaces vstart, the end below.
        vec3_lerp(&a, &b, std::fabs(sa) / (std::fabs(sa) + std::fabs(sb)), &x);
        const int v = cntr_add_vertex(r, &x);
        if (!v) return 0;
        (ca < 0 ? r->edges[j].vstart : r->edges[j].vend) = static_cast<std::int16_t>(v);
      } else if (ca <= 0 && cb <= 0) {
        // An edge with no end above goes, even one lying in the plane; the 0 is the mark that
        // cntr_drop_deleted_edges looks for. An edge with one end on the plane and the other above
        // stays whole.
        e.vstart = 0;
      }
    }
    // Has to run before the next plane, whose loop would otherwise take the 0 of a deleted edge as
    // a vertex number.
    cntr_drop_deleted_edges(r);
    cntr_compact_vertices(r);
  }
  return 1;
}

// Works on the face in cntr_cur_face, which the caller sets beforehand.
int cntr_add_cut_edges(CNTR* r, CNTR_CROSS_LIST* list) {
  return cntr_insert_chords(r, solid_state.cntr_cur_face, list, nullptr, 0);
}

int cntr_cut_face_by_plane(CNTR* r, const CNTR_PLANE* plane, CNTR_CROSS_LIST* list) {
  list->count = 0;
  r->vtop = r->cap_v;
  const int f = solid_state.cntr_cur_face;
  if (!cntr_face_plane_cross(r, f, list, plane)) return 0;
  // A plane that misses the face is a success with nothing to cut.
  if (list->count == 0) return 1;
  const D_POINT nf{r->planes[f].a, r->planes[f].b, r->planes[f].c}, np{plane->a, plane->b, plane->c};
  // The crossings lie on the line shared by the two planes, so one coordinate axis chosen from
  // both normals is enough to order them. The axis stays in solid_state for the filing of the cut
  // edges.
  solid_state.cntr_sort_axis = static_cast<std::int16_t>(vec3_dominant_axis(&nf, &np));
  cntr_sort_entries(r->verts, list, solid_state.cntr_sort_axis);
  return cntr_add_cut_edges(r, list);
}

int cntr_delete_faces_below_plane(CNTR* r, const CNTR_PLANE* plane) {
  int kept = 0;
  for (int j = 1; j <= r->nf; ++j) {
    int prev = 0, steps = 0;
    for (int k = r->faces[j].ring; k != 0;) {
      if (k < 0 || k > r->nr || ++steps > r->nr) {
        msg_show(13004, "err_v_del_face1", 0);
        return 0;
      }
      // Saved first, because dropping the ring sets its own next link to 0.
      const int next = r->rings[k].next;
      if (clip_ring_side(r, k, *plane) > 0) {
        prev = k;
      } else {
        if (!clip_clear_ring(r, k)) return 0;
        r->rings[k].edge = 0;
        (prev ? r->rings[prev].next : r->faces[j].ring) = static_cast<std::int16_t>(next);
        r->rings[k].next = 0;
      }
      k = next;
    }
    if (r->faces[j].ring == 0) continue;
    if (++kept == j) continue;
    // The face moves down to close the gap and its old slot gives up the ring, so that two slots
    // never hold the same one. Every use of its rings must then carry the new number: with face 2
    // of 3 gone, face 3 becomes 2.
    r->faces[kept] = r->faces[j];
    r->faces[j].ring = 0;
    if (r->planes) r->planes[kept] = r->planes[j];
    for (int k = r->faces[kept].ring; k != 0; k = r->rings[k].next)
      if (!clip_renumber_ring(r, k, kept)) return 0;
  }
  r->nf = static_cast<std::int16_t>(kept);
  return 1;
}

int cntr_clip_faces_by_planes(CNTR* r, const CNTR_PLANE* planes, int count) {
  if (count <= 0) return 1;
  const int box = clip_box_planes(r, planes, count);
  if (box < 0) {
    r->nf = r->nr = r->ne = r->nv = 0;
    return 1;
  }
  if (box > 0) return 1;
  CNTR_CROSS_LIST list{};
  int ok = 1;
  for (int i = 0; i < count && ok && r->nf > 0; ++i) {
    // Only a plane that straddles the box can cut; a box wholly below some plane has already ended
    // the call.
    if (clip_box_side(r->box, planes[i]) != 0) continue;
    for (int f = 1; f <= r->nf && ok; ++f) {
      solid_state.cntr_cur_face = static_cast<std::int16_t>(f);
      ok = cntr_cut_face_by_plane(r, &planes[i], &list);
    }
    ok = ok && cntr_delete_faces_below_plane(r, &planes[i]);
    if (!ok || r->nf == 0) break;
    // A face cut into separate parts above the plane holds them as outer rings of one face.
    for (int f = 1, n = r->nf; f <= n && ok; ++f)
      if (r->rings[r->faces[f].ring].next != 0) ok = cntr_copy_loop(r, f);
    // Runs only after deletion and loop separation have succeeded, so that the next plane meets a
    // record without leftovers.
    ok = ok && cntr_compact_edges(r) && cntr_compact_vertices(r) && cntr_compact_rings(r);
  }
  // The loop leaves before compacting when no face remains, so the other counts are emptied here.
  if (ok && r->nf == 0) r->nr = r->ne = r->nv = 0;
  // Failures leave the loop through ok, not by returning, so this clean-up runs for them too.
  r->vtop = r->cap_v;
  cntr_index_free(&list);
  cntr_free_global_index();
  return ok;
}

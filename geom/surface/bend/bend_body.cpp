/*
 * Bends a solid body by rebuilding it from mapped faces. The object walk hands over one piece at a
 * time in the shared work record; its points are moved into the bend frame, its faces are split at
 * the step planes, those inside the zone are triangulated, and the mapped points are gathered in a
 * BEND_FACES. Once the walk has succeeded, these faces are assembled into a new body. Splitting
 * and triangulating must come before mapping, because both need faces that are still flat. A
 * failure in one piece gives up the whole body.
 */
#include "geom/surface/bend/bend_body.h"

#include <cmath>
#include <vector>

#include "core/app/seam_override.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_group.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/solid/cntr_set.h"
#include "geom/solid/face_midsplit.h"
#include "geom/solid/face_split.h"
#include "geom/solid/solid_state.h"
#include "geom/solid/tri_cut.h"
#include "geom/surface/surf_faces.h"
#include "geom/surface/surf_state.h"

namespace {

// The triangulation's receiver: the faces cut (those within the zone) and
// the triangles they gave, while tri_cut_contour runs on one piece.
struct BendTriangles {
  // Both are indexed by face number from 1, so they hold nf + 1 entries.
  const std::vector<char>* cut = nullptr;
  std::vector<std::vector<int>>* triangles = nullptr;  // point numbers, by face
  int face = 0;
  int failed = 0;
};
// The cutting operations take no user pointer, so the receiver is reached through this global. It
// is set only around the tri_cut_contour call, which therefore must not be nested.
BendTriangles* g_bend_triangles = nullptr;

int bt_before_face(const CNTR*, int, int face) {
  // Kept for bt_after_face, which is not told the face number.
  g_bend_triangles->face = face;
  return (*g_bend_triangles->cut)[static_cast<std::size_t>(face)] ? 1 : 0;
}
// With at most three vertices per polygon, the list is a plain run of triples: two triangles give
// six numbers.
int bt_polygon(const CNTR*, int face, int count, const int* points, const int*) {
  std::vector<int>& out = (*g_bend_triangles->triangles)[static_cast<std::size_t>(face)];
  out.insert(out.end(), points, points + count);
  return 1;
}
// A face left alone is no failure; a face that should have been cut is.
int bt_after_face(int result, const CNTR*, int) {
  if (!result && (*g_bend_triangles->cut)[static_cast<std::size_t>(g_bend_triangles->face)])
    g_bend_triangles->failed = 1;
  // Always 1, because tri_cut_contour stops at the first failed face and a skipped face has result
  // 0. Real failures are carried by the failed flag instead.
  return 1;
}

// Without band limits every y is inside. Otherwise the band is widened by the tolerance at both
// ends, so points on its border bend with it.
bool bend_in_band(const BEND_RECORD* r, double y) {
  const double e = geo_tolerance;
  return !r->band_limits || (y > r->band_low - e && y < r->band_high + e);
}

// The face's y range meets the band.
bool bend_face_in_band(const CNTR* r, int f, const BEND_RECORD* rec) {
  if (!rec->band_limits) return true;
  double box[6];
  // A face whose box cannot be formed counts as inside, so it is triangulated rather than kept as
  // a polygon that bending could warp.
  if (!cntr_face_box(r, f, box)) return true;
  const double e = geo_tolerance;
  return box[4] > rec->band_low - e && box[1] < rec->band_high + e;
}

// Taking the start of each use lists every corner once, in loop order.
bool bend_ring_points(const CNTR* r, int ring, std::vector<int>* out) {
  std::vector<int> uses;
  if (!cntr_loop_uses(r, r->rings[ring].edge, &uses)) return false;
  out->clear();
  for (int u : uses) out->push_back(cntr_use_start(r, u));
  return true;
}

// The record's faces as rings of mapped points: triangles for the faces
// within the zone (unless refinement is off), the rings themselves for the others.
bool bend_piece_faces(CNTR* r, BEND_FACES* out) {
  const BEND_RECORD* rec = out->record;
  const BEND_STEPS& s = out->steps;
  std::vector<char> cut(static_cast<std::size_t>(r->nf) + 1, 0);
  // Decided before the cut, since the callbacks read it. Testing the first ring is enough for x,
  // as holes lie within it. Triangles are used because three mapped points still lie in one plane,
  // while a larger polygon may not.
  for (int f = 1; f <= r->nf; ++f)
    cut[static_cast<std::size_t>(f)] = !rec->no_refinement && r->faces[f].ring != 0 &&
                                       loop_in_x_range(0, s.length, r, r->faces[f].ring) &&
                                       bend_face_in_band(r, f, rec);
  std::vector<std::vector<int>> triangles(static_cast<std::size_t>(r->nf) + 1);
  BendTriangles bt{&cut, &triangles};
  if (!rec->no_refinement) {
    TRI_CUT_OPS ops{};
    ops.before_face = &bt_before_face;
    ops.polygon = &bt_polygon;
    ops.after_face = &bt_after_face;
    // Installs the callbacks for this block with failed cleared, as the cut expects of its caller.
    const SeamOverride<TRI_CUT_STATE> cutting(tri_cut_state, TRI_CUT_STATE{ops, 0});
    g_bend_triangles = &bt;
    tri_cut_contour(r, 1, 3);
    g_bend_triangles = nullptr;
    // Checked here because bt_after_face hides failures from the result of tri_cut_contour.
    if (bt.failed) return false;
  }
  std::vector<D_POINT> mapped(static_cast<std::size_t>(r->nv) + 1);
  // Each vertex is mapped once, so faces sharing it get identical coordinates and still meet after
  // the bend.
  for (int v = 1; v <= r->nv; ++v) mapped[static_cast<std::size_t>(v)] = bend_body_vertex(rec, &s, r->verts[v]);
  std::vector<int> ring;
  for (int f = 1; f <= r->nf; ++f) {
    if (r->faces[f].ring == 0) continue;
    if (cut[static_cast<std::size_t>(f)]) {
      const std::vector<int>& t = triangles[static_cast<std::size_t>(f)];
      for (std::size_t k = 0; k + 2 < t.size(); k += 3)
        out->faces.push_back({{mapped[static_cast<std::size_t>(t[k])], mapped[static_cast<std::size_t>(t[k + 1])],
                               mapped[static_cast<std::size_t>(t[k + 2])]}});
      continue;
    }
    std::vector<std::vector<D_POINT>> rings;
    // The first ring comes first in the list and its holes follow; bend_rebuild_body relies on
    // this when it looks at rings.front().
    for (int k = r->faces[f].ring; k != 0; k = r->rings[k].next) {
      if (!bend_ring_points(r, k, &ring)) return false;
      std::vector<D_POINT> pts;
      for (int v : ring) pts.push_back(mapped[static_cast<std::size_t>(v)]);
      rings.push_back(std::move(pts));
    }
    out->faces.push_back(std::move(rings));
  }
  return true;
}

}  // namespace

// 1 when every corner lies within the range, widened by the tolerance; 0 also for a ring number
// out of range or a loop that cannot be followed.
int loop_in_x_range(double x0, double x1, const CNTR* r, int ring) {
  std::vector<int> pts;
  if (ring < 1 || ring > r->nr || !bend_ring_points(r, ring, &pts)) return 0;
  const double e = geo_tolerance;
  for (int v : pts)
    if (r->verts[v].x < x0 - e || r->verts[v].x > x1 + e) return 0;
  return 1;
}

D_POINT bend_body_vertex(const BEND_RECORD* record, const BEND_STEPS* s, const D_POINT& p) {
  D_POINT q = p;
  // Points outside the band are not bent but still go through to_world, so bent and unbent parts
  // end up in the same space.
  if (bend_in_band(record, q.y)) bend_map_point(record, s, &q);
  D_POINT w;
  mat4_xform_point(&record->to_world, &q, &w);
  return w;
}

int bend_refine_body(CNTR* r, const BEND_RECORD* record, const BEND_STEPS* s) {
  CNTR_CROSS_LIST list{};
  if (!cntr_index_grow(&list)) return 0;
  const double e = geo_tolerance;
  int ok = 1;
  for (int i = 0; ok && i < s->c; ++i) {
    // With c = 4 and h = 2.5 the planes stand at x = 0, 2.5, 5 and 7.5.
    const double x = i * s->h;
    const CNTR_PLANE plane{1, 0, 0, -x};
    // Fixed before the loop, so faces added by this plane's cuts are not cut by it again; the next
    // step reads nf afresh and includes them.
    const int faces = r->nf;
    for (int f = 1; ok && f <= faces; ++f) {
      if (r->faces[f].ring == 0 || !bend_face_in_band(r, f, record)) continue;
      // For a unit normal b² + c² is the squared sine of the angle to the x axis, so the limit is
      // about 0.001 radian.
      const CNTR_PLANE& n = r->planes[f];
      // Faces parallel to the plane are not cut: |n × (1, 0, 0)|² below 1e-6.
      if (n.b * n.b + n.c * n.c < 1e-6) continue;
      double box[6];
      // The face must reach beyond the plane on both sides by more than the tolerance. One
      // spanning x 0 to 5 is cut at 2.5 but not at 0 or 5, which avoids slivers.
      if (!cntr_face_box(r, f, box) || box[0] > x - e || box[3] < x + e) continue;
      // Room is made before the cut, for each face anew, as earlier cuts may have used it up.
      if (!cntr_check_size(r, 64, 64, 8, 8) && !cntr_grow(r, 256, 256, 32, 32)) {
        ok = 0;
        break;
      }
      int crossed = 0;
      ok = cntr_cut_one_face_by_plane(r, f, &list, &plane, &crossed);
      if (ok && crossed) ok = cntr_copy_loop(r, f);
      r->vtop = r->cap_v;
    }
  }
  // Failures leave the loops through ok rather than by returning, so the list and the index are
  // released on every path from here.
  cntr_index_free(&list);
  cntr_free_global_index();
  return ok;
}

int bend_collect_face(ENT_HEADER*, OMOD_WALK* walk) {
  // Objects of other types are passed over without failing the walk.
  if (walk->type != OT_BREP) return 1;
  auto* out = reinterpret_cast<BEND_FACES*>(walk->user[0]);
  CNTR* r = solid_state.cntr_work;
  r->type = CNTR_TYPE_FULL;
  for (int i = 1; i <= r->nv; ++i) {
    // The walk's transform comes first and the bend frame second; the zone and band tests that
    // follow assume frame coordinates.
    if (walk->transform) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
    mat4_xform_point(&out->frame, &r->verts[i], &r->verts[i]);
  }
  // The check runs after the points have moved and before the plane data is used. The order of the
  // tests matters too: faces are split before bend_piece_faces gathers them.
  if (!cntr_check(r) || (!out->record->no_refinement && !bend_refine_body(r, out->record, &out->steps)) ||
      !bend_piece_faces(r, out)) {
    out->failed = 1;
    return 0;
  }
  return 1;
}

ENT_HEADER* bend_rebuild_body(const BEND_FACES* faces) {
  surf_state.poly_counter = -32767;
  CNTR_SET set{};
  if (!cntr_set_init(&set)) return nullptr;
  // One record serves for all the faces, refilled for each and then added to the set.
  CNTR* record = cntr_new(CNTR_TYPE_FULL, CNTR_PIECE_VERTS, CNTR_PIECE_EDGES, CNTR_PIECE_RINGS, CNTR_PIECE_FACES, 1);
  bool ok = record != nullptr;
  for (const auto& rings : faces->faces) {
    if (!ok) break;
    // A face the bend folded to nothing (a sliver of coincident points) is left out.
    if (rings.empty() || rings.front().size() < 3) continue;
    ok = surf_face_from_rings(record, rings) && surf_face_add(record, &set);
  }
  cntr_free(&record);
  ENT_HEADER* out = nullptr;
  if (!ok) {
    cntr_set_make_bodies(&set, 2, 0, nullptr, nullptr);
    return nullptr;
  }
  return obj_pick_and_group(&set, &out) > 0 ? out : nullptr;
}

ENT_HEADER* bend_body_object(ENT_HEADER* body, const BEND_RECORD* r, const MAT4* frame) {
  if (!body || body->type != OT_BREP) return nullptr;
  BEND_FACES faces;
  faces.record = r;
  faces.frame = *frame;
  // Worked out once for the whole body, so all pieces are split at the same x positions and match
  // along their borders.
  faces.steps = bend_steps(r);
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &bend_collect_face;
  // The walk carries a plain pointer to this local, which stays alive until the walk returns.
  w.user[0] = reinterpret_cast<std::intptr_t>(&faces);
  const int walked = omod_walk_object(body, &w);
  // A body that gave no faces counts as a failure, so nothing is rebuilt from a partial or empty
  // list.
  if (walked < 1 || walked > 3 || faces.failed || faces.faces.empty()) return nullptr;
  return bend_rebuild_body(&faces);
}

/*
 * Builds an offset or a sewn body by walking the source bodies, gathering their pieces in a
 * contour set and making new bodies from the result. For an offset, each gathered piece is loaded
 * into the shared work record, moved along normals taken over the whole set and stored in a
 * triangle accumulator, so the gathered set must outlive that pass. For sewing, the id callback
 * has to run before a body's pieces, because it leaves in body_sew_state the shift that the piece
 * callback applies.
 */
#include "geom/import/body_offset.h"

#include <utility>
#include <vector>

#include "core/msg/msg.h"
#include "geom/import/trimesh_acc.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/solid/vertex_normals.h"

BODY_SEW_STATE body_sew_state;

namespace {

constexpr int kOffsetProgressText = 5187;

// The walked piece in the walk's coordinates as a full record, checked.
int take_piece(OMOD_WALK* walk) {
  CNTR* r = solid_state.cntr_work;
  r->type = CNTR_TYPE_FULL;
  if (walk->transform)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
  return cntr_check(r);
}

int user_broke() {
  if (!geo_user_break()) return 0;
  msg_show(13003, nullptr, 0);
  return 1;
}

// The use that ends at vertex v: the first edge starting there (run
// backwards) or ending there; 0 for a vertex no edge touches.
int use_ending_at(const CNTR* r, int v) {
  for (int k = 1; k <= r->ne; ++k) {
    if (r->edges[k].vstart == v) return -k;
    if (r->edges[k].vend == v) return k;
  }
  return 0;
}

// Ends a set that may still hold pieces (assembly mode 2 only ends it).
void end_set(CNTR_SET* set) {
  if (set->count > 0) cntr_set_make_bodies(set, 2, 0, nullptr, nullptr);
  cntr_set_free(set);
}

// The offset of every piece of s into the accumulator: the moved pieces
// (and with closed the input pieces and the side walls). 1, or 0.
int offset_pieces(CNTR_SET* s, TRIMESH_ACC* acc, double d, int closed, std::int16_t first_id) {
  CNTR* w = solid_state.cntr_work;
  std::vector<D_POINT> moved(CNTR_PIECE_VERTS + 1);
  std::int16_t new_id = first_id;
  GeoProgressRun progress(kOffsetProgressText, s->count);
  for (int n = 1; n <= s->sums.count; ++n) {
    if (user_broke()) return 0;
    if (!cntr_set_load(s, cntr_set_summary(s, n)->slot, w)) return 0;
    if (moved.size() < static_cast<std::size_t>(w->nv) + 1) moved.resize(static_cast<std::size_t>(w->nv) + 1);
    moved[0] = w->verts[0];
    for (int i = 1; i <= w->nv; ++i) {
      const int a = use_ending_at(w, i);
      D_POINT normal{0, 0, 0};
      // A vertex without an edge keeps the zero normal and so stays where it is.
      if (a && !vertex_normal_walk(s, w, a, &normal, nullptr, 0)) return 0;
      moved[static_cast<std::size_t>(i)] =
          D_POINT{w->verts[i].x + d * normal.x, w->verts[i].y + d * normal.y, w->verts[i].z + d * normal.z};
    }
    // Walls and the input piece are stored while the record still holds the unmoved vertices and
    // its links to other pieces. Clearing the links first would make edges between pieces look
    // free and raise walls there.
    if (closed && (!offset_side_walls(acc, w, moved.data()) || !cntr_set_add(w, &acc->polygons))) return 0;
    for (int i = 0; i <= w->nv; ++i) w->verts[i] = moved[static_cast<std::size_t>(i)];
    // The links name pieces by id, so with closed they would tie the renumbered moved piece to the
    // input pieces.
    cntr_free_cross_links(w);
    if (closed) w->id = new_id++;
    if (!cntr_check(w) || !cntr_set_add(w, &acc->polygons)) return 0;
    progress.advance();
  }
  return 1;
}

}  // namespace

int offset_collect_piece(ENT_HEADER*, OMOD_WALK* walk) {
  if (user_broke()) return 0;
  if (walk->type != OT_BREP) return 1;
  if (!take_piece(walk)) return 0;
  return cntr_set_add(solid_state.cntr_work, reinterpret_cast<CNTR_SET*>(walk->user[0]));
}

int offset_side_walls(TRIMESH_ACC* acc, const CNTR* r, const D_POINT* moved) {
  for (int k = 1; k <= r->ne; ++k) {
    const CNTR_SIDES& s = r->sides[k];
    // A side that continues in another piece has a negative face, so such an edge gets no wall.
    if (s.face_a != 0 && s.face_b != 0) continue;
    int a = r->edges[k].vstart, b = r->edges[k].vend;
    if (s.face_a == 0) std::swap(a, b);
    if (!trimesh_add_triangle_pts(&r->verts[b], &moved[b], &moved[a], acc, 0, 0, 0) ||
        !trimesh_add_triangle_pts(&r->verts[b], &r->verts[a], &moved[a], acc, 0, 0, 0))
      return 0;
  }
  return 1;
}

void cntr_free_cross_links(CNTR* r) {
  for (int k = 1; k <= r->ne; ++k) {
    CNTR_SIDES& s = r->sides[k];
    if (s.face_b < 0) {
      s.face_b = 0;
      s.next_b = 0;
    } else if (s.face_a < 0) {
      s.face_a = 0;
      s.next_a = 0;
    }
  }
}

int body_offset(ENT_HEADER* body, double distance, int closed, ENT_HEADER** out) {
  *out = nullptr;
  if (!body || body->type != OT_BREP) return 0;
  CNTR_SET s{};
  if (!cntr_set_init(&s)) return 0;
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.element = &offset_collect_piece;
  walk.user[0] = reinterpret_cast<std::intptr_t>(&s);
  if (omod_walk_object(body, &walk) != 1) {
    end_set(&s);
    return 0;
  }
  // With closed the moved pieces take new ids after the body's, and the
  // side walls' pieces the ids after those.
  const long first_id = ent_data_as<BREP_DATA>(body)->next_id;
  // Long arithmetic keeps the sum from wrapping at 16 bits. With next_id 100 and 40 pieces, the
  // moved pieces are numbered from 100 and the walls' from 140, and 180 is tested against the
  // limit.
  if (closed && first_id + 2L * s.count > CNTR_COUNT_MAX) {
    msg_show(13502, nullptr, 0);
    end_set(&s);
    return 0;
  }
  TRIMESH_ACC acc;
  if (!trimesh_begin(&acc)) {
    end_set(&s);
    return 0;
  }
  acc.next_id = static_cast<std::int16_t>(closed ? first_id + s.count : -32767);
  if (!cntr_work_acquire()) {
    trimesh_abort(&acc);
    end_set(&s);
    return 0;
  }
  const int ok = offset_pieces(&s, &acc, distance, closed, static_cast<std::int16_t>(first_id));
  cntr_work_release();
  end_set(&s);
  if (!ok) {
    trimesh_abort(&acc);
    return 0;
  }
  if (closed && (acc.faces.count > 0 || acc.converted)) {
    ENT_LIST list;
    lst_init(&list);
    // trimesh_finish releases the accumulator on success and on failure alike, so this branch does
    // not call trimesh_abort.
    if (!trimesh_finish(&acc, &list) || !list.first) {
      obj_destroy_list(&list);
      return 0;
    }
    *out = list.first;
    // Detached first, so that destroying the rest of the list leaves the result alive.
    lst_remove(&list, *out);
    obj_destroy_list(&list);
    return 1;
  }
  // Nothing went through the triangles (no free edge, or no layer): the set
  // is made into bodies as it is.
  const int made = obj_pick_and_group(&acc.polygons, out);
  trimesh_abort(&acc);
  return made > 0 ? 1 : 0;
}

int sew_body_ids(ENT_HEADER* object, OMOD_WALK*) {
  if (object->type != OT_BREP) return 1;
  BODY_SEW_STATE& st = body_sew_state;
  // Ids start at -32767, so n is the size of the id range the body has used. If the first body has
  // next_id -32757, n is 10, its shift is 0 and next_free becomes -32757; the second body is then
  // shifted by 10.
  const long n = static_cast<long>(ent_data_as<BREP_DATA>(object)->next_id) + 32767;
  const long room = 32767L - st.next_free;
  if (n < 0 || room < n) {
    msg_show(13502, nullptr, 0);
    return 0;
  }
  // Once next_free is above 0 the shift wraps at 16 bits, and the sum in sew_collect_piece wraps
  // back: next_free 1 gives shift -32768, and id -32767 becomes -65535, which wraps to 1.
  st.shift = static_cast<std::int16_t>(st.next_free + 32767);
  st.next_free = static_cast<std::int16_t>(st.next_free + n);
  return 1;
}

int sew_collect_piece(ENT_HEADER*, OMOD_WALK* walk) {
  if (user_broke()) return 0;
  if (walk->type != OT_BREP) return 1;
  if (!take_piece(walk)) return 0;
  CNTR* r = solid_state.cntr_work;
  const std::int16_t shift = body_sew_state.shift;
  for (int k = 1; k <= r->ne; ++k) {
    CNTR_SIDES& s = r->sides[k];
    // Stands before the shift test so that the first body, whose shift is 0, has the flags of its
    // free edges cleared too.
    if (s.face_a == 0 || s.face_b == 0) r->edges[k].flags = 0;
    if (!shift) continue;
    if (s.face_a < 0) s.next_a = static_cast<std::int16_t>(s.next_a + shift);
    if (s.face_b < 0) s.next_b = static_cast<std::int16_t>(s.next_b + shift);
  }
  r->id = static_cast<std::int16_t>(r->id + shift);
  return cntr_set_add(r, body_sew_state.set);
}

int body_sew(ENT_HEADER* first, ENT_HEADER** out, double gap) {
  *out = nullptr;
  CNTR_SET set{};
  body_sew_state = BODY_SEW_STATE{};
  if (!cntr_set_init(&set)) return 0;
  body_sew_state.set = &set;
  const int walked = omod_walk_chain(1, 1, first, 0, &sew_body_ids, &sew_collect_piece, nullptr);
  // The set is a local of this function, so the process-wide pointer to it is dropped as soon as
  // the walk is over.
  body_sew_state.set = nullptr;
  if (walked != 1) {
    end_set(&set);
    return 0;
  }
  ENT_LIST list;
  lst_init(&list);
  const int made = cntr_set_weld_bodies(&set, 1, solid_state.geo_smooth_angle, &list, nullptr, gap);
  cntr_set_free(&set);
  if (made <= 0) {
    obj_destroy_list(&list);
    return 0;
  }
  *out = obj_make_group(&list);
  if (!*out) {
    obj_destroy_list(&list);
    return 0;
  }
  return 1;
}

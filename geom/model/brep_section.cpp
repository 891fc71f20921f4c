// Sections of bodies by a plane, made into Groups of Paths of Lines.
#include "geom/model/brep_section.h"

#include <vector>

#include "core/msg/msg.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/path_joints.h"
#include "geom/solid/cut_orient.h"

namespace {

// Header flag of a Path made of touching members.
constexpr std::uint16_t kSectPathChain = 0x0008;

// On as the display draws it: every layer but a hidden one, and a part with
// no layer to inherit (255).
bool sect_layer_on(int layer) { return !omod_layer_hidden(layer); }

// 1 when some part of the object (its members, down the tree) lies on a
// layer that is on; layer 255 takes the owner's.
bool sect_any_part_on(const ENT_HEADER* object, int inherited) {
  const int layer = object->layer == LAYER_NONE ? inherited : object->layer;
  if (object->type == OT_GROUP || object->type == OT_PATH) {
    const ENT_LIST& m = ent_data_as<COMPOSITE_DATA>(object)->members;
    if (!m.first) return sect_layer_on(layer);
    for (const ENT_HEADER* e = m.first; e; e = e->links[0].next)
      if (sect_any_part_on(e, layer)) return true;
    return false;
  }
  return sect_layer_on(layer);
}

// The scene box of a body from its data and placement (and the walk's transform).
void sect_body_box(const ENT_HEADER* body, const MAT4* transform, D_POINT out[2]) {
  const auto* d = ent_data_as<BREP_DATA>(body);
  if (transform)
    box_transform_bounds(transform, &d->box[0], &d->box[1], &out[0], &out[1]);
  else
    box_transform_bounds(&d->xform, &d->box[0], &d->box[1], &out[0], &out[1]);
}

// What making a body's paths ended with.
enum class SectEnd { kDone, kFailed, kBreak };

// One Path of the loop's points; null with *end kDone when the loop made no
// Line, null with *end kFailed on failure or kBreak on a user break.
ENT_HEADER* sect_make_path(const CNTR* out, int k, const ENT_HEADER* body, SectEnd* end) {
  *end = SectEnd::kDone;
  std::vector<int> edges;
  bool closed = false;
  if (!sect_loop_edges(out, k, &edges, &closed)) return nullptr;
  ENT_HEADER* path = obj_alloc(OT_PATH);
  if (!path) {
    *end = SectEnd::kFailed;
    return nullptr;
  }
  omod_inherit_attrs(body, path);
  auto* pd = ent_data_as<PATH_DATA>(path);
  mat4_identity(&pd->placement);
  lst_init(&pd->members);
  D_POINT prev = out->verts[out->edges[edges.front()].vstart];
  pd->box[0] = pd->box[1] = prev;
  for (int e : edges) {
    const D_POINT p = out->verts[out->edges[e].vend];
    if (vec3_equal_tol(&p, &prev, geo_tolerance)) continue;
    vec3_bbox_extend(&p, &pd->box[0], &pd->box[1]);
    ENT_HEADER* line = obj_alloc(OT_LINE);
    if (!line) {
      obj_destroy(path, nullptr);
      *end = SectEnd::kFailed;
      return nullptr;
    }
    omod_inherit_attrs(body, line);
    *ent_data_as<LINE_DATA>(line) = LINE_DATA{prev, p};
    lst_append_in_slot(0, &pd->members, line);
    line->owner = path;
    prev = p;
  }
  if (!pd->members.first) {
    obj_destroy(path, nullptr);
    return nullptr;
  }
  path->flags2 = static_cast<std::uint16_t>(path->flags2 | kSectPathChain);
  if (closed) path->flags2 = static_cast<std::uint16_t>(path->flags2 | ENT2_PATH_CLOSED);
  const int check = cntr_from_curves(path, nullptr);
  if (check == 0) {
    // The check also answers 0 when the user broke it off.
    obj_destroy(path, nullptr);
    *end = geo_user_break() ? SectEnd::kBreak : SectEnd::kFailed;
    return nullptr;
  }
  if (check == 1) path->flags2 = static_cast<std::uint16_t>(path->flags2 | CURVE_SIMPLE);
  return path;
}

// The paths of the output's loops wrapped into one Group appended to the
// results. 1, or 0 (2 on a user break) with nothing appended.
int sect_emit_group(SECT_REQUEST* req, const ENT_HEADER* body) {
  CNTR* out = req->output;
  if (!sect_chain_loops(out)) return 0;
  ENT_LIST paths;
  lst_init(&paths);
  D_POINT box[2] = {{1e35, 1e35, 1e35}, {-1e35, -1e35, -1e35}};
  for (int k = 1; k <= out->nr; ++k) {
    if (out->rings[k].edge == 0) continue;
    SectEnd end = SectEnd::kDone;
    ENT_HEADER* path = sect_make_path(out, k, body, &end);
    if (end != SectEnd::kDone) {
      obj_destroy_list(&paths);
      return end == SectEnd::kBreak ? 2 : 0;
    }
    if (!path) continue;
    const auto* pd = ent_data_as<PATH_DATA>(path);
    vec3_bbox_extend(&pd->box[0], &box[0], &box[1]);
    vec3_bbox_extend(&pd->box[1], &box[0], &box[1]);
    lst_append(&paths, path);
  }
  if (!paths.first) return 1;
  ENT_HEADER* group = omod_group_take(&paths);
  if (!group) {
    obj_destroy_list(&paths);
    return 0;
  }
  omod_inherit_attrs(body, group);
  auto* gd = ent_data_as<GROUP_DATA>(group);
  gd->box[0] = box[0];
  gd->box[1] = box[1];
  lst_append(req->results, group);
  return 1;
}

// Walks one candidate object; a failure takes back its Groups.
int sect_walk_candidate(ENT_HEADER* object, SECT_REQUEST* req) {
  D_POINT box[2];
  if (!obj_extents(object, &box[0], &box[1])) return 1;
  geo_set_tolerance_by_extents(&box[0], &box[1]);
  if (bbox_plane_side(box, &req->plane, geo_tolerance) != 0) return 1;
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.element = &sect_body_walk;
  walk.user[0] = reinterpret_cast<std::intptr_t>(req);
  ENT_HEADER* last = req->results->last;
  const int r = omod_walk_object(object, &walk);
  if (r == 1 || r == 3 || r == 2) return r;
  omod_destroy_after(req->results, last);
  return 0;
}

bool sect_candidate(const ENT_HEADER* object) {
  return (object->type == OT_BREP || object->type == OT_GROUP) && !(object->flags & ENT_HIDDEN) &&
         !ent_parts_layers_enabled(object);
}

}  // namespace

int ent_parts_layers_enabled(const ENT_HEADER* object) { return sect_any_part_on(object, LAYER_NONE) ? 0 : 1; }

int sect_body_walk(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* req = reinterpret_cast<SECT_REQUEST*>(walk->user[0]);
  if (geo_user_break()) {
    msg_show(13003, nullptr, 0);
    return 2;
  }
  if (walk->type != OT_BREP || !object || object->type != OT_BREP) return 3;
  // Only closed and open shells have faces to cut.
  if (walk->mark != 0 && walk->mark != 1) return 3;
  if ((object->flags & ENT_HIDDEN) || !sect_any_part_on(object, walk->layer)) return 3;
  CNTR* r = solid_state.cntr_work;
  CNTR* out = req->output;
  if (scene_state.walk_first_piece) {
    D_POINT box[2];
    sect_body_box(object, walk->transform, box);
    if (bbox_plane_side(box, &req->plane, geo_tolerance) != 0) return 3;
    cntr_reset(out);
  }
  // A piece of wire or without faces adds no stretch; the body's other
  // pieces still count, and the last one still makes the Group.
  if (r->type != CNTR_TYPE_WIRE && r->nf > 0) {
    r->type = CNTR_TYPE_FULL;
    if (walk->transform)
      for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
    D_POINT lo, hi;
    vec3_bbox(&r->verts[1], r->nv, &lo, &hi);
    const double piece_box[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    for (int i = 0; i < 6; ++i) r->box[i] = piece_box[i];
    const D_POINT corners[2] = {lo, hi};
    if (r->nv > 0 && bbox_plane_side(corners, &req->plane, geo_tolerance) == 0) {
      if (!cntr_check(r) || !sect_cntr_by_plane(r, &req->plane, out)) return 0;
    }
  }
  if (!scene_state.walk_last_piece || out->nv == 0) return 1;
  return sect_emit_group(req, object);
}

int sect_body_by_plane(ENT_HEADER* object, const CNTR_PLANE* plane, ENT_LIST* results) {
  if (!object || (object->type != OT_BREP && object->type != OT_GROUP)) return 1;
  CNTR* out = sect_output_new();
  if (!out) return 0;
  const GeoToleranceScope tolerance(geo_tolerance);
  SECT_REQUEST req{*plane, out, results};
  const int r = sect_walk_candidate(object, &req);
  cntr_free_global_index();
  cntr_free(&out);
  return r == 0 ? 0 : 1;
}

int sect_bodies_by_plane(ENT_LIST* list, int slot, const CNTR_PLANE* plane, ENT_LIST* results) {
  lst_init(results);
  CNTR* out = sect_output_new();
  if (!out) return 0;
  const GeoToleranceScope tolerance(geo_tolerance);
  SECT_REQUEST req{*plane, out, results};
  int ok = 1;
  for (ENT_HEADER* e = list ? list->first : nullptr; e;) {
    ENT_HEADER* next = e->links[slot].next;
    if (sect_candidate(e)) {
      const int r = sect_walk_candidate(e, &req);
      if (r == 2) break;
      if (r == 0) {
        ok = 0;
        break;
      }
    }
    e = next;
  }
  cntr_free_global_index();
  cntr_free(&out);
  return ok;
}

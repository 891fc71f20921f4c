/*
 * Cutting subtracts one very large box, covering the half space in front of the plane, from each
 * listed object; section outlines come from separate plane section calls. The command asks for a
 * mode, a selection and a plane, gathers the results in a local list, and opens an undo step only
 * once that list holds something. Results enter the scene inside that step, and whatever is still
 * in the list at the end is destroyed.
 */
#include "commands/modelling/plane_cut.h"

#include <algorithm>
#include <cmath>

#include "commands/modelling/prim_frame.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/brep_section.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/surface/prim_make.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/scanner.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "scene/objops/objops.h"
#include "scene/solid/bool_walk.h"
#include "scene/undo/undo.h"
#include "ui/prompts/plane_prompt.h"
#include "ui/select/sel_prompt.h"

namespace {

constexpr std::int32_t kCutCommand = 1031;
constexpr std::int32_t kKwCut = 17392;
constexpr int kTxtFirst = 15917, kTxtPickCut = 15916, kTxtPickSection = 15571, kTxtPlane = 15663;
constexpr int kMsgNothing = 13508;
constexpr std::uint32_t kFirstFlags = 1520;

// The box that fills the half space in front of the plane over the scene:
// a cube ten times the scene's diagonal standing on the plane, centred under
// the scene's centre. Null when it cannot be made.
ENT_HEADER* half_space_box(const double plane[4], ENT_LIST* list, int slot) {
  // A low x above the high x marks empty extents. When the scene gives none, the box is gathered
  // from the listed objects, and if that stays empty too there is nothing to size the cutter by.
  D_POINT lo, hi;
  if (!obj_extents(nullptr, &lo, &hi) || lo.x > hi.x) {
    lo = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
    hi = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
    for (ENT_HEADER* e = list->first; e; e = e->links[slot].next) {
      D_POINT a, b;
      if (obj_extents(e, &a, &b)) vec3_bbox_extend(&a, &lo, &hi), vec3_bbox_extend(&b, &lo, &hi);
    }
    if (lo.x > hi.x) return nullptr;
  }
  // The floor of 1 keeps the cutter from collapsing when the extents are a single point: diagonal
  // 0 gives side 10, diagonal 3 gives side 30.
  const double side = 10 * std::max(vec3_distance(&lo, &hi), 1.0);
  const D_POINT n{plane[0], plane[1], plane[2]};
  const D_POINT centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  // Signed distance of the centre from the plane, which needs a unit normal. With plane (0, 0, 1,
  // -5) and centre (0, 0, 8) it is 3, so the base lands at z = 5, on the plane.
  const double off = vec3_dot(&n, &centre) + plane[3];
  const D_POINT base{centre.x - off * n.x, centre.y - off * n.y, centre.z - off * n.z};
  const D_POINT top{base.x + n.x, base.y + n.y, base.z + n.z};
  MAT4 frame;
  if (!prim_frame_along(&base, &top, nullptr, &frame)) return nullptr;
  const double dims[3] = {side, side, side};
  ENT_HEADER* box = prim_create_body(1, dims, nullptr);
  if (!box) return nullptr;
  MAT4 place;
  mat4_identity(&place);
  // Shifts by half a side in x and y only: the box is centred on the frame's origin while its
  // bottom stays on the plane. The shift has to act before the frame turns the box.
  const D_POINT shift{-side / 2, -side / 2, 0};
  mat4_translate(&place, &shift);
  mat4_premultiply(&place, &frame);
  obj_transform_tree(box, &place);
  return box;
}

// The first body in an object's tree, depth first; null when none.
ENT_HEADER* first_body(ENT_HEADER* object) {
  if (!object) return nullptr;
  if (object->type == OT_BREP) return object;
  if (object->type != OT_GROUP && object->type != OT_PATH) return nullptr;
  for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(object)->members.first; m; m = m->links[0].next)
    if (ENT_HEADER* b = first_body(m)) return b;
  return nullptr;
}

int takes_bodies(ENT_HEADER* object) { return object->type == OT_BREP || object->type == OT_GROUP; }

// Moves every object of from (slot 0) to the end of to.
void move_all(ENT_LIST* from, ENT_LIST* to) {
  // Restarts from the head each time, because removing an object changes the links a plain walk
  // would follow.
  while (ENT_HEADER* e = from->first) {
    lst_remove(from, e);
    lst_append(to, e);
  }
}

}  // namespace

int obj_plane_cut(ENT_LIST* list, int slot, const double plane[4], ENT_LIST* out, PlaneCutFilterFn first,
                  PlaneCutFilterFn second) {
  ENT_HEADER* box = half_space_box(plane, list, slot);
  if (!box) return 0;
  const CNTR_PLANE cut{plane[0], plane[1], plane[2], plane[3]};
  int ok = 1;
  for (ENT_HEADER* e = list->first; e && ok; e = e->links[slot].next) {
    if (!first || first(e)) {
      const int r = bool_apply_to_object(e, box, BOOL_DIFFERENCE, out);
      // A result of 2 ends the walk at once, and this object's section is skipped as well.
      if (r == 2) ok = 0;
    }
    if (ok && second && second(e)) {
      ENT_LIST sections;
      lst_init(&sections);
      sect_body_by_plane(e, &cut, &sections);
      move_all(&sections, out);
    }
  }
  obj_destroy(box, nullptr);
  return ok;
}

// A root without any body passes, since only a first body whose open field is 2 turns the object
// down.
ENT_HEADER* sel_root_cuttable(ENT_HEADER* object) {
  ENT_HEADER* root = obj_root(object);
  const ENT_HEADER* body = first_body(root);
  return body && ent_data_as<BREP_DATA>(body)->open == 2 ? nullptr : root;
}

int cmd_section_by_plane() {
  static constexpr std::int32_t kKeys[] = {kKwCut, IDLIST_END};
  const int first = req_ask(kKeys, kKeys, txt_load(kTxtFirst), kFirstFlags);
  bool cutting = false;
  // The keyword chooses cutting; the three other accepted answers leave sectioning chosen, and
  // anything else ends the command with that answer.
  if (first == REQ_KEYWORD && inp_answer.chosen_id == kKwCut)
    cutting = true;
  else if (first != REQ_DONE && first != REQ_SECOND && first != REQ_EMPTY)
    return first;

  sel_reset_request();
  sel_req.root_finder = &sel_root_cuttable;
  const int picked = sel_select_objects_simple(0, nullptr, txt_load(cutting ? kTxtPickCut : kTxtPickSection));
  if (picked != REQ_LABEL) {
    sel_unhighlight_all();
    return picked;
  }
  D_POINT box[2];
  // With no extents to offer, the prompt gets a box shrunk to the origin rather than unset points.
  if (!list_extents_tr(&scene_state.scene_selection, nullptr, &box[0], &box[1])) box[0] = box[1] = D_POINT{0, 0, 0};
  double plane[4] = {0, 0, 1, 0};
  const int asked = inp_plane_prompt(nullptr, nullptr, txt_load(kTxtPlane), plane, nullptr, 1, cutting ? 1 : 0, box);
  sel_unhighlight_all();
  if (asked != REQ_LABEL) return asked;

  ENT_LIST made;
  lst_init(&made);
  int result = 0;
  if (cutting) {
    // The null first filter cuts everything selected, while the second limits section outlines to
    // bodies and groups. The return value is not used, so pieces made before a stop are still
    // grouped.
    obj_plane_cut(&scene_state.scene_selection, 1, plane, &made, nullptr, &takes_bodies);
    if (made.first) {
      undo_begin_step(kCutCommand);
      ENT_HEADER* group = omod_group_take(&made);
      if (group) {
        auto* g = ent_data_as<GROUP_DATA>(group);
        obj_extents(group, &g->box[0], &g->box[1]);
        obj_set_modified(group);
        obj_add_to_scene(group);
        undo_note_added(group);
        obj_store_output(group);
        result = 3;
      }
      undo_commit_step();
    }
  } else {
    const CNTR_PLANE cut{plane[0], plane[1], plane[2], plane[3]};
    sect_bodies_by_plane(&scene_state.scene_selection, 1, &cut, &made);
    if (made.first) {
      undo_begin_step(kCutCommand);
      // Each section goes into the scene as its own object, all within one undo step, so a single
      // undo covers them together.
      while (ENT_HEADER* e = made.first) {
        lst_remove(&made, e);
        obj_set_modified(e);
        obj_add_to_scene(e);
        undo_note_added(e);
      }
      undo_commit_step();
      result = 3;
    }
  }
  obj_destroy_list(&made);
  if (!result) msg_show(kMsgNothing, nullptr, 2);
  return result;
}

void plane_cut_set_handlers() { cmd_set_handler(kCutCommand, &cmd_section_by_plane); }

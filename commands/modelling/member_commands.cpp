/*
 * Deletes or replaces one member inside a group, and turns the free boundary of a surface body
 * into paths. Deleting and replacing pick through a root finder, which decides what object of the
 * owner chain a click yields, and then change the scene inside one undo step that is cancelled on
 * failure. The border is made in stages: a walk over the body collects loose Lines in a new group,
 * chaining sorts them into Paths, and the group stays outside the scene until the user agrees to
 * keep it.
 */
#include "commands/modelling/member_commands.h"

#include <cstdint>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "geom/solid/cntr.h"
#include "geom/solid/solid_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "scene/blocks/selection.h"
#include "scene/drafting/drafting.h"
#include "scene/objops/objops.h"
#include "scene/select/select.h"
#include "scene/undo/undo.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr std::int32_t kMbDelete = 1080, kMbReplace = 1081, kMbBorder = 1073, kMbDone = 17002;
constexpr int kMbPromptDelete = 15888, kMbPromptReplace = 15889, kMbPromptBy = 15890, kMbPromptBorder = 34402;
constexpr int kMbMsgEmpty = 13112, kMbMsgLocked = 12678, kMbMsgText = 13001, kMbAskKeep = 5900, kMbPathCount = 5901;
constexpr std::uint16_t kMbReversed = ENT2_REVERSED_PATH;
constexpr int kMbPreviewColour = 252;

// Root of the member picked first, held here because a root finder receives only the object under
// test. It is set just for the second pick of cmd_replobjing and is null otherwise.
ENT_HEADER* g_mb_first_root = nullptr;

// Yields null for anything in the first member's own tree, so a member cannot be replaced by its
// own root or by a part of it.
ENT_HEADER* mb_not_first_root(ENT_HEADER* object) {
  ENT_HEADER* root = obj_root(object);
  return root == g_mb_first_root ? nullptr : root;
}

// Only a body that stands alone in the scene passes: one with an owner, one whose open mark is not
// 1 or one already selected gives null.
ENT_HEADER* mb_surface_unselected(ENT_HEADER* object) {
  if (!object || object->owner || object->type != OT_BREP) return nullptr;
  if (ent_data_as<BREP_DATA>(object)->open != 1 || (object->flags2 & ENT2_SELECTED)) return nullptr;
  return object;
}

// The corners start inside out, so the first point added becomes both of them: extending by (2, 3,
// 0) leaves minimum and maximum at (2, 3, 0).
void mb_box_empty(D_POINT box[2]) {
  box[0] = {1e35, 1e35, 1e35};
  box[1] = {-1e35, -1e35, -1e35};
}

// Every edge with one face only becomes a Line of the group.
int mb_collect_edges(ENT_HEADER* part, OMOD_WALK* walk) {
  // Answering 1 here passes over a part that has no contour to read; 0 is kept for a Line that
  // could not be made, which border_build takes as failure of the whole walk.
  if (part->type != OT_BREP || !solid_state.cntr_work) return 1;
  const CNTR* r = solid_state.cntr_work;
  if (!r->sides) return 1;
  auto* group = reinterpret_cast<ENT_HEADER*>(walk->user[0]);
  auto* d = ent_data_as<GROUP_DATA>(group);
  for (int e = 1; e <= r->ne; ++e) {
    const CNTR_EDGE& edge = r->edges[e];
    if (!edge.vstart && !edge.vend) continue;
    // An edge with a face on both sides is interior. Two squares sharing an edge have seven edges,
    // and the shared one is dropped, which leaves six Lines.
    if (r->sides[e].face_a && r->sides[e].face_b) continue;
    LINE_DATA l = {r->verts[edge.vstart], r->verts[edge.vend]};
    // The contour's vertices are used as they are unless the walk carries a transform; the box
    // below is extended with the final points, so it agrees with the Lines.
    if (walk->transform) {
      mat4_xform_point(walk->transform, &r->verts[edge.vstart], &l.start);
      mat4_xform_point(walk->transform, &r->verts[edge.vend], &l.end);
    }
    ENT_HEADER* line = ent_alloc_typed(OT_LINE, &l);
    if (!line) return 0;
    line->owner = group;
    vec3_bbox_extend(&l.start, &d->box[0], &d->box[1]);
    vec3_bbox_extend(&l.end, &d->box[0], &d->box[1]);
    lst_append_in_slot(0, &d->members, line);
  }
  return 1;
}

// Ends count as joined within geo_tolerance, since neighbouring edges may pass through slightly
// different coordinates.
bool mb_same(const D_POINT& a, const D_POINT& b) { return vec3_equal_tol(&a, &b, geo_tolerance) != 0; }

}  // namespace

ENT_HEADER* group_member_finder(ENT_HEADER* object) {
  if (!object || !object->owner) return nullptr;
  if (object->owner->type == OT_GROUP) return object;
  if (object->owner->type != OT_PATH) return nullptr;
  // Climbs through nested Paths until the owner is a Group. A Line in a Path in a Group therefore
  // yields the Path, and the commands act on the whole path instead of one segment.
  for (ENT_HEADER* e = object; e->owner; e = e->owner)
    if (e->owner->type == OT_GROUP) return e;
  return nullptr;
}

// Takes the first Line left as a seed and grows it at both ends until nothing more fits, then
// starts the next Path, so separate boundary loops end up in separate Paths. Each Line is moved,
// not copied, and its owner changes along with its list.
int border_chain_lines(ENT_HEADER* group) {
  auto* d = ent_data_as<GROUP_DATA>(group);
  ENT_LIST paths{};
  while (ENT_HEADER* first = d->members.first) {
    PATH_DATA pd{};
    mat4_identity(&pd.placement);
    mb_box_empty(pd.box);
    ENT_HEADER* path = ent_alloc_typed(OT_PATH, &pd);
    if (!path) {
      // The finished Paths go back beside the Lines not yet chained, so the group again owns
      // everything and destroying it loses nothing.
      while (ENT_HEADER* p = paths.first) {
        lst_remove_in_slot(0, &paths, p);
        lst_append_in_slot(0, &d->members, p);
      }
      return 0;
    }
    path->owner = group;
    lst_append_in_slot(0, &paths, path);
    auto* chain = &ent_data_as<PATH_DATA>(path)->members;
    lst_remove_in_slot(0, &d->members, first);
    first->owner = path;
    lst_append_in_slot(0, chain, first);
    // The two free ends of the chain: s is where its first Line begins and e is where its last
    // Line stops, both in the direction of the path.
    D_POINT s = ent_data_as<LINE_DATA>(first)->start, e = ent_data_as<LINE_DATA>(first)->end;
    // One pass can miss a Line whose neighbour is joined later, so passes repeat until the count
    // stands still. With 0-1 as the seed and 2-3, 1-2 waiting, the first pass joins only 1-2 and
    // the second joins 2-3.
    for (std::int32_t before = -1; before != d->members.count;) {
      before = d->members.count;
      for (ENT_HEADER* l = d->members.first; l;) {
        // Taken before the Line changes lists, because moving it rewrites its links.
        ENT_HEADER* next = l->links[0].next;
        const LINE_DATA& ld = *ent_data_as<LINE_DATA>(l);
        int where = 0;  // 1 prepended, 2 appended
        bool reversed = false;
        if (mb_same(ld.start, s)) {
          where = 1, reversed = true, s = ld.end;
        } else if (mb_same(ld.end, s)) {
          where = 1, s = ld.start;
        } else if (mb_same(ld.start, e)) {
          where = 2, e = ld.end;
        } else if (mb_same(ld.end, e)) {
          where = 2, reversed = true, e = ld.start;
        }
        if (where) {
          lst_remove_in_slot(0, &d->members, l);
          l->owner = path;
          if (reversed) l->flags2 |= kMbReversed;
          if (where == 1)
            lst_prepend_in_slot(0, chain, l);
          else
            lst_append_in_slot(0, chain, l);
        }
        l = next;
      }
    }
    // Its extents and its closed, flat and simple marks as any path's.
    group_update_extents(path);
  }
  // The member list is empty by now, so taking over the list of Paths drops nothing.
  d->members = paths;
  return 1;
}

int border_build(ENT_HEADER* body, ENT_HEADER** out) {
  *out = nullptr;
  GROUP_DATA gd{};
  mat4_identity(&gd.placement);
  mb_box_empty(gd.box);
  ENT_HEADER* group = ent_alloc_typed(OT_GROUP, &gd);
  if (!group) return 0;
  OMOD_WALK walk;
  omod_walk_init(&walk);
  // The walk hands its callback no other context, so the group travels as an integer in the first
  // user slot and mb_collect_edges casts it back.
  walk.user[0] = reinterpret_cast<std::intptr_t>(group);
  walk.element = &mb_collect_edges;
  if (!omod_walk_object(body, &walk) || !border_chain_lines(group)) {
    obj_destroy(group, nullptr);
    return 0;
  }
  *out = group;
  // This is the value of REQ_LABEL, which cmd_border compares against.
  return 3;
}

int border_preview(ENT_HEADER* group) {
  int drawn = 0;
  for (ENT_HEADER* path = ent_data_as<GROUP_DATA>(group)->members.first; path; path = path->links[0].next) {
    if (path->type != OT_PATH) continue;
    for (ENT_HEADER* l = ent_data_as<PATH_DATA>(path)->members.first; l; l = l->links[0].next) {
      if (l->type != OT_LINE) continue;
      const LINE_DATA* d = ent_data_as<LINE_DATA>(l);
      if (!inp_rubber_line_default(-1, &d->start, &d->end, kMbPreviewColour, kMbPreviewColour)) return -1;
      ++drawn;
    }
  }
  return drawn;
}

int cmd_delobjing() {
  if (!scene_state.scene_objects.count) {
    msg_show(kMbMsgEmpty, nullptr, 0);
    return 0;
  }
  sel_reset_request();
  sel_req.root_finder = &group_member_finder;
  ENT_HEADER* chosen = nullptr;
  int type = 0, picked = 0;
  const std::string prompt = txt_load(kMbPromptDelete);
  const int r = inp_pick_object(0, prompt.c_str(), nullptr, nullptr, 0, PICK_HIGHLIGHT, nullptr, &type, &chosen, &picked);
  if (r != REQ_LABEL || !chosen) return r;
  obj_unhighlight_redraw(chosen);
  // The layer test is made on the root, since the whole tree is exchanged below and not just the
  // member.
  ENT_HEADER* top = obj_root(chosen);
  if (model_seams.ent_on_flagged_layer && model_seams.ent_on_flagged_layer(top, 0)) {
    msg_show(kMbMsgLocked, nullptr, 0);
    return REQ_LABEL;
  }
  // A group left empty goes with its member.
  while (chosen->owner && chosen->owner->type == OT_GROUP && ent_data_as<GROUP_DATA>(chosen->owner)->members.count == 1)
    chosen = chosen->owner;
  undo_begin_step(kMbDelete);
  // The member is not cut out in place. It alone is put in the selection, the root is copied
  // without it, and the copy takes the root's place in the scene, so undo can bring back the old
  // tree whole. If the climb above reached the root, there is nothing to keep and the root is
  // simply deleted.
  if (chosen->owner) {
    sel_empty();
    sel_list_put(chosen);
    ENT_HEADER* copy = nullptr;
    const int copied = obj_copy_tree_unselected(top, &copy, 0, nullptr);
    sel_empty();
    if (!copied || !copy) {
      undo_cancel_step();
      return 0;
    }
    obj_delete_from_scene(top);
    lst_append_in_slot(0, &scene_state.scene_objects, copy);
    obj_set_modified(copy);
    obj_draw_tree(copy, 0);
    undo_note_added(copy);
  } else {
    obj_delete_from_scene(chosen);
  }
  undo_commit_step();
  return REQ_LABEL;
}

int cmd_replobjing() {
  if (!scene_state.scene_objects.count) {
    msg_show(kMbMsgEmpty, nullptr, 0);
    return 0;
  }
  // Adding the none type first empties the set, so that only bodies, groups and paths remain
  // allowed. The request is reset here as well, which is why the root finder is set after each
  // call.
  const auto allow = [] {
    sel_reset_request();
    bitset_add(&sel_req.allowed_types, omod_table.none);
    bitset_add_list(&sel_req.allowed_types, {OT_BREP, OT_GROUP, OT_PATH});
  };
  allow();
  sel_req.root_finder = &group_member_finder;
  ENT_HEADER* member = nullptr;
  int type = 0, picked = 0;
  std::string prompt = txt_load(kMbPromptReplace);
  int r = inp_pick_object(0, prompt.c_str(), nullptr, nullptr, 0, PICK_HIGHLIGHT, nullptr, &type, &member, &picked);
  if (r != REQ_LABEL || !member) return r;
  allow();
  g_mb_first_root = obj_root(member);
  sel_req.root_finder = &mb_not_first_root;
  ENT_HEADER* by = nullptr;
  prompt = txt_load(kMbPromptBy);
  r = inp_pick_object(0, prompt.c_str(), nullptr, nullptr, 0, PICK_HIGHLIGHT, nullptr, &type, &by, &picked);
  g_mb_first_root = nullptr;
  // The member stays highlighted while its replacement is asked for, and this comes before the
  // result is tested so that a cancelled pick clears it too.
  obj_unhighlight_redraw(member);
  if (r != REQ_LABEL || !by) return r;
  obj_unhighlight_redraw(by);
  undo_begin_step(kMbReplace);
  ENT_HEADER* targets[1] = {member};
  ENT_HEADER* replacements[1] = {by};
  // By a copy: the replacement itself leaves the scene, so no object is in two lists.
  const REPLACE_REQUEST request{targets, replacements, 1, 1, REPLACE_KEEP};
  if (obj_replace_members(&request))
    undo_commit_step();
  else
    undo_cancel_step();
  return r;
}

int cmd_border() {
  sel_reset_request();
  sel_req.root_finder = &mb_surface_unselected;
  static const std::int32_t list[] = {kMbDone, IDLIST_END};
  ENT_HEADER* body = nullptr;
  int type = 0, picked = 0;
  const std::string prompt = txt_load(kMbPromptBorder);
  int r = inp_pick_object(0, prompt.c_str(), list, list, 0, 0, nullptr, &type, &body, &picked);
  if (r != REQ_LABEL || !body) return r;
  ENT_HEADER* group = nullptr;
  r = border_build(body, &group);
  if (r != REQ_LABEL) return r;
  border_preview(group);
  const std::string count = std::string(txt_load(kMbPathCount)) + ": " +
                            std::to_string(ent_data_as<GROUP_DATA>(group)->members.count);
  msg_show(kMbMsgText, count.c_str(), 1);
  int keep = 1;
  r = req_ask_yes_no(&keep, txt_load(kMbAskKeep), 0, 0, 0, nullptr, 0);
  // Until here the group is in neither the scene nor the undo record, so a refusal or a cancelled
  // question only has to destroy it.
  if (r == REQ_LABEL && keep) {
    undo_begin_step(kMbBorder);
    obj_set_modified(group);
    obj_add_to_scene(group);
    undo_note_added(group);
    undo_commit_step();
    obj_store_output(group);
  } else {
    obj_destroy(group, nullptr);
  }
  return r;
}

void member_commands_set_handlers() {
  cmd_set_handler(kMbDelete, &cmd_delobjing);
  cmd_set_handler(kMbReplace, &cmd_replobjing);
  cmd_set_handler(kMbBorder, &cmd_border);
}

/*
 * Makes composites out of selected objects, moves objects into and out of them and takes them
 * apart. Objects change hands by relinking: the scene's objects and a composite's members both
 * hang on link slot 0, so an object is in one of the two, while the selection chain runs through
 * slot 1 and may overlap either. Group, add and extract copy the selection into a vector before
 * they relink anything. The questions come before the undo step is opened, and from then on each
 * way out commits or cancels it.
 */
#include "commands/construct/group_commands.h"

#include <cstdint>
#include <vector>

#include "core/app/break_check.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/contour_explode.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "scene/blocks/block_insert.h"
#include "scene/frameobj/frame_items.h"
#include "scene/objops/objgroup.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

namespace {

// The command numbers serve again as codes of the undo steps, so a handler and its step share one
// constant.
constexpr std::int32_t kGrGroup = 43, kGrAdd = 30, kGrExtract = 29, kGrExplode = 23;
constexpr std::int32_t kGrNested = 17405;
constexpr int kGrPromptSelect = 16039, kGrPromptMembers = 16040, kGrPromptGroup = 34400, kGrPromptExplode = 34401;
constexpr int kGrMsgNothing = 13113, kGrMsgGone = 13141, kGrMsgMade = 13142, kGrMsgAdded = 13143,
              kGrMsgExtracted = 13144, kGrMsgBreak = 13003, kGrMsgLocked = 12678;
// Worn by the opened group while extract asks for members; the group's own colour is put back
// afterwards.
constexpr int kGrExtractColour = 242;
constexpr std::uint32_t kGrAfterChange = 0x80;

// The target of add: neither it nor anything holding it may join it.
ENT_HEADER* g_gr_target = nullptr;

// The walk starts at the object itself, so a group answers with itself and a member with the
// innermost group around it, not the outermost. Null when no group holds it.
ENT_HEADER* gr_nearest_group(ENT_HEADER* object) {
  for (ENT_HEADER* e = object; e; e = e->owner)
    if (e->type == OT_GROUP) return e;
  return nullptr;
}

// With the target A inside group B, a pick on another member of B has the root B, which lies on
// A's chain of owners and is refused; otherwise A would end up inside itself. Without a target
// this is the plain root.
ENT_HEADER* gr_root_not_target(ENT_HEADER* object) {
  ENT_HEADER* root = obj_root(object);
  if (!root || !g_gr_target) return root;
  for (ENT_HEADER* e = g_gr_target; e; e = e->owner)
    if (e == root) return nullptr;
  return root;
}

// An inside-out box, so that the first point taken in sets both corners.
void gr_box_reset(COMPOSITE_DATA* d) {
  d->box[0] = {1e35, 1e35, 1e35};
  d->box[1] = {-1e35, -1e35, -1e35};
}

// The box is in the composite's own coordinates, so the member is measured through the inverse of
// the placement: where that shifts x by 10, a member from x 12 to 15 extends the box by 2 to 5. A
// placement without an inverse counts as the identity, and a member without extents leaves the box
// alone.
void gr_box_add(COMPOSITE_DATA* d, ENT_HEADER* member) {
  MAT4 to_member;
  if (!mat4_invert(&d->placement, &to_member)) mat4_identity(&to_member);
  D_POINT lo, hi;
  if (!obj_extents_tr(member, &lo, &hi, &to_member)) return;
  vec3_bbox_extend(&lo, &d->box[0], &d->box[1]);
  vec3_bbox_extend(&hi, &d->box[0], &d->box[1]);
}

// Goes by the flag at the time of the call, so extract has to restore it first.
void gr_redraw(ENT_HEADER* group) {
  if (group->flags & kGrAfterChange)
    obj_draw_tree(group, 0);
  else
    obj_redraw_in_color(group, OBJ_CODE_OWN_COLOUR);
}

// The group to fill or empty: 17405 switches to nested groups and asks again.
int gr_pick_group(int highlight, ENT_HEADER** group) {
  static const std::int32_t keys[] = {kGrNested, IDLIST_END};
  bool nested = false;
  for (;;) {
    sel_reset_request();
    bitset_add(&sel_req.allowed_types, omod_table.none);
    bitset_add(&sel_req.allowed_types, OT_GROUP);
    if (nested) sel_req.root_finder = &gr_nearest_group;
    int type = 0, picked = 0;
    *group = nullptr;
    const std::string prompt = txt_load(kGrPromptGroup);
    const int r = inp_pick_object(0, prompt.c_str(), nullptr, nested ? nullptr : keys, 0, highlight, nullptr, &type,
                                  group, &picked);
    // The keyword is offered and accepted only in the first pass, so the question is put at most
    // twice.
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kGrNested && !nested) {
      nested = true;
      continue;
    }
    if (r == REQ_DONE) msg_show(kGrMsgNothing, nullptr, 1);
    // Turned into 0 so that a caller seeing REQ_LABEL can use the group without checking it again.
    if (r == REQ_LABEL && (!*group || (*group)->type != OT_GROUP)) return 0;
    return r;
  }
}

// A snapshot in selection order: the commands take objects out of the chain while they go through
// them, which would break a walk along its links.
std::vector<ENT_HEADER*> gr_selection() {
  std::vector<ENT_HEADER*> out;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) out.push_back(e);
  return out;
}

// With the seam empty nothing counts as locked.
bool gr_locked(ENT_HEADER* e) { return model_seams.ent_on_flagged_layer && model_seams.ent_on_flagged_layer(e, 0); }

// Every object of the list joins the scene as added and is drawn.
void gr_adopt(ENT_LIST* pieces) {
  // Each piece is unlinked before it is appended, because both lists use the links of slot 0.
  while (ENT_HEADER* p = pieces->first) {
    lst_remove_in_slot(0, pieces, p);
    lst_append_in_slot(0, &scene_state.scene_objects, p);
    undo_note_added(p);
    obj_draw_tree(p, 0);
  }
}

// A path or group comes apart through a copy, so that undo brings back the
// object itself; the copy's members take its properties by the switches.
bool gr_explode_composite(ENT_HEADER* object) {
  ENT_HEADER* copy = nullptr;
  if (!obj_copy_tree(object, &copy, 0, nullptr) || !copy) return false;
  copy->owner = nullptr;
  // Marks the end of the scene before the copy goes in. What dissolving leaves behind this mark is
  // new and is noted as added; with an empty scene the walk starts at the first object.
  ENT_HEADER* last = scene_state.scene_objects.last;
  lst_append_in_slot(0, &scene_state.scene_objects, copy);
  obj_erase(object);
  obj_group_dissolve(copy, 0);
  for (ENT_HEADER* e = last ? last->links[0].next : scene_state.scene_objects.first; e; e = e->links[0].next)
    undo_note_added(e);
  // Deleted only after the walk: the mark may be this very object, and its link must still lead to
  // the new ones.
  return obj_delete_from_scene(object) != 0;
}

bool gr_explode_pieces(ENT_HEADER* object) {
  ENT_LIST pieces{};
  const int made = object->type == OT_FRAME ? frame_explode(object, &pieces) : cnt_explode_polyline(object, &pieces);
  if (!made) {
    obj_destroy_list(&pieces);
    return false;
  }
  // The pieces stay outside the scene until the original is gone, so a failure up to here only has
  // to destroy them.
  if (!obj_delete_from_scene(object)) {
    obj_destroy_list(&pieces);
    return false;
  }
  gr_adopt(&pieces);
  return true;
}

void gr_drop_selection() {
  sel_unhighlight_all();
  while (ENT_HEADER* e = scene_state.scene_selection.first) sel_list_take(e);
}

}  // namespace

int cmd_group() {
  sel_reset_request();
  int r = sel_pick_objects_prompt(txt_load(kGrPromptSelect));
  if (r != REQ_LABEL) {
    sel_unhighlight_all();
    return r;
  }
  const std::vector<ENT_HEADER*> chosen = gr_selection();
  // No undo step is open yet, so there is nothing to cancel.
  if (chosen.empty()) return REQ_DONE;
  undo_begin_step(kGrGroup);
  GROUP_DATA data{};
  mat4_identity(&data.placement);
  ENT_HEADER* group = ent_alloc_typed(OT_GROUP, &data);
  if (!group) {
    gr_drop_selection();
    undo_cancel_step();
    return 0;
  }
  obj_set_modified(group);
  // Members stay in model coordinates: the group's placement is the identity,
  // so that undo, which only relinks them, finds them where they were.
  for (ENT_HEADER* e : chosen) {
    sel_list_take(e);
    obj_erase(e);
    obj_attach_to_group(group, e);
  }
  auto* d = ent_data_as<GROUP_DATA>(group);
  D_POINT lo, hi;
  // Without extents the group has no box and is given up: its members go back to the end of the
  // scene's list before the empty group is destroyed, or they would be lost with it.
  if (!obj_extents(group, &lo, &hi)) {
    // Give the members back as they were.
    while (ENT_HEADER* m = d->members.first) {
      omod_member_take_out(group, m);
      lst_append_in_slot(0, &scene_state.scene_objects, m);
      obj_draw_tree(m, 0);
    }
    obj_destroy(group, nullptr);
    undo_cancel_step();
    return 0;
  }
  // Model extents can be stored directly because the placement is the identity.
  d->box[0] = lo;
  d->box[1] = hi;
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  obj_redraw_in_color(group, OBJ_CODE_OWN_COLOUR);
  undo_note_main_object(group);
  undo_commit_step();
  model_mark_modified();
  obj_store_output(group);
  msg_show(kGrMsgMade, nullptr, 1);
  return REQ_LABEL;
}

int cmd_add() {
  ENT_HEADER* group = nullptr;
  int r = gr_pick_group(PICK_HIGHLIGHT, &group);
  if (r != REQ_LABEL) return r;
  sel_reset_request();
  // Set only while the question runs, since the root finder has no other way to learn the target.
  g_gr_target = group;
  sel_req.root_finder = &gr_root_not_target;
  r = inp_select_objects_default(txt_load(kGrPromptSelect));
  g_gr_target = nullptr;
  const std::vector<ENT_HEADER*> chosen = gr_selection();
  if (r != REQ_LABEL || chosen.empty()) {
    if (r == REQ_DONE || (r == REQ_LABEL && chosen.empty())) msg_show(kGrMsgNothing, nullptr, 1);
    obj_clear_mark_flags(group);
    obj_unhighlight_redraw(group);
    sel_unhighlight_all();
    // A confirmed but empty selection is reported as REQ_DONE, not as success.
    return r == REQ_LABEL ? REQ_DONE : r;
  }
  undo_begin_step(kGrAdd);
  // Must come before the loop, which empties the selection this call is given.
  undo_note_object_list(UNDO_MAIN_MOVED_IN, &scene_state.scene_selection, group);
  auto* d = ent_data_as<COMPOSITE_DATA>(group);
  // The members and the box grow in a copy that is written back whole. The objects' links change
  // at once, so the group's own list head is out of date until then and must not be read. The old
  // box is the starting value, as adding can only enlarge it.
  COMPOSITE_DATA work = *d;
  for (ENT_HEADER* e : chosen) {
    sel_list_take(e);
    gr_box_add(&work, e);
    obj_erase(e);
    lst_remove_in_slot(0, &scene_state.scene_objects, e);
    obj_clear_mark_flags(e);
    e->owner = group;
    lst_append_in_slot(0, &work.members, e);
    undo_note_changed(e);
  }
  *d = work;
  obj_clear_mark_flags(group);
  gr_redraw(group);
  obj_set_modified(group);
  undo_commit_step();
  model_mark_modified();
  msg_show_number(kGrMsgAdded, static_cast<long>(chosen.size()));
  return REQ_LABEL;
}

int cmd_extract() {
  ENT_HEADER* group = nullptr;
  int r = gr_pick_group(0, &group);
  if (r != REQ_LABEL) return r;
  auto* d = ent_data_as<COMPOSITE_DATA>(group);
  const std::uint8_t colour = group->colour;
  // Colour and flag are altered for the time of the question and put back below whether or not
  // anything is taken.
  const std::uint32_t after_change = group->flags & kGrAfterChange;
  group->colour = kGrExtractColour;
  if (after_change) {
    group->flags &= ~kGrAfterChange;
    obj_draw_tree(group, 0);
  }
  for (ENT_HEADER* m = d->members.first; m; m = m->links[0].next) obj_highlight(m);
  sel_reset_request();
  sel_state.sel_open_container = group;
  sel_req.root_finder = &obj_member_in_container;
  while (ENT_HEADER* e = scene_state.scene_selection.first) sel_list_take(e);
  r = inp_select_objects_default(txt_load(kGrPromptMembers));
  sel_state.sel_open_container = nullptr;
  std::vector<ENT_HEADER*> chosen;
  for (ENT_HEADER* e : gr_selection())
    if (e->owner == group) chosen.push_back(e);
  while (ENT_HEADER* e = scene_state.scene_selection.first) sel_list_take(e);
  const bool taken = r == REQ_LABEL && !chosen.empty();
  COMPOSITE_DATA work = *d;
  if (taken) {
    undo_begin_step(kGrExtract);
    const int total = work.members.count;
    // Taking 3 of 5 members, or all 5 of a nested group, is noted as a list plus each moved
    // member. Taking all 5 of a top-level group removes the group too and is noted on the group
    // alone. The list passed here carries just the count, no objects.
    if (static_cast<int>(chosen.size()) < total || group->owner) {
      ENT_LIST list{};
      list.count = static_cast<std::int32_t>(chosen.size());
      undo_note_object_list(UNDO_MAIN_MOVED_OUT, &list, group);
    } else {
      undo_note_attr_change(kGrExtract, group);
    }
    const bool listed = static_cast<int>(chosen.size()) < total || group->owner;
    for (ENT_HEADER* m : chosen) {
      obj_clear_mark_flags(m);
      lst_remove_in_slot(0, &work.members, m);
      // Also out of a nested group a member goes straight to the top level of the scene.
      m->owner = nullptr;
      lst_append_in_slot(0, &scene_state.scene_objects, m);
      if (listed) undo_note_changed(m);
      obj_redraw_in_color(m, OBJ_CODE_OWN_COLOUR);
    }
    // A box cannot be shrunk by one member, so it is built anew from those that stay.
    gr_box_reset(&work);
  }
  // Runs also when nothing was taken, to remove the marks the highlighting left. It walks the
  // copy, whose list head is the current one.
  for (ENT_HEADER* m = work.members.first; m; m = m->links[0].next) {
    if (taken) gr_box_add(&work, m);
    if (after_change) obj_erase(m);
    obj_clear_mark_flags(m);
  }
  if (taken) *d = work;
  group->colour = colour;
  group->flags |= after_change;
  if (taken && !work.members.count) {
    obj_erase(group);
    // Only a top-level group is linked in the scene's list.
    if (!group->owner) lst_remove_in_slot(0, &scene_state.scene_objects, group);
    undo_commit_step();
    model_mark_modified();
    msg_show(kGrMsgGone, nullptr, 1);
    return r;
  }
  gr_redraw(group);
  if (taken) {
    obj_set_modified(group);
    undo_commit_step();
    model_mark_modified();
    msg_show_number(kGrMsgExtracted, static_cast<long>(chosen.size()));
  } else if (r == REQ_DONE || r == REQ_LABEL) {
    msg_show(kGrMsgNothing, nullptr, 1);
  }
  return r;
}

int cmd_explode() {
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types, {OT_PATH, OT_GROUP, OT_INSERT, OT_FRAME, OT_POLYLINE});
  const int r = inp_select_objects_default(txt_load(kGrPromptExplode));
  if (r != REQ_LABEL) return r;
  while (ENT_HEADER* o = scene_state.scene_selection.first) {
    // Tested between objects, before a step is opened. Each object has its own undo step, so those
    // already exploded stay so when the command stops here.
    if (user_break_check() || gr_locked(o)) {
      msg_show(gr_locked(o) ? kGrMsgLocked : kGrMsgBreak, nullptr, 0);
      gr_drop_selection();
      return 0;
    }
    obj_unhighlight_redraw(o);
    // Taken off the selection before it is deleted; this also moves the loop on when an insert is
    // skipped.
    sel_list_take(o);
    undo_begin_step(kGrExplode);
    bool done = false;
    if (o->type == OT_PATH || o->type == OT_GROUP) {
      done = gr_explode_composite(o);
    } else if (o->type == OT_INSERT) {
      // Three outcomes: 0 cancels this step and goes on with the next object, 3 is success, and
      // any other value keeps what was done by committing the step, then ends the command.
      const int x = insert_explode(o);
      if (x == 0) {
        undo_cancel_step();
        continue;
      }
      done = x == 3;
      if (!done) {
        undo_commit_step();
        gr_drop_selection();
        return 0;
      }
    } else {
      done = gr_explode_pieces(o);
    }
    if (!done) {
      undo_cancel_step();
      gr_drop_selection();
      return 0;
    }
    undo_commit_step();
    model_mark_modified();
  }
  msg_show(kGrMsgGone, nullptr, 1);
  return REQ_LABEL;
}

void group_commands_set_handlers() {
  cmd_set_handler(kGrGroup, &cmd_group);
  cmd_set_handler(kGrAdd, &cmd_add);
  cmd_set_handler(kGrExtract, &cmd_extract);
  cmd_set_handler(kGrExplode, &cmd_explode);
}

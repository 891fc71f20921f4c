/*
 * Runs the delete command in one of two ways, chosen by a user setting. Normally the user gathers
 * a selection first and delete_selection then removes it inside one undo step. With the on-pick
 * setting the step is opened before the prompt, and callbacks hung on the shared sel_req remove
 * objects while the prompt is still running. Both ways change the scene's object and selection
 * lists, and both empty the selection before the undo step is closed. The extents are reset at the
 * end if the scene has become empty.
 */
#include "commands/construct/delete_command.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/modelling/objinfo_commands.h"
#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "scene/describe/obj_describe.h"
#include "scene/objops/objops.h"
#include "scene/blocks/selection.h"
#include "scene/undo/undo.h"
#include "ui/select/sel_prompt.h"

namespace {

constexpr std::int32_t kDlCommand = 11;
constexpr int kDlPrompt = 16038, kDlMsgEmpty = 13112, kDlMsgLocked = 12678;
constexpr int kDlHoverTexts = 5395, kDlNone = 15830, kDlNoneField = 1;
constexpr int kDlLabelSize = 260;
constexpr std::uint8_t kDlByLayer = 242;

bool dl_locked(ENT_HEADER* e) { return model_seams.ent_on_flagged_layer && model_seams.ent_on_flagged_layer(e, 0); }

int dl_member_count(ENT_HEADER* group) { return ent_data_as<COMPOSITE_DATA>(group)->members.count; }

// A group whose every member is selected takes their place in the selection.
void dl_complete_groups() {
  // Swapping members for their group alters the list being walked, so the scan starts again after
  // a swap and ends with a pass that finds none. The rerun also handles nesting: once an inner
  // group is in the selection it counts as a selected member of its own owner, which may now be
  // complete too.
  for (bool changed = true; changed;) {
    changed = false;
    for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) {
      ENT_HEADER* group = e->owner;
      if (!group || group->type != OT_GROUP) continue;
      std::vector<ENT_HEADER*> members;
      for (ENT_HEADER* s = scene_state.scene_selection.first; s; s = s->links[1].next)
        if (s->owner == group) members.push_back(s);
      if (static_cast<int>(members.size()) != dl_member_count(group)) continue;
      for (ENT_HEADER* m : members) sel_list_take(m);
      sel_list_put(group);
      changed = true;
      break;
    }
  }
}

// The object's label: the furniture module's first, else the core's description.
std::string dl_label(ENT_HEADER* object) {
  char label[kDlLabelSize] = {};
  // Answers 1 to 3 are taken to mean that the hook filled the buffer, and the last byte is zeroed
  // in case it used the whole of it. Other answers fall through to obj_describe, which writes to
  // the same buffer.
  if (const auto hook = hook_get<int (*)(ENT_HEADER*, int, char*)>(HOOK_OBJECT_LABEL)) {
    const int answer = hook(object, 0, label);
    if (answer >= 1 && answer <= 3) {
      label[kDlLabelSize - 1] = '\0';
      return label;
    }
  }
  obj_describe(label, sizeof label, object);
  return label;
}

// The selection prompt's undo of a pick: a deleted object comes back.
int dl_pick_taken_back(ENT_HEADER* object) {
  // An object refused by delete_picked_object has no removal to undo, so for it just the highlight
  // is cleared.
  if (!undo_unremove_object(object)) obj_unhighlight_redraw(object);
  return 1;
}

int dl_delete_on_pick() {
  // The step has to be open before the prompt runs, because delete_picked_object notes its
  // removals in it during the prompt.
  undo_begin_step(kDlCommand);
  sel_reset_request();
  sel_set_pick_filter(&delete_hover_text);
  sel_req.mode = SEL_MODE_IMMEDIATE;
  sel_req.on_select = &delete_picked_object;
  sel_req.on_unselect = &dl_pick_taken_back;
  const int r = sel_select_objects_simple(0, nullptr, txt_load(kDlPrompt));
  // sel_req outlives this prompt, so the mode and both callbacks are put back to keep deletion
  // from staying tied to a later selection.
  sel_req.mode = SEL_MODE_NORMAL;
  sel_req.on_select = nullptr;
  sel_req.on_unselect = nullptr;
  // The picked objects are out of the scene (or stayed, refused): none stays selected.
  while (ENT_HEADER* e = scene_state.scene_selection.first) sel_list_take(e);
  // A prompt that ended normally but whose picks were all refused or taken back has nothing in the
  // record, so the step is cancelled rather than committed empty.
  if (r == REQ_LABEL && undo_current_record()->removed.count)
    undo_commit_step();
  else
    undo_cancel_step();
  return r;
}

}  // namespace

void delete_picked_object(ENT_HEADER* object) {
  if (dl_locked(object)) {
    msg_show(kDlMsgLocked, nullptr, 0);
    obj_unhighlight_redraw(object);
    return;
  }
  // The object is taken off the scene list and handed to the open undo step, not destroyed, which
  // lets dl_pick_taken_back bring it back.
  obj_erase(object);
  lst_remove_in_slot(0, &scene_state.scene_objects, object);
  undo_note_removed(object);
  model_mark_modified();
}

std::string delete_hover_lines(ENT_HEADER* object) {
  char layer[LAYER_NAME_SIZE + 64];
  objinfo_layer_name(object, layer, sizeof layer);
  // Colour 242 is shown as a word from the text resources; other colours are shown as their
  // number.
  const std::string colour =
      object->colour == kDlByLayer ? txt_res_field(kDlNone, kDlNoneField) : std::to_string(object->colour);
  // Each field copied before the next load reuses the buffer.
  const std::string layer_label = txt_res_field(kDlHoverTexts, 1);
  const std::string colour_label = txt_res_field(kDlHoverTexts, 2);
  return dl_label(object) + "\r\n" + layer_label + layer + "\r\n" + colour_label + colour;
}

int delete_hover_text(int x, int y, void* picked, int flag) {
  if (flag != 1 || !picked) return 1;
  ENT_HEADER* object = static_cast<ENT_HEADER**>(picked)[0];
  if (!object) return 1;
  const std::string text = delete_hover_lines(object);
  // Half the pick aperture plus 3 keeps the text clear of the aperture: an aperture of 10 shifts
  // it by 8 in x and y.
  const int h = inp_pick_aperture() / 2 + 3;
  return view_draw_overlay_text(x + h, y + h, 0, text.c_str());
}

void scene_extents_reset(int add_default) {
  if (scene_state.scene_objects.count) return;
  // The box is turned inside out, with its low corner above its high one, so the first point added
  // replaces both corners.
  scene_state.scene_extents[0] = {1e35, 1e35, 1e35};
  scene_state.scene_extents[1] = {-1e35, -1e35, -1e35};
  if (add_default) {
    const D_POINT lo = {-100, -100, -100}, hi = {100, 100, 100};
    scene_extents_add(&lo, &hi);
  }
}

int delete_selection() {
  // Objects on a protected layer stay, with one message.
  bool locked = false;
  // The next link is read before the object can leave the selection, since leaving it changes the
  // links.
  for (ENT_HEADER* e = scene_state.scene_selection.first; e;) {
    ENT_HEADER* next = e->links[1].next;
    if (dl_locked(e)) {
      sel_list_take(e);
      obj_unhighlight_redraw(e);
      locked = true;
    }
    e = next;
  }
  if (locked) msg_show(kDlMsgLocked, nullptr, 0);
  // This comes after the locked objects have left the selection, so a group with a locked direct
  // member counts as partly selected and is rebuilt with that member kept.
  dl_complete_groups();
  std::vector<ENT_HEADER*> owners;
  int done = 0;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e;) {
    ENT_HEADER* next = e->links[1].next;
    ENT_HEADER* root = obj_root(e);
    // A top-level object is deleted at once. For a member its root is noted, and noted once
    // however many of its members are selected, so it is rebuilt a single time.
    if (!root || root == e) {
      sel_list_take(e);
      done += obj_delete_from_scene(e);
    } else if (std::find(owners.begin(), owners.end(), root) == owners.end()) {
      // A member stays selected: the rebuild of its top owner leaves it out.
      owners.push_back(root);
    }
    e = next;
  }
  for (ENT_HEADER* owner : owners) {
    ENT_HEADER* rebuilt = nullptr;
    // The copy must be made while the members are still selected, because the selection decides
    // what it leaves out. It joins the scene after the old owner has gone, and is destroyed if
    // that deletion fails.
    if (obj_copy_tree_unselected(owner, &rebuilt, 0, nullptr) && rebuilt) {
      if (obj_delete_from_scene(owner)) {
        lst_append(&scene_state.scene_objects, rebuilt);
        undo_note_added(rebuilt);
        obj_set_modified(rebuilt);
        ++done;
        continue;
      }
      obj_destroy(rebuilt, nullptr);
    }
    // A group that cannot be rebuilt stays as it was.
  }
  while (ENT_HEADER* e = scene_state.scene_selection.first) sel_list_take(e);
  return done > 0;
}

int cmd_delete() {
  if (!scene_state.scene_objects.count) {
    msg_show(kDlMsgEmpty, nullptr, 0);
    return 0;
  }
  int r = 0;
  if (opt_get_int(DELETE_ON_PICK_KEY, 0)) {
    r = dl_delete_on_pick();
    scene_extents_reset(0);
    return r;
  }
  sel_reset_request();
  sel_set_pick_filter(&delete_hover_text);
  r = sel_select_objects_simple(0, nullptr, txt_load(kDlPrompt));
  if (r == REQ_LABEL) {
    // Opened after the prompt, so an abandoned selection starts no undo step.
    undo_begin_step(kDlCommand);
    if (delete_selection())
      undo_commit_step();
    else
      undo_cancel_step();
  }
  scene_extents_reset(0);
  return r;
}

void delete_set_handlers() { cmd_set_handler(kDlCommand, &cmd_delete); }

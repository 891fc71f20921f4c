#include "commands/construct/delete_command.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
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
#include "scene/blocks/selection.h"
#include "scene/undo/undo.h"
#include "ui/select/sel_prompt.h"

namespace {

constexpr std::int32_t kDlCommand = 11;
constexpr int kDlPrompt = 16038, kDlMsgEmpty = 13112, kDlMsgLocked = 12678;

bool dl_locked(ENT_HEADER* e) { return model_seams.ent_on_flagged_layer && model_seams.ent_on_flagged_layer(e, 0); }

int dl_member_count(ENT_HEADER* group) { return ent_data_as<COMPOSITE_DATA>(group)->members.count; }

// A group whose every member is selected takes their place in the selection.
void dl_complete_groups() {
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

}  // namespace

void scene_extents_reset(int add_default) {
  if (scene_state.scene_objects.count) return;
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
  dl_complete_groups();
  std::vector<ENT_HEADER*> owners;
  int done = 0;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e;) {
    ENT_HEADER* next = e->links[1].next;
    ENT_HEADER* root = obj_root(e);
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
  sel_reset_request();
  const int r = sel_select_objects_simple(0, nullptr, txt_load(kDlPrompt));
  if (r == REQ_LABEL) {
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

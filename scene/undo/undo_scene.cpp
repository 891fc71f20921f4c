// What the journal does to objects entering and leaving the scene, and the
// restoring of one saved value with its redraw, through the object
// operations and the views' seam.

#include <cstring>

#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo_internal.h"

void undo_object_event(ENT_HEADER* object, int code) { obj_notify_change(object, code); }

void undo_batch_begin() { obj_redraw_batch_begin(); }

void undo_batch_end() { obj_redraw_batch_end(); }

void undo_scene_take_out(ENT_HEADER* object, int event_code) {
  obj_erase(object);
  lst_remove_in_slot(0, &scene_state.scene_objects, object);
  // An object out of the scene is in no selection.
  if ((object->flags2 & ENT2_SELECTED) && lst_contains_in_slot(1, &scene_state.scene_selection, object))
    lst_remove_in_slot(1, &scene_state.scene_selection, object);
  if (event_code >= 0) undo_object_event(object, event_code);
}

int undo_scene_return(ENT_HEADER* object, int draw) {
  ent_clear_bits(object->flags2, ENT2_SELECTED | ENT2_MARKER);
  undo_object_event(object, 16);
  lst_append_in_slot(0, &scene_state.scene_objects, object);
  return draw ? obj_place_and_draw(object) : 0;
}

void undo_destroy_object(ENT_HEADER* object) {
  undo_object_event(object, 0);
  obj_destroy(object, nullptr);
}

int undo_saved_replay_entry(void* entry) {
  const auto* head = static_cast<const UNDO_SAVED_HEAD*>(entry);
  const UNDO_KIND_DESC* kind = undo_kind_find(head->code);
  if (!kind) return 0;
  if (!kind->handler || kind->size == 0) return 1;
  ENT_HEADER* object = head->object;
  const std::int32_t flags = kind->redraw_flags;
  if ((flags & UNDO_REDRAW_ERASE) && object) obj_erase(object);
  std::uint8_t* scratch = undo_scratch();
  std::memcpy(scratch, undo_saved_data(entry), static_cast<std::size_t>(kind->size));
  kind->handler(head->code, object, undo_saved_data(entry), scratch);
  if (flags & UNDO_REDRAW_OWN_COLOUR) {
    if (object) obj_redraw_in_color(object, OBJ_CODE_OWN_COLOUR);
  } else if (flags & UNDO_REDRAW_ERASE) {
    if (object)
      obj_draw_tree(object, 0);
    else
      obj_views_mark_all();  // the batch's end redraws the marked views
  } else if (flags & UNDO_REDRAW_DATA_ONLY) {
    // No service refreshes drawing data without drawing yet: nothing is drawn.
  } else {
    if ((flags & UNDO_REDRAW_RENDERED) && object) obj_views_update_rendered(object);
    if (flags & UNDO_REDRAW_ALL_VIEWS) obj_views_mark_all();
  }
  return 1;
}

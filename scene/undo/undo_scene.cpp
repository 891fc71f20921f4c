// Interim: what the journal needs of the object operations and blocks.

#include <cstring>

#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"
#include "scene/undo/undo_internal.h"

void undo_object_event(ENT_HEADER*, int) {}
void undo_batch_begin() {}
void undo_batch_end() {}

void undo_scene_take_out(ENT_HEADER* object, int event_code) {
  if (model_seams.obj_erase) model_seams.obj_erase(object);
  lst_remove_in_slot(0, &scene_objects, object);
  if (event_code >= 0) undo_object_event(object, event_code);
}

int undo_scene_return(ENT_HEADER* object, int draw) {
  object->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER));
  undo_object_event(object, 16);
  lst_append_in_slot(0, &scene_objects, object);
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
  std::uint8_t* scratch = undo_scratch();
  std::memcpy(scratch, undo_saved_data(entry), static_cast<std::size_t>(kind->size));
  kind->handler(head->code, head->object, undo_saved_data(entry), scratch);
  return 1;
}

int undo_replay_transform(UNDO_RECORD*, int) { return 1; }
int undo_replay_main(UNDO_RECORD*) { return 1; }
int undo_blocks_redo(UNDO_RECORD*) { return 1; }
void undo_blocks_undo(UNDO_RECORD*) {}
void undo_blocks_release(UNDO_RECORD*) {}

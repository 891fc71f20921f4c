// The journal's state and the pieces its units share.
#pragma once

#include <cstdint>

#include "scene/undo/undo.h"

struct UNDO_JOURNAL {
  UNDO_RECORD current;
  UNDO_RECORD* history;  // UNDO_HISTORY_SIZE records once started
  int position;          // steps that can be undone
  int end;               // position + steps that can be redone
  int on;
  const UNDO_SET* filling;  // the set being noted into; one at a time
  std::int32_t fill;
  D_POINT own_last_point;  // while the input does not keep it
};
extern UNDO_JOURNAL undo_journal;

// The variables behind settings blocks 15 (stopped switch) and 16 (limit).
int undo_stopped_switch();
void undo_set_stopped_switch(int on);
int undo_limit_value();

// A saved value: the kind's code and the object, then the kind's data.
struct UNDO_SAVED_HEAD {
  std::int32_t code;
  ENT_HEADER* object;
};
inline std::uint8_t* undo_saved_data(void* entry) {
  return static_cast<std::uint8_t*>(entry) + sizeof(UNDO_SAVED_HEAD);
}

struct UNDO_KIND_DESC {
  std::int32_t code;
  std::int32_t size;
  std::int32_t redraw_flags;
  UndoKindHandler handler;
};
const UNDO_KIND_DESC* undo_kind_find(std::int32_t code);
// A buffer of the largest registered size; null when none is registered.
std::uint8_t* undo_scratch();
void undo_scratch_free();

// Sets.
void undo_set_free(UNDO_SET* set);
void undo_set_size(UNDO_SET* set, const ENT_LIST* list);
int undo_set_note(UNDO_SET* set, ENT_HEADER* object, const char* caller);
inline ENT_HEADER* undo_set_at(const UNDO_SET* set, std::int32_t i) {
  return set->count > 1 ? set->many[i] : set->one;
}

void undo_last_point_get(D_POINT* point);
void undo_last_point_set(const D_POINT* point);

// Releases a record: mode 0 the step stays done, 1 it was undone.
void undo_record_release(UNDO_RECORD* record, int mode);
// Destroys the objects that are both added and removed.
void undo_record_purge(UNDO_RECORD* record);
// Restores one saved value (swapping it with the object's); 0 for an unknown kind.
int undo_saved_replay_entry(void* entry);
// Replays the open step in direction 0 (undo) or 1 (redo); 0 on failure, with
// `undone` telling whether the step's objects are in their undone state.
int undo_replay_current(int direction, int* undone);

// The neighbours' services as the journal uses them.
void undo_object_event(ENT_HEADER* object, int code);  // the object tree's change event
void undo_batch_begin();                                // a redraw batch
void undo_batch_end();

// Objects entering and leaving the scene. Taking out erases and unlinks (and
// passes the event code unless it is negative).
void undo_scene_take_out(ENT_HEADER* object, int event_code);
// Returns an object: marks cleared, event code 16, appended; drawn when `draw`
// is set; 0 when it could not be placed or drawn.
int undo_scene_return(ENT_HEADER* object, int draw);
void undo_destroy_object(ENT_HEADER* object);  // event code 0, then destroyed
// The step's transform and main-object operation; 0 when one fails.
int undo_replay_transform(UNDO_RECORD* record, int direction);
int undo_replay_main(UNDO_RECORD* record);
// The block definitions of a step: redo brings them back (0 when a block
// cannot be made again), undo hides them (0 when the base matrix has no
// inverse), release of the undone step frees them.
int undo_blocks_redo(UNDO_RECORD* record);
int undo_blocks_undo(UNDO_RECORD* record);
void undo_blocks_release(UNDO_RECORD* record);
// Counts an object with its sub-objects; an Insert counts as one.
std::int32_t undo_tree_count(ENT_HEADER* object);

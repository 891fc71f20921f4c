// Replay of a step in either direction. Each replay leaves the record ready
// for the opposite direction: object lists keep their members and order,
// the matrix is inverted, main kinds turn over and saved values are swapped.

#include "core/app/hooks.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"
#include "scene/undo/undo_internal.h"

namespace {

// Takes the objects of a slot-0 run that lies in the scene out of it again,
// keeping their order: the list's own links are rebuilt.
void take_run_out(ENT_LIST* run) {
  ENT_LIST rebuilt{};
  ENT_HEADER* e = run->first;
  for (std::int32_t i = 0; i < run->count && e; ++i) {
    ENT_HEADER* next = e->links[0].next;
    undo_scene_take_out(e, 1);
    lst_append_in_slot(0, &rebuilt, e);
    e = next;
  }
  *run = rebuilt;
}

// Returns the objects of a list to the end of the scene in list order; the
// list's head stays as it was and names the run they now form in the scene.
// Drawing stops at the first object that cannot be placed or drawn.
void return_run(const ENT_LIST* list, int slot) {
  int draw = 1;
  ENT_HEADER* e = list->first;
  for (std::int32_t i = 0; i < list->count && e; ++i) {
    ENT_HEADER* next = e->links[slot].next;
    draw = undo_scene_return(e, draw) && draw;
    e = next;
  }
}

void replay_objects(UNDO_RECORD* r, int direction) {
  undo_batch_begin();
  if (direction == 0) {
    for (ENT_HEADER* e = r->added.first; e; e = e->links[2].next) undo_scene_take_out(e, 1);
    return_run(&r->removed, 0);
  } else {
    take_run_out(&r->removed);
    return_run(&r->added, 2);
  }
  undo_batch_end();
}

int replay_saved_values(UNDO_RECORD* r, int direction) {
  if (!r->saved) return 1;
  const std::int32_t n = r->saved->count;
  int ok = 1;
  undo_batch_begin();
  for (std::int32_t k = 0; k < n && ok; ++k) ok = undo_saved_replay_entry(barr_at(r->saved, direction ? k : n - 1 - k));
  undo_batch_end();
  return ok;
}

}  // namespace

int undo_replay_current(int direction, int* undone) {
  UNDO_RECORD* r = &undo_journal.current;
  *undone = direction;
  model_mark_modified();
  D_POINT now;
  undo_last_point_get(&now);
  undo_last_point_set(&r->last_point);
  r->last_point = now;
  if (direction == 1 && !undo_blocks_redo(r)) return 0;
  replay_objects(r, direction);
  *undone = !direction;
  if (!undo_replay_transform(r, direction)) return 0;
  if (!undo_replay_main(r)) return 0;
  if (!replay_saved_values(r, direction)) return 0;
  if (auto hook = hook_get<HookUndoReplayFn>(HOOK_UNDO_REPLAY); hook && !hook(r, direction)) return 0;
  steps_replay(&r->store_changes, direction);
  if (direction == 0) undo_blocks_undo(r);
  return 1;
}

// Replay of a step in either direction. Each replay leaves the record ready
// for the opposite direction: object lists keep their members and order,
// the matrix is inverted, main kinds turn over and saved values are swapped.

#include "core/app/hooks.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo_internal.h"

namespace {

// Asks for the parts of an object that a return or a take-out reads, ahead
// of its turn: read in turn, each part would wait for memory on its own.
void prefetch_object(const ENT_HEADER* e) {
  __builtin_prefetch(e);
  __builtin_prefetch(&e->type);
  __builtin_prefetch(&e->view_pos[0]);
  __builtin_prefetch(ent_data(e));
}

// Takes the removed objects, back in the scene since the step was undone,
// out of it again in their order, and lists them again.
void take_removed_out(UNDO_RECORD* r) {
  ENT_LIST again{};
  for (std::int32_t i = 0; r->removed_back && i < r->removed.count; ++i) {
    ENT_HEADER* e = r->removed_back[i];
    if (i + 4 < r->removed.count) prefetch_object(r->removed_back[i + 4]);
    undo_scene_take_out(e, 1);
    lst_append_in_slot(0, &again, e);
  }
  delete[] r->removed_back;
  r->removed_back = nullptr;
  r->removed = again;
}

// Returns the objects of a list to the end of the scene in list order (the
// list head stays as it was); `order` receives them when given. Drawing stops
// at the first object that cannot be placed or drawn.
void return_list(const ENT_LIST* list, int slot, ENT_HEADER** order) {
  int draw = 1;
  ENT_HEADER* e = list->first;
  for (std::int32_t i = 0; i < list->count && e; ++i) {
    ENT_HEADER* next = e->links[slot].next;
    if (next) prefetch_object(next);
    if (order) order[i] = e;
    draw = undo_scene_return(e, draw) && draw;
    e = next;
  }
}

void replay_objects(UNDO_RECORD* r, int direction) {
  undo_batch_begin();
  if (direction == 0) {
    for (ENT_HEADER* e = r->added.first; e; e = e->links[2].next) undo_scene_take_out(e, 1);
    if (r->removed.count) {
      r->removed_back = new ENT_HEADER*[static_cast<std::size_t>(r->removed.count)]();
      return_list(&r->removed, 0, r->removed_back);
    }
  } else {
    take_removed_out(r);
    return_list(&r->added, 2, nullptr);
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

// Drawn by itself rather than in its members' own colours: boxed, or with a
// drawing attribute of its own.
bool self_drawn(const ENT_HEADER* m) {
  return (m->flags & ENT_BOX_DISPLAY) || m->colour != COLOUR_BY_LAYER || m->line_scale != 0 ||
         m->layer != LAYER_NONE || m->line_type != LAYER_NONE || m->line_width != 0;
}

void add_to_scene_extents(ENT_HEADER* object) {
  D_POINT lo, hi;
  if (obj_extents(object, &lo, &hi)) scene_extents_add(&lo, &hi);
}

// Draws an object that has just joined the scene.
void draw_joined(ENT_HEADER* object, bool full) {
  add_to_scene_extents(object);
  if (full)
    obj_draw_tree(object, 0);
  else
    obj_redraw_in_color(object, OBJ_CODE_OWN_COLOUR);
}

void leave_selection(ENT_HEADER* e) {
  if ((e->flags2 & ENT2_SELECTED) && lst_contains_in_slot(1, &scene_state.scene_selection, e))
    lst_remove_in_slot(1, &scene_state.scene_selection, e);
  e->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER));
}

// Kind 4 turned back: the members return to the scene and are noted; the
// main object leaves it, detached.
void take_main_apart(UNDO_RECORD* r) {
  ENT_HEADER* main = r->main;
  undo_scene_take_out(main, 1);
  ENT_LIST* members = omod_member_list(main);
  if (members) {
    undo_set_size(&r->changed, members);
    while (ENT_HEADER* e = members->first) {
      lst_remove_in_slot(0, members, e);
      e->owner = nullptr;
      undo_set_note(&r->changed, e, "undo_replay");
      lst_append_in_slot(0, &scene_state.scene_objects, e);
      draw_joined(e, true);
    }
  }
  r->main_kind = UNDO_MAIN_DISSOLVED;
}

// Kind 5 turned back: the changed set becomes the main object's members again
// and the main object returns to the scene.
int put_main_together(UNDO_RECORD* r) {
  ENT_HEADER* main = r->main;
  ENT_LIST* members = omod_member_list(main);
  if (!members) return 0;
  for (std::int32_t i = 0; i < r->changed.count; ++i) {
    ENT_HEADER* e = undo_set_at(&r->changed, i);
    obj_erase(e);
    lst_remove_in_slot(0, &scene_state.scene_objects, e);
    leave_selection(e);
    e->owner = main;
    lst_append_in_slot(0, members, e);
  }
  undo_set_free(&r->changed);
  r->main_kind = UNDO_MAIN_MADE;
  // A path whose contour cannot be rebuilt still returns, with its members,
  // and the replay fails.
  const int rebuilt = main->type != OT_PATH || obj_path_rebuild(main);
  lst_append_in_slot(0, &scene_state.scene_objects, main);
  draw_joined(main, self_drawn(main));
  return rebuilt;
}

// Kinds 6 and 7: the changed set moves out of (6) or into (7) the main
// object, whose data is worked on as a copy and written back at the end.
void move_members(UNDO_RECORD* r) {
  ENT_HEADER* main = r->main;
  auto* data = static_cast<COMPOSITE_DATA*>(ent_data(main));
  COMPOSITE_DATA work = *data;
  const bool own = self_drawn(main);
  const bool boxed = (main->flags & ENT_BOX_DISPLAY) != 0;
  if (boxed) obj_erase(main);
  MAT4 to_frame;
  if (!mat4_invert(&work.placement, &to_frame)) mat4_identity(&to_frame);
  D_POINT lo, hi;
  if (r->main_kind == UNDO_MAIN_MOVED_IN) {
    for (std::int32_t i = 0; i < r->changed.count; ++i) {
      ENT_HEADER* e = undo_set_at(&r->changed, i);
      lst_remove_in_slot(0, &work.members, e);
      e->owner = nullptr;
      lst_append_in_slot(0, &scene_state.scene_objects, e);
      draw_joined(e, own);
    }
    work.box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
    work.box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
    for (ENT_HEADER* e = work.members.first; e; e = e->links[0].next)
      if (obj_extents_tr(e, &lo, &hi, &to_frame)) {
        box_extend(&lo, work.box);
        box_extend(&hi, work.box);
      }
    r->main_kind = UNDO_MAIN_MOVED_OUT;
  } else {
    for (std::int32_t i = 0; i < r->changed.count; ++i) {
      ENT_HEADER* e = undo_set_at(&r->changed, i);
      if (obj_extents_tr(e, &lo, &hi, &to_frame)) {
        box_extend(&lo, work.box);
        box_extend(&hi, work.box);
      }
      if (own) obj_erase(e);
      lst_remove_in_slot(0, &scene_state.scene_objects, e);
      leave_selection(e);
      e->owner = main;
      lst_append_in_slot(0, &work.members, e);
    }
    r->main_kind = UNDO_MAIN_MOVED_IN;
  }
  *data = work;
  if (boxed) obj_draw_tree(main, 0);
}

}  // namespace

int undo_replay_transform(UNDO_RECORD* r, int direction) {
  if (!r->transformed.count || !r->matrix) return 1;
  undo_batch_begin();
  for (std::int32_t i = 0; i < r->transformed.count; ++i) obj_erase(undo_set_at(&r->transformed, i));
  undo_batch_end();
  // Undo applies the inverse; the record keeps the step's own matrix for redo.
  MAT4 m = *r->matrix;
  if (direction == 0 && !mat4_invert(r->matrix, &m)) return 0;
  const int filter = (r->flags & UNDO_TRANSFORM_FILTERED) ? 1 : 0;
  for (std::int32_t i = 0; i < r->transformed.count; ++i)
    if (!obj_transform_selected(undo_set_at(&r->transformed, i), &m, 0, filter, 1)) return 0;
  return 1;
}

int undo_replay_main(UNDO_RECORD* r) {
  if (!r->main) return 1;
  switch (r->main_kind) {
    case UNDO_MAIN_MADE: take_main_apart(r); return 1;
    case UNDO_MAIN_DISSOLVED: return put_main_together(r);
    case UNDO_MAIN_MOVED_IN:
    case UNDO_MAIN_MOVED_OUT:
      if (!omod_member_list(r->main)) return 1;
      move_members(r);
      return 1;
    default: return 1;
  }
}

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
  if (auto hook = hook_get<HookUndoReplayFn>(HOOK_UNDO_COMMIT); hook && !hook(r, direction)) return 0;
  steps_replay(&r->store_changes, direction);
  return direction == 0 ? undo_blocks_undo(r) : 1;
}

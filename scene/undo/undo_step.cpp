// The open step: its sets, the notes commands make, commit, cancel and the
// release of a record.

#include <cstring>
#include <unordered_set>

#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "geom/model/o_model.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"
#include "scene/undo/undo_internal.h"

// Entries of history below position are the committed steps still in force; those from position up
// to end are undone steps, which the next commit discards. current is the open step that the
// undo_note functions fill.
UNDO_JOURNAL undo_journal{};
UNDO_NEIGHBOURS undo_neighbours{};

namespace {

// Only overwrites the fields and frees nothing, so what the record pointed to must already be
// released or handed to another record.
void clear_record(UNDO_RECORD* r) { *r = UNDO_RECORD{}; }

// The saved values' array with room for `size` bytes of data in each entry;
// a larger kind than any before rebuilds the array with the larger entries.
BARR* saved_values_for(UNDO_RECORD* r, std::int32_t size) {
  // Rounded up so that every entry's head stays aligned for its pointer.
  constexpr int kAlign = static_cast<int>(alignof(UNDO_SAVED_HEAD));
  // With a 16-byte head and 8-byte alignment, 5 bytes of data give (16 + 5 + 7) / 8 * 8 = 24 bytes
  // per entry.
  const int element = (static_cast<int>(sizeof(UNDO_SAVED_HEAD)) + size + kAlign - 1) / kAlign * kAlign;
  if (!r->saved) {
    r->saved = new BARR{};
    barr_init(r->saved, element);
    return r->saved;
  }
  // Entries only ever grow: a smaller kind uses the wide entry and leaves its tail unused. When
  // the array is rebuilt, pointers to its old entries become stale.
  if (r->saved->element_size >= element) return r->saved;
  BARR* larger = new BARR{};
  barr_init(larger, element);
  for (std::int32_t i = 0; i < r->saved->count; ++i) {
    if (!barr_append(larger, nullptr)) break;
    std::memcpy(barr_at(larger, i), barr_at(r->saved, i), static_cast<std::size_t>(r->saved->element_size));
  }
  barr_free(r->saved);
  delete r->saved;
  r->saved = larger;
  return larger;
}

// Tells each kind's handler that its saved data is dropped, then frees the array.
void saved_values_release(UNDO_RECORD* r, int mode) {
  if (!r->saved) return;
  const std::int32_t n = r->saved->count;
  // A nonzero mode walks from the oldest entry to the newest, zero from the newest back.
  for (std::int32_t k = 0; k < n; ++k) {
    void* entry = barr_at(r->saved, mode ? k : n - 1 - k);
    const auto* head = static_cast<const UNDO_SAVED_HEAD*>(entry);
    const UNDO_KIND_DESC* kind = undo_kind_find(head->code);
    // A null third argument tells the handler to drop the data in the fourth. Saving passes null
    // as the fourth instead, and replaying passes both.
    if (kind && kind->handler) kind->handler(head->code, head->object, nullptr, undo_saved_data(entry));
  }
  barr_free(r->saved);
  delete r->saved;
  r->saved = nullptr;
}

void destroy_list(ENT_LIST* list, int slot) {
  for (ENT_HEADER* e = list->first; e;) {
    // The next link is read first, because the object is gone after undo_destroy_object.
    ENT_HEADER* next = e->links[slot].next;
    lst_remove_in_slot(slot, list, e);
    undo_destroy_object(e);
    e = next;
  }
}

void drop_matrix(UNDO_RECORD* r) {
  delete r->matrix;
  r->matrix = nullptr;
}

// The release clears the whole record, so the last point, code and name can only be filled in
// after it. Mode 0 destroys the objects an unfinished step had removed and leaves its added ones
// in the scene.
void begin(std::int32_t code, const char* name) {
  UNDO_RECORD* r = &undo_journal.current;
  undo_record_release(r, 0);
  undo_last_point_get(&r->last_point);
  r->code = code;
  if (name) text_copy_term(r->name, name, UNDO_NAME_MAX + 1);
}

}  // namespace

// ---- Sets ------------------------------------------------------------------

void undo_set_free(UNDO_SET* set) {
  // The count tells which member is in use: many is an allocated array only above 1, otherwise one
  // holds the single object or null. The objects themselves are not destroyed.
  if (set->count > 1) delete[] set->many;
  set->count = 0;
  set->one = nullptr;
  if (undo_journal.filling == set) undo_journal.filling = nullptr;
}

// Opens the set for filling by undo_set_note. The journal has one filling pointer, so sizing a
// second set closes the first to further notes.
void undo_set_size(UNDO_SET* set, const ENT_LIST* list) {
  undo_set_free(set);
  set->count = list->count;
  if (set->count > 1)
    set->many = new ENT_HEADER*[static_cast<std::size_t>(set->count)]();
  else
    set->one = set->count == 1 ? list->first : nullptr;
  undo_journal.filling = set;
  undo_journal.fill = 0;
}

// Accepts objects only for the set sized last and only up to its count: after sizing for 3
// objects, a fourth note shows message 13004 and returns 0.
int undo_set_note(UNDO_SET* set, ENT_HEADER* object, const char* caller) {
  if (undo_journal.filling != set || undo_journal.fill >= set->count) {
    msg_show(13004, caller, 0);
    return 0;
  }
  if (set->count > 1)
    set->many[undo_journal.fill] = object;
  else
    set->one = object;
  ++undo_journal.fill;
  return 1;
}

// ---- The last point --------------------------------------------------------

void undo_last_point_get(D_POINT* point) {
  if (undo_neighbours.last_point_get)
    undo_neighbours.last_point_get(point);
  else
    *point = undo_journal.own_last_point;
}

void undo_last_point_set(const D_POINT* point) {
  if (undo_neighbours.last_point_set)
    undo_neighbours.last_point_set(point);
  else
    undo_journal.own_last_point = *point;
}

// ---- Release ---------------------------------------------------------------

void undo_record_release(UNDO_RECORD* r, int mode) {
  // mode tells on which side of the step the scene stands. Nonzero is for an undone step, whose
  // added objects are out of the scene and belong to the record; zero is for a step in force,
  // where the removed objects do. The other list's objects live in the scene and must not be
  // destroyed here.
  if (mode)
    destroy_list(&r->added, 2);
  else
    destroy_list(&r->removed, 0);
  delete[] r->removed_back;
  undo_set_free(&r->transformed);
  drop_matrix(r);
  undo_set_free(&r->changed);
  // The record owns its main object only when that is a dissolved group; for other kinds the
  // pointer is a plain reference.
  if (r->main_kind == UNDO_MAIN_DISSOLVED && r->main) undo_destroy_object(r->main);
  saved_values_release(r, mode);
  steps_release(&r->store_changes, mode);
  if (auto hook = hook_get<HookUndoReleaseFn>(HOOK_UNDO_RELEASE)) hook(r, mode);
  if (mode) undo_blocks_release(r);
  clear_record(r);
}

// An object both added and removed within one step leaves no trace in the scene before or after
// it, so it is dropped from both lists and destroyed. Left in, it would be owned through two lists
// at once.
void undo_record_purge(UNDO_RECORD* r) {
  if (!r->added.count || !r->removed.count) return;
  std::unordered_set<const ENT_HEADER*> added;
  for (ENT_HEADER* e = r->added.first; e; e = e->links[2].next) added.insert(e);
  for (ENT_HEADER* e = r->removed.first; e;) {
    ENT_HEADER* next = e->links[0].next;
    if (added.count(e)) {
      lst_remove_in_slot(2, &r->added, e);
      lst_remove_in_slot(0, &r->removed, e);
      undo_destroy_object(e);
    }
    e = next;
  }
}

// ---- The step --------------------------------------------------------------

UNDO_RECORD* undo_current_record() { return &undo_journal.current; }

void undo_begin_step(std::int32_t code) { begin(code, nullptr); }

void undo_begin_named_step(const char* name) { begin(0, name ? name : ""); }

// The code is passed by value, so it survives the release inside begin; a step name does not.
void undo_reset_current() { begin(undo_journal.current.code, nullptr); }

// Slot 2 links the object into the record while its slot 0 links keep it in the scene's own list.
void undo_note_added(ENT_HEADER* object) { lst_append_in_slot(2, &undo_journal.current.added, object); }

int undo_unadd_object(ENT_HEADER* object) {
  UNDO_RECORD* r = &undo_journal.current;
  if (!object || !lst_check_in_slot(2, &r->added, object)) return 0;
  lst_remove_in_slot(2, &r->added, object);
  undo_batch_begin();
  // Event code -1 means no event is sent for leaving the scene; undo_destroy_object still sends
  // its own.
  undo_scene_take_out(object, -1);
  undo_destroy_object(object);
  undo_batch_end();
  return 1;
}

// The removed list uses slot 0, the same links as the scene's object list, so the object must have
// left the scene's list before this call.
void undo_note_removed(ENT_HEADER* object) {
  undo_object_event(object, 1);
  lst_append_in_slot(0, &undo_journal.current.removed, object);
}

int undo_unremove_object(ENT_HEADER* object) {
  UNDO_RECORD* r = &undo_journal.current;
  if (!object || !lst_contains_in_slot(0, &r->removed, object)) return 0;
  lst_remove_in_slot(0, &r->removed, object);
  undo_batch_begin();
  undo_scene_return(object, 1);
  undo_batch_end();
  return 1;
}

void undo_save_object_data(std::int32_t code, ENT_HEADER* object) {
  const UNDO_KIND_DESC* kind = undo_kind_find(code);
  if (!kind || !kind->handler || kind->size == 0) return;
  BARR* saved = saved_values_for(&undo_journal.current, kind->size);
  if (!barr_append(saved, nullptr)) return;
  void* entry = barr_at(saved, saved->count - 1);
  auto* head = static_cast<UNDO_SAVED_HEAD*>(entry);
  head->code = code;
  head->object = object;
  // The handler fills the entry from the object. If it returns 0, the entry just appended is cut
  // off again, so no unfilled data is replayed later.
  if (!kind->handler(code, object, undo_saved_data(entry), nullptr)) barr_truncate(saved, saved->count - 1);
}

// Replay and release find the handler by this code, so the new kind must understand the data
// already saved, and its size must fit in the entry.
void undo_set_last_saved_kind(std::int32_t code) {
  BARR* saved = undo_journal.current.saved;
  if (!saved || !saved->count) return;
  static_cast<UNDO_SAVED_HEAD*>(barr_at(saved, saved->count - 1))->code = code;
}

// Keeps its own copy of the matrix and sizes the set from the current selection, so the selection
// must be final before this call; undo_note_transformed then fills in the objects.
void undo_note_transform(const MAT4* matrix, int option) {
  UNDO_RECORD* r = &undo_journal.current;
  drop_matrix(r);
  r->matrix = new MAT4(*matrix);
  if (option)
    r->flags |= UNDO_TRANSFORM_FILTERED;
  else
    r->flags &= static_cast<std::uint8_t>(~UNDO_TRANSFORM_FILTERED);
  undo_set_size(&r->transformed, &scene_state.scene_selection);
}

void undo_note_transformed(ENT_HEADER* object) {
  undo_set_note(&undo_journal.current.transformed, object, "undo_note_transformed");
}

void undo_note_main_object(ENT_HEADER* object) {
  UNDO_RECORD* r = &undo_journal.current;
  r->main = object;
  r->main_kind = UNDO_MAIN_MADE;
}

// The group becomes the record's property through UNDO_MAIN_DISSOLVED, and its members are noted
// while they are still linked in its list.
void undo_note_attr_change(std::int32_t, ENT_HEADER* group) {
  UNDO_RECORD* r = &undo_journal.current;
  undo_object_event(group, 1);
  r->main = group;
  r->main_kind = UNDO_MAIN_DISSOLVED;
  ENT_LIST* members = omod_member_list(group);
  if (!members) {
    undo_set_free(&r->changed);
    return;
  }
  undo_set_size(&r->changed, members);
  for (ENT_HEADER* e = members->first; e; e = e->links[0].next) undo_set_note(&r->changed, e, "undo_note_attr_change");
}

// Only makes room for as many objects as the list holds; undo_note_changed supplies them one by
// one.
void undo_note_object_list(std::int16_t kind, const ENT_LIST* list, ENT_HEADER* main) {
  UNDO_RECORD* r = &undo_journal.current;
  r->main = main;
  r->main_kind = kind;
  undo_set_size(&r->changed, list);
}

void undo_note_changed(ENT_HEADER* object) {
  undo_set_note(&undo_journal.current.changed, object, "undo_note_changed");
}

void undo_note_block_made(std::int32_t index, const MAT4* matrix) {
  UNDO_RECORD* r = &undo_journal.current;
  r->flags |= UNDO_BLOCK_MADE;
  r->first_block = static_cast<std::int16_t>(index);
  r->block_count = 1;
  drop_matrix(r);
  r->matrix = new MAT4(*matrix);
}

// Must run before the blocks are added, since it remembers the table's count as the first new
// index. With 5 blocks now and 8 at commit, first_block is 5 and block_count becomes 3.
void undo_note_blocks_added() {
  UNDO_RECORD* r = &undo_journal.current;
  r->flags |= UNDO_BLOCKS_ADDED;
  r->first_block = static_cast<std::int16_t>(scene_state.block_table.count);
}

void undo_take_back_last() {
  UNDO_RECORD* r = &undo_journal.current;
  ENT_HEADER* old = r->removed.last;
  if (!old) return;
  // Read now because undo_scene_return clears the selected bit, which is set again at the end.
  const bool selected = (old->flags2 & ENT2_SELECTED) != 0;
  // The two bits of the removed object tell how many objects at the tail of the added list
  // replaced it: one or two.
  int n = old->flags2 & 0x400 ? 1 : old->flags2 & 0x800 ? 2 : 0;
  for (; n > 0 && r->added.last; --n) {
    ENT_HEADER* e = r->added.last;
    if (selected && lst_contains_in_slot(1, &scene_state.scene_selection, e))
      lst_remove_in_slot(1, &scene_state.scene_selection, e);
    lst_remove_in_slot(2, &r->added, e);
    undo_scene_take_out(e, -1);
    undo_destroy_object(e);
  }
  old->flags2 &= static_cast<std::uint16_t>(~0xC00);
  lst_remove_in_slot(0, &r->removed, old);
  undo_scene_return(old, 1);
  if (selected) {
    old->flags2 |= ENT2_SELECTED;
    lst_append_in_slot(1, &scene_state.scene_selection, old);
  }
}

// Closes the open step and moves it into the history. With the journal off there is nothing to
// undo later, so the removed objects are destroyed at once.
void undo_commit_step() {
  UNDO_JOURNAL& j = undo_journal;
  UNDO_RECORD* r = &j.current;
  model_mark_modified();
  undo_record_purge(r);
  if (!j.on || !j.history) {
    undo_record_release(r, 0);
    return;
  }
  // A new step ends the chance of redo: with position 3 and end 5, records 3 and 4 are released as
  // undone steps.
  for (int i = j.position; i < j.end; ++i) undo_record_release(&j.history[i], 1);
  j.end = j.position;
  // At the limit the oldest step goes, the rest move down one slot, and the vacated slot is
  // cleared because its pointers now belong to the slot below.
  if (j.position >= undo_limit_value() && j.position > 0) {
    undo_record_release(&j.history[0], 0);
    std::memmove(static_cast<void*>(j.history), j.history + 1, sizeof(UNDO_RECORD) * (j.position - 1));
    clear_record(&j.history[j.position - 1]);
    --j.position;
  }
  if (r->flags & UNDO_BLOCKS_ADDED)
    r->block_count = static_cast<std::int16_t>(scene_state.block_table.count - r->first_block);
  // The history slot takes over the lists and arrays, so the open record is cleared and not
  // released.
  j.history[j.position] = *r;
  j.end = ++j.position;
  clear_record(r);
}

// Puts the scene back as it was when the step began: store changes first, then objects, then saved
// values. The record is released last, since each earlier stage reads from it.
void undo_cancel_step() {
  UNDO_RECORD* r = &undo_journal.current;
  steps_replay(&r->store_changes, 0);
  steps_release(&r->store_changes, 1);
  undo_record_purge(r);
  undo_batch_begin();
  while (ENT_HEADER* e = r->added.last) {
    lst_remove_in_slot(2, &r->added, e);
    undo_scene_take_out(e, -1);
    undo_destroy_object(e);
  }
  while (ENT_HEADER* e = r->removed.first) {
    lst_remove_in_slot(0, &r->removed, e);
    undo_scene_return(e, 1);
  }
  // Newest first, so that of several values saved for one object the earliest is written last and
  // stays.
  if (r->saved)
    for (std::int32_t i = r->saved->count - 1; i >= 0; --i) undo_saved_replay_entry(barr_at(r->saved, i));
  undo_batch_end();
  undo_last_point_set(&r->last_point);
  undo_record_release(r, 0);
}

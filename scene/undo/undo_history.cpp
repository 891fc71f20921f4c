// The history of committed steps: the journal's switches, the limit, undo and
// redo of whole steps and what the history keeps alive.

#include <cstdio>
#include <cstring>

#include "core/msg/msg.h"
#include "core/settings/setblocks.h"
#include "geom/model/o_model.h"
#include "scene/undo/undo_internal.h"

namespace {

// Forgets the slot's contents without releasing what they point to, so it is for slots whose
// record has already been moved elsewhere.
void clear_history_slot(int i) { undo_journal.history[i] = UNDO_RECORD{}; }

// The step's name for the messages: the command's name, or the name text.
void step_name(const UNDO_RECORD* r, char* out, int size) {
  if (r->code == 0)
    std::snprintf(out, static_cast<std::size_t>(size), "%s", r->name);
  else if (undo_neighbours.command_name)
    undo_neighbours.command_name(r->code, out, size);
  else
    std::snprintf(out, static_cast<std::size_t>(size), "%d", static_cast<int>(r->code));
}

// Replays the record at `index` in the direction; on failure the history is gone.
int replay_at(int index, int direction, int done_message) {
  UNDO_JOURNAL& j = undo_journal;
  undo_record_release(&j.current, 0);
  // undo_replay_current works on the open step, so the record is moved there for the replay. Its
  // slot is emptied at once to leave a single owner; otherwise undo_clear_history on the failure
  // path would release the same record again.
  j.current = j.history[index];
  clear_history_slot(index);
  int undone = direction;
  if (!undo_replay_current(direction, &undone)) {
    msg_show(13130, nullptr, 0);
    msg_show(13131, nullptr, 0);
    msg_show(12511, nullptr, 0);
    // `undone` says how far the replay got: it equals the direction until the objects have been
    // replayed and is the opposite afterwards. A failed undo therefore releases in mode 0 before
    // that point and in mode 1 after it.
    undo_record_release(&j.current, undone);
    undo_clear_history();
    return 0;
  }
  j.history[index] = j.current;
  j.current = UNDO_RECORD{};
  char name[256];
  step_name(&j.history[index], name, sizeof name);
  msg_show(done_message, name, 1);
  return 1;
}

// Releases history entries [from, to) in the mode.
void release_range(int from, int to, int mode) {
  for (int i = from; i < to; ++i) undo_record_release(&undo_journal.history[i], mode);
}

// Drops the n oldest undoable steps.
void drop_oldest(int n) {
  UNDO_JOURNAL& j = undo_journal;
  release_range(0, n, 0);
  // The records are moved as raw bytes. With end 14 and n 4, slots 4 to 13 land in 0 to 9, and
  // slots 10 to 13 are then cleared because they still hold copies of pointers that now belong to
  // the moved records.
  std::memmove(static_cast<void*>(j.history), j.history + n, sizeof(UNDO_RECORD) * (j.end - n));
  for (int i = j.end - n; i < j.end; ++i) clear_history_slot(i);
  j.position -= n;
  j.end -= n;
}

int clamp_limit(int n) { return n < 1 ? 1 : n > UNDO_HISTORY_SIZE ? UNDO_HISTORY_SIZE : n; }

}  // namespace

// The settings store packs its variables: they are read and written bytewise.
int undo_stopped_switch() {
  std::int32_t v = 0;
  std::memcpy(&v, settings_block_variable(15), sizeof v);
  return v;
}

void undo_set_stopped_switch(int on) {
  const std::int32_t v = on;
  std::memcpy(settings_block_variable(15), &v, sizeof v);
}

int undo_limit_value() {
  std::int16_t v = 0;
  std::memcpy(&v, settings_block_variable(16), sizeof v);
  return v;
}

namespace {

void set_limit_value(int n) {
  const auto v = static_cast<std::int16_t>(n);
  std::memcpy(settings_block_variable(16), &v, sizeof v);
}

}  // namespace

void undo_start_journal() {
  UNDO_JOURNAL& j = undo_journal;
  const bool kept = j.on && j.history;
  if (!j.history) j.history = new UNDO_RECORD[UNDO_HISTORY_SIZE]();
  // The stored limit is brought into range when the journal really starts, not when it is already
  // running with a history.
  if (!kept) set_limit_value(clamp_limit(undo_limit_value()));
  undo_record_release(&j.current, 0);
  j.on = 1;
  undo_set_stopped_switch(0);
}

// Drops the open step but leaves the history array and its steps in place, unlike
// undo_free_history. Returns whether the journal was on.
int undo_stop_journal() {
  const int was = undo_journal.on;
  undo_record_release(&undo_journal.current, 0);
  undo_journal.on = 0;
  undo_set_stopped_switch(1);
  return was;
}

int undo_free_history() {
  UNDO_JOURNAL& j = undo_journal;
  const int was = j.on;
  // The records must be released while the array still exists; deleting it first would lose what
  // they own.
  undo_clear_history();
  delete[] j.history;
  j.history = nullptr;
  undo_scratch_free();
  j.on = 0;
  undo_set_stopped_switch(1);
  return was;
}

void undo_apply_journal_switch() {
  if (undo_stopped_switch())
    undo_free_history();
  else
    undo_start_journal();
}

void undo_clear_history() {
  UNDO_JOURNAL& j = undo_journal;
  if (j.history) {
    // Steps from `position` on are in their undone state and are released in mode 1; those before
    // it are still done and use mode 0. Swapping the modes would release the wrong side of each
    // step.
    release_range(j.position, j.end, 1);
    release_range(0, j.position, 0);
  }
  undo_record_release(&j.current, 0);
  j.position = j.end = 0;
}

// Hands the array to `kept` and gives the journal a fresh one if it had one. The open step is
// released, not kept. The caller owns the array until undo_history_take_back or
// undo_history_drop_kept ends that.
void undo_history_set_aside(UNDO_KEPT* kept) {
  UNDO_JOURNAL& j = undo_journal;
  undo_record_release(&j.current, 0);
  *kept = UNDO_KEPT{j.history, j.position, j.end};
  if (j.history) j.history = new UNDO_RECORD[UNDO_HISTORY_SIZE]();
  j.position = j.end = 0;
}

void undo_history_take_back(UNDO_KEPT* kept) {
  UNDO_JOURNAL& j = undo_journal;
  undo_clear_history();
  // The journal may have been started or freed since: the kept array goes back either way.
  delete[] j.history;
  j.history = kept->history;
  j.position = kept->position;
  j.end = kept->end;
  *kept = UNDO_KEPT{};
}

void undo_history_drop_kept(UNDO_KEPT* kept) {
  if (!kept->history) return;
  UNDO_JOURNAL& j = undo_journal;
  const UNDO_KEPT now{j.history, j.position, j.end};
  // release_range reads the journal's own array, so the kept one stands in for it while its
  // records are released; the journal's array and counters are put back afterwards.
  j.history = kept->history;
  release_range(kept->position, kept->end, 1);
  release_range(0, kept->position, 0);
  delete[] kept->history;
  j.history = now.history;
  j.position = now.position;
  j.end = now.end;
  *kept = UNDO_KEPT{};
}

int undo_set_limit(int n) {
  UNDO_JOURNAL& j = undo_journal;
  n = clamp_limit(n);
  set_limit_value(n);
  if (!j.history) return n;
  // Redoable steps go whatever the new limit is. With 14 undoable steps and a limit of 10, the 4
  // oldest are then dropped as well.
  release_range(j.position, j.end, 1);
  j.end = j.position;
  if (n < j.position) drop_oldest(j.position - n);
  return n;
}

int undo_capacity() { return undo_limit_value(); }
int undo_count() { return undo_journal.position; }
int undo_redo_count() { return undo_journal.end - undo_journal.position; }
int undo_history_empty() { return undo_journal.position == 0 && undo_journal.end == 0; }
int undo_journal_on() { return undo_journal.on; }

// Running out of steps shows a message and still returns 1; 0 means a replay failed and the
// history has been cleared.
int undo_steps_back(int n) {
  UNDO_JOURNAL& j = undo_journal;
  for (int k = 0; k < n; ++k) {
    if (j.position == 0) {
      msg_show(13126, nullptr, 1);
      return 1;
    }
    // `position` is the first redoable slot, so the step to undo lies just below it. From position
    // 3, slot 2 is replayed and stays there as the next step to redo.
    --j.position;
    if (!replay_at(j.position, 0, 13127)) return 0;
  }
  return 1;
}

int undo_steps_forward(int n) {
  UNDO_JOURNAL& j = undo_journal;
  for (int k = 0; k < n; ++k) {
    if (j.position == j.end) {
      msg_show(13128, nullptr, 1);
      return 1;
    }
    if (!replay_at(j.position, 1, 13129)) return 0;
    // Moves on after a successful replay; a failed one has already reset both counters to 0.
    ++j.position;
  }
  return 1;
}

// An object without a member list counts as 1. A group of two plain objects and a subgroup of
// three gives 1 + 2 + 4 = 7.
std::int32_t undo_tree_count(ENT_HEADER* object) {
  std::int32_t n = 1;
  if (ENT_LIST* members = omod_member_list(object))
    for (ENT_HEADER* e = members->first; e; e = e->links[0].next) n += undo_tree_count(e);
  return n;
}

void undo_history_object_counts(std::int32_t* top, std::int32_t* all) {
  const UNDO_JOURNAL& j = undo_journal;
  *top = *all = 0;
  if (!j.history) return;
  for (int i = 0; i < j.end; ++i) {
    const bool undoable = i < j.position;
    // Counts what each step holds outside the scene: the removed objects of a done step, linked
    // through slot 0, or the added objects of an undone one, linked through slot 2. `top` counts
    // the listed objects, `all` their sub-objects too.
    const ENT_LIST& list = undoable ? j.history[i].removed : j.history[i].added;
    const int slot = undoable ? 0 : 2;
    *top += list.count;
    for (ENT_HEADER* e = list.first; e; e = e->links[slot].next) *all += undo_tree_count(e);
  }
}

// Indexes undoable and redoable steps alike, oldest first; null outside that range or without a
// history.
const UNDO_RECORD* undo_history_record(int index) {
  const UNDO_JOURNAL& j = undo_journal;
  return j.history && index >= 0 && index < j.end ? &j.history[index] : nullptr;
}

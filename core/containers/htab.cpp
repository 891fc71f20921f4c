/*
 * Hands out entries of block arrays by checked handle and moves them between kinds. alloc_in,
 * get_kind and move_in work on any table; the public functions apply them to the global objects or
 * to one object's sub-table. An entry's kind is held twice, by its magic word and by the list it
 * is linked in, and both must change together. Undo builds on this: steps_replay switches versions
 * by moving sub-entries between kinds or swapping their bytes, and steps_release discards steps.
 * Evaluation leaves its outcome in the record's flags and in a process-wide last error.
 */
#include "core/containers/htab.h"

#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/text/textutil.h"

std::int32_t htab_current_sub = 0;
HTAB_OBJECT* htab_current_object = nullptr;

namespace {

std::int32_t htab_last_error = 0;

constexpr std::int32_t kBroken = 101;
constexpr std::uint32_t kDone = 1u << 30;
constexpr std::uint32_t kBusy = 1u << 31;

HTAB_TABLE g_objects{};
BARR g_steps{};
HTAB_LIST g_free_steps{};

[[noreturn]] void broken() { sys_fatal_error(kBroken, nullptr); }

HTAB_HEAD* head_at(HTAB_TABLE* t, std::int32_t handle) { return static_cast<HTAB_HEAD*>(barr_at(&t->entries, handle - 1)); }
void* data_of(HTAB_HEAD* h) { return reinterpret_cast<std::uint8_t*>(h) + HTAB_DATA_OFFSET; }
// Rounds head plus data up to a multiple of 8, so that entries laid end to end keep their data on
// an 8-byte boundary: 70 bytes of data need 16 + 70 = 86 and take 88.
int entry_size(int data) { return (HTAB_DATA_OFFSET + data + 7) / 8 * 8; }

// Links and unlinks entries of a table in a list through their heads.
template <typename Head>
void link(HTAB_LIST* list, Head* (*at)(std::int32_t, void*), void* ctx, std::int32_t handle) {
  Head* h = at(handle, ctx);
  h->prev = list->last;
  h->next = 0;
  if (list->last)
    at(list->last, ctx)->next = handle;
  else
    list->first = handle;
  list->last = handle;
}
// The list must be the one that holds the entry: for an entry at either end, it is this list's
// first or last that gets rewritten.
template <typename Head>
void unlink(HTAB_LIST* list, Head* (*at)(std::int32_t, void*), void* ctx, std::int32_t handle) {
  Head* h = at(handle, ctx);
  if (h->prev)
    at(h->prev, ctx)->next = h->next;
  else
    list->first = h->next;
  if (h->next)
    at(h->next, ctx)->prev = h->prev;
  else
    list->last = h->prev;
  h->next = h->prev = 0;
}

HTAB_HEAD* table_head(std::int32_t handle, void* t) { return head_at(static_cast<HTAB_TABLE*>(t), handle); }
STEP_ENTRY* step_head(std::int32_t handle, void*) { return static_cast<STEP_ENTRY*>(barr_at(&g_steps, handle - 1)); }

void* get_kind(HTAB_TABLE* t, std::int32_t kind, std::int32_t handle) {
  HTAB_HEAD* h = kind >= 0 && kind <= 3 ? head_at(t, handle) : nullptr;
  // An entry of kind 2 carries 0x12345672, so asking for it as kind 1 (0x12345671) fails here
  // although the handle is in range.
  if (h && h->magic == HTAB_MAGIC + static_cast<std::uint32_t>(kind)) return data_of(h);
  if (kind != 1) broken();
  htab_last_error = HTAB_ERR_BAD_HANDLE;
  return nullptr;
}

// Kind 0 appends an entry and puts it on the free list. Kinds 1 to 3 take the first entry of that
// list, and an empty one is fatal, so callers append with kind 0 beforehand. The data of a reused
// entry is not cleared here.
void* alloc_in(HTAB_TABLE* t, std::int32_t kind, std::int32_t* handle) {
  if (kind == 0) {
    barr_append(&t->entries, nullptr);
    // The count after the append is the new entry's 1-based handle.
    const std::int32_t h = t->entries.count;
    head_at(t, h)->magic = HTAB_MAGIC;
    link(&t->lists[0], table_head, t, h);
    if (handle) *handle = h;
    return data_of(head_at(t, h));
  }
  if (kind < 1 || kind > 3 || !t->lists[0].first) broken();
  const std::int32_t h = t->lists[0].first;
  unlink(&t->lists[0], table_head, t, h);
  link(&t->lists[kind], table_head, t, h);
  head_at(t, h)->magic = HTAB_MAGIC + static_cast<std::uint32_t>(kind);
  if (handle) *handle = h;
  return data_of(head_at(t, h));
}

// lowest is the smallest kind allowed on either side: 1 confines the move to entries in use, 0
// also lets them be freed. The tag is checked before any link changes, and the data stays as it
// is.
void move_in(HTAB_TABLE* t, std::int32_t from, std::int32_t to, std::int32_t lowest, std::int32_t handle) {
  if (from == to) return;
  if (from < lowest || to < lowest || from < 0 || to < 0 || from > 3 || to > 3) broken();
  HTAB_HEAD* h = head_at(t, handle);
  if (!h || h->magic != HTAB_MAGIC + static_cast<std::uint32_t>(from)) broken();
  unlink(&t->lists[from], table_head, t, handle);
  link(&t->lists[to], table_head, t, handle);
  h->magic = HTAB_MAGIC + static_cast<std::uint32_t>(to);
}

// htab_object_init sizes the sub-table entries from this and step_toggle_version swaps that many
// bytes, so the kernel's record size must not grow while objects exist.
std::int32_t version_size() { return HTAB_VERSION_DATA + app_state.kernel_max_record_size; }

}  // namespace

HTAB_TABLE* htab_global_table() { return &g_objects; }

int htab_entry_kind(const HTAB_TABLE* table, std::int32_t handle) {
  const auto* h = static_cast<const HTAB_HEAD*>(barr_at(&table->entries, handle - 1));
  if (!h) return -1;
  // A magic word below the base wraps round to a huge unsigned value, which the range check
  // rejects too.
  const std::uint32_t kind = h->magic - HTAB_MAGIC;
  return h->magic >= HTAB_MAGIC && kind <= 3 ? static_cast<int>(kind) : -1;
}

int htab_entry_next(const HTAB_TABLE* table, std::int32_t handle, std::int32_t* next) {
  const auto* h = static_cast<const HTAB_HEAD*>(barr_at(&table->entries, handle - 1));
  if (!h) return 0;
  *next = h->next;
  return 1;
}

void* htab_get_kind(std::int32_t kind, std::int32_t handle) { return get_kind(&g_objects, kind, handle); }

HTAB_OBJECT* htab_get_object(std::int32_t handle) { return static_cast<HTAB_OBJECT*>(htab_get_kind(1, handle)); }

HTAB_OBJECT* htab_new_object(std::int32_t* handle) {
  // A per_block of 0 marks an array that has not been set up yet.
  if (!g_objects.entries.per_block) barr_init(&g_objects.entries, entry_size(sizeof(HTAB_OBJECT)));
  if (!g_objects.lists[0].first) alloc_in(&g_objects, 0, nullptr);
  auto* object = static_cast<HTAB_OBJECT*>(alloc_in(&g_objects, 1, handle));
  htab_object_init(object);
  return object;
}

// The object's arrays are freed while its handle still answers as kind 1. The free entry is left
// as zeros, and htab_new_object or htab_new sets it up on reuse.
void htab_release_object(std::int32_t handle) {
  htab_object_free(htab_get_object(handle));
  move_in(&g_objects, 1, 0, 0, handle);
}

HTAB_OBJECT* htab_new(std::int32_t kind, std::int32_t* handle) {
  if (kind < 0 || kind > 3) broken();
  if (!g_objects.entries.per_block) barr_init(&g_objects.entries, entry_size(sizeof(HTAB_OBJECT)));
  if (kind != 0 && !g_objects.lists[0].first) alloc_in(&g_objects, 0, nullptr);
  auto* record = static_cast<HTAB_OBJECT*>(alloc_in(&g_objects, kind, handle));
  htab_object_init(record);
  return record;
}

void htab_set_kind(std::int32_t from, std::int32_t to, std::int32_t handle) {
  if (from == to) return;
  // The move checks the tag, so a wrong handle is fatal before any storage is freed.
  move_in(&g_objects, from, to, 0, handle);
  if (to == 0) htab_record_clear(static_cast<HTAB_OBJECT*>(data_of(head_at(&g_objects, handle))));
}

void htab_free(std::int32_t kind, std::int32_t handle) {
  if (kind < 1 || kind > 3) broken();
  htab_set_kind(kind, 0, handle);
}

void htab_record_clear(HTAB_OBJECT* record) {
  htab_object_free(record);
  htab_object_init(record);
}

void htab_sub_free(HTAB_OBJECT* object, std::int32_t kind, std::int32_t handle) {
  if (kind < 1 || kind > 3) broken();
  move_in(&object->sub, kind, 0, 0, handle);
}

void htab_sub_set_kind(HTAB_OBJECT* object, std::int32_t from, std::int32_t to, std::int32_t handle) {
  if (from < 1 || to < 1) broken();
  move_in(&object->sub, from, to, 1, handle);
}

// The callback may move the current item but not the saved successor: if that has left kind 1, the
// next step is fatal. htab_current_sub keeps its last value after the walk.
int htab_walk(HTAB_OBJECT* object, std::int32_t start, HtabWalkFn fn, void* data) {
  for (std::int32_t h = start ? start : object->sub.lists[1].first; h;) {
    htab_current_sub = h;
    void* item = htab_get_sub_kind(object, 1, h);
    if (!item) broken();
    // The successor is read first: the callback may move the item.
    const std::int32_t next = head_at(&object->sub, h)->next;
    if (!fn(object, item, data)) return 0;
    h = next;
  }
  return 1;
}

// The flag word is the first four bytes of the item's data, copied out and back because the data
// is untyped. As this is a walk, it also changes htab_current_sub.
void htab_clear_marks(HTAB_OBJECT* object) {
  htab_walk(
      object, 0,
      [](HTAB_OBJECT*, void* item, void*) {
        std::uint32_t flags;
        std::memcpy(&flags, item, sizeof flags);
        flags &= ~kDone;
        std::memcpy(item, &flags, sizeof flags);
        return 1;
      },
      nullptr);
}

void* htab_get_sub_kind(HTAB_OBJECT* object, std::int32_t kind, std::int32_t handle) {
  return get_kind(&object->sub, kind, handle);
}

void* htab_get_sub_object(HTAB_OBJECT* object, std::int32_t handle) { return htab_get_sub_kind(object, 1, handle); }

void* htab_alloc_sub(HTAB_OBJECT* object, std::int32_t kind, std::int32_t* handle) {
  return alloc_in(&object->sub, kind, handle);
}

void htab_move_sub(HTAB_OBJECT* object, std::int32_t from, std::int32_t to, std::int32_t lowest,
                   std::int32_t handle) {
  move_in(&object->sub, from, to, lowest, handle);
}

// Zeroes the struct without freeing anything, so an object that owns storage must go through
// htab_object_free first, as in htab_record_clear.
void htab_object_init(HTAB_OBJECT* object) {
  std::memset(object, 0, sizeof *object);
  barr_init(&object->sub.entries, entry_size(version_size()));
  barr_init(&object->versions, sizeof(HTAB_VERSION));
  // The element size is kept at 1 or more even when no record size is configured.
  barr_init(&object->records, app_state.kernel_max_record_size > 0 ? app_state.kernel_max_record_size : 1);
  vstore_init(&object->texts);
  // Elements 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix.
  for (int i = 0; i < 4; ++i) object->frame.to_model[5 * i] = object->frame.from_model[5 * i] = 1;
}

// Leaves plain zeros, not a usable object: the element sizes and identity matrices come back only
// with htab_object_init.
void htab_object_free(HTAB_OBJECT* object) {
  barr_free(&object->sub.entries);
  barr_free(&object->versions);
  barr_free(&object->records);
  vstore_clear(&object->texts);
  std::memset(object, 0, sizeof *object);
}

// The first matching row wins. A miss is noted as the last error, which lets htab_evaluate tell an
// unknown type from a failing routine.
const HTAB_TYPE* htab_find_type(std::int32_t code) {
  for (std::int32_t i = 0; i < app_state.kernel_type_count; ++i)
    if (app_state.kernel_types[i].code == code) return &app_state.kernel_types[i];
  htab_last_error = HTAB_ERR_NO_TYPE;
  return nullptr;
}

// Once a record has succeeded, its done bit makes later calls answer 1 without running the
// routine, until htab_clear_done. A failure leaves the bit clear, so the next call tries again.
int htab_evaluate(HTAB_OBJECT* object, HTAB_RECORD* record, void* args) {
  if (record->flags & kDone) return 1;
  // Routines may evaluate other records. If A needs B and B needs A, the second call for A finds
  // it busy and fails instead of recursing without end.
  if (record->flags & kBusy) {
    htab_last_error = HTAB_ERR_SELF;
    return 0;
  }
  record->flags |= kBusy;
  const std::int32_t saved_error = htab_last_error;
  HTAB_OBJECT* saved_object = htab_current_object;
  htab_current_object = object;
  htab_last_error = 0;
  int ok = 0;
  if (const HTAB_TYPE* type = htab_find_type(record->type)) {
    if (type->routines[0]) {
      ok = type->routines[0](record->key, record->input, record->result, type->value, args);
    } else if (type->value > 0) {
      // Without a routine the input is the result, copied as it is; a size of 0 or less counts as
      // a failure.
      std::memcpy(record->result, record->input, type->value);
      ok = 1;
    }
  }
  record->flags &= ~kBusy;
  htab_current_object = saved_object;
  if (ok) {
    // Success brings back the error from before the call, so errors noted by nested evaluations on
    // the way are dropped.
    htab_last_error = saved_error;
    record->flags |= kDone;
    return 1;
  }
  // A more precise code, such as 6144 from a nested loop or 6146 from the type lookup, is kept for
  // the outer callers.
  if (!htab_last_error) htab_last_error = HTAB_ERR_FAILED;
  return 0;
}

int htab_clear_done(HTAB_RECORD* record) {
  record->flags &= ~kDone;
  return 1;
}

void htab_reset_error() { htab_last_error = 0; }

std::int32_t htab_last_error_code() { return htab_last_error; }

void htab_set_error(std::int32_t code) { htab_last_error = code; }

// An unknown type or a negative size gives 1, while a size of 0 stays 0. An unknown type also
// changes the last error.
std::int32_t htab_value_or_one(const HTAB_RECORD* record) {
  const HTAB_TYPE* type = htab_find_type(record->type);
  return type && type->value >= 0 ? type->value : 1;
}

void htab_item_text(HTAB_OBJECT* object, std::int32_t reference, char* out, int room) {
  if (room > 257) room = 257;
  // Written before the checks, so a missing text reads as empty; out needs room for at least one
  // character.
  out[0] = '\0';
  std::int32_t length = 0;
  if (!reference || !vstore_length(&object->texts, reference, &length)) return;
  // The extra zero byte ends the text even if the stored length does not count a terminator.
  std::vector<char> text(length + 1, '\0');
  vstore_read(&object->texts, reference, text.data());
  text_copy_term(out, text.data(), room);
}

int htab_item_text_add(HTAB_OBJECT* object, std::int32_t* reference, const char* text) {
  *reference = 0;
  // An empty text is not stored: reference 0 stands for it, and htab_item_text reads that back as
  // empty.
  if (!text || !*text) return 1;
  // 256 characters and a terminator just fill the 257 that htab_item_text allows.
  if (std::strlen(text) > 256) return 0;
  *reference = vstore_add_string(&object->texts, text);
  return *reference ? 1 : 0;
}

std::int32_t step_add(HTAB_LIST* list, std::int32_t type, std::int32_t object, std::int32_t number) {
  if (!g_steps.per_block) barr_init(&g_steps, sizeof(STEP_ENTRY));
  // Released steps are reused before the array grows, so a handle kept after step_release may
  // later name a different step.
  std::int32_t handle = g_free_steps.first;
  if (handle) {
    unlink(&g_free_steps, step_head, nullptr, handle);
  } else {
    barr_append(&g_steps, nullptr);
    handle = g_steps.count;
  }
  STEP_ENTRY* s = step_head(handle, nullptr);
  s->magic = STEP_LIVE;
  s->type = type;
  s->object = object;
  s->number = number;
  link(list, step_head, nullptr, handle);
  return handle;
}

// step_release sets the magic back to HTAB_MAGIC, so using a released step is fatal here as long
// as its entry has not been reused.
STEP_ENTRY* step_get(std::int32_t handle) {
  STEP_ENTRY* s = step_head(handle, nullptr);
  if (!s || s->magic != STEP_LIVE) broken();
  return s;
}

void step_release(HTAB_LIST* list, std::int32_t handle) {
  STEP_ENTRY* s = step_get(handle);
  s->magic = HTAB_MAGIC;
  unlink(list, step_head, nullptr, handle);
  link(&g_free_steps, step_head, nullptr, handle);
}

// A second call reverses the first. With current 5 and other 0, entry 5 goes from kind 1 to 2 and
// the item becomes current 0, other 5; the next call moves it back. With both present the handles
// stay and the contents are swapped, so holders of the current handle see the other version. An
// item with neither is fatal.
void step_toggle_version(HTAB_OBJECT* object, HTAB_VERSION* item) {
  if (!item->current && item->other) {
    htab_move_sub(object, 2, 1, 1, item->other);
    item->current = item->other;
    item->other = 0;
  } else if (item->current && !item->other) {
    htab_move_sub(object, 1, 2, 1, item->current);
    item->other = item->current;
    item->current = 0;
  } else if (item->current && item->other) {
    auto* a = static_cast<std::uint8_t*>(htab_get_sub_kind(object, 1, item->current));
    auto* b = static_cast<std::uint8_t*>(htab_get_sub_kind(object, 3, item->other));
    // Only the kind-1 lookup can answer null; a wrong kind-3 handle is already fatal inside
    // get_kind.
    if (!a) broken();
    std::vector<std::uint8_t> swap(a, a + version_size());
    std::memcpy(a, b, version_size());
    std::memcpy(b, swap.data(), version_size());
  } else {
    broken();
  }
  item->switched = !item->switched;
}

void step_release_versions(HTAB_OBJECT* object, HTAB_VERSION* item) {
  if (!item->other) return;
  HTAB_HEAD* h = head_at(&object->sub, item->other);
  if (!h) broken();
  // The other version may be of kind 2 or 3, so its kind is read from the entry instead of being
  // assumed.
  const std::int32_t kind = static_cast<std::int32_t>(h->magic - HTAB_MAGIC);
  htab_move_sub(object, kind, 0, 0, item->other);
  item->other = 0;
}

// The steps stay in the list; steps_release removes them. An object that no longer exists is fatal
// here, and kernel_object_changed is called once per version step, after the switching.
void steps_replay(HTAB_LIST* list, int direction) {
  for (std::int32_t h = direction ? list->first : list->last; h;) {
    STEP_ENTRY* step = step_get(h);
    const std::int32_t next = direction ? step->next : step->prev;
    if (step->type == STEP_VERSIONS) {
      HTAB_OBJECT* object = htab_get_object(step->object);
      if (!object) broken();
      std::int32_t number = step->number;
      const std::int32_t n = object->versions.count;
      if (direction) {
        // Stopping at the first switched version above the number relies on versions lying in
        // ascending step order. With steps 1, 2, 3, the last two switched, and number 3: the first
        // sets number to 1, the others are toggled, and the step ends up holding 1.
        for (std::int32_t i = 0; i < n; ++i) {
          auto* v = static_cast<HTAB_VERSION*>(barr_at(&object->versions, i));
          if (v->switched) {
            if (v->step > step->number) break;
            step_toggle_version(object, v);
          } else {
            number = v->step;
          }
        }
      } else {
        bool seen = false;
        for (std::int32_t i = n - 1; i >= 0; --i) {
          auto* v = static_cast<HTAB_VERSION*>(barr_at(&object->versions, i));
          // Versions already switched are passed over, as another toggle would bring them back.
          if (v->switched) continue;
          if (v->step > step->number) {
            step_toggle_version(object, v);
          } else if (!seen) {
            number = v->step;
            seen = true;
          }
        }
      }
      if (app_seams.kernel_object_changed) app_seams.kernel_object_changed(step->object);
      step->number = number;
    }
    h = next;
  }
}

// Each pass releases the step at the chosen end, which moves that end on until the list is empty.
// Only direction 0 also frees versions.
void steps_release(HTAB_LIST* list, int direction) {
  while (std::int32_t h = direction ? list->first : list->last) {
    STEP_ENTRY* step = step_get(h);
    if (!direction && step->type == STEP_VERSIONS) {
      // An object that is gone is skipped, unlike in steps_replay, though the lookup still sets
      // the last error.
      if (HTAB_OBJECT* object = htab_get_object(step->object)) {
        for (std::int32_t i = 0; i < object->versions.count; ++i) {
          auto* v = static_cast<HTAB_VERSION*>(barr_at(&object->versions, i));
          if (v->step >= step->number) step_release_versions(object, v);
        }
      }
    }
    step_release(list, h);
  }
}

// The kind-1 objects' own arrays go before the entry array that holds them. htab_object_free
// clears only the data, so the head's next can still be read. Step handles held in callers' lists
// are void afterwards.
void htab_tables_free() {
  for (std::int32_t h = g_objects.lists[1].first; h;) {
    HTAB_HEAD* head = head_at(&g_objects, h);
    htab_object_free(static_cast<HTAB_OBJECT*>(data_of(head)));
    h = head->next;
  }
  barr_free(&g_objects.entries);
  std::memset(&g_objects, 0, sizeof g_objects);
  barr_free(&g_steps);
  g_free_steps = {};
  htab_last_error = 0;
  htab_current_object = nullptr;
  htab_current_sub = 0;
}

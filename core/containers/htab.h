// Handle tables of the object kernel: block arrays of entries, each headed by
// a magic word that encodes its kind (0 free, 1 to 3 in use) and kept in one
// list per kind; a handle (1-based position) is checked against the kind before
// use. The global table holds the kernel's objects; each object has its own
// sub-table, version items, records and an item store for its texts. Version
// steps are the undo layer's list of steps that switch objects' versions.
//
// A wrong handle is fatal (code 101), except for a kind-1 lookup, which sets
// the last error 6147 and answers null.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/containers/vstore.h"

constexpr std::uint32_t HTAB_MAGIC = 0x12345670;
constexpr std::uint32_t STEP_LIVE = 0x12345671;
constexpr int HTAB_HEAD_SIZE = 12;
// In memory the data starts on an 8-byte boundary after the 12-byte head.
constexpr int HTAB_DATA_OFFSET = 16;
constexpr int HTAB_VERSION_DATA = 69;  // plus the kernel's largest record

enum : std::int32_t {
  HTAB_ERR_SELF = 6144,      // a record that needs itself
  HTAB_ERR_FAILED = 6145,    // the routine failed without an error of its own
  HTAB_ERR_NO_TYPE = 6146,
  HTAB_ERR_BAD_HANDLE = 6147,
};

struct HTAB_HEAD {
  std::int32_t next;  // handles in the kind's list, 0 = end
  std::int32_t prev;
  std::uint32_t magic;  // HTAB_MAGIC + kind
};

struct HTAB_LIST {
  std::int32_t first;
  std::int32_t last;
};

struct HTAB_TABLE {
  BARR entries;  // HTAB_HEAD then the data
  HTAB_LIST lists[4];
};

struct HTAB_VERSION {
  std::int32_t switched;
  std::int32_t step;
  std::int32_t current;  // A: handle of the current version, kind 1
  std::int32_t other;    // B: the other version, kind 2 or 3
};

// The frame of an element while it is evaluated: its element-to-model and
// model-to-element matrices (row-major 4 x 4, as MAT4) and the two rounding
// steps of its measures (0: no rounding). An object starts with identities
// and no steps.
struct HTAB_ELEM_FRAME {
  double to_model[16];
  double from_model[16];
  double step1, step2;
};

struct HTAB_OBJECT {
  HTAB_TABLE sub;
  BARR versions;  // HTAB_VERSION
  BARR records;
  VSTORE texts;
  HTAB_ELEM_FRAME frame;
};

// The object whose record htab_evaluate is evaluating (set for the callback
// and restored after it); null outside an evaluation.
extern HTAB_OBJECT* htab_current_object;

// A parametric record: flags (bit 30 done, bit 31 busy), its type, key and data.
struct HTAB_RECORD {
  std::uint32_t flags;
  std::int32_t type;
  std::int32_t key;
  const void* input;
  void* result;
};

using HtabEvaluateFn = int (*)(std::int32_t key, const void* input, void* result, std::int32_t value, void* args);
// Operations of a row beside its evaluation (points are three doubles).
using HtabDragFn = int (*)(int flag, const double* cursor, std::int32_t code, const std::int32_t* refs, void* data);
using HtabDimsFn = int (*)(std::int32_t code, const std::int32_t* refs, const void* data, void* items,
                           std::int32_t* count);
using HtabMeasureFn = int (*)(std::int32_t code, const double* point, const std::int32_t* refs, void* data, int flag);
struct HTAB_TYPE {
  std::int32_t code;
  std::int32_t value;  // the size of the type's data
  HtabEvaluateFn routines[7];  // 0: evaluate
  // Rows of the reference table also carry their value kind (a bit), the
  // number of references and the size of the stored data, and three more
  // operations; the other users leave them 0.
  std::int32_t kind = 0;
  std::int32_t refs = 0;
  std::int32_t data_size = 0;
  HtabDragFn drag = nullptr;
  HtabDimsFn dims = nullptr;
  HtabMeasureFn measure = nullptr;
};

// The last error of the table (an HTAB_ERR_ code, 0 none).
std::int32_t htab_last_error_code();
// Records an error of the table's kind for the routines that work over it.
void htab_set_error(std::int32_t code);

// Global table.
void* htab_get_kind(std::int32_t kind, std::int32_t handle);
HTAB_OBJECT* htab_get_object(std::int32_t handle);
// A new object (kind 1 in the global table), set up; its handle in *handle.
HTAB_OBJECT* htab_new_object(std::int32_t* handle);
void htab_release_object(std::int32_t handle);
// Records by kind. htab_new: kind 0 appends a free record; kinds 1..3 take a
// free one (appending when none is left) into that kind's list; the record is
// set up either way. htab_set_kind re-tags a record of the old kind and links
// it last in the new kind's list (equal kinds do nothing, the tag unchecked);
// a record that becomes free loses its arrays and texts and is set up again.
// htab_free: kinds 1..3 only. Any other kind or a wrong tag is fatal (101).
HTAB_OBJECT* htab_new(std::int32_t kind, std::int32_t* handle);
void htab_set_kind(std::int32_t from, std::int32_t to, std::int32_t handle);
void htab_free(std::int32_t kind, std::int32_t handle);
// Frees a record's arrays and texts and sets it up empty.
void htab_record_clear(HTAB_OBJECT* record);

// An object's sub-table.
void* htab_get_sub_kind(HTAB_OBJECT* object, std::int32_t kind, std::int32_t handle);
void* htab_get_sub_object(HTAB_OBJECT* object, std::int32_t handle);
void* htab_alloc_sub(HTAB_OBJECT* object, std::int32_t kind, std::int32_t* handle);
void htab_move_sub(HTAB_OBJECT* object, std::int32_t from, std::int32_t to, std::int32_t lowest, std::int32_t handle);
// Sub-items between kinds: freeing (kind 1..3 to 0) and moving between 1..3.
void htab_sub_free(HTAB_OBJECT* object, std::int32_t kind, std::int32_t handle);
void htab_sub_set_kind(HTAB_OBJECT* object, std::int32_t from, std::int32_t to, std::int32_t handle);
// The sub-handle the current walk step is on.
extern std::int32_t htab_current_sub;
// Calls fn(object, item, data) for the kind-1 sub-items from start (0: the
// first of the list) in list order; 0 as soon as fn answers 0, else 1.
using HtabWalkFn = int (*)(HTAB_OBJECT* object, void* item, void* data);
int htab_walk(HTAB_OBJECT* object, std::int32_t start, HtabWalkFn fn, void* data);
// Clears the mark bit (0x40000000) of every kind-1 sub-item's flag word.
void htab_clear_marks(HTAB_OBJECT* object);
void htab_object_init(HTAB_OBJECT* object);
void htab_object_free(HTAB_OBJECT* object);

const HTAB_TYPE* htab_find_type(std::int32_t code);
int htab_evaluate(HTAB_OBJECT* object, HTAB_RECORD* record, void* args);
int htab_clear_done(HTAB_RECORD* record);
void htab_reset_error();
std::int32_t htab_value_or_one(const HTAB_RECORD* record);

// Texts of an object's item store: at most room - 1 characters (room at most 257).
void htab_item_text(HTAB_OBJECT* object, std::int32_t reference, char* out, int room);
int htab_item_text_add(HTAB_OBJECT* object, std::int32_t* reference, const char* text);

// Version steps.
struct STEP_ENTRY {
  std::int32_t next;
  std::int32_t prev;
  std::uint32_t magic;
  std::int32_t type;  // 2: a change of an object's versions
  std::int32_t object;
  std::int32_t number;
};
constexpr std::int32_t STEP_VERSIONS = 2;

// Appends a live step to a list; its handle.
std::int32_t step_add(HTAB_LIST* list, std::int32_t type, std::int32_t object, std::int32_t number);
STEP_ENTRY* step_get(std::int32_t handle);
void step_release(HTAB_LIST* list, std::int32_t handle);
void step_toggle_version(HTAB_OBJECT* object, HTAB_VERSION* item);
void step_release_versions(HTAB_OBJECT* object, HTAB_VERSION* item);
void steps_replay(HTAB_LIST* list, int direction);  // 1 redo from the first, 0 undo from the last
void steps_release(HTAB_LIST* list, int direction);

// For consistency checks, without the fatal checks: the global table; an
// entry's kind (0..3), or -1 when the handle lies outside the table or its
// head is no entry's; its successor in its kind's list (1, or 0 outside).
HTAB_TABLE* htab_global_table();
int htab_entry_kind(const HTAB_TABLE* table, std::int32_t handle);
int htab_entry_next(const HTAB_TABLE* table, std::int32_t handle, std::int32_t* next);

// Everything of the global tables (shutdown, tests).
void htab_tables_free();

// The undo journal: the open step that commands fill while they change the
// scene, and a history of committed steps that undo and redo replay.
//
// A step never copies the scene. Objects it removes stay allocated, unlinked,
// in the step (slot 0); objects it adds stay in the scene and are listed
// through slot 2; values of registered change kinds are saved through their
// kind's handler and swapped, not copied back, on each replay, so that the
// same record serves undo and redo in turn.
//
// Callers begin a step with their command number (or a name), note each
// change while making it, then commit on success or cancel on failure. The
// history keeps at most `undo_capacity()` steps (3 until set, 1..1000).
//
// Failures: a replay that cannot finish (a transform, a path rebuild or a
// block definition fails) shows 13130, 13131 and 12511 and clears the whole
// history; the undo and redo operations then answer 0. Noting more objects
// into a set than it was sized for is refused with internal error 13004.
// Main thread only; one step is open at a time.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/containers/htab.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"

constexpr int UNDO_HISTORY_SIZE = 1000;
constexpr int UNDO_LIMIT_START = 3;
constexpr int UNDO_NAME_MAX = 20;

// Flags of a record.
enum : std::uint8_t {
  UNDO_TRANSFORM_FILTERED = 0x1,  // the transform was noted with the selection-filter option
  UNDO_BLOCK_MADE = 0x2,          // the step made one block definition from scene objects
  UNDO_BLOCKS_ADDED = 0x4,        // the step appended block definitions
};

// Main-object operations.
enum : std::int16_t {
  UNDO_MAIN_NONE = 0,
  UNDO_MAIN_MADE = 4,       // the step made the main object from its members
  UNDO_MAIN_DISSOLVED = 5,  // the step took the main object apart; it is detached
  UNDO_MAIN_MOVED_IN = 6,   // the changed set was moved into the main object
  UNDO_MAIN_MOVED_OUT = 7,  // the changed set was moved out of it
};

// A set of objects: one object is held in place, more in an array of count.
struct UNDO_SET {
  std::int32_t count;
  union {
    ENT_HEADER* one;
    ENT_HEADER** many;
  };
};

// A step. The open step and every history entry have this form.
struct UNDO_RECORD {
  std::uint8_t flags;
  D_POINT last_point;  // the input's last point when the step began
  std::int32_t code;   // the command number; 0 when named by `name`
  ENT_LIST added;      // slot 2
  ENT_LIST removed;    // slot 0
  // While the step is undone its removed objects are back in the scene, whose
  // links they then follow: their order is kept here.
  ENT_HEADER** removed_back;
  UNDO_SET transformed;
  MAT4* matrix;        // the step's transform or block base matrix; null none
  ENT_HEADER* main;
  std::int16_t main_kind;
  UNDO_SET changed;
  HTAB_LIST store_changes;  // steps of the keyed object store
  std::int16_t first_block;
  std::int16_t block_count;
  BARR* saved;              // saved values; null until the first
  char name[UNDO_NAME_MAX + 1];
};

// ---- Change kinds ----------------------------------------------------------

// A kind's handler: copies the current value into `out` when given and stores
// `value` when given; 1 done, 0 refused. With a null `out` it is told that the
// saved data in `value` is dropped, and answers 1.
using UndoKindHandler = int (*)(std::int32_t code, ENT_HEADER* object, void* out, const void* value);

// Redraw flags of a kind, applied after a value is restored; the first that
// matches wins, 0x4 and 0x8 go together.
enum : std::int32_t {
  UNDO_REDRAW_OWN_COLOUR = 0x1,  // redraw the object in its own colour
  UNDO_REDRAW_ERASE = 0x2,       // erase before and draw after; no object: redraw all views
  UNDO_REDRAW_RENDERED = 0x4,    // update the object in the rendered views
  UNDO_REDRAW_ALL_VIEWS = 0x8,   // mark every view for redraw
  UNDO_REDRAW_DATA_ONLY = 0x10,  // refresh the drawing data without drawing
};

// Registers a kind (a later registration of a code replaces the earlier);
// 0 for a negative size. The registration of the user interface hands its
// descriptors here.
int undo_kind_add(std::int32_t code, std::int32_t size, std::int32_t redraw_flags, UndoKindHandler handler);
void undo_kinds_clear();

// The kinds of the core and their handlers, as the modelling commands register them.
struct UNDO_KIND_ROW {
  std::int32_t code;
  std::int32_t size;
  std::int32_t redraw_flags;
  UndoKindHandler handler;  // null: the kind's owner supplies it
};
const UNDO_KIND_ROW* undo_core_kinds(int* count);

// Codes 1, 2, 4-8 and 10: colour, 32-bit flags, line type, line weight, layer,
// 16-bit flags, the last 8 bytes of the type data (a Dim's length factor),
// line width. 0 for any other code.
int undo_swap_header_attr(std::int32_t code, ENT_HEADER* object, void* out, const void* value);
// Codes 3 and 11: the leading 48 or 120 bytes of the type data (no more than the type has).
int undo_swap_type_head(std::int32_t code, ENT_HEADER* object, void* out, const void* value);
// Code 14: the current object defaults; no object.
int undo_swap_defaults(std::int32_t code, ENT_HEADER* object, void* out, const void* value);
// Code 17: the attached light record (all zeros: none), or a Light's own data;
// 18 and 19 (no object): the scene's ambient light and the ambient in effect
// without lights, four floats each.
int light_undo_swap(std::int32_t code, ENT_HEADER* object, void* out, const void* value);
// Where the scene's light values live (the drawing layer's light set): the
// four floats of block 0 (ambient) or 1 (ambient without lights), null when
// there are none. Empty: kinds 18 and 19 keep zeros and restore nothing.
struct UNDO_LIGHT_SEAMS {
  float* (*ambient_block)(int block) = nullptr;
};
extern UNDO_LIGHT_SEAMS undo_light_seams;
// The object's attribute set id. A saved id holds a reference on its set, so
// that a change made after the save writes a new set rather than rewriting
// the saved one in place; the release notice drops it.
constexpr std::int32_t UNDO_KIND_ATTR_SET = 21;
int undo_swap_attr_set(std::int32_t code, ENT_HEADER* object, void* out, const void* value);
// The object's data record (its blob): saved as a copy of its own, then
// swapped by pointer; the release notice frees the record the entry holds.
constexpr std::int32_t UNDO_KIND_BLOB = 22;
int undo_swap_blob(std::int32_t code, ENT_HEADER* object, void* out, const void* value);
// A Text's whole type data (its frame, box, style, font and text blocks); 0
// for any other type.
constexpr std::int32_t UNDO_KIND_TEXT_DATA = 23;
int undo_swap_text_data(std::int32_t code, ENT_HEADER* object, void* out, const void* value);
// The program's on/off switches (core/settings/switches.h) as a whole; no object.
constexpr std::int32_t UNDO_KIND_SWITCHES = 24;
int undo_swap_switches(std::int32_t code, ENT_HEADER* object, void* out, const void* value);
// The materials of the object and its parts, their texture mappings, the
// mapping defaults and the style number (the extension's part sections):
// saved as a heap copy of their unpacked form, swapped by pointer; the
// release notice frees the copy.
constexpr std::int32_t UNDO_KIND_MATERIALS = 25;
// 26: a Note's whole data (commands/drafting/note_commands.h).
// A Dim's whole type data. A saved record holds a use of its template text,
// so the edit that replaces the text cannot free it; the release notice ends
// that use.
constexpr std::int32_t UNDO_KIND_DIM_DATA = 27;
int undo_swap_dim_data(std::int32_t code, ENT_HEADER* object, void* out, const void* value);
// The attribute set of a block definition, or the scene's own (block -1): no
// object; the saved value names the block. A saved id holds a reference on
// its set, as UNDO_KIND_ATTR_SET's does.
constexpr std::int32_t UNDO_KIND_BLOCK_ATTR_SET = 28;
int undo_swap_block_attr_set(std::int32_t code, ENT_HEADER* object, void* out, const void* value);
// Before the attribute set of block definition `block` (-1: the scene's) changes.
void undo_save_block_attr_set(std::int32_t block);
int undo_swap_materials(std::int32_t code, ENT_HEADER* object, void* out, const void* value);

// ---- The step --------------------------------------------------------------

// Drops what the open step holds without taking it back (its removed objects
// are destroyed, its added ones stay) and opens a new one.
void undo_begin_step(std::int32_t code);
void undo_begin_named_step(const char* name);  // at most 20 characters kept

void undo_note_added(ENT_HEADER* object);    // after linking it into the scene
// Takes an object the open step added back out of the scene and destroys it;
// 0 when the step did not add it.
int undo_unadd_object(ENT_HEADER* object);
void undo_note_removed(ENT_HEADER* object);  // after unlinking it from the scene
// Puts an object the open step removed back into the scene (appended, drawn)
// and forgets its removal; 0 when the step did not remove it.
int undo_unremove_object(ENT_HEADER* object);
// Before a value of a registered kind changes; unknown kinds, kinds without a
// handler and kinds of size 0 are ignored.
void undo_save_object_data(std::int32_t code, ENT_HEADER* object);
void undo_set_last_saved_kind(std::int32_t code);
// The selection is transformed by the matrix: then each selected object in
// selection order.
void undo_note_transform(const MAT4* matrix, int option);
void undo_note_transformed(ENT_HEADER* object);
// The step made a composite from objects that are now its members.
void undo_note_main_object(ENT_HEADER* object);
// The step dissolves the group: its present members are noted. The code is
// the caller's and is not kept.
void undo_note_attr_change(std::int32_t code, ENT_HEADER* group);
// Kind 6 (moved into `main`) or 7 (moved out of it), then each object of the
// list in list order.
void undo_note_object_list(std::int16_t kind, const ENT_LIST* list, ENT_HEADER* main);
void undo_note_changed(ENT_HEADER* object);
// The step turned objects into block definition `index` with the base matrix.
void undo_note_block_made(std::int32_t index, const MAT4* matrix);
// Every block definition appended from now on belongs to the step.
void undo_note_blocks_added();
// Takes back the last piece of work: the objects that replaced the last
// removed object (its flags2 0x400: one, 0x800: two) are destroyed and it
// returns to the scene (and to the selection when it was selected).
void undo_take_back_last();
void undo_commit_step();
void undo_cancel_step();
// Drops what the open step holds without taking it back, as a new step
// would, keeping its code (a preview's step that is not to be kept).
void undo_reset_current();

// The open step, for the keyed store's steps and the hooks.
UNDO_RECORD* undo_current_record();

// ---- The history -----------------------------------------------------------

void undo_start_journal();
int undo_stop_journal();   // the previous on switch; the history is kept
int undo_free_history();   // the previous on switch
void undo_apply_journal_switch();  // after a scene load
void undo_clear_history();
int undo_set_limit(int n);  // the limit set
int undo_capacity();
int undo_count();       // steps that can be undone
int undo_redo_count();  // steps that can be redone
int undo_history_empty();
int undo_journal_on();
// Undo or redo up to n steps; 0 when a step failed (the history is then cleared).
int undo_steps_back(int n);
int undo_steps_forward(int n);
// The history of a scene set aside while another takes its place (a file
// being opened): set_aside drops the open step as a new step would, moves the
// history into *kept and leaves an empty one; take_back clears what was done
// since and puts the kept history back; drop_kept releases the kept steps and
// what they hold (before the objects they name are freed).
struct UNDO_KEPT {
  UNDO_RECORD* history = nullptr;
  int position = 0;
  int end = 0;
};
void undo_history_set_aside(UNDO_KEPT* kept);
void undo_history_take_back(UNDO_KEPT* kept);
void undo_history_drop_kept(UNDO_KEPT* kept);
// Objects the history keeps alive: top-level, and with their sub-objects (an
// Insert counts as one).
void undo_history_object_counts(std::int32_t* top, std::int32_t* all);
// A history entry (0 oldest); null out of range.
const UNDO_RECORD* undo_history_record(int index);

// What the journal asks of the layers above it. Each empty slot answers as noted.
struct UNDO_NEIGHBOURS {
  // The input's last point. Empty: the journal keeps its own.
  void (*last_point_get)(D_POINT* point);
  void (*last_point_set)(const D_POINT* point);
  // The command registry's name of a command number into `out` (size bytes).
  // Empty: the number in decimal.
  void (*command_name)(std::int32_t code, char* out, int size);
};
extern UNDO_NEIGHBOURS undo_neighbours;

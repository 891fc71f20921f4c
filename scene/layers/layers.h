// The layer table: the scene's layers (at most 255, indices 0..254; 255 on an
// object means "no layer of its own"), each a 64-byte record that scene files
// and layer files carry unchanged. Layer "0" always exists once the table is
// reset. The current layer is the object defaults' layer field.
//
// Names are compared without regard to letter case after both are cut to 31
// characters. Records go to and come from streams field by field, little-endian.
// Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"

struct BFS;
struct ENT_HEADER;

constexpr int LAYER_MAX = 255;            // layers a table holds
constexpr int LAYER_NAME_SIZE = 32;       // 31 characters and the terminator
constexpr int LAYER_RECORD_SIZE = 64;     // bytes of a record in files
constexpr std::uint16_t LAYER_FILE_VERSION = 13638;
constexpr std::uint16_t LAYER_FILE_VERSION_MIN = 13634;

// Flags of a record.
// An attribute that applies by layer is what the walk resolves for objects on
// the layer, before their own value.
enum : std::uint32_t {
  LAYER_BY_COLOUR = 0x1,
  LAYER_BY_LINE_TYPE = 0x2,
  LAYER_BY_WEIGHT = 0x4,
  LAYER_BY_WIDTH = 0x8,
  LAYER_BY_ALL = 0xF,
  LAYER_CURRENT = 0x400,      // the current layer; meaningful in files only
};

struct LAYER_RECORD {
  char name[LAYER_NAME_SIZE];
  std::int32_t state;     // 0 visible, 1 hidden; others walk as visible
  std::int32_t lock;      // nonzero: objects on it are neither deleted nor filtered in
  std::uint8_t colour;
  std::uint8_t line_type;
  std::uint8_t reserved;
  std::uint8_t weight;    // line weight, tenths
  std::int32_t skip;      // nonzero: the record is ignored when a table is read
  std::int32_t in_use;    // some scene object lies on it (refreshed on demand)
  std::uint32_t flags;
  double width;
};

// The scene's table (LAYER_RECORD elements).
extern BARR layer_table;

// The record at an index of a table; null out of range.
LAYER_RECORD* layer_at(const BARR* table, int index);
// The index of a name in a table, or -1.
int layer_table_find(const BARR* table, const char* name);
// A record with the name (cut to 31 characters) and the attributes; visible,
// unlocked, no flags: the layer imposes none of its attributes on objects
// until they are switched on.
void layer_record_make(LAYER_RECORD* out, const char* name, std::uint8_t colour, std::uint8_t line_type,
                       double width, std::uint8_t weight);
// The 64 bytes of a record as files hold them, and back.
void layer_record_encode(const LAYER_RECORD* record, std::uint8_t out[LAYER_RECORD_SIZE]);
void layer_record_decode(const std::uint8_t in[LAYER_RECORD_SIZE], LAYER_RECORD* out);

// The scene's table.
// The index of the layer with that name (an existing one unchanged) or of the
// new one; -1 when the table is full (message 12676) or the append fails (12677).
int layer_add(const char* name, std::uint8_t colour, std::uint8_t line_type, double width, std::uint8_t weight);
int layer_find(const char* name);
// The state word; -1 for 255, -2 when the layer does not exist.
int layer_get_state(int index);
// Each given value that stands for "by layer" (colour 241, 242, 243; line type
// 255; width 0; weight 0) becomes the layer's where its flag allows.
void layer_apply_defaults(int index, std::uint8_t* colour, std::uint8_t* line_type, float* width,
                          std::uint8_t* weight);
// Empties the table and makes layer "0" of the current defaults; current layer 0. 1, or 0.
int layer_table_reset();
// Releases the scene's table and forgets the last layer file (shutdown).
void layer_table_free();
// The current layer (the object defaults' field).
int layer_current();

// Streams. The layer section: count (32-bit), record size (16-bit, 64), the records.
// Writing marks exactly the current layer's record current (in the table too). 1, or 0.
int layer_table_write(BARR* table, BFS* stream);
int layer_table_save(BFS* stream);  // the scene's table
// Reads a section into a table (see the file notes in layers_io.cpp). keep: same-named
// layers keep their attributes and the current layer stays; report: a layer that
// finds the table full says so (12679). 1, or 0 on a short read.
int layer_table_read(BFS* stream, BARR* table, int keep, int report);
// Passes over a section; 1, or 0 on a short read.
int layer_table_skip(BFS* stream);
// Reads a scene's section into the scene's table; layers keep their
// attributes unless the application merges with replacement (merge_load).
int layer_table_load(BFS* stream);
// From the last read: the index each layer of the stream received (0 for a
// layer not taken); null when no map is kept. Freed by the reader's caller.
const std::uint8_t* layer_read_map();
void layer_read_map_free();

// Layer files (".lrs"): "J7Layers", a 16-bit version, the layer section.
// Without a path the user chooses the file; 1 done or cancelled, 0 failure.
// Writing replaces the file whole or leaves it as it was.
int layer_file_export(BARR* table, const char* path);
// Reads a layer file, or the layer section of a scene file (".j7") or of a
// configuration file (".cfg"), keeping existing layers' attributes.
int layer_file_import(BARR* table, const char* path);
// The file last imported or exported ("" none).
const char* layer_file_last_path();
void layer_file_forget();

// Objects and layers. Each walks the object with what the walk resolves.
// 1 when some scene object or part lies on the layer (also when one cannot be walked).
int scene_layer_used(int index);
// own_only: the lock word of the object's own layer (0 for 255); else 1 when
// the object or a part lies on a locked layer. 1 when a record cannot be read.
int ent_on_flagged_layer(ENT_HEADER* object, int own_only);
// The object, or null when it or a part lies on a locked layer.
ENT_HEADER* obj_if_unlocked(ENT_HEADER* object);
// 1 when every part lies on a hidden layer (state 1) or has none of its own.
int ent_parts_all_hidden(ENT_HEADER* object);
// Its layer; for 255 the common layer of its parts; -2 they differ; -1 none.
int ent_uniform_layer(ENT_HEADER* object);
// Its colour; for 242 the common colour of its parts; -2 they differ; -1 none.
int ent_uniform_color(ENT_HEADER* object);
// Adds (or finds) the layer named by text 5389 with the current defaults and
// moves the object onto it: the index or -1.
int obj_put_on_named_layer(ENT_HEADER* object);
// The check a layer colour question installs (the request hands it the number
// entered): 1 for 0..239 and 242; otherwise message 12517 and 0.
int layer_color_answer_check(double value);
// Refreshes the in-use word of every layer of the scene's table.
void layer_in_use_refresh();

// Undo: change kind 12 saves one record with its index, kind 13 an appended
// layer (undoing it removes the layer again). Call before changing a record,
// and after appending one.
int layer_undo_kind_record(std::int32_t code, ENT_HEADER* object, void* out, const void* value);
int layer_undo_kind_append(std::int32_t code, ENT_HEADER* object, void* out, const void* value);
void layer_undo_note_change(int index);
void layer_undo_note_append(int index);

// Fills the seams of the layers below (object machinery, the settings
// blocks' layer block); removing them also frees the table.
void layers_install_seams();
void layers_remove_seams();

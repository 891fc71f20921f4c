// Named shapes and bodies: the scene keeps each shared definition once (a
// closed outline stored as a shape kind and the kind's data; a body kind with
// a shape of its own or a reference to a named shape, and the kind's data
// record), and objects refer to them by id. This unit holds their storage:
// the two tables, the item store of their variable-length data, the entry
// data buffer every such piece passes through, the shape-kind and body-class
// registrations, the scene-file section both tables are saved in (merging by
// name and renumbering ids on load), and the reset at a new scene.
//
// Failures: the section writer and reader answer 0 (a stream error, an entry
// whose data item is gone, a count or size larger than what is left, the
// store refusing bytes); entries read before a failure stay. The reader
// reports the section damaged; nothing else reports.
// Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/containers/vstore.h"
#include "geom/surface/section_shape.h"

struct BFS;

constexpr std::int32_t NAMED_NAME_SIZE = 256;
constexpr std::uint32_t NAMED_BYTES_FOLLOW = 0x80000000u;
constexpr std::int32_t NAMED_SHAPE_REF = 0x40000000;

struct NAMED_SHAPE {
  char name[NAMED_NAME_SIZE];
  std::int32_t id;
  std::int32_t data;  // item number, 0 none
  std::int32_t use_count;
};
struct NAMED_BODY {
  char name[NAMED_NAME_SIZE];
  std::int32_t kind;
  std::int32_t id;
  std::int32_t shape;  // 0 none, NAMED_SHAPE_REF | shape id, else the item of its own shape data
  std::int32_t data;   // item number of the kind's record, 0 none
  std::int32_t use_count;
};
constexpr std::int32_t NAMED_SHAPE_BYTES = 268, NAMED_BODY_BYTES = 276;

// The four corner points (x, y pairs) of a kind's outline from its data.
using ShapeCornersFn = int (*)(const void* data, std::int32_t size, double corners[8]);
struct SHAPE_KIND_ROW {
  std::int32_t kind;
  ProfileShapeFn build;
  // The 64-byte parameter record of the kind's data; null: cleared by the engine.
  int (*params)(const void* data, std::int32_t size, std::uint8_t record[64]);
  ShapeCornersFn corners = nullptr;  // null: the corners are zeros
};
// A body class's phase routine (scene/panel runs it): the panel's working
// record, the phase's two arguments and the mode (2 with flag 0x08, else 1);
// the class's data is in the entry data buffer. It answers 1 when it left new
// data there, else 0. Filled by its owner (the panel treatments); empty: the
// class runs nothing.
using BodyClassFn = int (*)(void* record, void* first, void* second, int mode);
struct BODY_CLASS_ROW {
  std::int32_t kind;
  std::int32_t cls;
  BodyClassFn* routine;  // the slot the owner fills
  std::int32_t flags;
  std::int32_t min_size;
};
// The five body-class slots, in the order of their rows.
struct BODY_CLASS_SLOTS {
  BodyClassFn butt_bodies_build, butt_bodies_apply, band_offset, band_bodies_apply, allowance_offset;
};
extern BODY_CLASS_SLOTS body_class_slots;

struct ID_PAIR {
  std::int32_t table;  // 0 shapes, 1 bodies
  std::int32_t old_id;
  std::int32_t new_id;
};

struct NAMED_TABLES {
  VSTORE items;
  BARR shapes;       // NAMED_SHAPE
  BARR shape_kinds;  // SHAPE_KIND_ROW
  BARR bodies;       // NAMED_BODY
  BARR body_classes;  // BODY_CLASS_ROW
  BARR id_pairs;     // ID_PAIR, sorted before each search
  std::int32_t next_shape_id;
  std::int32_t next_body_id;
  // Saving every entry, not only those objects use: this or the switch
  // 17483 (switch_table.keep_unused, carried by the scene as block 1046).
  std::int32_t save_all;
  bool ready;
};
extern NAMED_TABLES named_tables;

// first: once at start (everything, the registrations filled); else the item
// store and the two entry tables again. Both: the ids start at 1.
void named_tables_init(int first);
// full: everything (shutdown); else the entries and their data only.
void named_tables_free(int full);
void named_tables_reset();
// A scene's entries while another scene is read in its place.
struct NAMED_KEPT {
  VSTORE items{};
  BARR shapes{}, bodies{};
  std::int32_t next_shape_id = 1, next_body_id = 1;
};
// Exchanges the scene's entries (items, shapes, bodies and next ids) with
// *kept; the registrations stay.
void named_tables_exchange(NAMED_KEPT* kept);
void shape_kinds_add(const SHAPE_KIND_ROW* rows, std::int32_t n);
std::int32_t body_classes_add(const BODY_CLASS_ROW* rows, std::int32_t n);
std::int32_t body_class_min_size(std::int32_t kind);
const SHAPE_KIND_ROW* shape_kind_find(std::int32_t kind);

// The entry data buffer.
void edbuf_clear();
std::int32_t edbuf_length();
std::int32_t edbuf_capacity();
const std::uint8_t* edbuf_bytes();
int edbuf_reserve(std::int32_t n);
int edbuf_append(std::int32_t n, const void* bytes);
int edbuf_append_item(std::int32_t item);
int edbuf_load_item(std::int32_t item);
std::int32_t edbuf_store();
// n bytes from the stream into a cleared buffer zero-padded to at least
// minimum; the size held, or 0 (buffer empty) when the stream ends first.
std::int32_t edbuf_read(BFS* stream, std::int32_t n, std::int32_t minimum);

// Entries by id or name (an empty name finds nothing); appending takes the next id.
NAMED_SHAPE* named_shape_by_id(std::int32_t id);
NAMED_BODY* named_body_by_id(std::int32_t id);
NAMED_SHAPE* named_shape_by_name(const char* name);
NAMED_BODY* named_body_by_name(const char* name);
std::int32_t named_shape_add(const char* name, std::int32_t kind, const void* data, std::int32_t size);
std::int32_t named_body_add(const char* name, std::int32_t kind, std::int32_t shape, const void* data,
                            std::int32_t size);

// The id pair table.
int id_pair_add(std::int32_t table, std::int32_t old_id, std::int32_t new_id);
const ID_PAIR* id_pair_find(std::int32_t id, std::int32_t table);
std::int32_t id_remap(std::int32_t table, std::int32_t id);
void id_pairs_clear();
std::int32_t shape_ref_remap(std::int32_t reference, int remap, int count);
std::int32_t body_ref_remap(std::int32_t id, int remap, int count);

int shape_merge_loaded(NAMED_SHAPE* record);
int body_merge_loaded(NAMED_BODY* record);
int named_tables_write(BFS* stream);
int named_tables_read(BFS* stream);

// Fills the scene file's shape-table slots; removing clears only its own.
void named_tables_seams_install();
void named_tables_seams_remove();

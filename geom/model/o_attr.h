// Attribute sets: shared, reference-counted arrays of {definition, value}
// pairs that objects and block definitions refer to by id (1-based; 0 none).
// A change to a shared set makes a new set; a change to an unshared one
// rewrites it in place when the pair count stays, else at the end of the
// store. The pair arrays lie back to back in one chunked byte stream that is
// compacted when more than 30 per cent of it is garbage.
//
// An id outside the table ends the program with fatal error 302. Values are
// found, added and read through the attribute-value seams; without them a
// call that needs a value fails with 0, while sets of value ids work fully.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/containers/bstream.h"

struct ENT_HEADER;

struct ATTR_PAIR {
  std::int32_t definition;
  std::int32_t value;  // 0 none
};

struct ATTR_SET_REC {
  std::int32_t list[3];
  std::int16_t count;  // 0: not live
  std::int16_t refs;
  std::int32_t bytes;
  BSTREAM_POS pos;
};

constexpr int ATTR_MAX_PAIRS = 8191;  // the byte length is kept in 16 bits
constexpr std::int32_t ATTR_VALUE_MAX = 65534;  // the largest attribute value, in bytes

struct ATTR_STATE {
  BARR sets;                 // ATTR_SET_REC by id - 1
  BSTREAM store;
  std::int32_t garbage;      // bytes of abandoned pair arrays
  std::int32_t largest;      // the largest array written, in bytes
  std::int32_t current_set;  // what new objects get
  std::int32_t in_use;       // some object or block has a set
  std::int32_t scene_set;    // the scene's own attributes; 0 none
};
extern ATTR_STATE attr_state;

void attr_sets_init();
void attr_sets_free();

ATTR_SET_REC* attr_rec_get(std::int32_t id);
void attr_rec_read(std::int32_t id, ATTR_SET_REC* out);
void attr_rec_write(std::int32_t id, const ATTR_SET_REC* record);
// Sets are never freed one by one, so the in-use list is the table's order.
std::int32_t attr_next_set(std::int32_t id);
// A new array (VFree it) of the set's pairs; one empty pair for an empty set.
ATTR_PAIR* attr_load_pairs(std::int32_t id, ATTR_SET_REC* out);
void attr_read_pairs(std::int32_t id, const ATTR_SET_REC* record, ATTR_PAIR* buffer);
inline std::int32_t attr_pairs_bytes(const ATTR_SET_REC* record) { return record->count * 8; }
// 0 for more than ATTR_MAX_PAIRS pairs.
int attr_store_put(ATTR_SET_REC* record, const ATTR_PAIR* pairs);
std::int32_t attr_store_write_set(const ATTR_SET_REC* record, const ATTR_PAIR* pairs);
int attr_store_compact();

void attr_share(const ENT_HEADER* source, ENT_HEADER* destination);
void attr_add_ref(std::int32_t id, int delta);
std::int32_t obj_attr_set_id(const ENT_HEADER* object);
std::int32_t attr_id_of_style_entry(std::int32_t block);
void obj_attr_assign(ENT_HEADER* object, std::int32_t id);
void block_attr_assign(std::int32_t block, std::int32_t id);
std::int32_t obj_attr_find(std::int32_t definition, const ENT_HEADER* object);
std::int32_t obj_attr_find0(std::int32_t definition, const ENT_HEADER* object);
// 1 when the object has the attribute; its value into the buffer (null: not
// read), which must hold ATTR_VALUE_MAX bytes.
int obj_get_attr(std::int32_t definition, const ENT_HEADER* object, void* buffer);
int obj_set_attr(std::int32_t definition, ENT_HEADER* object, const char* value);
int obj_attr_replace_set(ENT_HEADER* object, std::int32_t id);
int block_attr_merge(std::int32_t block, std::int32_t id);
// Set a into *b; a negative a merges keeping values.
int attr_merge_sets(std::int32_t a, std::int32_t* b);
// Mode 0 a without b, 1 a restricted to b (in b's order), 2 a updated by b.
int attr_combine_sets(int mode, std::int32_t a, std::int32_t b, std::int32_t* out);
inline int attr_subtract_sets(std::int32_t a, std::int32_t b, std::int32_t* out) { return attr_combine_sets(0, a, b, out); }
inline int attr_intersect_sets(std::int32_t a, std::int32_t b, std::int32_t* out) { return attr_combine_sets(1, a, b, out); }
inline int attr_update_sets(std::int32_t a, std::int32_t b, std::int32_t* out) { return attr_combine_sets(2, a, b, out); }
// From a block array of 32-bit definition numbers (0 entries skipped).
int attr_set_from_defaults(const BARR* definitions, std::int32_t* out);
int attr_current_set_value(std::int32_t definition, const char* value);
// The value into the scene's own set (merged with its pairs). 1 or 0.
int scene_set_attr(std::int32_t definition, const char* value);
void attr_drop_definitions(const std::int32_t* definitions, int count);
void attr_replace_value(std::int32_t old_value, std::int32_t new_value);

// Attribute values: the typed values of the attribute definitions
// (attr_defs.h). Each value is one record of the value table, addressed by its
// 1-based number and linked into its definition's value list; its bytes lie in
// the record when they are at most 10, else in the value heap, named by chunk
// number and offset. Definitions with a value list keep each distinct value
// once, in ascending order, so that objects share it by number.
//
// Value bytes by type: a text with its NUL (at most 256 bytes); a number (a
// double, 8 bytes); yes/no (10 bytes: the truth byte, then a display text that
// ends with a NUL within its 9 bytes); a text list (0x01, each element with its
// NUL, 0x01; or a single text), at most 65,534 bytes. Data outside these
// bounds is refused where it enters.
//
// Failure: a value number outside the table or a broken link ends the program
// with fatal internal error 302, and so does a heap position that does not lie
// in the heap when the heap is compacted. Stores answer 0 (and add nothing)
// when the heap cannot grow or the data is out of bounds; reads answer 0 when
// the value does not fit the caller's buffer or its heap position is gone.
#pragma once

#include <cstdint>

#include "core/containers/blist.h"
#include "geom/model/o_attr.h"

struct ENT_HEADER;
struct ATTR_DEF;

constexpr int ATTR_TEXT_MAX = 256;           // a text with its NUL
constexpr int ATTR_YESNO_SIZE = 10;
constexpr int ATTR_INLINE_MAX = 10;          // bytes a record holds itself
constexpr std::uint8_t ATTR_IN_HEAP = 11;    // storage: the bytes lie in the heap
static_assert(ATTR_VALUE_MAX == 65534);

struct ATTR_VALUE {
  BLIST_LINKS link;         // in the definition's value list, or the free list
  std::int32_t definition;  // 0: the slot is free
  std::uint8_t type;
  std::uint8_t storage;  // 0..10 the length of the inline bytes, or ATTR_IN_HEAP
  // Inline bytes; in the heap: length (32-bit), chunk number (32-bit), offset (16-bit).
  std::uint8_t data[ATTR_INLINE_MAX];
};

// The record of a value number.
ATTR_VALUE* attr_value_record(std::int32_t value);
int attr_value_fetch(std::int32_t value, ATTR_VALUE* out);
int attr_value_put(std::int32_t value, const ATTR_VALUE* record);
// The next value of the same definition, 0 at the end.
std::int32_t attr_value_link(std::int32_t value);
// The value's length in bytes.
std::int32_t attr_value_length(const ATTR_VALUE* record);
// Copies the value's bytes into a buffer of size bytes: 1, or 0 when they do
// not fit or cannot be read.
int attr_value_get(std::int32_t value, void* buffer, std::int32_t size);
// A new block (VFree it) with the value's bytes, its type and length.
void* attr_value_copy(std::int32_t value, std::uint8_t* type, std::int32_t* size);
// The value the object's attribute set holds for the definition; null when none.
void* obj_attr_value_copy(std::int32_t definition, const ENT_HEADER* object);
// The definition's default value; 1, or 0 when it has none or it does not fit.
int attr_def_default_value(const ATTR_DEF* definition, void* buffer, std::int32_t size);

// The bytes data takes as a value of the type, looking at no more than
// available bytes; 0 when it is out of bounds.
std::int32_t attr_value_measure(std::uint8_t type, const void* data, std::int32_t available);
// Stores data of the record's type into the record (inline or appended to the
// heap, compacting the heap first when more than 30 per cent of it is garbage
// and it spans more than two chunks). 1 or 0.
int attr_value_store(ATTR_VALUE* record, const void* data);
// Compacts the heap: every value keeps its bytes at a new place. 1 or 0.
int attr_heap_compact();
// A heap value no longer needed: its bytes become garbage and the record empty.
void attr_value_mark_free(ATTR_VALUE* record);

// Finds data among the values of a value-list definition, or adds it (in
// order for value lists, at the end otherwise); 1 with its number.
int attr_find_value(std::int32_t definition, const void* data, std::int32_t* value);
// A value from texts: none gives value 0, one a text, more a text list.
int attr_value_from_text_list(const char* const* texts, std::int32_t count, std::int32_t definition,
                              std::int32_t* value);
// A stored value against data, and two stored values: -1, 0 or 1 by the
// type's comparison; text lists have none and answer 1, as does value 0.
int attr_value_equals(std::int32_t value, const void* data);
int attr_value_compare_ids(std::int32_t a, std::int32_t b);

// The value as display text, at most size - 1 characters; plain 0 formats
// numbers trimmed and unpadded. Value 0 and types above 3 give "".
char* attr_value_to_text(std::int32_t definition, std::int32_t value, int plain, char* buffer, int size);
// The value's texts, one call of add for each: the elements of a text list,
// else the display text (at most 256 characters). 1, or 0 when add fails.
int attr_value_list_text(std::int32_t definition, std::int32_t value, int (*add)(void* list, const char* text),
                         void* list);
// The macro variable named like the definition, given the value when it is
// not 0. 1 or 0.
int attr_to_macro_var(std::int32_t definition, std::int32_t value);

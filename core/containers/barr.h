// The block array: a growable array of fixed-size elements kept in 8,192-byte
// blocks, so that growing never moves an element. Callers embed the header in
// their own records; an all-zero header is an empty array for reading, and
// appending needs barr_init first.
#pragma once

#include <cstdint>

constexpr int BARR_BLOCK_SIZE = 8192;
constexpr int BARR_HEADER_BLOCKS = 10;
constexpr int BARR_UNIT_POINTERS = 2048;  // overflow list grows by this many entries
constexpr int BARR_MAX_BLOCKS = 32767;    // block numbers are 16-bit

struct BARR {
  void* blocks[BARR_HEADER_BLOCKS];
  void** overflow;          // blocks 10 and up; null until the eleventh block
  void* cursor_block;
  std::int32_t cursor_index;  // the element barr_next returns next
  void* cursor_element;       // null: no iteration under way
  std::int32_t count;
  std::int16_t per_block;
  std::int16_t element_size;
  std::int16_t overflow_units;  // size of the overflow list in units of 2,048 entries
};

using BarrCompare = int (*)(const void* a, const void* b);
using BarrTest = int (*)(void* element, void* user);

int barr_init(BARR* a, int element_size);
// 0 for a null or empty array; otherwise releases everything and clears the whole header.
int barr_free(BARR* a);
// Null out of range. Inline: lists of records reach every element through it.
inline void* barr_at(const BARR* a, std::int32_t index) {
  if (index < 0 || index >= a->count) return nullptr;
  const std::int32_t n = index / a->per_block;
  void* block = n < BARR_HEADER_BLOCKS ? a->blocks[n] : a->overflow ? a->overflow[n - BARR_HEADER_BLOCKS] : nullptr;
  return static_cast<std::uint8_t*>(block) + (index % a->per_block) * a->element_size;
}
int barr_get(const BARR* a, std::int32_t index, void* out);
int barr_set(BARR* a, std::int32_t index, const void* source);  // null source: zeros
int barr_append(BARR* a, const void* source);                  // null source: zeros
void* barr_push(BARR* a, const void* source);                  // barr_append, answering the new element
void barr_insert_at(BARR* a, std::int32_t index, const void* source);
// Out of range: nothing, the count. Otherwise the result carries no information.
std::int32_t barr_delete_at(BARR* a, std::int32_t index);
void barr_truncate(BARR* a, std::int32_t count);
int barr_seek(BARR* a, std::int32_t index);
BARR* barr_rewind(BARR* a);
void* barr_next(BARR* a);
// From *position on; the first element the test accepts: its index in *position and 1.
int barr_find_from(BARR* a, std::int32_t* position, BarrTest test, void* user);
// Elements sorted by the same comparison; the global index of a match or -1.
std::int32_t barr_bsearch(const void* key, const BARR* a, BarrCompare compare);
int barr_sort(BARR* a, BarrCompare compare);
void* barr_block_at(std::int32_t block, const BARR* a);
void* barr_new_block();
int barr_add_block(BARR* a);

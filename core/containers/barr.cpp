/*
 * Keeps fixed-size elements in separately allocated blocks and finds each one by dividing its
 * index by per_block: the quotient is the block, the remainder the place in it. Growth goes
 * through barr_push, which calls barr_add_block at each block boundary; shrinking goes through
 * barr_truncate, which releases blocks from the end. Block slots are therefore filled without
 * gaps, and the clean-up code relies on that. Iteration keeps its state in the header, so an array
 * carries one iteration at a time.
 */
#include "core/containers/barr.h"

#include <cstdlib>
#include <cstring>

#include "core/alloc/alloc.h"

namespace {

constexpr std::int32_t kArrayTooLarge = 101;

inline std::uint8_t* bytes(void* p) { return static_cast<std::uint8_t*>(p); }

// Header blocks 0..9, then the overflow list; the slot of block n.
void** block_slot(const BARR* a, std::int32_t n) {
  if (n < BARR_HEADER_BLOCKS) return const_cast<void**>(&a->blocks[n]);
  if (!a->overflow) return nullptr;
  return &a->overflow[n - BARR_HEADER_BLOCKS];
}

// Rounds up, so a partly filled block counts. The test for zero lets an all-zero header pass as
// having no blocks instead of dividing by zero.
std::int32_t blocks_for(const BARR* a, std::int32_t count) {
  return a->per_block ? (count + a->per_block - 1) / a->per_block : 0;
}

// Blocks are filled in order, so the first empty slot ends the run and `to` may lie beyond the
// blocks in use. Released slots are nulled, which makes that test hold on a later call.
void release_blocks(BARR* a, std::int32_t from, std::int32_t to) {
  for (std::int32_t n = from; n < to; ++n) {
    void** slot = block_slot(a, n);
    if (!slot || !*slot) break;
    VFree(*slot);
    *slot = nullptr;
  }
}

}  // namespace

int barr_init(BARR* a, int element_size) {
  std::memset(a, 0, sizeof *a);
  a->element_size = static_cast<std::int16_t>(element_size);
  // Elements do not straddle blocks: a size of 100 gives 81 to a block and leaves 92 bytes unused.
  // An array that is to be filled needs a size from 1 to BARR_BLOCK_SIZE, because appending
  // divides by this value.
  a->per_block = static_cast<std::int16_t>(element_size > 0 ? BARR_BLOCK_SIZE / element_size : 0);
  return 1;
}

int barr_free(BARR* a) {
  if (!a || a->count == 0) return 0;
  // The blocks go before the overflow list, since block_slot reads their addresses from it.
  release_blocks(a, 0, blocks_for(a, a->count));
  if (a->overflow) VFree(a->overflow);
  std::memset(a, 0, sizeof *a);
  return 1;
}

int barr_get(const BARR* a, std::int32_t index, void* out) {
  void* e = barr_at(a, index);
  if (!e) return 0;
  std::memcpy(out, e, a->element_size);
  return 1;
}

int barr_set(BARR* a, std::int32_t index, const void* source) {
  void* e = barr_at(a, index);
  if (!e) return 0;
  // The source may be an element of this same array, as it is when barr_insert_at and
  // barr_delete_at shift elements.
  if (source)
    std::memmove(e, source, a->element_size);
  else
    std::memset(e, 0, a->element_size);
  return 1;
}

void* barr_push(BARR* a, const void* source) {
  // One division gives the new element's block and its place there.
  const std::int32_t block = a->count / a->per_block;
  const std::int32_t place = a->count % a->per_block;
  // Must run before count is raised, because barr_add_block derives the new block's number from
  // it. With 81 to a block and a count of 162, the place is 0 and block 2 is added.
  if (place == 0) barr_add_block(a);
  ++a->count;
  std::uint8_t* e = bytes(barr_block_at(block, a)) + place * a->element_size;
  if (source)
    std::memmove(e, source, a->element_size);
  else
    std::memset(e, 0, a->element_size);
  return e;
}

int barr_append(BARR* a, const void* source) {
  barr_push(a, source);
  return 1;
}

void barr_insert_at(BARR* a, std::int32_t index, const void* source) {
  if (index == a->count) {
    barr_append(a, source);
    return;
  }
  if (index < 0 || index > a->count) return;
  // Opens room with a zeroed element at the end; count - 2 is then the old last element. Shifting
  // runs from the back so that nothing is overwritten before it is copied: inserting at 1 of 3
  // moves 2 to 3, then 1 to 2.
  barr_append(a, nullptr);
  for (std::int32_t i = a->count - 2; i >= index; --i) barr_set(a, i + 1, barr_at(a, i));
  barr_set(a, index, source);
}

std::int32_t barr_delete_at(BARR* a, std::int32_t index) {
  if (index < 0 || index >= a->count) return a->count;
  // Closes the gap from the front; truncating then drops the duplicate last element and its block
  // if that becomes empty. Pointers to elements from index on now see their successors.
  for (std::int32_t i = index + 1; i < a->count; ++i) barr_set(a, i - 1, barr_at(a, i));
  barr_truncate(a, a->count - 1);
  return a->count;
}

void barr_truncate(BARR* a, std::int32_t n) {
  if (n >= a->count) return;
  if (n < 0) n = 0;
  const std::int32_t keep = blocks_for(a, n);
  const std::int32_t had = blocks_for(a, a->count);
  // When the header blocks suffice, the overflow blocks and their list go as well. Otherwise the
  // list keeps its size and only its trailing blocks are released.
  if (keep <= BARR_HEADER_BLOCKS) {
    release_blocks(a, keep, BARR_HEADER_BLOCKS);
    if (a->overflow) {
      release_blocks(a, BARR_HEADER_BLOCKS, had);
      VFree(a->overflow);
      a->overflow = nullptr;
      a->overflow_units = 0;
    }
  } else {
    release_blocks(a, keep, had);
  }
  a->count = n;
}

int barr_seek(BARR* a, std::int32_t index) {
  a->cursor_index = index;
  a->cursor_element = nullptr;
  return 1;
}

BARR* barr_rewind(BARR* a) {
  // cursor_index stays; only the cached address is dropped, so the next barr_next works it out
  // again from the index.
  a->cursor_element = nullptr;
  return a;
}

void* barr_next(BARR* a) {
  if (a->cursor_index >= a->count) {
    a->cursor_element = nullptr;
    return nullptr;
  }
  void* e;
  // Within a block the next element directly follows the cached one. At a block boundary, or after
  // a seek or rewind, the address is computed from cursor_index.
  if (a->cursor_index % a->per_block != 0 && a->cursor_element) {
    e = bytes(a->cursor_element) + a->element_size;
  } else {
    a->cursor_block = barr_block_at(a->cursor_index / a->per_block, a);
    if (!a->cursor_block) {
      a->cursor_element = nullptr;
      return nullptr;
    }
    e = bytes(a->cursor_block) + (a->cursor_index % a->per_block) * a->element_size;
  }
  a->cursor_element = e;
  ++a->cursor_index;
  return e;
}

int barr_find_from(BARR* a, std::int32_t* position, BarrTest test, void* user) {
  barr_seek(a, *position);
  for (void* e; (e = barr_next(a)) != nullptr;) {
    if (test(e, user)) {
      *position = a->cursor_index - 1;
      barr_rewind(a);
      return 1;
    }
  }
  barr_rewind(a);
  return 0;
}

std::int32_t barr_bsearch(const void* key, const BARR* a, BarrCompare compare) {
  const std::int32_t blocks = blocks_for(a, a->count);
  // bsearch needs contiguous memory, so each block is searched by itself in ascending order. The
  // hit's byte offset in its block, divided by the element size, plus the block's first index
  // gives the global index.
  for (std::int32_t b = 0; b < blocks; ++b) {
    const std::int32_t first = b * a->per_block;
    const std::int32_t n = a->count - first < a->per_block ? a->count - first : a->per_block;
    const void* hit = std::bsearch(key, barr_block_at(b, a), n, a->element_size, compare);
    if (hit) {
      const auto offset = static_cast<const std::uint8_t*>(hit) - static_cast<const std::uint8_t*>(barr_block_at(b, a));
      return first + static_cast<std::int32_t>(offset / a->element_size);
    }
  }
  return -1;
}

int barr_sort(BARR* a, BarrCompare compare) {
  if (a->count == 0) return 1;
  const std::int32_t blocks = blocks_for(a, a->count);
  for (std::int32_t b = 0; b < blocks; ++b) {
    // A remainder of 0 means that the last block is full: with 81 to a block, 200 elements leave
    // 38 in the third, while 162 fill the second.
    const std::int32_t n = b == blocks - 1 && a->count % a->per_block ? a->count % a->per_block : a->per_block;
    std::qsort(barr_block_at(b, a), n, a->element_size, compare);
  }
  if (blocks == 1) return 1;

  struct Entry {
    std::uint8_t* block;
    std::int32_t position;
    std::int32_t n;
    std::uint8_t* head;
  };
  const int size = a->element_size;
  // One allocation holds the table and, behind it, a copy of each block's current head element.
  auto* table = static_cast<Entry*>(VMalloc(static_cast<std::int32_t>(blocks * (sizeof(Entry) + size))));
  auto* heads = reinterpret_cast<std::uint8_t*>(table + blocks);
  for (std::int32_t b = 0; b < blocks; ++b) {
    table[b].block = bytes(barr_block_at(b, a));
    table[b].position = 0;
    table[b].n = b == blocks - 1 && a->count % a->per_block ? a->count % a->per_block : a->per_block;
    table[b].head = heads + b * size;
    std::memcpy(table[b].head, table[b].block, size);
  }
  BARR merged;
  barr_init(&merged, size);
  for (;;) {
    std::int32_t pick = -1;
    for (std::int32_t b = 0; b < blocks; ++b) {
      if (table[b].position >= table[b].n) continue;
      // On equal heads the lower block wins, as only a strictly greater pick is replaced.
      if (pick < 0 || compare(table[pick].head, table[b].head) > 0) pick = b;
    }
    if (pick < 0) break;
    barr_append(&merged, table[pick].head);
    Entry& e = table[pick];
    if (++e.position < e.n) std::memcpy(e.head, e.block + e.position * size, size);
  }
  VFree(table);
  // The old blocks are released only after the merge has copied everything, so both sets exist
  // until here. Pointers to elements from before a sort over several blocks are invalid
  // afterwards; a single block is sorted in place.
  barr_free(a);
  *a = merged;
  a->cursor_element = nullptr;
  return 1;
}

void* barr_block_at(std::int32_t block, const BARR* a) {
  void** slot = block_slot(a, block);
  return slot ? *slot : nullptr;
}

// VMalloc's blocks come zero-filled.
void* barr_new_block() { return VMalloc(BARR_BLOCK_SIZE); }

int barr_add_block(BARR* a) {
  const std::int32_t b = a->count / a->per_block;
  // Block numbers are 16-bit: a larger array would wrap onto its first blocks.
  if (b >= BARR_MAX_BLOCKS) sys_fatal_error(kArrayTooLarge, nullptr);
  if (b < BARR_HEADER_BLOCKS) {
    a->blocks[b] = barr_new_block();
    return 1;
  }
  // Block 10 is entry 0. Entry 2,048, which is block 2,058, is the first to need a second unit;
  // enlarging the list may move the block pointers but not the elements.
  const std::int32_t entry = b - BARR_HEADER_BLOCKS;
  if (!a->overflow) {
    a->overflow = static_cast<void**>(VMalloc(BARR_UNIT_POINTERS * sizeof(void*)));
    a->overflow_units = 1;
  } else if (entry >= a->overflow_units * BARR_UNIT_POINTERS) {
    a->overflow = static_cast<void**>(
        VRealloc(a->overflow, (a->overflow_units + 1) * BARR_UNIT_POINTERS * static_cast<std::int32_t>(sizeof(void*))));
    ++a->overflow_units;
  }
  a->overflow[entry] = barr_new_block();
  return 1;
}

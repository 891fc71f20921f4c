/*
 * Implements a record table that grows by whole chunks and a byte pool that carves runs off the
 * free end of its blocks. An index is split into a chunk number and a slot; chunks are found
 * through a chain of directory blocks, with shortcuts for the last chunk and the one looked up
 * most recently. Released records form a list threaded through their own data, which inserts use
 * up before they append. The pool has no release for a single run: its blocks are emptied or freed
 * together.
 */
#include "core/containers/rtab.h"

#include <cstddef>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/msg/kerr.h"

namespace {

enum : std::int32_t { kNoMemory = 2, kBadState = 3, kOutside = 4, kZeroRun = 5, kNullText = 6 };

bool header_ok(const RTAB* t) {
  // A cleared or freed header has zeros here. Refusing it keeps the index arithmetic from dividing
  // by zero.
  if (t->stride && t->chunk_size && t->per_chunk && t->per_dir) return true;
  err_check_raise(kBadState, 0);
  return false;
}

// Chunk n through the directory blocks.
std::uint8_t* chunk_by_walk(const RTAB* t, std::int32_t n) {
  void** dir = t->first_dir;
  // Entry 0 of a directory block leads to the next block, so chunk entries start at 1. With 15
  // chunks per directory, chunk 20 is one hop away, in entry 1 + 5 = 6.
  for (std::int32_t hops = n / t->per_dir; hops > 0 && dir; --hops) dir = static_cast<void**>(dir[0]);
  return dir ? static_cast<std::uint8_t*>(dir[1 + n % t->per_dir]) : nullptr;
}

std::uint8_t* chunk_of(RTAB* t, std::int32_t n) {
  // The last chunk is answered without touching the cache, so appending does not push out a cached
  // older chunk. Cached addresses stay valid because chunks keep their place until rtab_free.
  if (n == t->chunks - 1) return t->last_chunk;
  if (t->cached_chunk && t->cached_number == n) return t->cached_chunk;
  std::uint8_t* chunk = chunk_by_walk(t, n);
  t->cached_chunk = chunk;
  t->cached_number = n;
  return chunk;
}

void add_chunk(RTAB* t) {
  auto* chunk = static_cast<std::uint8_t*>(VMalloc(t->chunk_size));
  std::memset(chunk, 0, t->chunk_size);
  const std::int32_t slot = t->chunks % t->per_dir;
  // The current directory is full, or there is none yet, whenever the chunk count is a multiple of
  // per_dir.
  if (slot == 0) {
    // Logically chunk-size bytes: the next block and chunk size / 4 - 1 addresses.
    auto** dir = static_cast<void**>(VMalloc(static_cast<std::int32_t>((1 + t->per_dir) * sizeof(void*))));
    std::memset(dir, 0, (1 + t->per_dir) * sizeof(void*));
    if (t->last_dir)
      t->last_dir[0] = dir;
    else
      t->first_dir = dir;
    t->last_dir = dir;
  }
  t->last_dir[1 + slot] = chunk;
  // last_chunk and chunks must change together, since chunk_of takes last_chunk to be number
  // chunks - 1.
  t->last_chunk = chunk;
  ++t->chunks;
}

std::uint8_t* slot_of(RTAB* t, std::int32_t index) {
  std::uint8_t* chunk = chunk_of(t, index / t->per_chunk);
  // With 5 records per chunk and a stride of 12, index 13 is in chunk 2 at byte 3 * 12 = 36.
  return chunk ? chunk + (index % t->per_chunk) * t->stride : nullptr;
}

int record_size(const RTAB* t) { return t->stride - t->link_size; }

}  // namespace

void rtab_clear_header(RTAB* t) { std::memset(t, 0, sizeof *t); }

int rtab_init(RTAB* t, int record_size, std::uint8_t flags, int chunk_size) {
  // These fields are read before the header is cleared, so a new table must be zeroed first and a
  // used one freed first.
  if (t->count != 0 || t->chunks != 0) return err_check_raise(kBadState, 0), 0;
  const int link = flags & RTAB_LINKED ? RTAB_LINK_SIZE : 0;
  const int stride = record_size + link;
  // At least one record must fit a chunk, a directory needs at least one chunk entry, and the
  // sizes are kept in 16 bits. An 8-byte linked record in 64-byte chunks gives stride 12, 5
  // records per chunk and 15 chunks per directory.
  if (stride <= 0 || chunk_size / stride == 0 || chunk_size / 4 <= 1 || chunk_size > 0xFFFF)
    return err_check_raise(kBadState, 0), 0;
  rtab_clear_header(t);
  t->flags = flags;
  t->chunk_size = static_cast<std::uint16_t>(chunk_size);
  t->stride = static_cast<std::uint16_t>(stride);
  t->link_size = static_cast<std::uint16_t>(link);
  t->per_chunk = static_cast<std::uint16_t>(chunk_size / stride);
  t->per_dir = static_cast<std::uint16_t>(chunk_size / 4 - 1);
  t->free_head = -1;
  return 1;
}

void* rtab_at(RTAB* t, std::int32_t index) {
  if (!header_ok(t)) return nullptr;
  // Released records lie below count too, so their indexes are still accepted here.
  if (index < 0 || index >= t->count) return err_check_raise(kOutside, 0), nullptr;
  std::uint8_t* slot = slot_of(t, index);
  return slot ? slot + t->link_size : nullptr;
}

int rtab_set(RTAB* t, std::int32_t index, const void* source) {
  auto* record = static_cast<std::uint8_t*>(rtab_at(t, index));
  if (!record) return 0;
  if (source)
    std::memmove(record, source, record_size(t));
  else
    std::memset(record, 0, record_size(t));
  return 1;
}

void* rtab_append(RTAB* t, const void* source) {
  if (!header_ok(t)) return nullptr;
  // An empty table has 0 == 0 * per_chunk, so the first append also creates the first chunk.
  if (t->count == t->chunks * t->per_chunk) add_chunk(t);
  // The count is raised before rtab_set, which would otherwise reject the new index as outside.
  ++t->count;
  std::uint8_t* slot = slot_of(t, t->count - 1);
  std::memset(slot, 0, t->link_size);
  rtab_set(t, t->count - 1, source);
  return slot + t->link_size;
}

std::int32_t rtab_insert(RTAB* t, const void* source) {
  void* record = rtab_insert_ptr(t, source);
  return record ? rtab_index_of(t, record) : 0;
}

void* rtab_insert_ptr(RTAB* t, const void* source) {
  if (t->free_head < 0) return rtab_append(t, source);
  const std::int32_t index = t->free_head;
  auto* record = static_cast<std::uint8_t*>(rtab_at(t, index));
  if (!record) return nullptr;
  std::int32_t next;
  // The next free index is stored in the record's own data and must be read before rtab_set
  // overwrites it.
  std::memcpy(&next, record, sizeof next);
  t->free_head = next;
  std::memset(record - t->link_size, 0, t->link_size);
  rtab_set(t, index, source);
  return record;
}

void rtab_release_index(RTAB* t, std::int32_t index) {
  auto* record = static_cast<std::uint8_t*>(rtab_at(t, index));
  if (!record) return;
  // The link takes the first four bytes of the data, so records that are released must be at least
  // that long. Releasing 3 and then 7 makes the next two inserts reuse 7, then 3. The count does
  // not go down.
  std::memcpy(record, &t->free_head, sizeof t->free_head);
  t->free_head = index;
}

void rtab_release_ptr(RTAB* t, void* record) {
  const std::int32_t handle = rtab_index_of(t, record);
  if (handle) rtab_release_index(t, handle - 1);
}

std::int32_t rtab_index_of(RTAB* t, const void* record) {
  const auto* p = static_cast<const std::uint8_t*>(record);
  const std::int32_t span = t->per_chunk * t->stride;
  auto index_in = [&](const std::uint8_t* chunk, std::int32_t n) -> std::int32_t {
    // Only whole slots count: 64-byte chunks with stride 12 span 60 bytes. A pointer anywhere
    // within a slot, link word included, yields that record.
    if (!chunk || p < chunk || p >= chunk + span) return 0;
    const std::int32_t index = n * t->per_chunk + static_cast<std::int32_t>((p - chunk) / t->stride);
    return index < t->count ? index + 1 : 0;
  };
  if (std::int32_t h = index_in(t->cached_chunk, t->cached_number)) return h;
  if (std::int32_t h = index_in(t->last_chunk, t->chunks - 1)) return h;
  // When both shortcuts miss, each chunk is looked up from the first directory again, so this is
  // the slow path for large tables.
  for (std::int32_t n = 0; n < t->chunks; ++n)
    if (std::int32_t h = index_in(chunk_by_walk(t, n), n)) return h;
  err_check_raise(kOutside, 0);
  return 0;
}

void rtab_free(RTAB* t) {
  for (void** dir = t->first_dir; dir;) {
    // The link is read before its block is freed. The header is cleared last because the loop
    // needs per_dir.
    void** next = static_cast<void**>(dir[0]);
    for (int i = 1; i <= t->per_dir; ++i)
      if (dir[i]) VFree(dir[i]);
    VFree(dir);
    dir = next;
  }
  rtab_clear_header(t);
}

// Byte pool.

namespace {

POOL_BLOCK* new_block(POOL* p, std::uint32_t size) {
  // The head counts as 6 bytes whatever the struct's real layout, so a block of size 4096 has 4090
  // data bytes.
  auto* b = static_cast<POOL_BLOCK*>(
      VMalloc(static_cast<std::int32_t>(offsetof(POOL_BLOCK, data) + size - POOL_HEAD_SIZE)));
  b->next = nullptr;
  b->size = size;
  b->free = size - POOL_HEAD_SIZE;
  if (p->last)
    p->last->next = b;
  else
    p->first = b;
  p->last = b;
  return b;
}

void recompute_largest(POOL* p) {
  p->largest_free = 0;
  for (POOL_BLOCK* b = p->first; b; b = b->next)
    if (b->free > p->largest_free) p->largest_free = b->free;
}

}  // namespace

void pool_init(POOL* p) {
  std::memset(p, 0, sizeof *p);
  p->block_size = POOL_DEFAULT_BLOCK;
}

int pool_set_block_size(POOL* p, std::uint32_t size) {
  // The size is fixed once a block exists. It must exceed the head size, or the unsigned
  // subtraction in pool_alloc would wrap or leave no room.
  if (p->first || size <= POOL_HEAD_SIZE) return err_check_raise(kBadState, 0), 0;
  p->block_size = size;
  return 1;
}

void* pool_alloc(POOL* p, const void* source, std::int32_t length) {
  if (length <= 0) return err_check_raise(kZeroRun, 0), nullptr;
  const auto n = static_cast<std::uint32_t>(length);
  std::uint8_t* run = nullptr;
  if (!p->first || n > p->largest_free) {
    // A run too long for a normal block gets one of its own: 5000 bytes make a block of 5006 that
    // is full at once.
    const std::uint32_t size = n > p->block_size - POOL_HEAD_SIZE ? n + POOL_HEAD_SIZE : p->block_size;
    POOL_BLOCK* b = new_block(p, size);
    run = b->data;
    b->free -= n;
    recompute_largest(p);
  } else {
    for (POOL_BLOCK* b = p->first; b; b = b->next) {
      // The first block with room is used, and largest_free guarantees that there is one. With
      // 4000 of 4090 bytes free the run starts at data + 90. No padding is added, so a 3-byte run
      // puts the next one at offset 3.
      if (b->free < n) continue;
      run = b->data + (b->size - POOL_HEAD_SIZE - b->free);
      b->free -= n;
      break;
    }
    recompute_largest(p);
  }
  if (!run) return err_check_raise(kNullText, 0), nullptr;
  if (source)
    std::memcpy(run, source, n);
  else
    std::memset(run, 0, n);
  return run;
}

char* pool_strdup(POOL* p, const char* text) {
  if (!text) return err_check_raise(kNullText, 0), nullptr;
  // The terminator is counted, so an empty string takes one byte and does not raise the
  // zero-length error.
  return static_cast<char*>(pool_alloc(p, text, static_cast<std::int32_t>(std::strlen(text) + 1)));
}

void pool_reset(POOL* p) {
  // The blocks stay allocated and are filled again from their start, so runs handed out earlier
  // must no longer be used.
  for (POOL_BLOCK* b = p->first; b; b = b->next) b->free = b->size - POOL_HEAD_SIZE;
  recompute_largest(p);
}

void pool_free_all(POOL* p) {
  for (POOL_BLOCK* b = p->first; b;) {
    POOL_BLOCK* next = b->next;
    VFree(b);
    b = next;
  }
  // This also brings back the default block size, so a custom size has to be set again.
  pool_init(p);
}

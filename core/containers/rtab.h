// Two small allocators of the object kernel. The chunked record table keeps
// fixed-size records in chunks that never move, addressed by a 0-based index or
// a 1-based handle, and reuses released records; the byte pool hands out byte
// runs from blocks that are released only all at once. Their errors (codes 2 to
// 6) go through the kernel's internal-error service, which raises 3 to 6.
#pragma once

#include <cstdint>

constexpr std::uint8_t RTAB_LINKED = 1;  // each record is preceded by a 4-byte link word
constexpr int RTAB_LINK_SIZE = 4;

struct RTAB {
  std::uint8_t flags;
  std::uint16_t chunk_size;
  std::uint16_t stride;       // record size + link size
  std::uint16_t link_size;
  std::int32_t count;         // records in use or released (the high-water mark)
  std::uint16_t per_chunk;
  std::uint8_t* last_chunk;
  std::uint8_t* cached_chunk;
  std::int32_t cached_number;
  std::int32_t chunks;
  void** first_dir;           // directory blocks: next block, then chunk addresses
  void** last_dir;
  std::uint16_t per_dir;      // chunk size / 4 - 1
  std::int32_t free_head;     // first released record; -1 = none
};

void rtab_clear_header(RTAB* t);
int rtab_init(RTAB* t, int record_size, std::uint8_t flags, int chunk_size);
void* rtab_at(RTAB* t, std::int32_t index);
int rtab_set(RTAB* t, std::int32_t index, const void* source);
void* rtab_append(RTAB* t, const void* source);
std::int32_t rtab_insert(RTAB* t, const void* source);  // 1-based handle, 0 on failure
void* rtab_insert_ptr(RTAB* t, const void* source);
void rtab_release_index(RTAB* t, std::int32_t index);
void rtab_release_ptr(RTAB* t, void* record);
std::int32_t rtab_index_of(RTAB* t, const void* record);  // 1 + index, or error 4 and 0
void rtab_free(RTAB* t);

constexpr int POOL_HEAD_SIZE = 6;  // a block's head counts these bytes of its size
constexpr int POOL_DEFAULT_BLOCK = 4096;

struct POOL_BLOCK {
  POOL_BLOCK* next;
  std::uint32_t size;  // the block's size, head included
  std::uint32_t free;  // free bytes at the end
  std::uint8_t data[1];
};

struct POOL {
  std::uint32_t block_size;
  std::uint32_t largest_free;
  POOL_BLOCK* first;
  POOL_BLOCK* last;
};

void pool_init(POOL* p);
int pool_set_block_size(POOL* p, std::uint32_t size);
void* pool_alloc(POOL* p, const void* source, std::int32_t length);
char* pool_strdup(POOL* p, const char* text);
void pool_reset(POOL* p);
void pool_free_all(POOL* p);

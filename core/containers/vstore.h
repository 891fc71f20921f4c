// The item store: variable-length byte items (mostly texts) behind small 1-based
// references. Deleted items leave their slots for reuse and their bytes dead in
// the data stream, which is compacted when too much of it is dead.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "core/containers/bstream.h"

struct VSTORE_ITEM {
  BSTREAM_CHUNK* chunk;
  std::uint16_t offset;
  std::int32_t length;  // -1: deleted; the record then holds the next deleted index
};

struct VSTORE {
  BARR items;              // VSTORE_ITEM, reference = index + 1
  BSTREAM data;
  std::int32_t free_head;  // first deleted item; the item count when none
  std::int32_t dead;       // bytes of deleted items still in the data
  std::int32_t largest;    // largest length ever stored
};

// An empty store (what the record-list set-up of the interface does).
void vstore_init(VSTORE* s);
void vstore_clear(VSTORE* s);
std::int32_t vstore_add(VSTORE* s, std::int32_t length, const void* data);  // 0 for length 0 or -1
std::int32_t vstore_add_string(VSTORE* s, const char* text);
int vstore_read(VSTORE* s, std::int32_t reference, void* target);
int vstore_write(VSTORE* s, std::int32_t reference, const void* data);
int vstore_length(VSTORE* s, std::int32_t reference, std::int32_t* length);
int vstore_delete(VSTORE* s, std::int32_t reference);
int vstore_compact(VSTORE* s);

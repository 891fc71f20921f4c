/*
 * Keeps byte items in a stream and finds them through an array of slots, so a reference stays
 * valid while compaction moves the bytes. Adding first compacts the stream when too much of it is
 * dead, then reuses a deleted slot before it appends a new one. vstore_init must come before the
 * other calls; vstore_clear leaves an empty store ready for use.
 */
#include "core/containers/vstore.h"

#include <cstring>

#include "core/alloc/alloc.h"

namespace {

constexpr double kDeadShare = 0.3;

VSTORE_ITEM* live_item(VSTORE* s, std::int32_t reference) {
  auto* item = static_cast<VSTORE_ITEM*>(barr_at(&s->items, reference - 1));
  return item && item->length >= 0 ? item : nullptr;
}

}  // namespace

void vstore_init(VSTORE* s) {
  barr_init(&s->items, sizeof(VSTORE_ITEM));
  bstream_init(&s->data);
  s->free_head = s->dead = s->largest = 0;
}

void vstore_clear(VSTORE* s) {
  barr_free(&s->items);
  bstream_free(&s->data);
  vstore_init(s);
}

std::int32_t vstore_add(VSTORE* s, std::int32_t length, const void* data) {
  if (length == 0 || length == -1) return 0;
  if (length < 0) return 0;
  if (length > s->largest) s->largest = length;
  // Compaction must come before bstream_tell, since it moves the stream's end. With more than two
  // chunks, 400 dead bytes of 1000 give 0.4 and trigger it; 200 do not.
  if (s->data.chunks.count > 2 && s->data.total > 0 &&
      static_cast<double>(s->dead) / s->data.total > kDeadShare && !vstore_compact(s))
    return 0;
  const BSTREAM_POS at = bstream_tell(&s->data);
  if (!bstream_write(&s->data, length, data)) return 0;
  // A write that starts exactly at a chunk's end lands at the next chunk's start.
  VSTORE_ITEM item{at.chunk ? at.chunk : s->data.chunks.first, at.offset, length};
  if (item.offset == BSTREAM_CHUNK_SIZE) item = {item.chunk->next, BSTREAM_HEAD, length};
  std::int32_t index;
  // Slots are appended only while no deleted one is left, so the count stored at the chain's end
  // still equals the current count and reads as none.
  if (s->free_head < s->items.count) {
    index = s->free_head;
    auto* slot = static_cast<VSTORE_ITEM*>(barr_at(&s->items, index));
    std::memcpy(&s->free_head, slot, sizeof s->free_head);
    *slot = item;
  } else {
    barr_append(&s->items, &item);
    index = s->items.count - 1;
    s->free_head = s->items.count;
  }
  return index + 1;
}

std::int32_t vstore_add_string(VSTORE* s, const char* text) {
  // The NUL is stored too, so an empty text has length 1 and is not refused by vstore_add.
  return vstore_add(s, static_cast<std::int32_t>(std::strlen(text) + 1), text);
}

int vstore_read(VSTORE* s, std::int32_t reference, void* target) {
  VSTORE_ITEM* item = live_item(s, reference);
  return item ? bstream_read_at({item->chunk, item->offset}, item->length, target) : 0;
}

int vstore_write(VSTORE* s, std::int32_t reference, const void* data) {
  VSTORE_ITEM* item = live_item(s, reference);
  if (!item) return 0;
  // The length was fixed by vstore_add, so data must hold that many bytes.
  bstream_write_at({item->chunk, item->offset}, item->length, data);
  return 1;
}

int vstore_length(VSTORE* s, std::int32_t reference, std::int32_t* length) {
  VSTORE_ITEM* item = live_item(s, reference);
  if (!item) return 0;
  *length = item->length;
  return 1;
}

int vstore_delete(VSTORE* s, std::int32_t reference) {
  VSTORE_ITEM* item = live_item(s, reference);
  if (!item) return 0;
  s->dead += item->length;
  // With three items, deleting reference 2 stores 3 in slot 1 and sets free_head to 1; the next
  // add takes slot 1, returns 2 and puts free_head back to 3.
  std::memset(item, 0, sizeof *item);
  std::memcpy(item, &s->free_head, sizeof s->free_head);
  item->length = -1;
  s->free_head = reference - 1;
  return 1;
}

int vstore_compact(VSTORE* s) {
  BSTREAM fresh;
  bstream_init(&fresh);
  auto* buffer = static_cast<std::uint8_t*>(VMalloc(s->largest > 0 ? s->largest : 1));
  bool ok = true;
  for (std::int32_t i = 0; ok && i < s->items.count; ++i) {
    auto* item = static_cast<VSTORE_ITEM*>(barr_at(&s->items, i));
    if (item->length < 0) continue;
    ok = bstream_read_at({item->chunk, item->offset}, item->length, buffer) &&
         bstream_write(&fresh, item->length, buffer);
  }
  VFree(buffer);
  s->dead = 0;
  if (!ok) {
    bstream_free(&fresh);
    return 0;
  }
  bstream_free(&s->data);
  // Walk the new stream to give each live item its new place.
  BSTREAM_POS at{fresh.chunks.first, BSTREAM_HEAD};
  for (std::int32_t i = 0; i < s->items.count; ++i) {
    auto* item = static_cast<VSTORE_ITEM*>(barr_at(&s->items, i));
    if (item->length < 0) continue;
    // The step to the next chunk is left to the next live item, because a last item that ends
    // exactly at a chunk's end may have no chunk after it.
    if (at.offset == BSTREAM_CHUNK_SIZE) at = {at.chunk->next, BSTREAM_HEAD};
    item->chunk = at.chunk;
    item->offset = at.offset;
    std::int32_t left = item->length;
    while (left > 0) {
      // With 4 bytes left in the chunk, an item of 10 takes 4 here and 6 in the next one.
      const std::int32_t n = left < BSTREAM_CHUNK_SIZE - at.offset ? left : BSTREAM_CHUNK_SIZE - at.offset;
      left -= n;
      at.offset = static_cast<std::uint16_t>(at.offset + n);
      if (left > 0) at = {at.chunk->next, BSTREAM_HEAD};
    }
  }
  // The chunks now belong to s, so fresh is not freed.
  s->data = fresh;
  return 1;
}

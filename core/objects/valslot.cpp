/*
 * Stores a value either in the slot itself or at the end of a stream, with the tag alone telling
 * val_load which of the two union members is valid.
 */
#include "core/objects/valslot.h"

#include <cstring>

int val_store(BSTREAM* stream, VAL_SLOT* slot, std::int32_t length, const void* data) {
  if (!slot || length < 0) return 0;
  if (length <= VAL_SLOT_INLINE) {
    slot->tag = static_cast<std::uint8_t>(length);
    if (length) std::memcpy(slot->bytes, data, static_cast<std::size_t>(length));
    return 1;
  }
  slot->tag = VAL_SLOT_IN_STREAM;
  if (val_store_stream(stream, &slot->ref, length, data)) return 1;
  // Tag 0 makes the slot read back as an empty value, not as a reference that was never filled.
  slot->tag = 0;
  return 0;
}

int val_store_stream(BSTREAM* stream, VAL_REF* ref, std::int32_t length, const void* data) {
  if (!stream || !ref) return 0;
  // Taken before the write, since afterwards the end would lie behind the value and the reference
  // must name its first byte.
  BSTREAM_POS end = bstream_tell(stream);
  if (!bstream_write(stream, length, data)) return 0;
  // An empty stream got its first chunk from the write.
  if (!end.chunk) end = {stream->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
  ref->length = length;
  ref->chunk = end.chunk;
  ref->offset = end.offset;
  return 1;
}

void val_load(const VAL_SLOT* slot, std::int32_t* length, void* target) {
  if (!slot) return;
  if (slot->tag <= VAL_SLOT_INLINE) {
    if (length) *length = slot->tag;
    if (slot->tag) std::memcpy(target, slot->bytes, slot->tag);
    return;
  }
  if (length) *length = slot->ref.length;
  bstream_read_at({slot->ref.chunk, slot->ref.offset}, slot->ref.length, target);
}

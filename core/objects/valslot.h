// The short-value slot: where a value is mostly small but may be long, up to
// ten bytes stay in the slot itself and longer ones go to a chunked byte
// stream, the slot keeping a reference to them.
#pragma once

#include <cstdint>

#include "core/containers/bstream.h"

constexpr int VAL_SLOT_INLINE = 10;
constexpr std::uint8_t VAL_SLOT_IN_STREAM = 11;

// Where a long value lies in its stream.
struct VAL_REF {
  std::int32_t length;
  BSTREAM_CHUNK* chunk;
  std::uint16_t offset;
};

// tag 0..10: the value's length, its bytes in `bytes`; tag 11: `ref`.
struct VAL_SLOT {
  std::uint8_t tag;
  union {
    std::uint8_t bytes[VAL_SLOT_INLINE];
    VAL_REF ref;
  };
};

// 1, or 0 when the stream write fails (the slot then holds nothing).
int val_store(BSTREAM* stream, VAL_SLOT* slot, std::int32_t length, const void* data);
// The reference takes the stream's end (right after the first chunk's head
// when the stream is empty) and the bytes are appended there; 1/0.
int val_store_stream(BSTREAM* stream, VAL_REF* ref, std::int32_t length, const void* data);
// Copies the value out (target large enough for its length) and gives its length.
void val_load(const VAL_SLOT* slot, std::int32_t* length, void* target);

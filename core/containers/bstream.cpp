/*
 * Stores a growing byte sequence in a doubly linked chain of fixed-size chunks, so written bytes
 * keep their address as the stream grows. Writing goes through bstream_write, which extends the
 * chain when needed and reuses chunks left by bstream_rewind. Positions are a chunk and an offset,
 * and walk carries reads and overwrites across chunk borders. Sequential reading uses a single
 * reader shared by all streams: bstream_reader_open sets it, and opening another position replaces
 * the one before.
 */
#include "core/containers/bstream.h"

#include <algorithm>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"

namespace {

// chunk becomes null once a read runs off the chain, while position_chunk keeps the last chunk
// reached, so there is still a position to report.
struct Reader {
  BSTREAM_CHUNK* position_chunk;
  BSTREAM_CHUNK* chunk;
  std::uint16_t offset;
  std::int32_t* counter;
};
Reader g_reader{};
std::uint32_t g_chunk_serial = 0;

// Offsets count from the start of the chunk including its head, so BSTREAM_HEAD is the first
// payload byte.
inline std::uint8_t* at(BSTREAM_CHUNK* c, int offset) { return c->payload + (offset - BSTREAM_HEAD); }

// Walks count bytes from (chunk, offset) through following chunks, calling
// piece(address, n) for each run; returns the bytes not reached.
template <typename F>
std::int32_t walk(BSTREAM_CHUNK*& chunk, std::uint16_t& offset, std::int32_t count, F piece) {
  // Chunk and offset are references, so the caller's position advances. With 3 bytes left in a
  // chunk and a count of 10, piece gets 3 bytes and then, if the next chunk can hold them, 7. A
  // walk that ends exactly at a border stays there; the next one starts with an empty run and
  // moves on.
  while (chunk) {
    const std::int32_t n = std::min<std::int32_t>(BSTREAM_CHUNK_SIZE - offset, count);
    if (n > 0) piece(at(chunk, offset), n);
    offset = static_cast<std::uint16_t>(offset + n);
    count -= n;
    if (count == 0) return 0;
    chunk = chunk->next;
    if (chunk) offset = BSTREAM_HEAD;
  }
  return count;
}

}  // namespace

void bstream_init(BSTREAM* s) { std::memset(s, 0, sizeof *s); }

void bstream_free(BSTREAM* s) {
  for (BSTREAM_CHUNK* c = s->chunks.first; c;) {
    // Read before the chunk is freed, as the link lies inside it.
    BSTREAM_CHUNK* next = c->next;
    VFree(c);
    c = next;
  }
  bstream_init(s);
}

int bstream_add_chunk(BSTREAM* s) {
  auto* c = static_cast<BSTREAM_CHUNK*>(VMalloc(sizeof(BSTREAM_CHUNK)));  // zero-filled
  c->free = BSTREAM_PAYLOAD;
  // The serial is shared by all streams and skips 0 when it wraps.
  if (++g_chunk_serial == 0) ++g_chunk_serial;
  c->serial = g_chunk_serial;
  c->prev = s->chunks.last;
  if (s->chunks.last)
    s->chunks.last->next = c;
  else
    s->chunks.first = c;
  s->chunks.last = c;
  ++s->chunks.count;
  return 1;
}

// Frees the chunks strictly between a and b and joins the two; the result is the number freed. The
// stream's write and group chunks and the reader are not adjusted, so none of them may point into
// that stretch.
std::int32_t bstream_free_between(BSTREAM* s, BSTREAM_CHUNK* a, BSTREAM_CHUNK* b) {
  if (!a || !b || a == b) return 0;
  BSTREAM_CHUNK* c = a->next;
  while (c && c != b) c = c->next;
  // b must be reachable from a; this is settled before anything is freed.
  if (!c) return 0;
  std::int32_t n = 0;
  for (c = a->next; c != b;) {
    BSTREAM_CHUNK* next = c->next;
    VFree(c);
    c = next;
    ++n;
  }
  a->next = b;
  b->prev = a;
  s->chunks.count -= n;
  return n;
}

int bstream_write(BSTREAM* s, std::int32_t count, const void* source) {
  // The first chunk is created by the first write, so an initialised stream holds no memory.
  if (!s->group_chunk && !s->write_chunk) {
    if (!bstream_add_chunk(s)) return 0;
    s->write_chunk = s->chunks.last;
    s->write_offset = BSTREAM_HEAD;
    s->total = 0;
  }
  BSTREAM_CHUNK* chunk = s->group_chunk ? s->group_chunk : s->write_chunk;
  BSTREAM_CHUNK* start_chunk = chunk;
  const std::uint16_t start_offset = s->write_offset;
  const auto* src = static_cast<const std::uint8_t*>(source);
  for (;;) {
    const std::int32_t piece = std::min<std::int32_t>(BSTREAM_CHUNK_SIZE - s->write_offset, count);
    if (piece > 0) {
      // A null source advances the position and the totals but leaves the bytes as they are.
      if (src) std::memcpy(at(chunk, s->write_offset), src, piece);
      if (src) src += piece;
    }
    chunk->free = static_cast<std::uint16_t>(chunk->free - piece);
    s->write_offset = static_cast<std::uint16_t>(s->write_offset + piece);
    s->total += piece;
    count -= piece;
    if (count == 0) return 1;
    // A chunk may already follow, left from before a rewind; it is reused and its free count reset
    // below. A write that exactly fills a chunk returns before this, so the next chunk is taken
    // only when more bytes come.
    BSTREAM_CHUNK* next = chunk->next;
    if (!next) {
      if (!bstream_add_chunk(s)) {
        // The failed append's first byte becomes an end mark for opcode readers.
        *at(start_chunk, start_offset) = 0;
        return 0;
      }
      next = s->chunks.last;
    }
    chunk = next;
    if (s->group_chunk) s->group_chunk = chunk;
    s->write_chunk = chunk;
    s->write_offset = BSTREAM_HEAD;
    chunk->free = BSTREAM_PAYLOAD;
  }
}

void bstream_write_at(BSTREAM_POS position, std::int32_t count, const void* source) {
  const auto* src = static_cast<const std::uint8_t*>(source);
  // Overwrites existing bytes only: the chain is not extended, bytes beyond its end are dropped,
  // and total and the free counts stay as they are.
  walk(position.chunk, position.offset, count, [&](std::uint8_t* p, std::int32_t n) {
    std::memcpy(p, src, n);
    src += n;
  });
}

int bstream_copy(const BSTREAM* source, BSTREAM* destination) {
  // Clears the destination without freeing, so it must not own chunks on entry. The copies receive
  // serials of their own.
  bstream_init(destination);
  for (const BSTREAM_CHUNK* c = source->chunks.first; c; c = c->next) {
    if (!bstream_add_chunk(destination)) return 0;
    destination->chunks.last->free = c->free;
    std::memcpy(destination->chunks.last->payload, c->payload, BSTREAM_PAYLOAD);
  }
  return 1;
}

void bstream_group_begin(BSTREAM* s) { s->group_chunk = s->write_chunk; }
void bstream_group_end(BSTREAM* s) { s->group_chunk = nullptr; }

void bstream_rewind(BSTREAM* s) {
  BSTREAM_CHUNK* first = s->chunks.first;
  s->total = 0;
  s->group_chunk = nullptr;
  if (!first) return;
  first->free = BSTREAM_PAYLOAD;
  // Only the first payload is zeroed. Later chunks stay in the chain with their old bytes until
  // bstream_write reaches them.
  std::memset(first->payload, 0, BSTREAM_PAYLOAD);
  s->write_chunk = first;
  s->write_offset = BSTREAM_HEAD;
}

BSTREAM_POS bstream_tell(BSTREAM* s) {
  // Before the first write the position is the start of the chain, with a null chunk if there is
  // none.
  if (!s->write_chunk) return {s->chunks.first, BSTREAM_HEAD};
  return {s->write_chunk, s->write_offset};
}

void bstream_reader_open(BSTREAM_POS position) {
  g_reader.position_chunk = g_reader.chunk = position.chunk;
  g_reader.offset = position.offset;
}

void bstream_reader_reset() {
  g_reader.position_chunk = g_reader.chunk = nullptr;
  g_reader.offset = 0;
}

void bstream_reader_tell(BSTREAM_POS* out) {
  out->chunk = g_reader.position_chunk;
  out->offset = g_reader.offset;
}

void bstream_reader_seek(BSTREAM_POS position) {
  g_reader.position_chunk = position.chunk;
  g_reader.offset = position.offset;
}

void bstream_read(std::int32_t count, void* destination) {
  // Adds the bytes asked for, including any that lie beyond the end.
  if (g_reader.counter) *g_reader.counter += count;
  auto* dst = static_cast<std::uint8_t*>(destination);
  const std::int32_t left = walk(g_reader.chunk, g_reader.offset, count, [&](std::uint8_t* p, std::int32_t n) {
    if (dst) {
      std::memcpy(dst, p, n);
      dst += n;
    }
  });
  if (g_reader.chunk) g_reader.position_chunk = g_reader.chunk;
  // Bytes past the end of the chain read as zero; there is no other sign of a short read.
  if (left > 0 && dst) std::memset(dst, 0, left);
}

int bstream_read_at(BSTREAM_POS position, std::int32_t count, void* destination) {
  // Within one chunk the walk is one copy.
  if (position.chunk && count >= 0 && position.offset + count <= BSTREAM_CHUNK_SIZE) {
    if (destination && count > 0) std::memcpy(destination, at(position.chunk, position.offset), count);
    return 1;
  }
  // Works on its own copy of the position, so the shared reader does not move. Unlike
  // bstream_read, a short read answers 0 and leaves the rest of the destination unfilled.
  auto* dst = static_cast<std::uint8_t*>(destination);
  return walk(position.chunk, position.offset, count,
              [&](std::uint8_t* p, std::int32_t n) {
                if (dst) {
                  std::memcpy(dst, p, n);
                  dst += n;
                }
              }) == 0
             ? 1
             : 0;
}

void bstream_reader_write(std::int32_t count, const void* source) {
  const auto* src = static_cast<const std::uint8_t*>(source);
  // Overwrites at the reader's position and moves it on as a read would, but without touching the
  // counter; a null source just skips.
  walk(g_reader.chunk, g_reader.offset, count, [&](std::uint8_t* p, std::int32_t n) {
    if (src) {
      std::memcpy(p, src, n);
      src += n;
    }
  });
  if (g_reader.chunk) g_reader.position_chunk = g_reader.chunk;
}

void bstream_reader_count(std::int32_t* counter) { g_reader.counter = counter; }

BSTREAM_CHUNK* bstream_reader_chunk() { return g_reader.chunk; }

int bstream_put_record(BSTREAM* s, std::int32_t* counter, std::int32_t kind,
                       const std::uint8_t (&payload)[BSTREAM_RECORD_PAYLOAD], std::int16_t a1, std::uint8_t a2,
                       float a3, std::uint8_t a4) {
  if (*counter >= BSTREAM_RECORD_LIMIT) return 0;
  std::int32_t size = app_seams.obj_type_data_size ? app_seams.obj_type_data_size(kind) : 0;
  // The size comes from outside, so it is limited to stay within payload; a negative one counts as
  // 0.
  size = std::clamp<std::int32_t>(size, 0, BSTREAM_RECORD_PAYLOAD - 1);
  // Fields are written one by one, without padding: 4 + 2 + 1 + 4 + 1 = 12 bytes, then the
  // payload, so a data size of 20 makes a record of 32 bytes. A reader must take them in the same
  // order.
  const bool ok = bstream_write(s, 4, &kind) && bstream_write(s, 2, &a1) && bstream_write(s, 1, &a2) &&
                  bstream_write(s, 4, &a3) && bstream_write(s, 1, &a4) && (size == 0 || bstream_write(s, size, payload));
  // A record counts only when all its parts were written.
  if (ok) ++*counter;
  return ok ? 1 : 0;
}

// The chunked byte stream: a growable in-memory byte store of 8,192-byte chunks
// in a list, so that appending never moves what was written and a position
// (chunk, offset) stays valid for the life of the stream. Writing is per
// stream; reading goes through one process-wide reader (main thread only;
// a routine that interleaves two walks saves and reopens its position).
//
// Offsets count from a chunk's logical start: the payload runs from offset 10
// to 8,192, the first ten bytes being the chunk's head. Chunks are zero-filled,
// so the unused tail of the last chunk reads as zeros.
#pragma once

#include <cstdint>

constexpr int BSTREAM_CHUNK_SIZE = 8192;
constexpr int BSTREAM_HEAD = 10;
constexpr int BSTREAM_PAYLOAD = BSTREAM_CHUNK_SIZE - BSTREAM_HEAD;  // 8,182
constexpr std::int32_t BSTREAM_RECORD_LIMIT = 32000;
constexpr int BSTREAM_RECORD_PAYLOAD = 420;

struct BSTREAM_CHUNK {
  BSTREAM_CHUNK* next;
  BSTREAM_CHUNK* prev;
  std::uint16_t free;  // 8,182 when new
  // Never 0 and never given twice in a run: a position kept with it tells a
  // chunk freed and another allocated at the same address.
  std::uint32_t serial;
  std::uint8_t payload[BSTREAM_PAYLOAD];
};

struct LST_HEAD {
  BSTREAM_CHUNK* first;
  BSTREAM_CHUNK* last;
  std::int32_t count;
};

struct BSTREAM {
  std::int32_t total;          // bytes appended since the first append added a chunk
  BSTREAM_CHUNK* write_chunk;  // null before the first append
  std::uint16_t write_offset;  // 10..8192
  BSTREAM_CHUNK* group_chunk;  // the write chunk while a group is open
  LST_HEAD chunks;
};

struct BSTREAM_POS {
  BSTREAM_CHUNK* chunk;
  std::uint16_t offset;
};

void bstream_init(BSTREAM* s);
void bstream_free(BSTREAM* s);
int bstream_add_chunk(BSTREAM* s);
// Frees the chunks strictly between a and b (a before b in s); the number freed,
// 0 when b does not follow a.
std::int32_t bstream_free_between(BSTREAM* s, BSTREAM_CHUNK* a, BSTREAM_CHUNK* b);
int bstream_write(BSTREAM* s, std::int32_t count, const void* source);
// Overwrites written bytes from a position on, crossing into following chunks.
void bstream_write_at(BSTREAM_POS position, std::int32_t count, const void* source);
int bstream_copy(const BSTREAM* source, BSTREAM* destination);
void bstream_group_begin(BSTREAM* s);
void bstream_group_end(BSTREAM* s);
// Empties a stream in place for refilling: the chunks stay and are reused.
void bstream_rewind(BSTREAM* s);
// The position of the next appended byte (the first chunk's offset 10 before any).
BSTREAM_POS bstream_tell(BSTREAM* s);

void bstream_reader_open(BSTREAM_POS position);
void bstream_reader_reset();
void bstream_reader_tell(BSTREAM_POS* out);
// Keeps the reader's position across a nested read of another stream and
// puts it back (or resets the reader when none was open) at scope exit.
class BstreamReaderScope {
 public:
  BstreamReaderScope() { bstream_reader_tell(&saved_); }
  ~BstreamReaderScope() {
    if (saved_.chunk)
      bstream_reader_open(saved_);
    else
      bstream_reader_reset();
  }
  BstreamReaderScope(const BstreamReaderScope&) = delete;
  BstreamReaderScope& operator=(const BstreamReaderScope&) = delete;

 private:
  BSTREAM_POS saved_{};
};
// Moves within the chunk being read; moves elsewhere reset and open.
void bstream_reader_seek(BSTREAM_POS position);
// Past the last chunk the destination is filled with zeros.
void bstream_read(std::int32_t count, void* destination);
// From a private cursor; 0 when the chunks end first.
int bstream_read_at(BSTREAM_POS position, std::int32_t count, void* destination);
void bstream_reader_write(std::int32_t count, const void* source);
// Every read adds its length to *counter (null: none).
void bstream_reader_count(std::int32_t* counter);
// The chunk the reader reads from; null once a read ran past the last chunk.
BSTREAM_CHUNK* bstream_reader_chunk();

// One item record of the Frame objects' item lists: kind, the four attributes,
// then the kind's type data from the payload. Nothing once *counter reaches 32,000.
int bstream_put_record(BSTREAM* s, std::int32_t* counter, std::int32_t kind,
                       const std::uint8_t (&payload)[BSTREAM_RECORD_PAYLOAD], std::int16_t a1, std::uint8_t a2,
                       float a3, std::uint8_t a4);

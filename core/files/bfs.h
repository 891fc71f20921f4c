// The buffered binary stream: the one carrier of the program's binary files,
// over a file or over memory, with one 65,536-byte buffer. Every failure is
// reported where it happens (the system-error reporter: 200 + the Windows error
// number, 105 for an unexpected end of file) and the operation answers 0;
// after a failure the stream stays open and must still be closed.
//
// Offsets are 32-bit: a file of 4 GiB or more is refused at open, and a write
// that would reach past 4 GiB fails with a report.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/libraries/boundary.h"

class MemFile;

constexpr std::uint32_t BFS_BUFFER_SIZE = 65536;

// Callers clear it (or embed it cleared) and may set quiet_eof and skip directly.
struct BFS {
  std::int32_t handle;          // system file; -1 when closed or over memory
  std::uint8_t* buffer;         // BFS_BUFFER_SIZE bytes
  std::uint32_t valid;          // bytes of the buffer that hold file data
  std::uint32_t pos;            // current position within the buffer
  std::uint8_t dirty;           // the buffer holds bytes not yet written
  std::uint32_t buf_offset;     // file offset of the buffer's first byte
  std::uint32_t length;         // at opening, raised by writes beyond it
  std::uint8_t quiet_eof;       // 1: reaching the end of the file is not reported
  std::uint8_t skip;            // 1: reads only advance and count
  std::int32_t lines_read;      // lines delivered by bfs_read_line
  MemFile* mem_file;            // memory streams only
  void* mem_block;              // the block behind a memory stream
  std::int32_t mem_length;      // its data's length, set at closing
  char* replace_paths;          // replace streams: "target\0new file\0" (native names)
};

// Modes of bfs_open: 0 read-write, emptied or created, shared; 1 read an
// existing file, others may read; 2 read-write, emptied or created, not shared;
// any other: read-write with its content (created when missing), not shared.
// 1 opened; 0 failed (reported) or an empty path (not reported).
// A sharing violation is retried once after 200 ms.
int bfs_open(BFS* s, const char* path, int mode);
// A stream over a file the caller opened for reading and writing (a
// temporary file, say): the stream owns the descriptor from here on and
// closes it, also when the file is refused as too large (reported). 1, or 0.
int bfs_open_fd(BFS* s, int fd);
// A file replaced whole or not at all: the stream writes a new file made in
// the target's folder (with the mode of the file it replaces), and bfs_close
// flushes it to disk and renames it over the target, so a failure at any
// point leaves the old file as it was and no new file behind. Every write
// passes the fault point "scene.write". 1, or 0 (reported).
int bfs_open_replace(BFS* s, const char* path);
// Closes a replace stream without replacing anything: the new file is removed.
void bfs_abandon(BFS* s);
// A stream over memory: the given block (taken, of `size` bytes of content) or,
// with null, a new empty one that grows in steps of `size`. 1, or 0.
int bfs_open_mem(BFS* s, void* block, std::int32_t size);
// 1, or 0 when the final flush or the close failed (reported). The record is
// cleared and its handle set to -1 in every case. A replace stream puts its
// new file in the target's place here; on failure the new file is removed.
int bfs_close(BFS* s);
// As bfs_close; hands the memory block and its length to the caller, or
// releases the block when block_out is null.
int bfs_close_mem(BFS* s, void** block_out, std::int32_t* length_out);

// Bytes delivered (0..count); a null target or the skip flag passes them over.
std::uint32_t bfs_read(BFS* s, void* target, std::uint32_t count);
int bfs_read_exact(BFS* s, std::uint32_t count, void* target);
int bfs_write(BFS* s, std::uint32_t count, const void* source);
// bfs_write for the many small fields of a record: one that fits the
// buffer's window (and no fault point armed) is copied there at once.
inline int bfs_put(BFS* s, std::uint32_t count, const void* source) {
  const std::uint64_t end = static_cast<std::uint64_t>(s->buf_offset) + s->pos + count;
  if (!plat::detail::g_fault_armed && count <= BFS_BUFFER_SIZE - s->pos && end <= 0xFFFFFFFFull) {
    std::memcpy(s->buffer + s->pos, source, count);
    s->pos += count;
    s->dirty = 1;
    if (s->pos > s->valid) s->valid = s->pos;
    if (end > s->length) s->length = static_cast<std::uint32_t>(end);
    return 1;
  }
  return bfs_write(s, count, source);
}
int bfs_flush(BFS* s);
// position -1 is the end of the file.
int bfs_seek(BFS* s, std::int64_t position);
std::uint32_t bfs_tell(const BFS* s);
// Bytes between the position and the end: what a length read from the stream
// may claim at most.
std::uint32_t bfs_bytes_left(const BFS* s);

// Length-byte strings: the length + 1 in one byte (at most 255), the text, a NUL.
int bfs_write_string(BFS* s, const char* text);
int bfs_read_string(BFS* s, char* target);  // target holds 256
int bfs_read_string_len(BFS* s, char* target, std::uint8_t* length);
// A line without its CR LF, at most room - 1 characters (longer lines come in
// pieces); characters + 1, or 0 at the end of the file or on failure.
int bfs_read_line(BFS* s, std::uint16_t room, char* target);

// Stream memory (the memory file behind memory streams).
int bfs_mem_attach(BFS* s, std::int32_t size);
std::int32_t bfs_mem_length(const BFS* s);
int bfs_mem_detach(BFS* s);

// Reads a text list from the named file through text_list_read (message
// 13012 when no reader is installed); the list's result, 0 when the file
// cannot be opened.
int file_read_table(const char* name, void* list, int value_a, int value_b);

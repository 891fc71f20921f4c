// Bytes of scene files as the tests build them, and memory streams over them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"

namespace file_bytes {

using Bytes = std::string;

inline void put(Bytes& b, std::size_t pos, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) b[pos + i] = static_cast<char>(v >> (8 * i));
}
inline Bytes le(std::uint64_t v, int width) {
  Bytes b(width, '\0');
  put(b, 0, v, width);
  return b;
}
inline void text_at(Bytes& b, std::size_t pos, const std::string& t) { b.replace(pos, t.size(), t); }
// A length-byte string.
inline Bytes name(const std::string& text) { return static_cast<char>(text.size() + 1) + text + '\0'; }

// What the stream holds after `write` ran on a memory stream.
template <typename F>
Bytes written(F write) {
  BFS s{};
  EXPECT_EQ(bfs_open_mem(&s, nullptr, 4096), 1);
  EXPECT_EQ(write(&s), 1);
  void* block = nullptr;
  std::int32_t length = 0;
  bfs_close_mem(&s, &block, &length);
  Bytes out(static_cast<const char*>(block), static_cast<std::size_t>(length));
  VFree(block);
  return out;
}

// A block of the core allocator holding the bytes (for memory streams, which take it).
inline void* block_of(const Bytes& bytes) {
  void* block = VMalloc(static_cast<std::int32_t>(bytes.size() + 1));
  std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

// A memory stream over the bytes, quiet at their end; close it with bfs_close.
inline void open_bytes(BFS* s, const Bytes& bytes) {
  ASSERT_EQ(bfs_open_mem(s, block_of(bytes), static_cast<std::int32_t>(bytes.size())), 1);
  s->quiet_eof = 1;
}

// Runs f on a memory stream over the bytes; the stream's position after it too.
template <typename F>
int on_bytes(const Bytes& bytes, F f, std::uint32_t* position = nullptr) {
  BFS s{};
  open_bytes(&s, bytes);
  const int r = f(&s);
  if (position) *position = bfs_tell(&s);
  bfs_close(&s);
  return r;
}

}  // namespace file_bytes

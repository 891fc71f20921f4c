// A memory stream for the scene-file section tests: what was written as bytes,
// and bytes built by a test read back from the start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/files/bfs.h"

namespace sf_test {

using Bytes = std::vector<std::uint8_t>;

class MemStream {
 public:
  MemStream() { bfs_open_mem(&s_, nullptr, 1 << 16); }
  explicit MemStream(const Bytes& content) : MemStream() {
    bfs_write(&s_, static_cast<std::uint32_t>(content.size()), content.data());
    bfs_seek(&s_, 0);
  }
  MemStream(const MemStream&) = delete;
  MemStream& operator=(const MemStream&) = delete;
  ~MemStream() { bfs_close_mem(&s_, nullptr, nullptr); }

  BFS* get() { return &s_; }
  // Everything written so far; the position is left at the end.
  Bytes bytes() {
    const std::uint32_t length = bfs_tell(&s_);
    Bytes out(length);
    bfs_seek(&s_, 0);
    bfs_read(&s_, out.data(), length);
    return out;
  }
  // Back to the start for reading what was written.
  void rewind() { bfs_seek(&s_, 0); }

 private:
  BFS s_{};
};

// Appenders for building expected bytes.
inline void put_u8(Bytes& b, unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
inline void put_u16(Bytes& b, unsigned v) {
  put_u8(b, v & 0xFF);
  put_u8(b, (v >> 8) & 0xFF);
}
inline void put_u32(Bytes& b, std::uint32_t v) {
  put_u16(b, v & 0xFFFF);
  put_u16(b, v >> 16);
}
inline void put_string(Bytes& b, const std::string& s) {
  put_u8(b, static_cast<unsigned>(s.size() + 1));
  b.insert(b.end(), s.begin(), s.end());
  put_u8(b, 0);
}

}  // namespace sf_test

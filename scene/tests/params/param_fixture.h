// The parameter block table of the tests: the core's groups and three blocks
// of group 0 (flags with bit 7) that hook 12 registers out of id order:
// 3002 raw "abc" (also in configuration files), 3003 without data and 3001
// with a writer of "write" and a reader that notes what it was given; and
// 3004, one byte of configuration files only, whose reader fails on demand.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "scene/params/param_blocks.h"

namespace params_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes le16(std::uint16_t v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
inline Bytes le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

// The content of a memory stream, which it closes.
inline Bytes close_mem(BFS* s) {
  void* block = nullptr;
  std::int32_t n = 0;
  bfs_close_mem(s, &block, &n);
  Bytes out(static_cast<std::uint8_t*>(block), static_cast<std::uint8_t*>(block) + n);
  VFree(block);
  return out;
}

// A memory stream reading the bytes.
inline int open_read(BFS* s, const Bytes& bytes) {
  const auto n = static_cast<std::int32_t>(bytes.size());
  void* block = VMalloc(n > 0 ? n : 1);
  if (n > 0) std::memcpy(block, bytes.data(), bytes.size());
  const std::uint8_t quiet = s->quiet_eof;
  const int ok = bfs_open_mem(s, block, n);
  s->quiet_eof = quiet;
  return ok;
}

class BlocksFixture : public ::testing::Test {
 protected:
  static constexpr int kGroupMask = 0x80;

  void SetUp() override {
    param_blocks_free();
    param_blocks_install();
    std::memcpy(abc_, "abc", 3);
    std::memcpy(other_, "oth", 3);
    swap_data_ = false;
    read_log_.clear();
    byte_ = 'b';
    fail_reads_ = false;
    hook_set(HOOK_ADD_STORED_VALUES, &register_blocks);
    ASSERT_EQ(param_blocks_build(), 1);
  }
  void TearDown() override {
    param_blocks_free();
    app_hooks[HOOK_ADD_STORED_VALUES] = nullptr;
  }

  static void register_blocks() {
    app_seams.attr_def_add(0x81, 3002, swap_data_ ? other_ : abc_, 3, nullptr, nullptr);
    app_seams.attr_def_add(0x80, 3003, nullptr, 0, nullptr, nullptr);
    app_seams.attr_def_add(0x80, 3001, nullptr, 0, &write_3001, &read_3001);
    app_seams.attr_def_add(0x01, 3004, &byte_, 1, nullptr, &read_3004);
    // Bit 6 alone: a block no other mask of the tests takes.
    app_seams.attr_def_add(0x40, 3005, nullptr, 0, &write_3005, nullptr);
  }
  // More than a block's u16 length can say.
  static int write_3005(std::int16_t, BFS* s) {
    static const std::vector<char> big(70000, 'x');
    return bfs_write(s, static_cast<std::uint32_t>(big.size()), big.data());
  }
  static int write_3001(std::int16_t, BFS* s) { return bfs_write(s, 5, "write"); }
  static int read_3001(std::int16_t id, std::int16_t version, BFS* s) {
    read_log_ = {id, version, param_blocks_writer_version_get()};
    char got[5];
    return bfs_read_exact(s, 5, got) && std::memcmp(got, "write", 5) == 0;
  }

  static int read_3004(std::int16_t, std::int16_t, BFS* s) { return bfs_read_exact(s, 1, &byte_) && !fail_reads_; }

  static inline char abc_[3];
  static inline char byte_ = 'b';
  static inline bool fail_reads_ = false;
  static inline char other_[3];
  static inline bool swap_data_ = false;
  static inline std::vector<int> read_log_;
};

}  // namespace params_test

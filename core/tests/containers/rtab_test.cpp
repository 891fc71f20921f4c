/*
 * Tests the chunked record table and the memory pool, including the errors they raise as VERROR.
 * Records are addressed from 0 by rtab_at, but rtab_index_of and rtab_insert answer from 1, so
 * most expected numbers are one higher than the index used. The error kernel must be running
 * first, since the tests read the code of the last error from it.
 */
#include "core/containers/rtab.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/msg/kerr.h"

namespace {

class RecordTable : public ::testing::Test {
 protected:
  void SetUp() override { err_kernel_init(); }
  void TearDown() override { err_kernel_free(); }
};

TEST_F(RecordTable, LayoutOfChunksAndDirectories) {
  RTAB t{};
  ASSERT_EQ(rtab_init(&t, 16, 0, 64000), 1);
  // 64000 / 16 gives 4000 records in a chunk. A directory has 64000 / 4 = 16000 words, one fewer
  // of them for chunks.
  EXPECT_EQ(t.per_chunk, 4000);
  EXPECT_EQ(t.per_dir, 15999);
  // Two full chunks hold 8000 records, so the last append opens the third.
  for (int i = 0; i < 8001; ++i) ASSERT_NE(rtab_append(&t, nullptr), nullptr);
  EXPECT_EQ(t.chunks, 3);
  const std::uint8_t v[16] = {42, 1, 2, 3};
  rtab_set(&t, 4000, v);
  EXPECT_EQ(std::memcmp(rtab_at(&t, 4000), v, 16), 0);
  EXPECT_EQ(rtab_index_of(&t, rtab_at(&t, 4000)), 4001);
  EXPECT_EQ(rtab_index_of(&t, rtab_at(&t, 7)), 8);
  rtab_free(&t);
  EXPECT_EQ(t.count, 0);
}

TEST_F(RecordTable, ReleasedRecordsComeBackLastReleasedFirst) {
  RTAB t{};
  rtab_init(&t, 8, RTAB_LINKED, 4096);
  for (int i = 0; i < 12; ++i) rtab_append(&t, nullptr);
  rtab_release_index(&t, 5);
  rtab_release_index(&t, 9);
  // Index 9 was released last and comes back first, as 10; with both used up, the next insert
  // appends number 13.
  EXPECT_EQ(rtab_insert(&t, nullptr), 10);
  EXPECT_EQ(rtab_insert(&t, nullptr), 6);
  EXPECT_EQ(rtab_insert(&t, nullptr), 13);
  // The link word in front of a stored record is cleared.
  auto* rec = static_cast<std::uint8_t*>(rtab_at(&t, 5));
  EXPECT_EQ(std::memcmp(rec - 4, "\0\0\0\0", 4), 0);
  rtab_free(&t);
}

TEST_F(RecordTable, WrongStateAndOutsideIndexesRaise) {
  RTAB t{};
  EXPECT_THROW(rtab_at(&t, 0), VERROR);  // not set up: error 3
  EXPECT_EQ(err_current_record().code, 3);
  EXPECT_THROW(rtab_init(&t, 8, 0, 4), VERROR);  // chunk size / 4 is 1
  rtab_init(&t, 8, 0, 4096);
  rtab_append(&t, nullptr);
  EXPECT_THROW(rtab_at(&t, 1), VERROR);
  EXPECT_EQ(err_current_record().code, 4);
  int outside = 0;
  EXPECT_THROW(rtab_index_of(&t, &outside), VERROR);
  EXPECT_THROW(rtab_init(&t, 8, 0, 4096), VERROR);  // not empty
  rtab_free(&t);
}

TEST_F(RecordTable, PoolBlocksAndRuns) {
  POOL p;
  pool_init(&p);
  EXPECT_THROW(pool_alloc(&p, nullptr, 0), VERROR);
  EXPECT_EQ(err_current_record().code, 5);
  EXPECT_THROW(pool_strdup(&p, nullptr), VERROR);
  EXPECT_EQ(err_current_record().code, 6);

  auto* a = static_cast<char*>(pool_alloc(&p, "abc", 3));
  EXPECT_EQ(p.first->size, 4096u);
  // Six bytes of each 4096-byte block go to its header, which leaves 4090.
  EXPECT_EQ(p.largest_free, 4090u - 3);
  char* b = pool_strdup(&p, "xy");
  EXPECT_EQ(b, a + 3);
  EXPECT_STREQ(b, "xy");
  EXPECT_THROW(pool_set_block_size(&p, 8192), VERROR);

  pool_alloc(&p, nullptr, 5000);  // larger than a block: a block of its own, full
  ASSERT_NE(p.last, p.first);
  EXPECT_EQ(p.last->size, 5006u);
  EXPECT_EQ(p.last->free, 0u);
  // The full block adds no room; the 3 bytes of "abc" and 3 of "xy" with its terminator are gone.
  EXPECT_EQ(p.largest_free, 4090u - 6);

  pool_reset(&p);
  // Reset keeps the blocks, so the first allocation gets the old address again.
  EXPECT_EQ(pool_alloc(&p, "q", 1), static_cast<void*>(a));
  pool_free_all(&p);
  EXPECT_EQ(p.first, nullptr);
  EXPECT_EQ(p.block_size, 4096u);
}

}  // namespace

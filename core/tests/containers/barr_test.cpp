/*
 * Checks an array that keeps its elements in blocks of 8192 bytes, addressed by index through
 * barr_at. The header holds the first ten block pointers, and later ones go to an overflow list
 * that grows by 2048 entries at a time. The tests compare contents and also read the header's
 * fields, since block addresses, list growth and the iteration cursor are part of what is checked.
 * Sorting orders the whole array, while searching takes the blocks one by one.
 */
#include "core/containers/barr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/tests/test_env.h"

namespace {

// Frees the blocks even when an ASSERT leaves the test early. Copying is barred because two
// headers would free the same blocks.
struct Array {
  BARR a{};
  explicit Array(int size) { barr_init(&a, size); }
  ~Array() { barr_free(&a); }
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
};

// Each int at the start of an element of the array's size.
void append_ints(BARR* a, const std::vector<int>& v) {
  // Sized to a full element, as barr_append is given no length and an int alone would be too short
  // for the 4096-byte arrays.
  std::vector<std::uint8_t> element(a->element_size);
  for (int x : v) {
    std::memcpy(element.data(), &x, sizeof x);
    barr_append(a, element.data());
  }
}

std::vector<int> ints(const BARR* a) {
  std::vector<int> out;
  for (int i = 0; i < a->count; ++i) out.push_back(*static_cast<int*>(barr_at(a, i)));
  return out;
}

// Comparing instead of subtracting avoids overflow for ints far apart.
int cmp_int(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  return (x > y) - (x < y);
}

TEST(BlockArray, WholeBlocksAndTheOverflowList) {
  // One element fills a block, so element index and block index are the same in this part.
  Array big(8192);
  EXPECT_EQ(big.a.per_block, 1);
  for (int i = 0; i < 10; ++i) barr_append(&big.a, nullptr);
  EXPECT_EQ(big.a.overflow, nullptr);
  barr_append(&big.a, nullptr);  // index 10
  ASSERT_NE(big.a.overflow, nullptr);
  EXPECT_EQ(big.a.overflow_units, 1);
  while (big.a.count < 2058) barr_append(&big.a, nullptr);
  // 2058 elements are 10 blocks in the header plus 2048 in the list, which fills its first unit
  // exactly.
  EXPECT_EQ(big.a.overflow_units, 1);
  void* pushed = barr_push(&big.a, nullptr);  // index 2,058: entry 2,048 of the list
  EXPECT_EQ(big.a.overflow_units, 2);
  EXPECT_NE(pushed, nullptr);
  EXPECT_EQ(barr_at(&big.a, 2058), pushed);

  Array small(3);
  // 8192 / 3 leaves 2 bytes unused at the end of a block, because an element does not straddle two
  // blocks. Element 2730 is therefore the first of block 1.
  EXPECT_EQ(small.a.per_block, 2730);
  for (int i = 0; i < 2730; ++i) barr_append(&small.a, "abc");
  EXPECT_EQ(barr_push(&small.a, "abc"), small.a.blocks[1]);
  EXPECT_EQ(barr_at(&small.a, 2730), small.a.blocks[1]);
  EXPECT_EQ(std::memcmp(barr_at(&small.a, 2730), "abc", 3), 0);
}

TEST(BlockArray, EdgesOfIndexes) {
  Array arr(4);
  EXPECT_EQ(barr_at(&arr.a, 0), nullptr);
  EXPECT_EQ(barr_bsearch(&arr.a, &arr.a, cmp_int), -1);
  append_ints(&arr.a, {1, 2, 3});
  int x = 9;
  barr_insert_at(&arr.a, 4, &x);  // count + 1: nothing
  EXPECT_EQ(ints(&arr.a), (std::vector<int>{1, 2, 3}));
  barr_insert_at(&arr.a, 3, &x);  // count: append
  // A null source inserts a zeroed element.
  barr_insert_at(&arr.a, 0, nullptr);
  EXPECT_EQ(ints(&arr.a), (std::vector<int>{0, 1, 2, 3, 9}));
  // An index out of range removes nothing, and the result is the unchanged count.
  EXPECT_EQ(barr_delete_at(&arr.a, -1), 5);
  barr_delete_at(&arr.a, 4);
  barr_delete_at(&arr.a, 1);
  EXPECT_EQ(ints(&arr.a), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(barr_get(&arr.a, 3, &x), 0);
  EXPECT_EQ(barr_set(&arr.a, -1, &x), 0);

  std::int32_t position = 7;
  // Starting at 7 in an array of 3 finds nothing, although this callback would accept any element.
  EXPECT_EQ(barr_find_from(&arr.a, &position, [](void*, void*) { return 1; }, nullptr), 0);
  position = 0;
  EXPECT_EQ(barr_find_from(&arr.a, &position, [](void* e, void*) { return *static_cast<int*>(e) == 3 ? 1 : 0; },
                           nullptr),
            1);
  EXPECT_EQ(position, 2);
  // The search keeps its place in the caller's position and leaves the array's own cursor alone.
  EXPECT_EQ(arr.a.cursor_element, nullptr);
}

TEST(BlockArray, ZeroHeaderReadsAsEmpty) {
  // Its per_block is 0 as well, so these calls must return before dividing by it.
  BARR zero{};
  EXPECT_EQ(barr_at(&zero, 0), nullptr);
  EXPECT_EQ(barr_next(&zero), nullptr);
  EXPECT_EQ(barr_delete_at(&zero, 0), 0);
  EXPECT_EQ(barr_free(&zero), 0);
  EXPECT_EQ(barr_free(nullptr), 0);
}

TEST(BlockArray, TruncationKeepsOrReleasesTheOverflowList) {
  Array arr(8192);
  for (int i = 0; i < 12; ++i) barr_append(&arr.a, nullptr);
  // Blocks 0 to 9 are in the header and 10 and 11 in the list, so cutting to 11 clears list entry
  // 1 but still needs the list for entry 0.
  barr_truncate(&arr.a, 11);
  EXPECT_NE(arr.a.overflow, nullptr);
  EXPECT_EQ(arr.a.overflow[1], nullptr);
  // Five elements fit the header's blocks, so the list goes too, along with blocks 5 and up.
  barr_truncate(&arr.a, 5);
  EXPECT_EQ(arr.a.overflow, nullptr);
  EXPECT_EQ(arr.a.overflow_units, 0);
  EXPECT_EQ(arr.a.blocks[5], nullptr);
  EXPECT_NE(arr.a.blocks[4], nullptr);
  barr_truncate(&arr.a, 9);  // not below the count: nothing
  EXPECT_EQ(arr.a.count, 5);
}

TEST(BlockArray, IterationCrossesBlocksAndStartsWhereSeekSays) {
  Array arr(4096);  // two per block
  append_ints(&arr.a, {10, 11, 12, 13, 14});
  // The next barr_next returns element 1 itself, the last one of block 0, so the following step
  // crosses into block 1.
  barr_seek(&arr.a, 1);
  std::vector<int> seen;
  for (void* e; (e = barr_next(&arr.a)) != nullptr;) seen.push_back(*static_cast<int*>(e));
  EXPECT_EQ(seen, (std::vector<int>{11, 12, 13, 14}));
  EXPECT_EQ(arr.a.cursor_element, nullptr);
}

TEST(BlockArray, SortOverThreeBlocksIsGloballyOrderedAndSearchFindsEach) {
  Array arr(4);
  const int n = 2048 * 2 + 700;  // three blocks, the last one partly filled
  std::vector<int> values;
  // 10007 is prime and larger than n, so the values are all different and each search has one
  // right index.
  for (int i = 0; i < n; ++i) values.push_back((i * 7919) % 10007);
  append_ints(&arr.a, values);
  ASSERT_EQ(barr_sort(&arr.a, cmp_int), 1);
  std::vector<int> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(ints(&arr.a), sorted);
  // The first element, both sides of the first block border, and the last element of the partly
  // filled block.
  for (int i : {0, 2047, 2048, n - 1}) EXPECT_EQ(barr_bsearch(&sorted[i], &arr.a, cmp_int), i);
  int missing = -5;
  EXPECT_EQ(barr_bsearch(&missing, &arr.a, cmp_int), -1);
}

TEST(BlockArray, SortOfOneBlockOnlySortsIt) {
  Array arr(4);
  append_ints(&arr.a, {3, 1, 2});
  // With a single block the result must stay at the same address.
  void* block = arr.a.blocks[0];
  ASSERT_EQ(barr_sort(&arr.a, cmp_int), 1);
  EXPECT_EQ(arr.a.blocks[0], block);
  EXPECT_EQ(ints(&arr.a), (std::vector<int>{1, 2, 3}));
}

TEST(BlockArray, SearchPrefersTheEarliestBlockOnEqualKeys) {
  // Not sorted across blocks: each block is searched on its own.
  Array arr(4096);
  // The blocks are {5, 7} and {5, 9}. Key 5 is in both and index 0 wins over 2; key 9 is the
  // second element of block 1, so 1 * 2 + 1 = 3.
  append_ints(&arr.a, {5, 7, 5, 9});
  int key = 5;
  EXPECT_EQ(barr_bsearch(&key, &arr.a, cmp_int), 0);
  key = 9;
  EXPECT_EQ(barr_bsearch(&key, &arr.a, cmp_int), 3);
}

TEST(BlockArrayDeath, MoreThanTheLargestBlockNumberEndsOnTheFatalPath) {
  const test_env::TempFolder state("fatal");  // the fatal path's journal copy goes there
  test_env::use_state_folder(state);
  // The statement runs in a child process, so the exit does not end the test run and the forged
  // count stays there.
  EXPECT_EXIT(
      {
        BARR a;
        barr_init(&a, 8192);
        a.count = BARR_MAX_BLOCKS;  // as if that many blocks were there
        barr_add_block(&a);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace

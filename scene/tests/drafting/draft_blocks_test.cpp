// The draft record's numbered blocks: values inline and in the stream, list
// order, lookup by name, replacement, reuse of removed entries, positions
// through the indexes and the default definitions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/text/textutil.h"
#include "scene/drafting/draft_info.h"

namespace {

// Each test gets a newly made record, so block numbers start at 1 and the lists hold only what the
// test puts there.
class DraftBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    ASSERT_NE(draft_info_create(), nullptr);
  }
  void TearDown() override { draft_info_free(); }
  // The copy is allocated by the callee and owned by the caller, hence the free. An empty block
  // gives a null copy with length 0, which becomes an empty string.
  static std::string value(std::int32_t block) {
    std::int32_t n = 0;
    std::uint8_t* copy = draft_block_copy(block, &n);
    std::string s(reinterpret_cast<char*>(copy), static_cast<std::size_t>(n));
    std::free(copy);
    return s;
  }
  static std::int32_t put(int list, const std::string& s) {
    return draft_set_block(list, s.data(), static_cast<std::int32_t>(s.size()));
  }
};

TEST_F(DraftBlocksTest, ValuesRoundTripInlineAndThroughTheStream) {
  const std::string big(20000, 'x');
  // The lengths are 0, 10, 11 and 20003 bytes. The four are stored before the first is read back,
  // so a later store that disturbed an earlier value would show.
  const std::string cases[] = {"", "ten bytes!", "eleven byte", big + "end"};
  std::int32_t numbers[4];
  for (int k = 0; k < 4; ++k) numbers[k] = put(DRAFT_LIST_TEXTS, cases[k]);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(numbers[k], k + 1);
    EXPECT_EQ(value(numbers[k]), cases[k]) << k;
  }
  std::int32_t n = 99;
  EXPECT_EQ(draft_block_copy(numbers[0], &n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(drafting_state.draft_info->lists[DRAFT_LIST_TEXTS].count, 4);
}

// Items are read into the work buffer: one longer than it is no item at all.
TEST_F(DraftBlocksTest, AnItemLongerThanTheWorkBufferIsNotCopied) {
  const struct {
    int list;
    std::int32_t size, read;
  } cases[] = {{DRAFT_LIST_SYMBOLS, DRAFT_WORK_SIZE, DRAFT_WORK_SIZE},
               {DRAFT_LIST_SYMBOLS, DRAFT_WORK_SIZE + 1, 0},
               {DRAFT_LIST_ARROWS, 3 * DRAFT_WORK_SIZE, 0}};
  for (const auto& c : cases) put(c.list, std::string(static_cast<std::size_t>(c.size), 'x'));
  ASSERT_EQ(draft_build_indexes(), 1);
  // Items are fetched by their place within a list: the two symbols sit at 0 and 1, the arrow at 0
  // of its own list.
  int position[DRAFT_LIST_COUNT] = {};
  for (const auto& c : cases) {
    // The 64 bytes past the work size are a guard: they must still be 0xEE after the read. An item
    // that is too long still returns 1 and is told apart by length 0.
    std::string buffer(DRAFT_WORK_SIZE + 64, '\xEE');
    std::int32_t n = -1;
    EXPECT_EQ(draft_get_item(c.list, position[c.list]++, buffer.data(), &n), 1);
    EXPECT_EQ(n, c.read) << c.size;
    EXPECT_EQ(buffer.substr(DRAFT_WORK_SIZE), std::string(64, '\xEE')) << c.size;
  }
}

TEST_F(DraftBlocksTest, NamedReplacementKeepsThePlaceAndRemovedEntriesAreReused) {
  // The name ends at the zero byte inside the value, so the length is given by hand: 5 + 1 + 3 =
  // 9.
  const std::int32_t a = put(DRAFT_LIST_ARROWS, std::string("Alpha\0one", 9));
  const std::int32_t b = put(DRAFT_LIST_ARROWS, std::string("Beta\0two", 8));
  std::int32_t found = 0;
  ASSERT_EQ(draft_list_find(DRAFT_LIST_ARROWS, "BETA", &found), 1);
  EXPECT_EQ(found, b);
  ASSERT_EQ(draft_list_find(DRAFT_LIST_ARROWS, "Gamma", &found), 1);
  EXPECT_EQ(found, 0);

  // Matches "Alpha" regardless of letter case. The new value gets another block number but takes
  // the old one's place at the head, so the count stays 2.
  ASSERT_EQ(draft_set_named(DRAFT_LIST_ARROWS, "alpha\0new!", 10), 1);
  const BLIST_HEAD& head = drafting_state.draft_info->lists[DRAFT_LIST_ARROWS];
  EXPECT_EQ(head.count, 2);
  EXPECT_EQ(value(head.first), std::string("alpha\0new!", 10));
  EXPECT_EQ(head.last, b);
  // The replaced entry went to the free list and is the next one taken.
  EXPECT_EQ(put(DRAFT_LIST_HATCHES, "h"), a);
  // Texts and fonts are never removed.
  draft_list_remove(DRAFT_LIST_TEXTS, put(DRAFT_LIST_TEXTS, "t"));
  EXPECT_EQ(drafting_state.draft_info->lists[DRAFT_LIST_TEXTS].count, 1);
}

TEST_F(DraftBlocksTest, DefaultsAreAddressedByPositionOnlyThroughTheIndexes) {
  for (int list = DRAFT_LIST_ARROWS; list < DRAFT_LIST_COUNT; ++list)
    ASSERT_EQ(draft_default_block(list, drafting_state.draft_info->work), 1);
  std::uint8_t buf[DRAFT_WORK_SIZE];
  std::int32_t n = -1;
  ASSERT_EQ(draft_get_item(DRAFT_LIST_ARROWS, 0, buf, &n), 1);
  // The list does hold an item here. Without an index the call still succeeds, with length 0.
  EXPECT_EQ(n, 0) << "no index yet";
  ASSERT_EQ(draft_build_indexes(), 1);

  struct Want {
    int list;
    const char* name;
    std::int32_t size;
  };
  for (const Want w : {Want{2, "Default", 28}, Want{3, "%%d", 36}, Want{4, "Default", 18}, Want{5, "Default", 51}}) {
    ASSERT_EQ(draft_get_item(w.list, 0, buf, &n), 1);
    EXPECT_EQ(n, w.size) << w.list;
    EXPECT_STREQ(reinterpret_cast<char*>(buf), w.name);
    ASSERT_EQ(draft_get_item(w.list, 1, buf, &n), 1);
    EXPECT_EQ(n, 0) << "only one item in list " << w.list;
  }
  // The notched arrow's head and the hatch's trailing 5.0.
  draft_get_item(DRAFT_LIST_ARROWS, 0, buf, &n);
  const std::uint8_t arrow[] = {100, 0, 100, 0xF1, 15, 80, 0, 1, 3, 100, 15};
  EXPECT_EQ(std::memcmp(buf + 9, arrow, sizeof arrow), 0);
  draft_get_item(DRAFT_LIST_HATCHES, 0, buf, &n);
  double five = 0;
  // Offset 43 is not a multiple of 8, so the double is copied out rather than read in place; 43 +
  // 8 is the item's full 51 bytes.
  std::memcpy(&five, buf + 43, 8);
  EXPECT_EQ(five, 5.0);
}

}  // namespace

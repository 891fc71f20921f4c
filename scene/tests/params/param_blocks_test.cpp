/*
 * Tests the table of parameter blocks and the block lists written from it and read back, plain or
 * with a version head. The fixture frees and rebuilds the table before each test, and its hook
 * registers the blocks 3001 to 3005. A mask picks the blocks that take part: kGroupMask takes 3001
 * to 3003, mask 1 takes 3002 and 3004 among others. The blocks' data lies in static variables of
 * the fixture, so a test sees the effect of a read in abc_ and byte_, and what a reader was given
 * in read_log_.
 */
#include "scene/params/param_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "core/tests/capture.h"
#include "platform/files/paths.h"
#include "scene/info/scene_stamp.h"
#include "scene/tests/params/param_fixture.h"

namespace {

using params_test::Bytes;
using params_test::le16;
using params_test::le32;

class ParamBlocksTest : public params_test::BlocksFixture {};

// The hook registers 3002, 3003 and 3001 in that order, yet the list runs by id. The table gives
// length 0 for 3001; the 5 in the list comes from what its writer wrote. 3004 and 3005 lack bit 7
// and stay out.
TEST_F(ParamBlocksTest, BlockListOfAGroupInIdOrderWithWriterLengthsFilledIn) {
  BFS s{};
  ASSERT_EQ(bfs_open_mem(&s, nullptr, 256), 1);
  ASSERT_EQ(param_blocks_write(&s, kGroupMask), 1);
  const Bytes got = params_test::close_mem(&s);
  Bytes want = le16(3);
  for (const Bytes& part : {le16(3001), le16(5), Bytes{'w', 'r', 'i', 't', 'e'},  // the writer's bytes
                            le16(3002), le16(3), Bytes{'a', 'b', 'c'},            // raw data
                            le16(3003), le16(0)})                                 // no data: length 0
    want.insert(want.end(), part.begin(), part.end());
  EXPECT_EQ(got, want);
}

// Mask 0x40 takes block 3005, whose writer puts out 70000 bytes, while a 16-bit length ends at
// 65535.
TEST_F(ParamBlocksTest, ABlockLongerThanItsLengthCanSayFailsTheWrite) {
  BFS s{};
  ASSERT_EQ(bfs_open_mem(&s, nullptr, 4096), 1);
  EXPECT_EQ(param_blocks_write(&s, 0x40), 0);
  params_test::close_mem(&s);
}

TEST_F(ParamBlocksTest, FlagMatching) {
  struct Case {
    int mask;
    std::uint16_t flags;
    bool match;
  };
  // Without bit 7 in the mask, one shared low bit is enough: 4 and 5 share bit 2, 4 and 3 share
  // none. With bit 7, the flags must have it too and the bits above it must be equal: 0x180 fits
  // 0x181, as both have group 1, but 0x280 asks for group 2.
  const Case cases[] = {
      {1, 3, true},           {2, 3, true},           {4, 3, false},         {4, 5, true},
      {0x81, 1, false},       // bit 7 in the mask asks for a group
      {0x80, 0x81, true},     {0x80, 0x181, false},   {0x180, 0x181, true},  {0x280, 0x181, false},
      {1, 0x81, true},        {0x100, 0x181, false},  // without bit 7 only the low bits count
  };
  for (const Case& c : cases) EXPECT_EQ(param_block_matches(c.mask, c.flags), c.match) << c.mask << " " << c.flags;
}

TEST_F(ParamBlocksTest, TableIsSortedAfterEveryBuildAndRebuildsRefreshTheRecords) {
  // The hook registers 3002 before 3001 at the end of the core's ids.
  for (int build = 0; build < 3; ++build) {
    if (build > 0) {
      // Round 0 looks at the table SetUp built, round 1 rebuilds it unchanged, and round 2
      // registers 3002 with other_ instead of abc_.
      swap_data_ = build == 2;
      ASSERT_EQ(param_blocks_build(), 1);
    }
    int count = 0;
    const PARAM_BLOCK* table = param_blocks_table(&count);
    ASSERT_GT(count, 90);
    // Strictly rising ids also mean that a rebuild adds no id twice.
    for (int i = 1; i < count; ++i) ASSERT_LT(table[i - 1].id, table[i].id) << "build " << build << " at " << i;
    for (std::uint16_t id : {1, 999, 1047, 2000, 2999, 3001, 3002, 3003, 3004})
      ASSERT_NE(param_block_find(id), nullptr) << "build " << build << " id " << id;
    // The record must follow the new pointer; one kept from the earlier build would still lead to
    // abc_.
    EXPECT_EQ(param_block_find(3002)->data, swap_data_ ? other_ : abc_) << build;
  }
  EXPECT_EQ(param_block_find(3006), nullptr);
}

TEST_F(ParamBlocksTest, RegisteringIntoAFullTableChangesNothing) {
  int count = 0;
  const PARAM_BLOCK* table = param_blocks_table(&count);
  // A copy is needed, since the table pointer leads to the live records and would show a change on
  // both sides of the comparison.
  const std::vector<PARAM_BLOCK> before(table, table + count);
  // Tried by both ways in, once with the new id 3500 and once with id 1, which the table already
  // has.
  attr_def_add_kind3(3500, abc_, 3, nullptr, nullptr);
  app_seams.attr_def_add(0x80, 1, abc_, 3, nullptr, nullptr);
  int after = 0;
  table = param_blocks_table(&after);
  ASSERT_EQ(after, count);
  EXPECT_EQ(std::memcmp(table, before.data(), sizeof(PARAM_BLOCK) * before.size()), 0);
  EXPECT_EQ(param_block_find(3500), nullptr);
}

TEST_F(ParamBlocksTest, ReadingSkipsUnknownAndOtherBlocksAndRefusesAWrongLength) {
  const Bytes x3{'x', 'y', 'z'};
  struct Case {
    const char* what;
    std::vector<Bytes> parts;
    int result;
    const char* raw;  // 3002's data afterwards
  };
  // A wrong length is refused before the variable is touched, but a list that fails later keeps
  // what was read: "cut short" ends with "xyz". The count is signed, so 0x8000 is -32768. Block
  // 1047 is known but not in the mask, so it is passed over by the length in the list.
  const Case cases[] = {
      {"unknown id skipped", {le16(2), le16(3999), le16(2), Bytes{9, 9}, le16(3002), le16(3), x3}, 1, "xyz"},
      {"a core block of another flag skipped", {le16(1), le16(1047), le16(3), x3}, 1, "abc"},
      {"wrong length", {le16(1), le16(3002), le16(2), Bytes{'q', 'q'}}, 0, "abc"},
      {"negative count", {le16(0x8000)}, 0, "abc"},
      {"cut short", {le16(2), le16(3002), le16(3), x3, le16(3002)}, 0, "xyz"},
  };
  for (const Case& c : cases) {
    std::memcpy(abc_, "abc", 3);
    Bytes in;
    for (const Bytes& p : c.parts) in.insert(in.end(), p.begin(), p.end());
    BFS s{};
    // Set before open_read, which carries the flag over the call of bfs_open_mem.
    s.quiet_eof = 1;
    ASSERT_EQ(params_test::open_read(&s, in), 1);
    EXPECT_EQ(param_blocks_read(&s, kGroupMask, 6, 44), c.result) << c.what;
    bfs_close(&s);
    EXPECT_EQ(std::string(abc_, 3), c.raw) << c.what;
  }
}

TEST_F(ParamBlocksTest, ReaderGetsBothVersionsAndWritingReadsBack) {
  BFS s{};
  ASSERT_EQ(bfs_open_mem(&s, nullptr, 256), 1);
  ASSERT_EQ(param_blocks_write(&s, kGroupMask), 1);
  const Bytes bytes = params_test::close_mem(&s);
  // Overwritten so that the "abc" expected below can only come from the stream.
  std::memcpy(abc_, "---", 3);
  ASSERT_EQ(params_test::open_read(&s, bytes), 1);
  ASSERT_EQ(param_blocks_read(&s, kGroupMask, 5, 44), 1);
  bfs_close(&s);
  EXPECT_EQ(std::string(abc_, 3), "abc");
  // The 5 reached the reader as its argument, the 44 through param_blocks_writer_version_get.
  EXPECT_EQ(read_log_, (std::vector<int>{3001, 5, 44}));
  EXPECT_EQ(param_blocks_writer_version_get(), 0);  // only while the list is read
}

TEST_F(ParamBlocksTest, TaggedBlockBytesAndReadingBack) {
  prog_version_numbers[1] = 4;
  BFS s{};
  ASSERT_EQ(bfs_open_mem(&s, nullptr, 256), 1);
  // With a byte in front, the block doesn't begin at offset 0, so its length must be counted from
  // the block itself.
  const Bytes lead{0xEE};
  bfs_write(&s, 1, lead.data());
  ASSERT_EQ(param_blocks_write_tagged(&s, kGroupMask, -1), 1);
  const Bytes got = params_test::close_mem(&s);

  BFS list{};
  ASSERT_EQ(bfs_open_mem(&list, nullptr, 256), 1);
  ASSERT_EQ(param_blocks_write(&list, kGroupMask), 1);
  const Bytes blocks = params_test::close_mem(&list);
  Bytes want = lead;
  // The length counts the two 32-bit version numbers and the blocks, hence 8 more than the list,
  // but neither itself nor the 16-bit id, where the -1 shows as 0xFFFF.
  for (const Bytes& p : {le32(static_cast<std::uint32_t>(8 + blocks.size())), le16(0xFFFF), le32(4), le32(7), blocks})
    want.insert(want.end(), p.begin(), p.end());
  ASSERT_EQ(got, want);

  // Skips 7 bytes: the leading one, the four of the length and the two of the id. The reader
  // starts at the version numbers and is told how many bytes are left.
  ASSERT_EQ(params_test::open_read(&s, Bytes(got.begin() + 7, got.end())), 1);
  EXPECT_EQ(param_blocks_read_tagged(&s, kGroupMask, static_cast<std::uint32_t>(got.size() - 7)), 1);
  bfs_close(&s);
}

TEST_F(ParamBlocksTest, TaggedBlockOfANewerLayoutIsSkippedWithItsMessage) {
  ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
  struct Case {
    const char* what;
    std::int32_t version;
    std::uint32_t extra;  // bytes the head's length claims beyond the content
    int mask;
    int result;
    int field;  // of text 5885 in the message; 0 none
  };
  // A version above 7 is no failure: the block is passed over with result 1 and one message, whose
  // field follows the mask's low bits, 2 giving field 1 and 4 giving field 2. Version 0 fails
  // without a message.
  const Case cases[] = {
      {"newer, head", 8, 0, 0x80 | 2, 1, 1}, {"newer, tail", 9, 0, 0x80 | 4, 1, 2},
      {"version 0", 0, 0, kGroupMask, 0, 0}, {"length too long", 7, 2, kGroupMask, 0, 0},
      {"current", 7, 0, kGroupMask, 1, 0},
  };
  for (const Case& c : cases) {
    test_capture::Capture capture;
    std::memcpy(abc_, "---", 3);
    Bytes in = le32(4);
    const Bytes v = le32(static_cast<std::uint32_t>(c.version));
    in.insert(in.end(), v.begin(), v.end());
    for (const Bytes& p : {le16(1), le16(3002), le16(3), Bytes{'n', 'e', 'w'}, Bytes(c.extra, 0), Bytes{0x5A}})
      in.insert(in.end(), p.begin(), p.end());
    // Without extra bytes this is 17: 8 for the two numbers and 9 for the count and block 3002.
    // With two extra bytes it is 19, so the list ends before the length does, and the read fails.
    const auto length = static_cast<std::uint32_t>(in.size() - 1);  // the last byte follows the block
    BFS s{};
    s.quiet_eof = 1;
    ASSERT_EQ(params_test::open_read(&s, in), 1);
    EXPECT_EQ(param_blocks_read_tagged(&s, c.mask, length), c.result) << c.what;
    if (c.field) {
      // Passed over whole: the next byte is the one after the block.
      std::uint8_t next = 0;
      EXPECT_EQ(bfs_read_exact(&s, 1, &next), 1);
      EXPECT_EQ(next, 0x5A) << c.what;
      EXPECT_EQ(std::string(abc_, 3), "---") << c.what;
      const std::string format = txt_res_field(5885, 0);
      const std::string where = txt_res_field(5885, c.field);
      char want[256];
      std::snprintf(want, sizeof want, format.c_str(), where.c_str());
      EXPECT_EQ(test_capture::lines(), std::vector<std::string>{want}) << c.what;
    } else {
      EXPECT_TRUE(test_capture::lines().empty()) << c.what;
    }
    if (c.version == 7 && !c.extra) {
      EXPECT_EQ(std::string(abc_, 3), "new");
    }
    bfs_close(&s);
  }
}

}  // namespace

namespace {

// A read that fails part-way leaves the blocks it passed changed; the kept
// list puts them back, the blocks of other masks untouched.
TEST_F(ParamBlocksTest, KeptBlocksComeBackAfterAFailedRead) {
  const std::vector<std::uint8_t> kept = param_blocks_keep(1);
  ASSERT_FALSE(kept.empty());
  // The list announces three blocks. The first two are read into abc_ and byte_; the third has a
  // head but no data, so the failure comes after both variables have changed.
  Bytes list = le16(3);
  for (const Bytes& part : {le16(3002), le16(3), Bytes{'n', 'e', 'w'}, le16(3004), le16(1), Bytes{'z'},
                            le16(3002), le16(7)})  // cut short
    list.insert(list.end(), part.begin(), part.end());
  BFS s{};
  s.quiet_eof = 1;
  ASSERT_EQ(params_test::open_read(&s, list), 1);
  EXPECT_EQ(param_blocks_read(&s, 1, PARAM_CONFIG_VERSION, 0), 0);
  bfs_close(&s);
  // Makes sure that the failed read did change the variables; otherwise putting them back would
  // prove nothing.
  ASSERT_EQ(std::string(abc_, 3), "new");
  ASSERT_EQ(byte_, 'z');

  EXPECT_EQ(param_blocks_put_back(kept, 1), 1);
  EXPECT_EQ(std::string(abc_, 3), "abc");
  EXPECT_EQ(byte_, 'b');
  // An empty kept list is refused with 0 and not taken as a list without blocks.
  EXPECT_EQ(param_blocks_put_back({}, 1), 0);
}

}  // namespace

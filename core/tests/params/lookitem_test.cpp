#include "core/params/lookitem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/files/bfs.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes through a memory stream and hands back what was written.
template <typename Write>
Bytes written(Write write, int* result = nullptr) {
  BFS s{};
  EXPECT_TRUE(bfs_open_mem(&s, nullptr, 64));
  const int r = write(&s);
  if (result) *result = r;
  void* block = nullptr;
  std::int32_t length = 0;
  bfs_close_mem(&s, &block, &length);
  Bytes out(static_cast<std::uint8_t*>(block), static_cast<std::uint8_t*>(block) + length);
  std::free(block);
  return out;
}

// Reads from a memory stream over a copy of the bytes.
template <typename Read>
int read_back(const Bytes& bytes, Read read, std::uint32_t* left = nullptr) {
  void* block = std::malloc(bytes.size() + 1);
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  BFS s{};
  EXPECT_TRUE(bfs_open_mem(&s, block, static_cast<std::int32_t>(bytes.size())));
  const int r = read(&s);
  if (left) *left = bfs_bytes_left(&s);
  bfs_close_mem(&s, nullptr, nullptr);
  return r;
}

class LookItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rend_info_defaults();
    mat_record_init();
  }
};

TEST_F(LookItemTest, ItemsAndTheTerminatorAsBytes) {
  const std::uint8_t data[3] = {7, 8, 9};
  int r = 0;
  const Bytes b = written(
      [&](BFS* s) {
        return look_item_write(look_item_write(1, s, 5, 3, data), s, 0, 0, nullptr);
      },
      &r);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(b, (Bytes{5, 3, 7, 8, 9, 0}));
  // A failure before writes nothing more and stays a failure.
  const Bytes none = written([&](BFS* s) { return look_item_write(0, s, 5, 3, data); }, &r);
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(none.empty());
}

TEST_F(LookItemTest, ItemReadTakesOnlyTheExpectedSize) {
  struct Case {
    Bytes bytes;  // after the code byte
    int expected;
    int result;
    std::uint32_t left;
    bool taken;
  };
  const Case cases[] = {
      {{2, 0xAA, 0xBB, 0x55}, 2, 1, 1, true},    // taken, the next byte left
      {{4, 1, 2, 3, 4, 0x55}, 2, 1, 1, false},   // larger than the field: read past, never copied
      {{1, 1, 0x55}, 2, 1, 1, false},            // smaller: read past as well
      {{0, 0x55}, 2, 0, 1, false},               // a size of 0 is no item
      {{3, 1, 2}, 3, 0, 0, false},               // the stream ends inside the data
      {{}, 1, 0, 0, false},                      // no size byte
  };
  for (const Case& c : cases) {
    std::uint8_t dest[4] = {0x11, 0x11, 0x11, 0x11};
    std::uint32_t left = 99;
    const int r = read_back(c.bytes, [&](BFS* s) { return look_item_read(s, c.expected, dest); }, &left);
    EXPECT_EQ(r, c.result) << c.bytes.size();
    EXPECT_EQ(left, c.left) << c.bytes.size();
    if (c.taken) {
      EXPECT_EQ(dest[0], 0xAA);
      EXPECT_EQ(dest[1], 0xBB);
    } else {
      EXPECT_EQ(dest[0], 0x11);
    }
    EXPECT_EQ(dest[2], 0x11);  // never past the field
  }
}

TEST_F(LookItemTest, RecordsRoundTripThroughTheStream) {
  REND_INFO r = rend_info_default();
  r.transparency = 0.25f;
  r.colour = 17;
  r.switch17 = 0;
  r.level_count = 2;
  r.levels[0] = 4;
  r.levels[1] = 6;
  TEX_MAP m = tex_map_default();
  m.scale_u = 2.5f;
  m.angle = -30.0f;
  m.mix = 4;
  m.selector15 = 3;
  const Bytes rb = written([&](BFS* s) { return rend_info_write(&r, s, rend_info_diff_default(&r)); });
  // 13, 11, 17, then the levels, then the terminator; 11's float little-endian.
  EXPECT_EQ(rb, (Bytes{13, 1, 17, 11, 4, 0x00, 0x00, 0x80, 0x3E, 17, 1, 0, 30, 1, 2, 31, 1, 4, 32, 1, 6, 0}));
  const Bytes tb = written([&](BFS* s) { return tex_map_write(&m, s, tex_map_diff_default(&m)); });
  EXPECT_EQ(tb.front(), 2);
  EXPECT_EQ(tb.back(), 0);
  REND_INFO r2;
  TEX_MAP m2;
  EXPECT_EQ(read_back(rb, [&](BFS* s) { return rend_info_read(&r2, s); }), 1);
  EXPECT_EQ(read_back(tb, [&](BFS* s) { return tex_map_read(&m2, s); }), 1);
  EXPECT_TRUE(rend_info_equal(&r, &r2));
  EXPECT_TRUE(tex_map_equal(&m, &m2));
}

TEST_F(LookItemTest, ReadersPassOverStrangeItemsAndStopAtTheEnd) {
  TEX_MAP m;
  // Mix given four bytes, an unknown code, then scale U: only the scale is taken.
  const Bytes odd{9, 4, 1, 2, 3, 4, 99, 2, 5, 5, 2, 4, 0x00, 0x00, 0x20, 0x40, 0};
  EXPECT_EQ(read_back(odd, [&](BFS* s) { return tex_map_read(&m, s); }), 1);
  EXPECT_EQ(m.mix, 2);
  EXPECT_EQ(m.scale_u, 2.5f);
  // The count of a level group of 0 alone reads back as 0.
  REND_INFO r = rend_info_default();
  r.level_count = 0;
  const Bytes levels = written([&](BFS* s) { return rend_info_write(&r, s, REND_MASK_LEVELS); });
  EXPECT_EQ(levels, (Bytes{30, 1, 0, 0}));
  r.level_count = 5;
  EXPECT_EQ(read_back(levels, [&](BFS* s) { return rend_info_read(&r, s); }), 1);
  EXPECT_EQ(r.level_count, 0);
  // A stream without its terminator fails, keeping what it read.
  EXPECT_EQ(read_back(Bytes{13, 1, 9}, [&](BFS* s) { return rend_info_read(&r, s); }), 0);
  EXPECT_EQ(r.colour, 9);
  // A size-0 item fails the read.
  EXPECT_EQ(read_back(Bytes{13, 0, 0}, [&](BFS* s) { return rend_info_read(&r, s); }), 0);
}

TEST_F(LookItemTest, AppearanceRecordPacksTheKeptFields) {
  REND_INFO r = rend_info_default();
  r.transparency = 0.5f;
  r.selector10 = 1;
  r.selector12 = 2;
  r.colour = 200;
  r.switch17 = 0;  // not kept
  r.level_count = 1;
  r.levels[0] = 3;  // not kept
  TEX_MAP m = tex_map_default();
  m.smooth = 0;
  m.mix = 3;
  m.selector14 = 2;
  m.selector15 = 1;  // not kept: selector 14 stands for it
  m.scale_u = 3.0f;
  m.shift_v = -1.5f;
  m.angle = 90.0f;
  APPEAR_REC a;
  appear_pack(&r, &m, &a);
  std::uint8_t bytes[APPEAR_REC_SIZE];
  appear_rec_store(&a, bytes);
  EXPECT_EQ(bytes[2], 3);
  EXPECT_EQ(bytes[3], 2);
  EXPECT_EQ(bytes[4 + 3], 0x40);                                   // scale U 3.0f = 0x40400000, little-endian
  EXPECT_EQ(bytes[24 + 3], 0x3F);                                  // transparency 0.5f = 0x3F000000
  EXPECT_EQ((Bytes{bytes[28], bytes[29], bytes[30]}), (Bytes{1, 2, 200}));
  APPEAR_REC loaded;
  appear_rec_load(bytes, &loaded);
  REND_INFO r2;
  TEX_MAP m2;
  appear_unpack(&loaded, &r2, &m2);
  r.switch17 = 1, r.level_count = 0, r.levels[0] = 0;
  m.selector15 = 2;
  EXPECT_TRUE(rend_info_equal(&r, &r2));
  EXPECT_TRUE(tex_map_equal(&m, &m2));

  APPEAR_REC d;
  appear_default(&d);
  appear_unpack(&d, &r2, &m2);
  EXPECT_TRUE(rend_info_is_default(&r2));
  EXPECT_TRUE(tex_map_is_default(&m2));
  EXPECT_EQ(d.mix, 2);
  EXPECT_EQ(d.scale_v, 1.0f);
  EXPECT_EQ(look_accept_any(nullptr), 1);
}

}  // namespace

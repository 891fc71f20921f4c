/*
 * Checks the text and byte forms of GUIDs and object ids, and the reversible byte scrambler. The
 * GUID tests convert in both directions and look at the memory layout. The scrambler tests run
 * blocks through scramble_block() and inspect the tables that scramble_key_schedule() fills.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/objects/scramble.h"
#include "core/text/guid.h"

namespace {

TEST(Guids, TextFormsBothWays) {
  GUID g;
  EXPECT_EQ(guid_from_text(&g, "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"), 16);
  std::uint8_t bytes[16];
  std::memcpy(bytes, &g, 16);
  EXPECT_EQ(bytes[0], 0x3D);  // the first group is little-endian in memory
  // The last eight bytes keep the order of the text, unlike the groups before them.
  EXPECT_EQ(bytes[8], 0x82);
  char text[GUID_TEXT_LENGTH + 1];
  EXPECT_EQ(guid_to_text(text, &g), 38);
  EXPECT_STREQ(text, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");

  GUID zero;
  // Without its braces the text is refused, and the result is the null GUID.
  guid_from_text(&zero, "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
  EXPECT_EQ(guid_equal(&zero, &plat::GUID_NULL), 1);
  EXPECT_EQ(guid_equal(&zero, &g), 0);
  // Compares the texts and not the values, so a difference in case alone makes them unequal.
  EXPECT_EQ(guid_text_equal("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"), 0);
  EXPECT_EQ(guid_text_equal(text, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), 1);
}

TEST(Guids, ObjectIds) {
  OID a, b;
  oid_init(&a, 0x01020304);
  guid_from_text(&a.guid, "{00000001-0000-0000-0000-0000000000FF}");
  oid_copy_to(&a, &b);
  // Two digits for each of 20 bytes, and the terminating zero.
  char hex[41];
  // The 20 bytes in memory order.
  EXPECT_STREQ(oid_to_hex(hex, &b), "010000000000000000000000000000FF04030201");
}

TEST(Scrambler, TwiceGivesTheBytesBack) {
  std::vector<std::uint8_t> data(1000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> work = data;
  EXPECT_EQ(scramble_block(work.data(), 1000, "ключ", 4), 1);
  EXPECT_NE(work, data);
  scramble_block(work.data(), 1000, "ключ", 4);
  EXPECT_EQ(work, data);
}

TEST(Scrambler, TablesAreAPermutationAndAPairing) {
  // Has to run first: the three tables read below depend on the key.
  scramble_key_schedule(5, "abcde");
  const std::uint8_t* p = scramble_table(0);
  const std::uint8_t* q = scramble_table(1);
  const std::uint8_t* r = scramble_table(2);
  for (int v = 0; v < 256; ++v) {
    // Table 1 undoes table 0, while table 2 swaps bytes in pairs and leaves none in place.
    EXPECT_EQ(q[p[v]], v);
    EXPECT_NE(r[v], v);
    EXPECT_EQ(r[r[v]], v);
  }
}

TEST(Scrambler, KeyBeyondEightCharactersAndEdges) {
  std::vector<std::uint8_t> a(300, 0x55), b(300, 0x55);
  scramble_block(a.data(), 300, "twelve-chars", 12);
  scramble_block(b.data(), 300, "twelve-c", 8);
  // Only the first eight key characters count.
  EXPECT_EQ(a, b);
  std::uint8_t one = 9;
  EXPECT_EQ(scramble_block(&one, 0, "k", 1), 0);
  EXPECT_EQ(one, 9);
  // The same byte at the same place of successive 256-byte runs differs: j moved on.
  std::vector<std::uint8_t> runs(512, 0);
  scramble_block(runs.data(), 512, "k", 1);
  int same = 0;
  for (int n = 0; n < 256; ++n) same += runs[n] == runs[n + 256];
  // A pattern repeating every 256 bytes would give 256 matches; chance gives about one.
  EXPECT_LT(same, 32);
}

}  // namespace

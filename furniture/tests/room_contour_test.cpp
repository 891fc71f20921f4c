// The room contour's part of the room record: bytes out and back, and damaged
// records refused before anything is read past them.
#include "furniture/room/room_contour.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

ROOM_CONTOUR square(int points) {
  ROOM_CONTOUR c;
  c.next_wall = points + 1;
  c.next_opening = 7;
  for (int i = 0; i < points; ++i)
    c.points.push_back({i * 1000.0, (i % 2) * 500.25, 0, static_cast<std::int16_t>(i == 1 ? 2 : 0), 0});
  for (int i = 1; i <= points; ++i) c.edges.push_back({i, 0, i % points + 1, i, i % 2, i == 2 ? 1 : 0});
  return c;
}

void put32(Bytes& b, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

TEST(RoomContour, RecordRoundTripsByteForByte) {
  // 150 points: past the old fixed arrays of 100 points and 200 edges' first bound.
  for (int points : {0, 4, 150}) {
    const ROOM_CONTOUR c = square(points);
    Bytes bytes;
    RoomContourPack(c, &bytes);
    ASSERT_EQ(bytes.size(), 16 + 27 * c.points.size() + 24 * c.edges.size());
    bytes.push_back(0xAB);  // what follows the contour is not taken
    ROOM_CONTOUR back;
    std::size_t used = 0;
    RoomContourError error = RCE_BAD_EDGE;
    ASSERT_EQ(RoomContourUnpack(bytes.data(), bytes.size(), &back, &used, &error), 1) << points;
    EXPECT_EQ(error, RCE_NONE);
    EXPECT_EQ(used, bytes.size() - 1);
    Bytes again;
    RoomContourPack(back, &again);
    EXPECT_EQ(again, Bytes(bytes.begin(), bytes.end() - 1));
    if (points == 4) {
      EXPECT_EQ(back.points[1].flags, 2);
      EXPECT_EQ(back.points[1].y, 500.25);
      EXPECT_EQ(back.edges[3].second, 1);
      EXPECT_EQ(back.next_opening, 7);
    }
  }
  // The first point's x sits right after the 16-byte header.
  Bytes bytes;
  ROOM_CONTOUR one = square(2);
  one.points[0].x = 1.5;
  RoomContourPack(one, &bytes);
  double x;
  std::memcpy(&x, bytes.data() + 16, 8);
  EXPECT_EQ(x, 1.5);
}

TEST(RoomContour, DamagedRecordsFailTheRead) {
  Bytes good;
  RoomContourPack(square(4), &good);
  struct Case {
    const char* what;
    std::size_t at;  // a 32-bit field to overwrite, or past the end: cut the bytes to `value`
    std::int32_t value;
    RoomContourError want;
  };
  const std::size_t edge1 = 16 + 27 * 4;
  const Case cases[] = {
      {"header cut", 1000, 10, RCE_SHORT_HEADER},
      {"points past the bytes", 0, 5, RCE_BAD_COUNT},
      {"edges past the bytes", 4, 5, RCE_BAD_COUNT},
      {"huge point count", 0, 0x7fffffff, RCE_BAD_COUNT},
      {"negative edge count", 4, -1, RCE_BAD_COUNT},
      {"last edge cut", 1000, static_cast<std::int32_t>(16 + 27 * 4 + 24 * 4 - 1), RCE_BAD_COUNT},
      {"edge names point 0", edge1, 0, RCE_BAD_EDGE},
      {"edge names point n + 1", edge1 + 8, 5, RCE_BAD_EDGE},
      {"middle point past n", edge1 + 24 + 4, 9, RCE_BAD_EDGE},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    if (c.at >= b.size()) b.resize(static_cast<std::size_t>(c.value));
    else put32(b, c.at, c.value);
    ROOM_CONTOUR out = square(3);
    std::size_t used = 99;
    RoomContourError error = RCE_NONE;
    EXPECT_EQ(RoomContourUnpack(b.data(), b.size(), &out, &used, &error), 0) << c.what;
    EXPECT_EQ(error, c.want) << c.what;
    EXPECT_TRUE(out.points.empty() && out.edges.empty()) << c.what;
    EXPECT_EQ(used, 0u) << c.what;
  }
}

}  // namespace

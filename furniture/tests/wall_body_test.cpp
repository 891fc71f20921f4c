// Wall bands and face codes.
#include "furniture/room/wall_body.h"

#include <gtest/gtest.h>

namespace {

// Place is held between 1 and wall - 2, and height between 1 and wall - 1 - place. At 2000 a
// height of 800 would end at 2800, so it drops to 699 and the band ends at 2699.
TEST(WallBody, ClampBorderKeepsTheBandInsideTheWall) {
  struct Case {
    double wall, place, height, want_place, want_height;
  };
  const Case cases[] = {
      {2700, 2699, 200, 2698, 1}, {2700, 1100, 200, 1100, 200}, {2700, 2000, 800, 2000, 699},
      {2700, 0, 200, 1, 200},     {2700, 1100, 0, 1100, 1},    {2700, 2698, 5, 2698, 1},
  };
  for (const Case& c : cases) {
    ParamSet r;
    r.HWall = c.wall;
    r.BorderPlace = c.place;
    r.BorderHeight = c.height;
    ClampBorder(&r);
    EXPECT_EQ(r.BorderPlace, c.want_place) << c.place << " " << c.height;
    EXPECT_EQ(r.BorderHeight, c.want_height) << c.place << " " << c.height;
  }
}

// Bands 1 to 3 give 5 - band on one face and 8 - band on the other, so band 2 is 3 or 6. Band 0
// and kind 103 give 1. At side 0 and offset 0, kind 109 takes the first face and kind 111 the
// second.
TEST(WallBody, BaysAndLugsFaceTheirSide) {
  struct Case {
    int side, kind;
    double offset;
    int band, want;
  };
  const Case cases[] = {
      {0, 109, 0, 1, 4},    {0, 109, 200, 1, 7},  {1, 109, -150, 2, 3}, {1, 109, 50, 3, 5},
      {2, 109, -300, 3, 2}, {2, 109, -100, 2, 6}, {0, 111, -100, 1, 4}, {0, 111, 300, 2, 6},
      {0, 111, 0, 3, 5},    {0, 109, 0, 0, 1},    {0, 103, 0, 1, 1},
  };
  for (const Case& c : cases) {
    ParamSet r;
    r.SidePlace = static_cast<std::int16_t>(c.side);
    WALL_OPENING item;
    WallOpeningInit(&item, c.kind);
    item.offset = c.offset;
    EXPECT_EQ(BayLugFaceCode(&r, &item, c.band), c.want) << c.side << " " << c.kind << " " << c.offset << " " << c.band;
  }
}

}  // namespace

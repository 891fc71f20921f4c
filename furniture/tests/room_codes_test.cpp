// The room elements' code tables: the title field of text 29104 and the
// standard settings record of each element code.
#include "furniture/elements/room_codes.h"

#include <gtest/gtest.h>

namespace {

TEST(RoomCodes, TitleFieldAndStandardIndexByCode) {
  struct Case {
    int code, field, index;
  } cases[] = {
      {101, 0, 1}, {103, 1, 0}, {104, 6, 0}, {105, 6, 0}, {106, 2, 1}, {109, 3, 2}, {110, 6, 2},
      {111, 4, 3}, {112, 6, 3}, {113, 5, 4}, {116, 6, 1}, {0, 6, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoomElementTitleField(c.code), c.field) << c.code;
    EXPECT_EQ(RoomElementStandardIndex(c.code), c.index) << c.code;
  }
}

}  // namespace

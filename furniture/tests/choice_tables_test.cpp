// The panel dialogs' choice lists over the language texts.
#include "furniture/elements/choice_tables.h"

#include <gtest/gtest.h>

#include "furniture/tests/furn_fixture.h"

namespace {

using ChoiceTablesTest = furn_test::FurnTest;

TEST_F(ChoiceTablesTest, IncutSides) {
  const int cases[][2] = {{0, 0}, {1, 1}, {8, 2}, {9, 1}, {6, 0}};
  for (const auto& c : cases) EXPECT_EQ(IncutSideIndex(c[0]), c[1]) << c[0];
  EXPECT_EQ(IncutSideFlags(1), 1);
  EXPECT_EQ(IncutSideFlags(2), 8);
  EXPECT_EQ(IncutSideFlags(3), 0);
}

TEST_F(ChoiceTablesTest, CodesAndTextIds) {
  // The code of each entry finds its position; the incut codes are 0..n-1,
  // the corner cuts 0..5 and 7 (the arc cut; no type 6).
  for (int i = 0; i < 5; ++i) EXPECT_EQ(IncutKindIndex(i, -1), i);
  const int corner_codes[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 6}, {6, 0}};
  for (const auto& c : corner_codes) EXPECT_EQ(AngleCutTypeIndex(c[0], -1), c[1]) << c[0];
  EXPECT_EQ(IncutKindIndex(77, 3), 3);   // the fallback code's entry
  EXPECT_EQ(IncutKindIndex(77, 78), 0);  // neither present
  EXPECT_EQ(IncutKindTextId(2, 0), 29366);
  EXPECT_EQ(IncutKindTextId(-1, 9), 29321);
  EXPECT_EQ(AngleCutTypeBitmapId(9, 20), 5407);
  EXPECT_EQ(AngleCutTypeBitmapId(7, -3), 5400);
  EXPECT_EQ(AngleCutTypeBitmapId(6, 0), 5407);
}

}  // namespace

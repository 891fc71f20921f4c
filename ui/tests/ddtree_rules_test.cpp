// Where a dragged item lands for the part of an item under the cursor, and
// when hovering expands an item.
#include "ui/dialogs/ddtree_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(DragDropTreeRules, DropPositionByThePartUnderTheCursor) {
  const struct {
    DdHit hit;
    int y, position;
  } cases[] = {
      {DdHit::Icon, 15, DD_CHILD},     {DdHit::RightOfText, 11, DD_CHILD}, {DdHit::Label, 10, DD_ABOVE},
      {DdHit::Label, 15, DD_ABOVE},    // the middle counts as the upper half
      {DdHit::Label, 16, DD_BELOW},    {DdHit::BelowItems, 300, DD_BELOW}, {DdHit::Elsewhere, 12, DD_NONE},
  };
  for (const auto& c : cases) EXPECT_EQ(dd_drop_position(c.hit, c.y, 10, 20), c.position) << c.y;
}

TEST(DragDropTreeRules, FifteenMovesOverOneItemExpandIt) {
  int a = 0, b = 0;
  DD_HOVER h;
  EXPECT_FALSE(dd_hover_tick(h, &a));  // arriving
  for (int i = 1; i < DD_HOVER_EXPAND; ++i) EXPECT_FALSE(dd_hover_tick(h, &a)) << i;
  EXPECT_TRUE(dd_hover_tick(h, &a));
  EXPECT_EQ(h.count, 0);  // and counting starts again
  for (int i = 0; i < 10; ++i) dd_hover_tick(h, &a);
  EXPECT_FALSE(dd_hover_tick(h, &b));  // another item restarts the count
  EXPECT_EQ(h.count, 0);
}

}  // namespace

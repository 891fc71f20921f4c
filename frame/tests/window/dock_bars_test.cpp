/*
 * Checks how docked panels are packed into rows along the frame's four edges and how much of the
 * client area they leave. Entries with a length and a thickness go into a DOCK_ROW; band_thickness
 * breaks them into rows and writes the rectangles that band_row_position later reads, so it must
 * run first. dockbars_layout works on the bands in panel_store and cuts them off the rectangle it
 * is given. The fixture makes that store and replaces the dock_item_flags seam with plain
 * functions.
 */
#include "frame/window/dock_bars.h"

#include <gtest/gtest.h>

#include "frame/panels/panel_store.h"
#include "frame/window/window_seams.h"
#include "platform/ui/window_headless.h"

namespace {

std::uint16_t no_flags(std::int32_t) { return 0; }
// The seam is a plain function pointer without state, so the test names the dock to flag through
// this global.
std::int32_t g_full_dock = -1;
std::uint16_t full_for_one(std::int32_t dock) { return dock == g_full_dock ? PANEL_FULL_LENGTH : 0; }

class DockBarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(panel_store_init());
    frame_window_seams.dock_item_flags = no_flags;
  }
  void TearDown() override {
    dockbars_destroy();
    plat::headless_windows().reset();
    panel_store_free();
    frame_window_seams.dock_item_flags = saved_;
  }
  static plat::UiRect first(const DOCK_ROW_ENTRY& e) { return {e.left, e.top, e.right, e.bottom}; }
  // Read when the fixture is constructed, before SetUp replaces the seam that TearDown puts back.
  std::uint16_t (*saved_)(std::int32_t) = frame_window_seams.dock_item_flags;
};

bool same(const plat::UiRect& a, const plat::UiRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(DockBarsTest, RowsFillInOrderAndTheirFirstEntriesReachBack) {
  // Along a band of 100: 60 alone in the first row, 50 and 30 in the second,
  // whose first entry also covers the 40 left free in the first row.
  struct Case {
    int band;
    plat::UiRect a, b, b_second, c;
  } cases[] = {
      {DOCK_BAR_TOP, {0, 0, 60, 20}, {0, 20, 50, 30}, {60, 0, 100, 20}, {50, 20, 80, 30}},
      {DOCK_BAR_BOTTOM, {0, 10, 60, 30}, {0, 0, 50, 10}, {60, 10, 100, 30}, {50, 0, 80, 10}},
      {DOCK_BAR_LEFT, {0, 0, 20, 60}, {20, 0, 30, 50}, {0, 60, 20, 100}, {20, 50, 30, 80}},
      {DOCK_BAR_RIGHT, {10, 0, 30, 60}, {0, 0, 10, 50}, {10, 60, 30, 100}, {0, 50, 10, 80}},
  };
  for (const Case& c : cases) {
    DOCK_ROW row{};
    ASSERT_TRUE(band_row_append(&row, 1, 60, 20));
    ASSERT_TRUE(band_row_append(&row, 2, 50, 10));
    ASSERT_TRUE(band_row_append(&row, 3, 30, 8));
    // Row one is as thick as its only entry, 20, and row two takes max(10, 8) = 10, which makes
    // 30. Rows count from the outer edge, so on the bottom and right bands the first row has the
    // higher coordinates.
    EXPECT_EQ(band_thickness(c.band, row.entries, row.count, 100), 30) << c.band;
    EXPECT_TRUE(same(first(row.entries[0]), c.a)) << c.band;
    EXPECT_TRUE(same(first(row.entries[1]), c.b)) << c.band;
    EXPECT_TRUE(same(first(row.entries[2]), c.c)) << c.band;
    EXPECT_EQ(row.entries[0].rects, 1);
    EXPECT_EQ(row.entries[1].rects, 2);
    EXPECT_TRUE(same(row.entries[1].second, c.b_second)) << c.band;
    EXPECT_EQ(row.entries[2].row, 1);
    EXPECT_EQ(row.entries[2].row_index, 1);
    EXPECT_EQ(row.entries[2].position, 50);
  }
}

TEST_F(DockBarsTest, RowEditingStopsAtThirtyAndFindsByPointAndKey) {
  DOCK_ROW row{};
  for (int i = 1; i <= DOCK_ROW_MAX; ++i) ASSERT_TRUE(band_row_append(&row, i, 10, 10));
  EXPECT_FALSE(band_row_append(&row, 31, 10, 10));
  EXPECT_FALSE(band_row_insert(row.entries, &row.count, 0, 31, 10, 10));
  EXPECT_EQ(row.count, DOCK_ROW_MAX);
  band_row_remove(row.entries, &row.count, 0);
  EXPECT_EQ(row.entries[0].dock, 2);
  // Docks 2 to 30 now fill indices 0 to 28; a dock that is not found answers the count.
  EXPECT_EQ(band_row_find(&row, 30), 28);
  EXPECT_EQ(band_row_find(&row, 1), row.count);
  ASSERT_TRUE(band_row_insert(row.entries, &row.count, 1, 99, 10, 10));
  EXPECT_EQ(row.entries[1].dock, 99);
  EXPECT_FALSE(band_row_insert(row.entries, &row.count, 5, 100, 10, 10));  // full again

  // Points are screen pixels: the band's origin comes off first; the second
  // rectangle counts.
  DOCK_ROW two{};
  band_row_append(&two, 1, 60, 20);
  band_row_append(&two, 2, 50, 10);
  band_thickness(DOCK_BAR_TOP, two.entries, two.count, 100);
  two.origin_x = 1000;
  two.origin_y = 500;
  // Less the origin this is 10, 5, inside the first entry. The next point, 80, 5, hits the second
  // entry's extra rectangle; 80, 25 lies past its 50 in row two and answers the count, 2.
  EXPECT_EQ(band_row_position(&two, 1010, 505), 0);
  EXPECT_EQ(band_row_position(&two, 1080, 505), 1);  // the free tail of row one
  EXPECT_EQ(band_row_position(&two, 1080, 525), 2);  // nothing there
}

TEST_F(DockBarsTest, AFullLengthEntryTakesAWholeRow) {
  DOCK_ROW row{};
  band_row_append(&row, 1, 30, 10);
  band_row_append(&row, 2, 40, 12);
  band_row_append(&row, 3, 30, 10);
  g_full_dock = 2;
  frame_window_seams.dock_item_flags = full_for_one;
  // The lengths sum to 100 and would share one row of 200. The flag forces three rows, 10 + 12 +
  // 10, and dock 2's stored length of 40 is overwritten with 200.
  EXPECT_EQ(band_thickness(DOCK_BAR_TOP, row.entries, row.count, 200), 32);
  EXPECT_EQ(row.entries[1].length, 200);
  EXPECT_EQ(row.entries[1].row, 1);
  EXPECT_EQ(row.entries[2].row, 2);
}

TEST_F(DockBarsTest, LayoutPlacesBandsAroundTheClientAndTheirDropStrips) {
  ASSERT_TRUE(dockbars_create(nullptr));
  DOCK_ROW& top = panel_store->docks[DOCK_BAR_TOP];
  DOCK_ROW& right = panel_store->docks[DOCK_BAR_RIGHT];
  band_row_append(&top, 1, 300, 26);
  band_row_append(&top, 2, 300, 26);  // two rows at 500, one at 800
  band_row_append(&right, 3, 100, 40);
  plat::UiRect client{0, 1, 500, 401};
  // The whole area goes in and what the bands leave comes out. The top band takes the full width
  // first, so the right one starts below it.
  dockbars_layout(&client);
  EXPECT_EQ(top.thickness, 52);
  EXPECT_TRUE(same(top.rect, {0, 1, 500, 53}));
  EXPECT_TRUE(same(right.rect, {460, 53, 500, 401}));
  EXPECT_TRUE(same(client, {0, 53, 460, 401}));
  // Inside a band with a thickness 11 pixels; an empty band 22 centred on the edge.
  EXPECT_TRUE(same(top.drop, {0, 53, 460, 64}));
  EXPECT_TRUE(same(panel_store->docks[DOCK_BAR_LEFT].drop, {-11, 53, 11, 401}));
  EXPECT_EQ(panel_store->docks[DOCK_BAR_LEFT].thickness, 0);
  // 470 lies in the right band itself, 460 to 500, while 5 is in the empty left band's strip; both
  // count as hits.
  EXPECT_EQ(band_at(470, 100), DOCK_BAR_RIGHT);
  EXPECT_EQ(band_at(5, 100), DOCK_BAR_LEFT);
  EXPECT_EQ(band_at(450, 60), DOCK_BAR_TOP);  // the top strip is tested before the right one
  EXPECT_EQ(band_at(200, 200), DOCK_BAR_NONE);

  dockbars_show();
  auto& hw = plat::headless_windows();
  EXPECT_TRUE(hw.visible(top.window));
  EXPECT_FALSE(hw.visible(panel_store->docks[DOCK_BAR_LEFT].window));
  EXPECT_TRUE(same(hw.rect(right.window), right.rect));

  // Wider: the top band needs one row.
  client = {0, 1, 800, 401};
  dockbars_layout(&client);
  EXPECT_EQ(top.thickness, 26);
  EXPECT_EQ(client.top, 27);
}

// A panel whose size follows its band's thickness never settles; the layout
// gives up after its passes instead of looping for ever.
int g_flag_calls = 0;
// Runs once per pass, since the store holds a single entry, and flips its thickness between 10 and
// 20. The number of calls is therefore the number of passes.
std::uint16_t restless(std::int32_t) {
  DOCK_ROW_ENTRY& e = panel_store->docks[DOCK_BAR_TOP].entries[0];
  e.thickness = static_cast<std::int16_t>(e.thickness == 10 ? 20 : 10);
  ++g_flag_calls;
  return 0;
}

TEST_F(DockBarsTest, LayoutStopsAfterItsPassesWhenThicknessKeepsChanging) {
  DOCK_ROW& top = panel_store->docks[DOCK_BAR_TOP];
  band_row_append(&top, 1, 50, 10);
  frame_window_seams.dock_item_flags = restless;
  plat::UiRect client{0, 0, 400, 300};
  dockbars_layout(&client);
  EXPECT_EQ(g_flag_calls, DOCKBARS_MAX_PASSES);
  EXPECT_EQ(client.top, top.rect.bottom);
}

}  // namespace

// The room information and view tables of the in-memory back end, over
// tables written in the test.
#include <gtest/gtest.h>

#include <cstring>

#include "furniture/catalogue/room_info/room_info.h"
#include "furniture/tests/catmem_fixture.h"

namespace {

using catmem_test::Row;
using catmem_test::write_dbf;

// Each test writes small DBF tables into the fixture's folder, reads them into `info_` through the
// room or view reader, and compares the resulting fields. The tables must be on disk before the
// read, since the readers take no rows directly. The view reader also sets the global
// `furn_view_item_filter`, so it is cleared before and after each test to keep one test's filter
// out of the next.
class RoomInfo : public catmem_test::CatmemFolder {
 protected:
  void SetUp() override {
    CatmemFolder::SetUp();
    furn_view_item_filter = VIEW_ITEM_FILTER{};
  }
  void TearDown() override {
    RoomInfoFree(&info_);
    furn_view_item_filter = VIEW_ITEM_FILTER{};
    CatmemFolder::TearDown();
  }
  void write_room(const std::vector<Row>& rows) const {
    // Cells are text in column order. A failed ASSERT here leaves only this helper, so the calling
    // test still runs on.
    ASSERT_TRUE(write_dbf(path("Room_inf.dbf"), {{"CODE", 'N', 6, 0}, {"VALUE", 'N', 12, 3}, {"TVALUE", 'C', 20, 0}}, rows));
  }
  void write_views(const std::vector<Row>& views, bool persp, const std::vector<Row>& items) const {
    std::vector<catmem_test::Col> cols = {{"VIEWCODE", 'N', 6, 0}, {"NAME", 'C', 40, 0}, {"CURRVIEW", 'N', 2, 0},
                                          {"CURRFILTER", 'N', 2, 0}, {"XV", 'N', 8, 1}, {"YV", 'N', 8, 1},
                                          {"ZV", 'N', 8, 1}};
    // PERSP is an optional eighth column; rows need an eighth cell only when it is present and
    // they set it.
    if (persp) cols.push_back({"PERSP", 'N', 2, 0});
    ASSERT_TRUE(write_dbf(path("Views.dbf"), cols, views));
    ASSERT_TRUE(write_dbf(path("ViewItem.dbf"), {{"VIEWCODE", 'N', 6, 0}, {"ITEMCODE", 'N', 4, 0}, {"TRFLAG", 'N', 2, 0}},
                          items));
  }
  int read_views() {
    return ReadViewTables(info_.views, &info_.view_count, &info_.item_counts[0], &info_.item_counts[1]);
  }
  test_capture::Capture capture_;
  // Value-initialised, so TearDown hands RoomInfoFree a defined struct even if a test stops before
  // reading.
  ROOM_INFO info_{};
};

TEST_F(RoomInfo, EmptyTableKeepsTheDefaults) {
  write_room({});
  ASSERT_EQ(ReadRoomInfo(&info_), 1);
  EXPECT_EQ(info_.values[0], 3000);
  EXPECT_EQ(info_.values[7], 135);
  // The default list entries are filled in but not counted: the count covers just entries read
  // from rows.
  EXPECT_EQ(info_.list_count, 0);
  EXPECT_EQ(info_.list[0], 1700);
  EXPECT_EQ(std::string(info_.marks, 11), std::string(11, '*'));
  EXPECT_EQ(info_.tenths[3], 20);
  EXPECT_EQ(info_.short1, 32000);
  EXPECT_EQ(info_.short2, 21657);
}

TEST_F(RoomInfo, RowsSetTheirValues) {
  // Code 200 appends to the list, skipping zero and cutting 900.7 to 900, which leaves two
  // entries. The row with code 999 must not fail the read.
  write_room({{"200", "600", ""}, {"200", "0", ""}, {"200", "900.7", ""}, {"10", "1.25", ""}, {"305", "", "AB"},
              {"2", "2100", ""}, {"2", "2200", ""}, {"102", "3", ""}, {"320", "0.5", ""}, {"101", "-5", ""},
              {"999", "1", ""}});
  ASSERT_EQ(ReadRoomInfo(&info_), 1);
  EXPECT_EQ(info_.list_count, 2);
  EXPECT_EQ(info_.list[0], 600);
  EXPECT_EQ(info_.list[1], 900);
  // 1.25 is stored in tenths: 12.5, rounded up to 13.
  EXPECT_EQ(info_.tenths[1], 13);
  EXPECT_EQ(info_.marks[5], 'A');
  EXPECT_EQ(info_.marks[4], '*');
  EXPECT_EQ(info_.values[1], 2200);  // the later row wins
  EXPECT_EQ(info_.switch_flag, 1);
  EXPECT_EQ(info_.flag1, 1);
  EXPECT_EQ(info_.short2, -5);
}

TEST_F(RoomInfo, MissingTablesAndColumns) {
  EXPECT_EQ(ReadRoomInfo(&info_), 0);
  ASSERT_EQ(test_capture::reports().size(), 1u);
  EXPECT_EQ(test_capture::reports()[0], (test_capture::Report{202, path("Room_inf.dbf")}));
  ASSERT_TRUE(write_dbf(path("Room_inf.dbf"), {{"CODE", 'N', 6, 0}, {"VALUE", 'N', 12, 3}}, {{"1", "5"}}));
  // Without TVALUE the read fails before the row counts, so `values[0]` holds its default, not 5.
  EXPECT_EQ(ReadRoomInfo(&info_), 0);
  EXPECT_EQ(info_.values[0], 3000);
}

TEST_F(RoomInfo, ViewsNamesItemsAndFilter) {
  std::vector<Row> views = {{"1", "[A][B]Kitchen", "1", "0", "1", "2", "3"}, {"2", "Plain", "0", "1", "0", "0", "0"},
                            {"3", "[C]", "0", "1", "0", "0", "0"}};
  write_views(views, false, {{"1", "0", "1"}, {"2", "4", "0"}, {"2", "21", "1"}, {"3", "5", "0"}});
  ASSERT_EQ(read_views(), 1);
  ASSERT_EQ(info_.view_count, 3);
  EXPECT_EQ(info_.item_counts[0], 22);
  const ROOM_VIEW_DEF& k = info_.views[0];
  EXPECT_EQ(k.first_bracket, "A");
  // The first bracket is kept apart and not counted, so [A][B] gives a count of 1.
  EXPECT_EQ(k.bracket_count, 1);
  EXPECT_EQ(k.brackets[0], "B");
  EXPECT_EQ(k.display_name, "Kitchen");
  EXPECT_EQ(k.current_view, 1);
  EXPECT_EQ(k.zv, 3.0);
  EXPECT_EQ(k.perspective, 0);  // no PERSP column
  EXPECT_EQ(k.present[0], 1);
  EXPECT_EQ(k.transparent[0], 1);
  EXPECT_EQ(info_.views[2].display_name, "");
  // The first view with its filter flag and an item sets the filter.
  ASSERT_TRUE(furn_view_item_filter.set);
  // Views 2 and 3 both carry the filter flag; view 2 comes first, so its items 4 and 21 are set
  // and item 5 of view 3 is not.
  EXPECT_EQ(furn_view_item_filter.items[4], 1);
  EXPECT_EQ(furn_view_item_filter.items[21], 1);
  EXPECT_EQ(furn_view_item_filter.items[5], 0);
  ASSERT_EQ(InitViewItemNames(&info_), 1);
  EXPECT_EQ(info_.item_names[21].mode, 2);
  EXPECT_STRNE(info_.item_names[21].name, "");
}

TEST_F(RoomInfo, AtMostTwentyViewsAndBadItemsFail) {
  std::vector<Row> views;
  // Rows past the twentieth are dropped without failing the read.
  for (int i = 1; i <= 25; ++i) views.push_back({std::to_string(i), "V" + std::to_string(i), "0", "0", "0", "0", "0", "1"});
  write_views(views, true, {});
  ASSERT_EQ(read_views(), 1);
  EXPECT_EQ(info_.view_count, 20);
  EXPECT_EQ(info_.views[19].perspective, 1);

  // Item 21 was accepted above; 22 is out of range and fails the whole read, which also clears the
  // views already loaded.
  write_views({{"1", "A"}, {"2", "B"}}, true, {{"2", "22", "0"}});
  EXPECT_EQ(read_views(), 0);
  EXPECT_EQ(info_.view_count, 0);
  EXPECT_EQ(info_.views[0].name, nullptr);
  // An empty view name fails the read too.
  write_views({{"1", ""}}, true, {});
  EXPECT_EQ(read_views(), 0);
}

}  // namespace

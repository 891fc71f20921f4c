/*
 * Builds a small item tree, attaches it to the menu panel's entry list, then clicks, queries,
 * hit-tests and paints the resulting rows. Clicks leave through the menucmd.dispatch seam, where
 * the fixture puts a recorder, so a test can compare the ids sent as well as the entry flags left
 * behind. Rows are found again by item through entry(), because items and entries have separate
 * indices. The hot row, the pending entry and the current mode are process-wide, so the fixture
 * sets them before each test and tear-down undoes the mode and the seam.
 */
#include "frame/bars/bars_state.h"
#include "frame/bars/menu_subpanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/bars/bar_windows.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_registry.h"
#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/raster.h"

namespace {

std::vector<std::uint32_t> subpan_sent;

class MenuSubPanelTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    subpan_sent.clear();
    // The recorder captures nothing and writes to the file-level vector, which is why that vector
    // has to be cleared before every test.
    frame_seams.menucmd.dispatch = [](std::uint32_t, void*, std::uint32_t id, void*) { subpan_sent.push_back(id); };
    panel_item(root_ = panel_item_add_root("Sub", "Sub", 0));
    alpha_ = add(root_, "&Alpha", PI_SUBMENU, 0);
    add(alpha_, "a1", PI_COMMAND, 3001);
    beta_ = add(root_, "Beta", PI_SUBMENU, 0);
    b1_ = add(beta_, "b1", PI_COMMAND, 3002);
    open_ = add(root_, "&Open\tCtrl+O", PI_COMMAND, 3003);
    stays_ = add(root_, "Stays", PI_COMMAND | PI_OPTION_A, 3004);
    std::int32_t kind = 0;
    static_cast<WINDOW_KIND*>(panel_item_add(panel_list(PANEL_LIST_WINDOW_KINDS), 0, &kind))->mode = 0x10;
    menucmd_current_mode = 0x10;
    ASSERT_GT(panel_item_attach_menu(subpan_entries(), root_), 0);
    bars_state.subpan_hot = bars_state.subpan_pending_entry = 0;
  }
  void TearDown() override {
    // Entries hold pointers to panel items, so they are freed before the base class tears down.
    menu_entries_free(subpan_entries());
    menucmd_current_mode = 0;
    frame_seams.menucmd.dispatch = nullptr;
    StoreTest::TearDown();
  }
  std::int32_t add(std::int32_t parent, const char* label, std::uint16_t flags, std::int32_t command) {
    std::int32_t index = 0;
    PANEL_ITEM* item = panel_item_add_child(parent, &index);
    panel_text_set(&item->label, label);
    item->flags = flags;
    item->command = command;
    return index;
  }
  // The entry of an item among the rows.
  std::int32_t entry(std::int32_t item) {
    // Only rows currently listed are searched, so an item that no row shows gives 0. flags() uses
    // the result unchecked and must be asked only about an item that has a row.
    for (const SUBPAN_ROW& row : subpan_rows(subpan_entries()))
      if (const MENU_ENTRY* e = panel_rec<MENU_ENTRY>(row.entry); e && e->item == panel_item(item)) return row.entry;
    return 0;
  }
  int panel_list_count_of_top() { return subpan_entries()->count; }
  std::uint16_t flags(std::int32_t item) { return panel_rec<MENU_ENTRY>(entry(item))->flags; }

  std::int32_t root_ = 0, alpha_ = 0, beta_ = 0, b1_ = 0, open_ = 0, stays_ = 0;
};

TEST_F(MenuSubPanelTest, OneOpenSubmenuLikeAnAccordion) {
  subpan_click(entry(alpha_));
  EXPECT_TRUE(flags(alpha_) & PI_SUBMENU_OPEN);
  subpan_click(entry(alpha_));
  EXPECT_TRUE(flags(alpha_) & PI_SUBMENU_OPEN);  // clicked again: stays open
  const std::int32_t alpha_entry = entry(alpha_);
  subpan_click(entry(beta_));
  EXPECT_FALSE(panel_rec<MENU_ENTRY>(alpha_entry)->flags & PI_SUBMENU_OPEN);
  EXPECT_TRUE(flags(beta_) & PI_SUBMENU_OPEN);
  // Every click on a submenu row sends 1381, including the second one on Alpha that changes
  // nothing: three clicks, three ids.
  EXPECT_EQ(subpan_sent, (std::vector<std::uint32_t>{1381, 1381, 1381}));
  // The open submenu's children follow every top row, indented.
  const std::vector<SUBPAN_ROW> rows = subpan_rows(subpan_entries());
  const int top_rows = panel_list_count_of_top();
  ASSERT_GT(static_cast<int>(rows.size()), top_rows);
  const SUBPAN_ROW& child = rows[static_cast<std::size_t>(top_rows)];
  EXPECT_EQ(panel_rec<MENU_ENTRY>(child.entry)->item, panel_item(b1_));
  EXPECT_EQ(child.indent, 15);
  EXPECT_EQ(rows[0].indent, 0);
  // One pixel below the top of row number top_rows falls inside the first child's row. Forty row
  // heights down lies past the last row, where a hit gives 0.
  EXPECT_EQ(subpan_hit({0, 0, 100, 500}, 5, top_rows * bars_state.subpan_row_height_px + 1), child.entry);
  EXPECT_EQ(subpan_hit({0, 0, 100, 500}, 5, 40 * bars_state.subpan_row_height_px), 0);
}

TEST_F(MenuSubPanelTest, OptionARowStaysPressedUntilAnotherIsClicked) {
  subpan_click(entry(stays_));
  EXPECT_TRUE(flags(stays_) & PI_PRESSED);
  // The pressed row is remembered by entry index; the click on Open below both releases its flag
  // and sets this index back to 0.
  EXPECT_EQ(bars_state.subpan_pending_entry, entry(stays_));
  subpan_click(entry(open_));
  EXPECT_FALSE(flags(stays_) & PI_PRESSED);
  EXPECT_EQ(bars_state.subpan_pending_entry, 0);
  EXPECT_EQ(subpan_sent, (std::vector<std::uint32_t>{3004, 3003}));
  // Disabled rows do nothing.
  panel_rec<MENU_ENTRY>(entry(open_))->flags |= PI_DISABLED;
  subpan_click(entry(open_));
  EXPECT_EQ(subpan_sent.size(), 2u);
}

TEST_F(MenuSubPanelTest, RowLabelsAndPicturesBeyondTheList) {
  SUBPAN_ROW_INFO info{};
  panel_item(open_)->image = 500;
  const struct {
    std::uint16_t flags;
    int picture;
  } cases[] = {{PI_CHECKED, 0}, {PI_PRESSED, -1}, {0, -1}};
  for (const auto& c : cases) {
    MENU_ENTRY* e = panel_rec<MENU_ENTRY>(entry(open_));
    // The flags are assigned, not added to, so no case inherits a bit from the one before. The
    // label check also shows that "&" and everything from the tab on are stripped from
    // "&Open\tCtrl+O".
    e->flags = static_cast<std::uint16_t>(PI_COMMAND | c.flags);
    ASSERT_EQ(subpan_entry_info(entry(open_), &info), 1);
    EXPECT_EQ(info.picture, c.picture) << c.flags;
    EXPECT_STREQ(info.label, "Open");
  }
  // The last case left the entry with PI_COMMAND alone, so the pressed picture and ROW_PRESSED
  // found below come from the pending index and not from PI_PRESSED.
  bars_state.subpan_pending_entry = entry(open_);  // the pending pressed row
  ASSERT_EQ(subpan_entry_info(entry(open_), &info), 1);
  EXPECT_EQ(info.picture, 2);
  EXPECT_TRUE(info.flags & ROW_PRESSED);
}

TEST_F(MenuSubPanelTest, HotRowIsHighlightedBesideItsPictureBox) {
  bars_state.subpan_large_rows = 1;
  bars_state.subpan_row_height_px = 18;
  bars_state.subpan_hot = entry(open_);
  plat::RasterSurface surface(120, 200, 0);
  subpan_paint(&surface, {0, 0, 120, 200});
  const int row = 2;  // Alpha, Beta, then Open
  const std::uint32_t highlight = plat::ui().system_color(13), face = plat::ui().system_color(plat::COLOR_BTNFACE);
  // With rows 18 high, Open starts at y = 36: y = 38 is probed at the right for the highlight and
  // y = 44 at the left for the picture box.
  EXPECT_EQ(surface.pixel(110, row * 18 + 2), highlight);
  EXPECT_EQ(surface.pixel(5, row * 18 + 8), face);   // the picture box stays on the panel's face
  EXPECT_EQ(surface.pixel(110, 2), face);            // a row that is not hot
  bars_state.subpan_hot = 0;
}

TEST_F(MenuSubPanelTest, RowHeightFollowsTheLargeRowsFlag) {
  int cx = 0, cy = 0;
  plat::ui().text_size(nullptr, "W", &cx, &cy);
  bars_state.subpan_large_rows = 0;
  subpan_row_height();
  EXPECT_EQ(bars_state.subpan_row_height_px, cy + 2);
  bars_state.subpan_large_rows = 1;
  subpan_row_height();
  EXPECT_GE(bars_state.subpan_row_height_px, 17);
}

}  // namespace

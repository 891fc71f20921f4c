/*
 * Exercises owner-drawn menus in the order a popup goes through: items are prepared, their enabled
 * states updated, then measured and drawn. One fixture menu covers a shortcut, a check mark, a
 * separator, an item without an id and a submenu. Measuring and drawing use a raster surface with
 * fixed-width characters, so sizes and pixels can be given exactly.
 */
#include "frame/bars/owner_menus.h"

#include <gtest/gtest.h>

#include "core/app/app_record.h"
#include "frame/tests/frame_test_env.h"
#include "frame/window/frame_state.h"
#include "platform/ui/raster.h"

namespace {

class OwnerMenusTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    menu_ = menu_create();
    // The tests address these items by position: 0 is Open, 1 Mark, 2 the separator, 3 the item
    // with id 0 and 4 the submenu.
    menu_append_string(menu_, 7001, "&Open\tCtrl+O", 0);
    menu_append_string(menu_, 7002, "Mark", MF_CHECKED);
    menu_append_separator(menu_);
    menu_append_string(menu_, 0, "Nothing", 0);
    HMENU sub = menu_create();
    menu_append_string(sub, 7003, "Inner", MF_GRAYED);
    menu_append_popup(menu_, sub, "Sub");
  }
  void TearDown() override {
    menu_destroy(menu_);
    menu_current_popup_reset();
    frame_state.startup_phase = 0;
    StoreTest::TearDown();
  }
  HMENU menu_ = nullptr;
};

TEST_F(OwnerMenusTest, StatesOfItemsWithoutCommands) {
  menu_prepare_items(menu_);
  EXPECT_EQ(menu_current_popup_value(), menu_);
  EXPECT_TRUE(menu_item_at(menu_, 4)->popup->items[0].state & MF_OWNERDRAW);
  EXPECT_FALSE(menu_item_at(menu_, 2)->state & MF_OWNERDRAW);  // separators stay
  frame_state.startup_phase = 1;
  EXPECT_EQ(menu_update_states(menu_, 0), 0);
  for (int i : {0, 1, 3, 4}) EXPECT_TRUE(menu_item_at(menu_, i)->state & MF_GRAYED) << i;
  frame_state.startup_phase = 0;
  // The startup phase greyed everything, so the flags are cleared by hand to show which ones the
  // next update sets itself.
  for (int i : {0, 1, 4}) menu_item_at(menu_, i)->state &= ~MF_GRAYED;
  EXPECT_EQ(menu_update_states(menu_, 0), 1);
  EXPECT_FALSE(menu_item_at(menu_, 0)->state & MF_GRAYED);  // in no table: kept
  EXPECT_TRUE(menu_item_at(menu_, 3)->state & MF_GRAYED);   // id 0
  EXPECT_TRUE(menu_item_at(menu_, 4)->state & MF_GRAYED);   // no enabled child
  EXPECT_EQ(menu_update_states(menu_, 1), 1);
  EXPECT_FALSE(menu_item_at(menu_, 4)->state & MF_GRAYED);  // the current panel menu's submenu
}

TEST_F(OwnerMenusTest, MeasuredFromTextKeyAndImageColumn) {
  plat::RasterSurface measure(10, 10);  // 8 pixels a character
  int width = 0, height = 0;
  menu_measure_item({menu_, 0, false, false}, &measure, &width, &height);
  EXPECT_EQ(height, 18);
  // That is 32 + 56 + 16 + 7 = 111 pixels; the "&" takes no width and the tab counts as one
  // character.
  EXPECT_EQ(width, 4 * 8 + 7 * 8 + 16 + 7);  // "Open", tab and "Ctrl+O", no image
  menu_measure_item({menu_, 1, false, false}, &measure, &width, &height);
  EXPECT_EQ(width, 4 * 8 + 31 + 7);  // a checked item has an image
  menu_item_at(menu_, 1)->data = 0x10000;  // on the menu bar
  // The check mark is removed too, so the width is the bare text: four characters, 32 pixels.
  menu_item_at(menu_, 1)->state = 0;
  menu_measure_item({menu_, 1, false, false}, &measure, &width, &height);
  EXPECT_EQ(width, 4 * 8);
}

TEST_F(OwnerMenusTest, PromptMenuImages) {
  static const std::int32_t options[] = {999999, 32767};
  UI_RECORD record{};
  UI_RECORD* saved = ui_record;
  // The global points at a local record until the end of the test and must be restored before that
  // record goes away. Lists not set here are null, because the record is value-initialised.
  ui_record = &record;
  record.option_ids = options;
  EXPECT_EQ(menu_item_image(900, 0), 3);
  EXPECT_EQ(menu_item_image(901, 0), -1);  // no such keyword
  EXPECT_EQ(menu_item_image(902, 0), -1);  // past the list
  EXPECT_EQ(menu_item_image(950, 0), -1);  // no context list
  EXPECT_EQ(menu_item_image(1000, 0), -1);
  ui_record = saved;
}

TEST_F(OwnerMenusTest, DisabledTextIsEmbossed) {
  plat::RasterSurface surface(60, 20, 0x00FFFFFF);
  menu_draw_text(&surface, "&A", 2, 2, 0x000000FF, false, false);
  EXPECT_EQ(surface.pixel(5, 7), plat::ui().system_color(plat::COLOR_BTNSHADOW));
  EXPECT_EQ(surface.pixel(9, 15), plat::ui().system_color(plat::COLOR_BTNHIGHLIGHT));  // one pixel down and right
  plat::RasterSurface enabled(60, 20, 0x00FFFFFF);
  menu_draw_text(&enabled, "&A", 2, 2, 0x000000FF, false, true);
  EXPECT_EQ(enabled.pixel(5, 7), 0x000000FFu);
  // The text starts at x = 2 and a character is 8 wide, so x = 12 would lie in a second character.
  EXPECT_EQ(enabled.pixel(12, 7), 0x00FFFFFFu);  // "&" is not drawn: one character
}

}  // namespace

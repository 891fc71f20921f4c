// The colour combo boxes' items and looks, and the menu button's arrow.
#include "ui/dialogs/color_combo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "platform/files/paths.h"
#include "render/palette/palette.h"

namespace {

// Checks the pure parts of the colour combos: the item lists, the look of an item, and the hit
// test of the menu button. color256_fill rebuilds the list on each call and returns the position
// of the wanted colour, or -1. Its mask adds one special colour per bit, counted from 240, so
// 0x0005 adds 240 and 242. The look functions need the palette initialised and the language texts
// loaded first.
TEST(ColorCombo, FillListsTheBaseAndTheChosenSpecialColours) {
  std::vector<COLOR_ITEM> items;
  EXPECT_EQ(color256_fill(0, 3, items), 3);
  ASSERT_EQ(items.size(), 240u);
  EXPECT_EQ(items[3].data, 3);
  EXPECT_EQ(items[3].text, "3");
  EXPECT_EQ(items[239].data, 239);

  EXPECT_EQ(color256_fill(0x0005, 242, items), 241);
  ASSERT_EQ(items.size(), 242u);
  EXPECT_EQ(items[240].data, 240);
  EXPECT_EQ(items[241].data, 242);
  EXPECT_EQ(items[241].text, "241");  // its position

  EXPECT_EQ(color256_fill(0x0005, 250, items), -1);  // 250 was not added
  EXPECT_EQ(color256_fill(0xFFFF, 255, items), 255);
}

TEST(ColorCombo, ItemLooksFromThePaletteAndTheTexts) {
  pal_init();
  // The expected labels come from the same language texts, so loading must succeed before anything
  // is compared.
  ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
  const COLOR_ITEM_LOOK c = color256_item_look(100);
  EXPECT_EQ(c.fill, 100);
  EXPECT_EQ(c.outline, pal_contrast_index(100));
  EXPECT_EQ(c.label, "100");
  // Special colours are named by field: 242 - 240 = 2.
  EXPECT_EQ(color256_item_look(242).label, txt_res_field(TXT_SPECIAL_COLOURS, 2, '~'));
  // Guards the comparison above, which would also hold if both sides were empty.
  EXPECT_FALSE(color256_item_look(242).label.empty());
  EXPECT_EQ(color256_item_look(-1).fill, 15);

  const COLOR_ITEM_LOOK s = color_scheme_item_look(2);
  // A scheme's fill is 16 + 12 * number and its outline lies 8 further: scheme 2 gives 40 and 48.
  EXPECT_EQ(s.fill, 40);
  EXPECT_EQ(s.outline, 48);
  EXPECT_EQ(s.label, txt_res_field(TXT_COLOUR_SCHEMES, 2, '~'));
  const COLOR_ITEM_LOOK beyond = color_scheme_item_look(25);  // drawn as scheme 17
  EXPECT_EQ(beyond.fill, 16 + 12 * 17);
  EXPECT_EQ(beyond.label, color_scheme_item_look(17).label);
  EXPECT_EQ(color_scheme_item_look(-1).outline, 15);
  txt_lang_free();
}

TEST(ColorCombo, TheMenuButtonsArrowIsItsRightSixteenPixels) {
  // In a button 100 wide the arrow begins at 100 - 16 = 84, which still counts as inside.
  EXPECT_TRUE(menubtn_in_arrow(84, 100, true));
  EXPECT_TRUE(menubtn_in_arrow(99, 100, true));
  EXPECT_FALSE(menubtn_in_arrow(83, 100, true));
  EXPECT_FALSE(menubtn_in_arrow(90, 100, false));  // no items: a plain button
}

}  // namespace

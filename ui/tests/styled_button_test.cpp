// The styled button's layout, border, image choice and gray copies.
#include "ui/dialogs/styled_button.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Checks the styled button's drawing rules through plain function calls, without a window: where
// image and text go, when the border and the gray image show, and how pixels turn gray.
TEST(StyledButton, PlacesImageAndText) {
  struct Case {
    int tw, th, iw, ih, layout;
    STYLED_BUTTON_LAYOUT want;
  } cases[] = {
      {0, 0, 16, 16, 3, {12, 4, 0, 0}},     // image only, centred
      {30, 13, 0, 0, 3, {0, 0, 5, 5}},      // text only
      {20, 13, 16, 16, 3, {0, 4, 19, 5}},   // image left of the text: (40 - 16 - 20 - 3) / 2
      {20, 13, 16, 16, 0, {12, -1, 10, 16}}, // image above: (24 - 16 - 13) / 2 + 1 truncates toward zero
  };
  for (const Case& c : cases) {
    // On this 40 by 24 button the third case gives image_x = 1 / 2 = 0 and text_x = 0 + 16 + 3 =
    // 19. In the fourth, -5 / 2 + 1 = -1 lets the image start above the button.
    const STYLED_BUTTON_LAYOUT l = styled_button_layout(40, 24, c.tw, c.th, c.iw, c.ih, c.layout);
    EXPECT_EQ(l.image_x, c.want.image_x) << c.tw << " " << c.layout;
    EXPECT_EQ(l.image_y, c.want.image_y) << c.tw << " " << c.layout;
    EXPECT_EQ(l.text_x, c.want.text_x) << c.tw << " " << c.layout;
    EXPECT_EQ(l.text_y, c.want.text_y) << c.tw << " " << c.layout;
  }
}

TEST(StyledButton, BorderAndImageFollowTheState) {
  EXPECT_FALSE(styled_button_border_shown(1, true, false, false));  // flat, idle
  EXPECT_TRUE(styled_button_border_shown(1, true, false, true));    // hovered
  EXPECT_TRUE(styled_button_border_shown(2, true, true, false));    // pressed
  EXPECT_TRUE(styled_button_border_shown(1, false, false, false));
  EXPECT_FALSE(styled_button_border_shown(0, false, true, true));   // border 0 never

  // With the last two arguments true and false, the first two give gray when they are equal, and
  // colours for false with true.
  EXPECT_TRUE(styled_button_gray_shown(true, true, true, false));
  EXPECT_TRUE(styled_button_gray_shown(false, false, true, false));
  EXPECT_FALSE(styled_button_gray_shown(false, false, true, true));  // a pressed toggle shows its colours
  EXPECT_FALSE(styled_button_gray_shown(false, true, true, false));
  EXPECT_FALSE(styled_button_gray_shown(true, false, false, false));
}

TEST(StyledButton, GrayCopies) {
  // The arguments run blue, green, red with weights 11, 59 and 30 in a hundred, rounded down: 255
  // * 30 / 100 = 76, which is the 4C below.
  EXPECT_EQ(styled_gray_level(0, 0, 255), 76);
  EXPECT_EQ(styled_gray_level(255, 255, 255), 255);
  EXPECT_EQ(styled_gray_level(10, 20, 30), (900 + 1180 + 110) / 100);
  std::uint32_t px[2] = {0x80FF0000u, 0xFF0000FFu};
  styled_gray_pixels(px, 2);
  EXPECT_EQ(px[0], 0x804C4C4Cu);  // alpha kept
  // Blue sits in the low byte: 255 * 11 / 100 = 28, or 1C, in all three colours.
  EXPECT_EQ(px[1], 0xFF1C1C1Cu);
  EXPECT_EQ(styled_icon_size(1), 16);
  EXPECT_EQ(styled_icon_size(0), 0);
}

}  // namespace

// What the styled button draws where: the places of its image and text, when
// its border shows, which image it shows, and the gray copies of its images.
// Toolkit-free; the widget is ui/qt/styled_button.h.
#pragma once

#include <cstdint>

struct STYLED_BUTTON_LAYOUT {
  int image_x = 0, image_y = 0, text_x = 0, text_y = 0;
};
// W × H the button, tw × th the text (0 × 0: none), iw × ih the image (none:
// 0 × 0). Layout 3 puts the image left of the text, others above it.
// Divisions truncate toward zero.
STYLED_BUTTON_LAYOUT styled_button_layout(int W, int H, int tw, int th, int iw, int ih, int layout);
// The border shows when there is one (border not 0) and the button is not
// flat, or pressed, or under the mouse.
bool styled_button_border_shown(int border, bool flat, bool pressed, bool hover);
// The gray image shows when disabled, or when not under the mouse, a gray
// image exists and the button is no pressed toggle.
bool styled_button_gray_shown(bool disabled, bool hover, bool has_gray, bool pressed_toggle);
// (30 r + 59 g + 11 b) / 100.
int styled_gray_level(int b, int g, int r);
// Pixels 0xAARRGGBB made gray in place (alpha kept).
void styled_gray_pixels(std::uint32_t* pixels, int count);
// The notification code of a right click, sent with the button's id.
constexpr int STYLED_BN_RCLICK = 0x8100;
// The icon of SetStyleState's index; the size of its size kind (0 the icon's own).
constexpr int STYLED_ICON_BASE = 8511;
int styled_icon_size(int size_kind);

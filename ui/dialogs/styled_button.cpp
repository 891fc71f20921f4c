/*
 * Stateless arithmetic and tests: the caller passes sizes and flags in and draws from what comes
 * back.
 */
#include "ui/dialogs/styled_button.h"

STYLED_BUTTON_LAYOUT styled_button_layout(int W, int H, int tw, int th, int iw, int ih, int layout) {
  STYLED_BUTTON_LAYOUT l;
  const bool text = tw > 0 || th > 0, image = iw > 0 || ih > 0;
  if (!text) {
    l.image_x = (W - iw) / 2, l.image_y = (H - ih) / 2;
  } else if (!image) {
    l.text_x = (W - tw) / 2, l.text_y = (H - th) / 2;
  } else if (layout == 3) {
    // Image, gap of 3 and text are centred as one row: W 100, iw 16, tw 40 give image_x 41 / 2 =
    // 20 and text_x 39.
    l.image_x = (W - iw - tw - 3) / 2, l.text_x = l.image_x + iw + 3;
    l.image_y = (H - ih) / 2, l.text_y = (H - th) / 2;
  } else {
    // The same as a column: H 60, ih 16, th 13 give image_y 15 + 1 = 16 and text_y 33.
    l.image_x = (W - iw) / 2, l.image_y = (H - ih - th) / 2 + 1;
    l.text_x = (W - tw) / 2, l.text_y = l.image_y + ih + 1;
  }
  return l;
}

bool styled_button_border_shown(int border, bool flat, bool pressed, bool hover) {
  return border != 0 && (!flat || pressed || hover);
}

bool styled_button_gray_shown(bool disabled, bool hover, bool has_gray, bool pressed_toggle) {
  return has_gray && (disabled || (!hover && !pressed_toggle));
}

int styled_gray_level(int b, int g, int r) { return (30 * r + 59 * g + 11 * b) / 100; }

void styled_gray_pixels(std::uint32_t* pixels, int count) {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    const std::uint32_t l = static_cast<std::uint32_t>(styled_gray_level(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF));
    // The weights add up to 100, so l stays within 0..255 and cannot spill into the next channel.
    pixels[i] = (p & 0xFF000000u) | l << 16 | l << 8 | l;
  }
}

int styled_icon_size(int size_kind) {
  switch (size_kind) {
    case 1: return 16;
    case 2: return 22;
    case 3: return 32;
    default: return 0;
  }
}

// The palette that owner-drawn controls share: the 16 standard colours, the
// system colours read once at start-up, and the pens drawn with them, all as
// colour values (0x00BBGGRR) and widths that the 2D surface takes.
#pragma once

#include <cstdint>

struct UI_PEN {
  std::uint32_t color;
  int width;
};

// System colours in the palette, in this order.
enum : int {
  PAL_3D_DARK_SHADOW, PAL_BUTTON_SHADOW, PAL_BUTTON_FACE, PAL_BUTTON_HIGHLIGHT, PAL_GRAY_TEXT, PAL_HIGHLIGHT,
  PAL_HIGHLIGHT_TEXT, PAL_MENU, PAL_MENU_TEXT, PAL_INFO_BACKGROUND, PAL_INFO_TEXT, PAL_WINDOW, PAL_WINDOW_TEXT,
  PAL_SYSTEM_COUNT
};

struct UI_PALETTE {
  std::uint32_t standard[16];        // black, the dark colours, silver, grey, the bright colours, white
  std::uint32_t standard_desc[16];   // the same, last first
  UI_PEN standard_pens[16];          // width 1
  std::uint32_t system[PAL_SYSTEM_COUNT];  // brushes of the system colours
  // Width 0 in the dark shadow, shadow, face, highlight, grey text,
  // highlight, highlight text, window and window text colours.
  UI_PEN system_pens[9];
  UI_PEN light_pen;                  // 0xF0F0F0, width 1
  int ready;
};
extern UI_PALETTE ui_palette;

// At start-up (the system colours are read here) and at shutdown.
void ui_palette_init();
void ui_palette_free();

// The items of the colour combo boxes and the menu button's arrow: what the
// 256-colour box lists and selects, how a colour or scheme item is painted
// (fill, outline and text indices of the palette, its label), and where the
// menu button's arrow lies. Toolkit-free; the widgets are ui/qt/color_combos.h.
// Texts are Windows-1251.
#pragma once

#include <string>
#include <vector>

struct COLOR_ITEM {
  int data;          // the palette index
  std::string text;  // the item's string
};
// Items 0..239 (strings their index), then for each bit k of mask one item of
// index 240 + k (string its position). The index of the item whose palette
// index is `current`, or -1 (no selection).
int color256_fill(unsigned mask, int current, std::vector<COLOR_ITEM>& items);
// The index a box answers without a selection.
constexpr int COLOR_NONE_SELECTED = 15;

struct COLOR_ITEM_LOOK {
  int fill, outline;  // palette indices; the text takes the outline's
  std::string label;
};
// A 256-colour box item of palette index c (-1: none selected): fill c,
// outline and text its contrast colour; labels 240..255 from text 4299.
COLOR_ITEM_LOOK color256_item_look(int c);
// Scheme i (limited to 17; -1: none selected): fill 16 + 12 i, outline and
// text 24 + 12 i, label field i of text 13982.
COLOR_ITEM_LOOK color_scheme_item_look(int i);
constexpr int TXT_SPECIAL_COLOURS = 4299, TXT_COLOUR_SCHEMES = 13982;

// The menu button's arrow takes its rightmost 16 pixels; a click there opens
// the menu only when the menu has items.
constexpr int MENUBTN_ARROW_WIDTH = 16;
bool menubtn_in_arrow(int x, int width, bool has_items);

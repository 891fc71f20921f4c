/*
 * Works out what the colour combos list and how an item looks, as plain data for a widget to
 * paint.
 */
#include "ui/dialogs/color_combo.h"

#include <algorithm>

#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "render/palette/palette.h"

int color256_fill(unsigned mask, int current, std::vector<COLOR_ITEM>& items) {
  items.clear();
  for (int i = 0; i < 240; ++i) items.push_back({i, text_number_slot(i, 0, 3)});
  // The string is the position before the push: mask 5 adds "240" with data 240 and "241" with
  // data 242. That is why the search below compares data, not positions.
  for (int k = 0; k < 16; ++k)
    if (mask & (1u << k)) items.push_back({240 + k, std::to_string(items.size())});
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].data == current) return static_cast<int>(i);
  return -1;
}

COLOR_ITEM_LOOK color256_item_look(int c) {
  if (c < 0 || c > 255) return {COLOR_NONE_SELECTED, COLOR_NONE_SELECTED, ""};
  COLOR_ITEM_LOOK look{c, pal_contrast_index(c), ""};
  look.label = c >= 240 ? txt_res_field(TXT_SPECIAL_COLOURS, c - 240, '~') : std::to_string(c);
  return look;
}

COLOR_ITEM_LOOK color_scheme_item_look(int i) {
  if (i < 0) return {COLOR_NONE_SELECTED, COLOR_NONE_SELECTED, ""};
  i = std::min(i, 17);
  // The last scheme, 17, gives fill 220 and outline 228.
  return {16 + 12 * i, 24 + 12 * i, txt_res_field(TXT_COLOUR_SCHEMES, i, '~')};
}

bool menubtn_in_arrow(int x, int width, bool has_items) {
  return has_items && x >= width - MENUBTN_ARROW_WIDTH && x < width;
}

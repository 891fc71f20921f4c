/*
 * Works out rectangles, split ratios and display text from its arguments alone, with no window
 * calls. A drag goes through menued_drag_ratio first, and its ratio then feeds
 * menued_layout_rects. Rectangles are left, top, right, bottom, so neighbouring panes share an
 * edge value.
 */
#include "ui/menued/menued_layout.h"

#include <algorithm>
#include <cstring>
#include <string>

MENUED_LAYOUT menued_layout_rects(int w, int h, double ratio, int p, int first_column) {
  const int l = static_cast<int>(w * ratio);
  const int right = l + MENUED_SPLITTER_WIDTH;
  MENUED_LAYOUT out;
  out.left_label = {0, 0, l, MENUED_LABEL_HEIGHT};
  out.right_label = {right, 0, w, MENUED_LABEL_HEIGHT};
  out.tree = {0, MENUED_LABEL_HEIGHT, l, h - p};
  out.splitter = {l, 0, right, h - p};
  out.list = {right, MENUED_LABEL_HEIGHT, w, h - p};
  out.panel = {0, h - p, w, h};
  const int rest = (w - right) - first_column;
  // With w 400, ratio 0.25 and first_column 200, right is 103 and rest 97; a first_column of 250
  // leaves 47, which gives 0.
  out.list_second_column = rest > 50 ? rest : 0;
  return out;
}

double menued_drag_ratio(int window_width, int cursor_x, int grab_offset) {
  // This also keeps std::clamp's lower bound from passing its upper one; at width 100 both are 50.
  if (window_width < MENUED_MIN_SPLIT_WIDTH) return -1;
  const int edge = std::clamp(cursor_x - grab_offset, MENUED_SPLIT_MARGIN, window_width - MENUED_SPLIT_MARGIN);
  return static_cast<double>(edge) / window_width;
}

plat::UiRect menued_form_place(const plat::UiRect& r, int recorded_width, int width, bool fixed_width) {
  if (recorded_width <= 0 || width <= 0) return r;
  const auto scaled = [&](int x) {
    // Adding half the divisor rounds to nearest: 33 from 100 to 150 wide is 5000 / 100 = 50. The
    // product is widened so it cannot overflow int.
    return static_cast<int>((static_cast<long long>(x) * width + recorded_width / 2) / recorded_width);
  };
  const int left = scaled(r.left);
  const int right = fixed_width ? left + (r.right - r.left) : std::max(scaled(r.right), left + 1);
  return {left, r.top, right, r.bottom};
}

char* paned_item_display_text(char* text, unsigned flags) {
  std::string s = text;
  if (flags & PANED_SEPARATOR) {
    s.assign(19, '-');
  } else if (const std::size_t amp = s.find('&'); amp != std::string::npos) {
    s.erase(amp, 1);
  }
  // Brackets go on before the prefix, so "&File" with both flags becomes "{A}<File>".
  if (flags & PANED_ANGLED) s = "<" + s + ">";
  if (flags & PANED_AUTOMATIC) s = "{A}" + s;
  s.resize(std::min<std::size_t>(s.size(), PANED_TEXT_SIZE));
  std::memcpy(text, s.c_str(), s.size() + 1);
  return text;
}

/*
 * Puts a text rectangle on one side of an edit and derives the window's rectangle from it.
 */
#include "ui/dialogs/tip_place.h"

namespace {

TIP_PLACE at(int left, int top, int width, int height) {
  // at(100, 50, 40, 12) gives the text 100,50 to 140,62 and the window 97,49 to 140,61.
  return {{left, top, left + width, top + height}, {left - 3, top - 1, left + width, top - 1 + height}};
}

}  // namespace

TIP_PLACE tip_place_edit_tip(const plat::UiRect& e, int w, int h, int placement, int cx_gap, int cy_gap) {
  switch (placement) {
    case 2: return at(e.left, e.bottom + cy_gap, w, h);
    case 3: return at(e.right + 2 * cx_gap, e.top, w, h);
    case 1: return at(e.left - cx_gap - w, e.top, w, h);
    default: return at(e.left, e.top - cy_gap - h, w, h);
  }
}

TIP_PLACE tip_place_mask_info(const plat::UiRect& e, int w, int h, int placement, int cx_gap, int cy_gap) {
  // The first bit found decides: placement 9 has both 1 and 8 set and goes below.
  if (placement & 1) return at(e.left, e.bottom + cy_gap, w, h);
  if (placement & 8) return at(e.right + cx_gap, e.top, w, h);
  if (placement & 2) return at(e.left - cx_gap - w, e.top, w, h);
  return at(e.left, e.top - cy_gap - h, w, h);
}

bool list_tip_wanted(int mode, bool empty_text, int text_width, int item_width) {
  if (mode == 0 || empty_text) return false;
  return mode != 1 || text_width >= item_width - 4;
}

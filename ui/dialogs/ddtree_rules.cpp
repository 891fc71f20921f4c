/*
 * Maps the tree part under the cursor to a drop position, and counts hover ticks until an item
 * expands.
 */
#include "ui/dialogs/ddtree_rules.h"

int dd_drop_position(DdHit hit, int y, int item_top, int item_bottom) {
  switch (hit) {
    case DdHit::Icon:
    case DdHit::RightOfText: return DD_CHILD;
    case DdHit::Label: return item_bottom - y >= y - item_top ? DD_ABOVE : DD_BELOW;
    case DdHit::BelowItems: return DD_BELOW;
    default: return DD_NONE;
  }
}

bool dd_hover_tick(DD_HOVER& h, const void* item) {
  // A null item never matches, so empty space keeps the count at zero.
  const bool same = item && item == h.target;
  h.target = item;
  if (!same) {
    h.count = 0;
    return false;
  }
  if (++h.count < DD_HOVER_EXPAND) return false;
  h.count = 0;
  return true;
}

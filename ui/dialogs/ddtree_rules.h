// The drag-and-drop tree's rules that need no toolkit: where a drop lands for
// the part of an item under the cursor, and when hovering over an item long
// enough expands it.
#pragma once

#include <cstdint>

// Drop positions: after the target at its level, before it, as its last child, none.
enum : int { DD_BELOW = 0, DD_ABOVE = 1, DD_CHILD = 2, DD_NONE = 3 };

// The part of the tree under the cursor.
enum class DdHit { Icon, RightOfText, Label, BelowItems, Elsewhere };

// The drop position for that part; on a label, its upper half (the cursor at
// least as far from the item's bottom as from its top) is above, the lower below.
int dd_drop_position(DdHit hit, int y, int item_top, int item_bottom);

// Moves over the same item are counted; the 15th in a row answers true (the
// item expands) and starts the count again. Another item restarts it.
struct DD_HOVER {
  const void* target = nullptr;  // the item under the cursor at the last move
  std::int16_t count = 0;
};
bool dd_hover_tick(DD_HOVER& hover, const void* item);
constexpr int DD_HOVER_EXPAND = 15;

// The layouts' and the views' history records, held by the views' state and
// kept by the view history (render/views/view_hist.h).
#pragma once

#include <cstdint>

#include "geom/kernel/viewdef.h"

constexpr int VIEW_LAYOUTS = 10;
constexpr int VIEW_LAYOUT_RECORDS = 27;
constexpr int VIEW_HIST_DEPTH = 15;
constexpr int VIEW_LAYOUT_DEFAULT = 9;
constexpr float VIEW_HIST_EMPTY = 1e35f;

struct VIEW_HIST_REC {
  VIEW_DEF def;
  float corners[4];  // world window x0, y0, x1, y1
};

// Views per layout and each layout's first record.
inline constexpr std::int16_t view_layout_count[VIEW_LAYOUTS] = {1, 2, 2, 3, 3, 3, 3, 3, 3, 4};
inline constexpr std::int16_t view_layout_first[VIEW_LAYOUTS] = {0, 1, 3, 5, 8, 11, 14, 17, 20, 23};

struct VIEW_HIST_BLOCK {
  VIEW_HIST_REC layout_records[VIEW_LAYOUT_RECORDS];
  std::int32_t display_mode[VIEW_LAYOUT_RECORDS];  // 1 layout defaults, 2 default eye point, 0 from the view
  std::uint8_t view_flags[VIEW_LAYOUT_RECORDS];    // the view's flags & 0xE0
  std::int16_t stored_views[VIEW_LAYOUTS];
  std::int32_t layout_value[VIEW_LAYOUTS];  // bit 2 of the active view's flags
  std::int32_t top[4];                      // index of each view's stack top
  std::int32_t depth;
  VIEW_HIST_REC stacks[4 * VIEW_HIST_DEPTH];
};

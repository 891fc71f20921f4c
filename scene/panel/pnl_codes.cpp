/*
 * Stamps the pieces of an outline with item-and-side codes and fills in missing face attributes,
 * changing the points in place and ignoring an outline without points.
 */
#include "scene/panel/pnl_codes.h"

void pnl_outline_set_codes(CONTOUR* outline, std::int32_t item, std::int32_t* side_counter) {
  if (!outline || !outline->points) return;
  std::int32_t counter = side_counter ? *side_counter : 0;
  std::int32_t side = 0;
  for (std::int32_t i = 0; i < outline->point_count; ++i) {
    CNT_PT& p = outline->points[i];
    const bool piece_start = (p.flags & (CNT_PT_LINE | CNT_PT_ARC)) ||
                             ((p.flags & CNT_PT_SPLINE) && ((p.flags & CNT_PT_RUN_FIRST) || side == 0));
    if (piece_start) {
      // For item 12, a tag of 3007 keeps side 3 and becomes 3012, while a tag below 1000 takes the
      // next counter value. A kept side does not advance the counter.
      const std::int32_t own = code_high(static_cast<std::int32_t>(p.tag));
      side = own > 0 ? own : ++counter;
    }
    // Inner points and the end points take the code of the piece they belong to.
    if (side > 0) p.tag = static_cast<std::uint32_t>(pnl_code_make(item, side));
  }
  if (side_counter) *side_counter = counter;
}

void pnl_outline_default_codes(CONTOUR* outline, std::uint8_t code) {
  if (!outline || !outline->points) return;
  for (std::int32_t i = 0; i < outline->point_count; ++i)
    if (outline->points[i].attribute == 0) outline->points[i].attribute = code;
}

// The panel sheet pages' tests: a parametric rectangle outline (kind 2) made
// from the 288-byte outline block, its sides edges 1, 3, 5 and 7; a first cut
// of side 0 as long as the width gives no outline.
#pragma once

#include <cstdint>
#include <cstring>

#include "furniture/dialogs/panel_edges.h"
#include "geom/kernel/vec.h"
#include "geom/surface/outline_steps.h"

namespace furn_test {

inline CONTOUR* panel_test_outline(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* made) {
  if (made) *made = 0;
  if (size < PANEL_OUTLINE_PARAMS) return nullptr;
  const auto* b = static_cast<const std::uint8_t*>(params);
  double w = 0, h = 0;
  std::memcpy(&w, b, 8);
  std::memcpy(&h, b + 8, 8);
  if (PanelAngleCutGet(b, 0).CutValues[0] >= w) return nullptr;
  OutlineSteps o(geo_tolerance, 0, 0);
  o.polygon({{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}});
  if (!o.take(out)) return nullptr;
  for (std::int32_t i = 0; i < out->point_count; ++i) out->points[i].tag = std::uint32_t((2 * (i % 4) + 1) * 1000);
  return out;
}

}  // namespace furn_test

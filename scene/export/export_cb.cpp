/*
 * Gathers the widest line during a model walk and sets a plot window in a map, which is written
 * back only once the whole update has succeeded.
 */
#include "scene/export/export_cb.h"

#include <cmath>

#include "geom/kernel/vp2.h"
#include "geom/model/o_walk.h"

int exp_max_line_width(ENT_HEADER*, OMOD_WALK* walk) {
  auto* widest = reinterpret_cast<std::uint8_t*>(walk->user[0]);
  if (widest && walk->extra > *widest) *widest = walk->extra;
  return 3;
}

int exp_plot_window(const double window_mm[4], VP2_MAP* map) {
  std::int16_t units[4];
  for (int i = 0; i < 4; ++i) {
    // 297 mm become 11,937 units; the 16-bit limit lies near 815 mm.
    const double u = std::round(window_mm[i] / EXP_PLOT_UNIT_MM);
    if (!std::isfinite(u) || std::fabs(u) > 32767) return 0;
    units[i] = static_cast<std::int16_t>(u);
  }
  VP2_MAP m = *map;
  m.dx0 = units[0], m.dy0 = units[1], m.dx1 = units[2], m.dy1 = units[3];
  m.wx0 = window_mm[0], m.wy0 = window_mm[1], m.wx1 = window_mm[2], m.wy1 = window_mm[3];
  if (vp2_update(&m) != 0) return 0;
  *map = m;
  return 1;
}

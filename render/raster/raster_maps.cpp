// The one primitive that bypasses the plot functions: the maps' own frames.
#include "render/raster/raster.h"
#include "render/raster/raster_step.h"
#include "render/screen/screen_maps.h"

// Works on the maps directly, so neither the clip nor the off switch of raster_state applies.
// Pixels beyond the map width are skipped one by one, while the stride, not the width, finds the
// row.
void raster_line_xy(int x0, int y0, int x1, int y1, int colour) {
  SCREEN_MAPS& m = screen_maps;
  if (m.maps_missing || !m.screen_map || !m.base_map) return;
  const auto put = [&m, colour](int x, int y) {
    if (x < 0 || y < 0 || x >= m.width || y >= m.height) return raster_detail::STEP_GO;
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(m.stride) + static_cast<std::size_t>(x);
    m.screen_map[at] = m.base_map[at] = static_cast<std::uint8_t>(colour);
    return raster_detail::STEP_GO;
  };
  raster_detail::step_line(x0, y0, x1, y1, put);
}

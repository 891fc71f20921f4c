/*
 * Looks a line type up in the draft record, multiplies a private copy of its values by the scale
 * and passes that copy to dash_fit, so the stored definition keeps its own values.
 */
#include "scene/drafting/draft_dash.h"

#include <cmath>
#include <vector>

#include "core/files/bfs_le.h"
#include "geom/curves/dash/dash_walk.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"

int dash_fit_linetype(DASH_WALKER* w, std::int32_t number, double scale, int no_leading_dash, double path_length,
                      double zero_dash) {
  if (!std::isfinite(scale)) return 0;
  std::vector<std::uint8_t> item(DRAFT_WORK_SIZE);
  std::int32_t length = 0;
  draft_get_item(DRAFT_LIST_LINETYPES, number, item.data(), &length);
  // The entry: its name, then the value count and the values.
  if (length <= DRAFT_NAME_SIZE) return 0;
  std::uint8_t* record = item.data() + DRAFT_NAME_SIZE;
  const std::int32_t size = length - DRAFT_NAME_SIZE;
  if (std::fabs(scale - 1) >= geo_angle_tolerance) {
    const int n = record[0];
    // Both the count byte and the bytes present bound the loop: with size 17 and a count of 3,
    // only k = 0 and 1 are scaled, as 1 + 8 * 2 = 17.
    for (int k = 0; k < n && 1 + 8 * (k + 1) <= size; ++k) {
      const std::size_t at = 1 + 8 * static_cast<std::size_t>(k);
      sf::image_put(record, at, sf::image_get<double>(record, at) * scale);
    }
  }
  return dash_fit(w, record, size, no_leading_dash, path_length, zero_dash, draft_text_height());
}

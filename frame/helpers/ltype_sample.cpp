/*
 * Draws a horizontal sample by running a scaled copy of a line type's dash record through the dash
 * walker. ltsample_record fetches, checks and scales the record; line_type_sample_draw fills the
 * background and draws the pieces the walker returns. An empty record or a refusal by dash_fit
 * leads to one solid line instead. Scaling touches only the copy, so the drawing's table keeps its
 * values.
 */
#include "frame/helpers/ltype_sample.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/files/bfs_le.h"
#include "geom/curves/dash/dash_walk.h"
#include "render/palette/palette.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"

namespace {

constexpr int kSampleMargin = 2;
constexpr double kSamplePeriods = 4;

// The entry's value record scaled to pixels for a sample `length` long;
// empty when the table has no such entry or its values are no pattern.
std::vector<std::uint8_t> ltsample_record(int line_type, double length) {
  if (line_type < 0 || !drafting_state.draft_info) return {};
  std::vector<std::uint8_t> item(DRAFT_WORK_SIZE);
  std::int32_t item_length = 0;
  draft_get_item(DRAFT_LIST_LINETYPES, line_type, item.data(), &item_length);
  // After the name the item holds a count byte and then that many doubles, so anything no longer
  // than name and count has no pattern.
  if (item_length <= DRAFT_NAME_SIZE + 1) return {};
  std::vector<std::uint8_t> record(item.begin() + DRAFT_NAME_SIZE, item.begin() + item_length);
  const int n = record[0];
  // A count of 3 needs 1 + 8 * 3 = 25 bytes.
  if (1 + 8 * static_cast<std::size_t>(n) > record.size()) return {};
  double period = 0;
  // Magnitudes are summed, so negative values lengthen the period instead of cancelling others.
  for (int k = 0; k < n; ++k) period += std::fabs(sf::image_get<double>(record.data(), 1 + 8 * std::size_t(k)));
  // Written as a negated test so that a NaN is refused as well as zero.
  if (!(period > 0) || !std::isfinite(period)) return {};
  // A sample of 96 pixels and a period of 12 units give 96 / (4 * 12) = 2 pixels per unit.
  const double pixels_per_unit = length / (kSamplePeriods * period);
  for (int k = 0; k < n; ++k) {
    const std::size_t at = 1 + 8 * static_cast<std::size_t>(k);
    sf::image_put(record.data(), at, sf::image_get<double>(record.data(), at) * pixels_per_unit);
  }
  return record;
}

}  // namespace

void line_type_sample_draw(plat::Surface2D& surface, const plat::UiRect& rect, int pen_index, int back_index,
                           int line_type) {
  surface.fill_rect(rect, pal_index_to_rgb_impl(back_index));
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return;
  // The margin applies from a width of 9 up. A rectangle from 0 to 100 gives x0 = 2, x1 = 97 and a
  // length of 95.
  const int margin = width > 4 * kSampleMargin ? kSampleMargin : 0;
  const int x0 = rect.left + margin, x1 = rect.right - 1 - margin, y = rect.top + (height - 1) / 2;
  const std::uint32_t pen = pal_index_to_rgb_impl(pen_index);
  surface.set_clip(&rect);
  const double length = x1 - x0;
  const std::vector<std::uint8_t> record = ltsample_record(line_type, length);
  DASH_WALKER walker;
  if (record.empty() ||
      !dash_fit(&walker, record.data(), static_cast<std::int32_t>(record.size()), 0, length, 1.0, 1.0)) {
    surface.draw_line(x0, y, x1, y, pen, 1);
  } else {
    D_POINT p{static_cast<double>(x0), static_cast<double>(y), 0}, q{static_cast<double>(x1), static_cast<double>(y), 0};
    D_POINT a = p, b = q;
    while (dash_next_piece(&walker, &a, &b)) {
      // A piece shorter than a pixel still shows as a dot.
      surface.draw_line(static_cast<int>(std::lround(a.x)), y, static_cast<int>(std::lround(b.x)), y, pen, 1);
      // The walker call takes the whole line in a and b and leaves the piece there, so both are
      // reset before the next call.
      a = p, b = q;
    }
  }
  surface.set_clip(nullptr);
}

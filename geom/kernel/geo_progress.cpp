/*
 * Drives one level of the progress display for a counted job. The constructor opens the level,
 * report moves it and sets the next threshold, and the destructor closes it.
 */
#include "geom/kernel/geo_progress.h"

#include <algorithm>
#include <limits>

#include "core/msg/txt.h"

GEO_PROGRESS geo_progress = {};

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr int kNoLevel = 6;

// The display counts in 32 bits: a larger total is shown in proportion.
std::int32_t shown(std::int64_t value, std::int64_t total) {
  if (total <= kInt32Max) return static_cast<std::int32_t>(value);
  // Dividing first keeps the product in range: half of any larger total shows as 1073741823.
  return static_cast<std::int32_t>(static_cast<long double>(value) / total * kInt32Max);
}

}  // namespace

GeoProgressRun::GeoProgressRun(int title_id, std::int64_t total)
    : GeoProgressRun(geo_progress.begin ? txt_load(title_id) : "", total) {}

// A total of 250 reports every 2 units.
GeoProgressRun::GeoProgressRun(const char* title, std::int64_t total)
    : total_(std::max<std::int64_t>(total, 0)), every_(std::max<std::int64_t>(total_ / 100, 1)), next_(every_) {
  if (!geo_progress.begin) return;
  const int level = geo_progress.begin(title, shown(total_, total_), nullptr);
  // Without a free level level_ stays -1, which silences step and end.
  if (level >= 0 && level < kNoLevel) level_ = level;
}

GeoProgressRun::~GeoProgressRun() {
  if (level_ >= 0 && geo_progress.end) geo_progress.end(level_, shown(done_, total_));
}

void GeoProgressRun::report() {
  // Counted from done_, so a large advance_by causes a single report.
  next_ = done_ + every_;
  if (level_ >= 0 && geo_progress.step) geo_progress.step(level_, shown(std::min(done_, total_), total_));
}

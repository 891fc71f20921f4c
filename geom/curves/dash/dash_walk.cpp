/*
 * Fits a dash pattern to the length of a path and then cuts the path's segments by it. dash_fit
 * scales the values to the path and sets the walker to the start of the first one; only a walker
 * it answered 1 for can be walked. dash_next_piece keeps the rest of the segment and of the
 * current value in the walker, so a dash or gap runs on from one segment into the next.
 */
#include "geom/curves/dash/dash_walk.h"

#include <cmath>
#include <cstring>

namespace {

// A dot's length, in length tolerances.
constexpr double kDotLength = 4;

double dash_read_double(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  // Built from the highest byte down, so the result depends neither on the machine's byte order
  // nor on p being aligned.
  for (int k = 7; k >= 0; --k) bits = (bits << 8) | p[k];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

int dash_fit(DASH_WALKER* w, const std::uint8_t* record, std::int32_t length, int no_leading_dash,
             double path_length, double zero_dash, double size) {
  if (!record || length < 1) return 0;
  const int n = record[0];
  if (n < 2 || 1 + 8 * static_cast<std::int64_t>(n) > length) return 0;
  if (!std::isfinite(path_length)) return 0;
  const double factor = size > geo_angle_tolerance ? size : 1.0;
  double period = 0;
  for (int i = 0; i < n; ++i) {
    double v = dash_read_double(record + 1 + 8 * i);
    if (std::fabs(v) < geo_tolerance) v = zero_dash;
    v *= factor;
    if (!std::isfinite(v)) return 0;
    // A zero dash with no length of its own is a dot: the shortest dash that
    // still draws after the fitting (which shrinks by at most a half), not a
    // reason to draw the whole path solid.
    if (std::fabs(v) < geo_tolerance) v = kDotLength * geo_tolerance;
    w->values[i] = v;
    period += std::fabs(v);
  }
  if (!std::isfinite(period) || !(period > 0)) return 0;
  const double lead = no_leading_dash ? 0 : w->values[0];
  if (path_length - lead <= geo_tolerance) return 0;
  // Values 3, -1 and a path of 20: period 4, lead 3, floor(17 / 4 + 0.5) = 4, fitted 4 * 4 + 3 =
  // 19, so each value is stretched by 20 / 19.
  const double fitted = std::floor((path_length - lead) / period + 0.5) * period + lead;
  if (fitted < geo_tolerance || path_length / fitted < 0.5) return 0;
  const double stretch = path_length / fitted;
  for (int i = 0; i < n; ++i) {
    w->values[i] *= stretch;
    if (std::fabs(w->values[i]) < geo_tolerance) return 0;
  }
  w->count = n;
  w->index = 0;
  w->value_left = std::fabs(w->values[0]);
  w->draws = w->values[0] >= 0;
  w->segment_left = 0;
  w->pending = 0;
  w->start = w->end = D_POINT{0, 0, 0};
  return 1;
}

int dash_next_piece(DASH_WALKER* w, D_POINT* p, D_POINT* q) {
  const double t = geo_tolerance;
  // After the last piece segment_left is 0, and the next call would take the returned piece for a
  // new segment; pending makes that call answer 0 instead.
  if (w->pending) {
    w->pending = 0;
    return 0;
  }
  if (w->segment_left <= 0) {
    w->segment_left = vec3_distance(p, q);
    w->start = *p;
    w->end = *q;
  }
  // Values 3, -1 on a segment from 0 to 10: the calls give 0..3, 4..7 and 8..10, and 1 of the last
  // dash is left for the next segment.
  for (;;) {
    if (w->value_left <= 0) {
      w->index = (w->index + 1) % w->count;
      w->value_left = std::fabs(w->values[w->index]);
      w->draws = w->values[w->index] >= 0;
    }
    if (w->segment_left <= w->value_left) break;
    const D_POINT from = w->start;
    D_POINT to = from;
    if (w->segment_left >= t) {
      const double k = w->value_left / w->segment_left;
      to = {from.x + (w->end.x - from.x) * k, from.y + (w->end.y - from.y) * k, from.z + (w->end.z - from.z) * k};
    }
    w->start = to;
    w->segment_left -= w->value_left;
    if (w->segment_left < t) {
      const bool visible = w->draws && w->value_left >= t;
      w->segment_left = 0;
      w->value_left = 0;
      *p = from;
      *q = w->end;
      w->pending = visible ? 1 : 0;
      return w->pending;
    }
    w->value_left = 0;
    if (w->draws) {
      *p = from;
      *q = to;
      return 1;
    }
  }
  // The segment ends inside the current value.
  w->value_left -= w->segment_left;
  *p = w->start;
  *q = w->end;
  const bool short_rest = w->segment_left < t;
  w->segment_left = 0;
  if (short_rest) {
    w->pending = 0;
    return 0;
  }
  w->pending = w->draws;
  return w->draws;
}

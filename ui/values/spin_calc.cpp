/*
 * Converts between integer spin positions and values, by decade formulas or by a linear step. For
 * the decade spins the way back has no formula of its own: it scans positions downwards through
 * the forward function, so both directions agree as long as values rise with position. Line spins
 * divide and multiply by a step and clamp on both sides.
 */
#include "ui/values/spin_calc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geom/kernel/lines.h"

namespace {

double pow10(int q) { return std::pow(10.0, q); }

// Clamped to lo..hi without asserting lo <= hi (a reversed range keeps lo).
template <class T>
T clamp_range(T v, T lo, T hi) {
  return std::max(lo, std::min(v, hi));
}

}  // namespace

double spin_scale_pos_to_value(int pos, int d) {
  const double sign = pos >= 0 ? 1.0 : -1.0;
  // Position -1 mirrors 0, so both signs get a full scale and no position means zero.
  const int n = pos >= 0 ? pos : std::abs(pos + 1);
  // With d = 2, position 20 gives m = 2 and the value 3, position 16 gives m = -2 and 0.8.
  const int m = std::clamp(n - 9 * d, -9 * d, 9 * d);
  const int q = std::abs(m) / 9, r = std::abs(m) % 9;
  return m >= 0 ? sign * pow10(q) * (r + 1) : sign * pow10(-q) * (1.0 - 0.1 * r);
}

int spin_scale_value_to_pos(double x, int d) {
  for (int i = 18 * d; i >= -18 * d + 1; --i)
    if (spin_scale_pos_to_value(i, d) <= x) return i;
  return -18 * d;
}

bool spin_scale_value_shown(double value, double precision) { return std::fabs(value) > 0.01 * precision; }

double spin_shift_pos_to_value(int pos, int d) {
  if (pos == 0) return 0.0;
  const double sign = pos > 0 ? 1.0 : -1.0;
  // Position 12 with d = 2 gives m = 11, so 10 * (2 + 1) = 30.
  const int m = std::min(std::abs(pos) - 1, 9 * d);
  return sign * pow10(m / 9) * (m % 9 + 1);
}

int spin_shift_value_to_pos(double x, int d) {
  for (int i = 9 * d + 1; i >= -9 * d; --i)
    if (spin_shift_pos_to_value(i, d) <= x) return i;
  return -(9 * d + 1);
}

int spin_line_set(SPIN_LINE& line, double minimum, double maximum, double step) {
  if (step == 0.0 || !std::isfinite(step) || !std::isfinite(minimum) || !std::isfinite(maximum)) return 0;
  const double lower = num_round_to_step(minimum / step, 1.0), upper = num_round_to_step(maximum / step, 1.0);
  // Checked before any field is written, so a refused range leaves the line unchanged.
  if (std::fabs(lower) > 32767.0 || std::fabs(upper) > 32767.0) return 0;
  line.lower = static_cast<int>(lower);
  line.upper = static_cast<int>(upper);
  line.step = step;
  line.minimum = minimum;
  line.maximum = maximum;
  return 1;
}

int spin_line_value_to_pos(const SPIN_LINE& line, double x) {
  x = clamp_range(x, line.minimum, line.maximum);
  const double pos = clamp_range(num_round_to_step(x / line.step, 1.0), double(line.lower), double(line.upper));
  return static_cast<int>(pos);
}

double spin_line_pos_to_value(const SPIN_LINE& line, int pos) {
  pos = clamp_range(pos, line.lower, line.upper);
  // The end position can overshoot: maximum 11 with step 3 has upper 4, and 12 is cut to 11.
  return clamp_range(pos * line.step, line.minimum, line.maximum);
}

int spin_iline_value_to_pos(int lower, int upper, double x) {
  if (std::isnan(x)) return lower;
  // Clamped before the cast, because converting a double outside the int range is undefined.
  x = clamp_range(x, double(lower), double(upper));
  return clamp_range(static_cast<int>(num_round_to_step(x, 1.0)), lower, upper);
}

double spin_iline_pos_to_value(int lower, int upper, int pos) { return clamp_range(pos, lower, upper); }

// The spin tables: positions to values and the searches back.
#include "ui/values/spin_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// With 4 decades on either side of 1 and nine positions to a decade, position 36 = 4 * 9 is 1.0,
// 45 is 10 and 72 is 10000. Inside a decade the leading digit grows by one. A negative position
// mirrors -pos - 1, so -37 is position 36 negated, -1.0, and zero has no position. Positions past
// the ends clamp.
TEST(SpinCalc, ScaleTableOverFourDecades) {
  struct Case {
    int pos;
    double value;
  } cases[] = {{36, 1.0},     {37, 2.0},       {45, 10.0},    {72, 10000.0}, {35, 0.9},     {27, 0.1},
               {1, 0.0002},   {0, 0.0001},     {-1, -0.0001}, {-37, -1.0},   {-73, -10000}, {100, 10000.0},
               {-200, -10000}};
  for (const Case& c : cases)
    EXPECT_NEAR(spin_scale_pos_to_value(c.pos, 4), c.value, std::fabs(c.value) * 1e-12) << c.pos;
}

// 0.95 lies between 0.9 at 35 and 1.0 at 36 and gives 35. Zero falls between -0.0001 at -1 and
// 0.0001 at 0, so it gives -1.
TEST(SpinCalc, ScaleSearchFindsTheHighestPositionNotAbove) {
  struct Case {
    double x;
    int pos;
  } cases[] = {{1.5, 36}, {0.95, 35}, {1.0, 36}, {0.0, -1}, {-1e9, -72}, {1e9, 72}, {-0.0001, -1}, {-1.0, -37}};
  for (const Case& c : cases) EXPECT_EQ(spin_scale_value_to_pos(c.x, 4), c.pos) << c.x;
  // Every position the search can give maps back onto itself.
  for (int pos = -71; pos <= 72; ++pos) EXPECT_EQ(spin_scale_value_to_pos(spin_scale_pos_to_value(pos, 4), 4), pos);
}

// The limit is a hundredth of the second argument, here 0.000001, and a value must exceed it to be
// shown. The sign does not matter.
TEST(SpinCalc, ScaleSpinsHideValuesNearZero) {
  EXPECT_FALSE(spin_scale_value_shown(0.0, 0.0001));
  EXPECT_FALSE(spin_scale_value_shown(0.000001, 0.0001));
  EXPECT_TRUE(spin_scale_value_shown(0.0000011, 0.0001));
  EXPECT_TRUE(spin_scale_value_shown(-0.5, 0.0001));
}

// Unlike the scale table, this one has a zero, at position 0, and mirrors by sign alone. Positions
// 1 to 9 are units, from 10 on they step by tens, and 19 = 2 * 9 + 1 is the last.
TEST(SpinCalc, ShiftTableAndSearchOverTwoDecades) {
  struct Pos {
    int pos;
    double value;
  } positions[] = {{0, 0}, {1, 1}, {9, 9}, {10, 10}, {11, 20}, {19, 100}, {-19, -100}, {-11, -20}, {25, 100}};
  for (const Pos& c : positions) EXPECT_DOUBLE_EQ(spin_shift_pos_to_value(c.pos, 2), c.value) << c.pos;
  struct Search {
    double x;
    int pos;
  } searches[] = {{15, 10}, {-15, -11}, {0.5, 0}, {0, 0}, {1e6, 19}, {-1e6, -19}, {-100, -19}};
  // The search goes down for negative values too: -15 gives -11, whose value is -20, because -10
  // would be above it.
  for (const Search& c : searches) EXPECT_EQ(spin_shift_value_to_pos(c.x, 2), c.pos) << c.x;
}

TEST(SpinCalc, LineRangeRoundsItsEndsAndClamps) {
  SPIN_LINE line;
  // Positions count steps from zero, so the ends are kept as value / step, rounded.
  ASSERT_EQ(spin_line_set(line, 0.5, 10, 1), 1);
  EXPECT_EQ(line.lower, 1);  // 0.5 rounds away from zero
  EXPECT_EQ(line.upper, 10);
  EXPECT_DOUBLE_EQ(spin_line_pos_to_value(line, 1), 1.0);
  EXPECT_DOUBLE_EQ(spin_line_pos_to_value(line, 0), 1.0);  // the position clamps first
  EXPECT_DOUBLE_EQ(spin_line_pos_to_value(line, 11), 10.0);
  // The search rounds to the nearest position and then clamps: 0.2 would be 0 and is raised to the
  // lower end. NaN gives the lower end as well.
  EXPECT_EQ(spin_line_value_to_pos(line, 0.2), 1);
  EXPECT_EQ(spin_line_value_to_pos(line, 4.5), 5);
  EXPECT_EQ(spin_line_value_to_pos(line, 99), 10);
  EXPECT_EQ(spin_line_value_to_pos(line, std::numeric_limits<double>::quiet_NaN()), 1);

  // A step that would divide by zero, or is no number, leaves the range.
  const double bad[] = {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  // A refused call must leave the earlier range of 1 to 10 whole, not half overwritten.
  for (double step : bad) {
    EXPECT_EQ(spin_line_set(line, 0, 5, step), 0) << step;
    EXPECT_EQ(line.lower, 1);
    EXPECT_EQ(line.upper, 10);
    EXPECT_DOUBLE_EQ(line.step, 1.0);
  }
  EXPECT_EQ(spin_line_set(line, 0, 1e9, 1), 0);  // past a spin position's 16 bits

  // The lower end is -1 / 0.25 = -4, and position -3 reads back as -3 * 0.25.
  ASSERT_EQ(spin_line_set(line, -1, 1, 0.25), 1);
  EXPECT_EQ(line.lower, -4);
  EXPECT_DOUBLE_EQ(spin_line_pos_to_value(line, -3), -0.75);
}

// The step is 1 here, so only the two limits are passed. NaN falls to the lower limit.
TEST(SpinCalc, IntegerLineRoundsHalvesAwayFromZero) {
  EXPECT_EQ(spin_iline_value_to_pos(-10, 10, 2.5), 3);
  EXPECT_EQ(spin_iline_value_to_pos(-10, 10, -2.5), -3);
  EXPECT_EQ(spin_iline_value_to_pos(-10, 10, 1e9), 10);
  EXPECT_EQ(spin_iline_value_to_pos(-10, 10, std::numeric_limits<double>::quiet_NaN()), -10);
  EXPECT_DOUBLE_EQ(spin_iline_pos_to_value(0, 100, 150), 100.0);
  EXPECT_DOUBLE_EQ(spin_iline_pos_to_value(0, 100, -5), 0.0);
}

}  // namespace

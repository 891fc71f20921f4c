#include "geom/curves/dash/dash_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "geom/tests/geo_test.h"

namespace dash_walk_test {

std::vector<std::uint8_t> linetype(const std::vector<double>& values) {
  std::vector<std::uint8_t> r{static_cast<std::uint8_t>(values.size())};
  for (double v : values) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof v);
    for (int k = 0; k < 8; ++k) r.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
  }
  return r;
}

int fit(DASH_WALKER* w, const std::vector<double>& values, int no_lead, double length, double zero = 0,
        double size = 1) {
  const auto r = linetype(values);
  return dash_fit(w, r.data(), static_cast<std::int32_t>(r.size()), no_lead, length, zero, size);
}

class DashWalkTest : public geo_test::GeoTest {};

TEST_F(DashWalkTest, FittingStretchesToWholePeriodsOrDrawsSolid) {
  DASH_WALKER w{};
  // One value, a path shorter than half a period, a path or value not finite: solid.
  EXPECT_EQ(fit(&w, {5}, 0, 100), 0);
  EXPECT_EQ(fit(&w, {3, -1}, 1, 0.4 * 4), 0);
  EXPECT_EQ(fit(&w, {3, -1}, 0, std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(fit(&w, {3, -std::numeric_limits<double>::infinity()}, 0, 100), 0);
  EXPECT_EQ(fit(&w, {3, -1}, 0, 3), 0);  // nothing beyond the leading dash
  // A record shorter than its count says.
  const auto r = linetype({3, -1});
  EXPECT_EQ(dash_fit(&w, r.data(), static_cast<std::int32_t>(r.size()) - 1, 0, 100), 0);
  // 9.6 periods after the leading dash become 10.
  ASSERT_EQ(fit(&w, {3, -1}, 0, 9.6 * 4 + 3), 1);
  EXPECT_NEAR(w.values[0], 3 * (9.6 * 4 + 3) / 43, 1e-12);
  EXPECT_NEAR(w.values[1], -(9.6 * 4 + 3) / 43, 1e-12);
  // Without the leading dash: 9.6 periods become 10 as well.
  ASSERT_EQ(fit(&w, {3, -1}, 1, 9.6 * 4), 1);
  EXPECT_NEAR(w.values[0], 3 * 0.96, 1e-12);
  // A zero dash takes the setting, then everything the size.
  ASSERT_EQ(fit(&w, {2, 0, -2}, 1, 4.5 * 2 * 10, 0.5, 2), 1);
  EXPECT_NEAR(w.values[1] / w.values[0], 0.25, 1e-12);
  EXPECT_NEAR(w.values[0], 4, 1e-12);
}

TEST_F(DashWalkTest, PiecesAlongAPathAddUpToTheDrawnShare) {
  const std::vector<D_POINT> path = {{0, 0, 0}, {10, 0, 0}, {10, 7, 0}, {3, 7, 0}, {3, 7.0000000001, 0}, {3, 2, 0}};
  double length = 0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) length += vec3_distance(&path[i], &path[i + 1]);
  DASH_WALKER w{};
  ASSERT_EQ(fit(&w, {2, -1, 0.5, -0.5}, 0, length), 1);
  // The fitted pattern's drawn share: whole periods plus the leading dash.
  const double stretch = w.values[0] / 2, period = 4 * stretch;
  const double periods = std::round((length - w.values[0]) / period);
  const double drawn = periods * 2.5 * stretch + w.values[0];
  double total = 0;
  int pieces = 0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    for (;;) {
      D_POINT p = path[i], q = path[i + 1];
      if (!dash_next_piece(&w, &p, &q)) break;
      ++pieces;
      total += vec3_distance(&p, &q);
      // Every piece lies on its segment.
      const D_POINT a = path[i], b = path[i + 1];
      EXPECT_NEAR(vec3_distance(&a, &p) + vec3_distance(&p, &b), vec3_distance(&a, &b), 1e-9);
      EXPECT_NEAR(vec3_distance(&a, &q) + vec3_distance(&q, &b), vec3_distance(&a, &b), 1e-9);
      ASSERT_LT(pieces, 1000);
    }
  }
  EXPECT_NEAR(total, drawn, 1e-9);
}

// A zero dash without a zero-dash setting is a dot between the dashes, not
// a solid path: dash, dot, dash, ... each drawn.
TEST_F(DashWalkTest, AZeroDashWithoutASettingIsADot) {
  DASH_WALKER w{};
  ASSERT_EQ(fit(&w, {2, -1, 0, -1}, 1, 40), 1);
  int dashes = 0, dots = 0;
  for (;;) {
    D_POINT p{0, 0, 0}, q{40, 0, 0};
    if (!dash_next_piece(&w, &p, &q)) break;
    const double length = vec3_distance(&p, &q);
    if (length > 1) {
      EXPECT_NEAR(length, 2, 1e-5);
      ++dashes;
    } else {
      EXPECT_LT(length, 10 * geo_tolerance);
      ++dots;
    }
    ASSERT_LT(dashes + dots, 100);
  }
  EXPECT_EQ(dashes, 10);
  EXPECT_EQ(dots, 10);
}

}  // namespace dash_walk_test

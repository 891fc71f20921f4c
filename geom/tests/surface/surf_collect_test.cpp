/*
 * Checks how curves become lists of flagged points, how a curve's type shows in its flags, and how
 * a curve is placed against a contour. Points are collected into a plain vector and compared by
 * position and by the flag bits that mark corners, smooth joints and quarters. Arc point counts
 * depend on the global sampling step, which one test varies and restores.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geom/curves/curve_sample.h"
#include "geom/model/curve_collect.h"
#include "geom/model/path_joints.h"
#include "geom/surface/surf_collect.h"
#include "geom/tests/surface/surf_fixture.h"

namespace {

class CollectTest : public surf_test::SurfTest {
 protected:
  // The array is set up by the collecting call itself, then copied out and freed, so the tests
  // have nothing to release but the curve.
  static std::vector<CURVE_PT> collect(ENT_HEADER* e) {
    BARR pts;
    EXPECT_TRUE(obj_collect_curves(&pts, e, 0));
    std::vector<CURVE_PT> v;
    for (std::int32_t i = 0; i < pts.count; ++i) v.push_back(curve_pt_at(&pts, i));
    barr_free(&pts);
    return v;
  }
};

TEST_F(CollectTest, PointsCarryTheirPlaceInTheCurve) {
  // A line into a tangent arc (smooth joint) and on to a line at a corner.
  ENT_HEADER* p = path({line({0, 0, 0}, {10, 0, 0}), arc({10, 5, 0}, 5, -GEO_PI / 2, GEO_PI / 2),
                        line({15, 5, 0}, {20, 10, 0})});
  // The arc starts at (10, 0) heading along x, as the line does, and ends at (15, 5) heading along
  // y, where the last line leaves at 45 degrees. That gives one smooth joint and one corner.
  ASSERT_TRUE(cntr_collect_from_tree(p));
  const std::vector<CURVE_PT> v = collect(p);
  ASSERT_GE(v.size(), 5u);
  EXPECT_EQ(+v.front().flags, 2);
  EXPECT_EQ(+v[1].flags, 3);  // the line's end at the smooth joint, given once
  EXPECT_TRUE(geo_test::near(D_POINT(v[1].p), {10, 0, 0}));
  EXPECT_TRUE(geo_test::near(D_POINT(v[2].p), {10, 0, 0}) == false);
  int corners = 0;
  // A smooth joint has both low bits set, value 3, so comparing with 2 leaves it out and counts
  // just sharp points.
  for (const CURVE_PT& g : v) corners += (g.flags & 3) == 2;
  EXPECT_EQ(corners, 3);  // both path ends and the arc-line corner
  EXPECT_EQ(+v.back().flags, 2);
  obj_destroy(p, nullptr);

  // A circle: whole quarters, marked.
  ENT_HEADER* c = circle({0, 0, 0}, 3);
  const std::vector<CURVE_PT> cv = collect(c);
  // The closing point repeats the start, so there is one step fewer than there are points.
  const int n = static_cast<int>(cv.size()) - 1;
  ASSERT_EQ(n % 4, 0);
  for (int i = 0; i <= n; ++i) EXPECT_EQ((cv[static_cast<std::size_t>(i)].flags & 4) != 0, i % (n / 4) == 0) << i;
  obj_destroy(c, nullptr);

  // A reversed line runs from its end.
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0});
  l->flags2 |= ENT2_REVERSED_PATH;
  const std::vector<CURVE_PT> lv = collect(l);
  EXPECT_TRUE(geo_test::near(D_POINT(lv[0].p), {1, 0, 0}));
  obj_destroy(l, nullptr);
}

TEST_F(CollectTest, ArcsFollowTheSamplingStepAndKeepTheirQuartersWhenWalkedBack) {
  const double saved = curves_state.curve_sample_step;
  std::size_t coarse = 0;
  // The coarse step must come first: the size from one round is the lower bound for the next, and
  // the first round has nothing to compare with.
  for (double step : {0.2, 0.01}) {
    curves_state.curve_sample_step = step;
    ENT_HEADER* a = arc({0, 0, 0}, 5, 0.3, 2.8);
    const std::vector<CURVE_PT> fwd = collect(a);
    a->flags2 |= ENT2_REVERSED_PATH;
    const std::vector<CURVE_PT> back = collect(a);
    obj_destroy(a, nullptr);
    ASSERT_EQ(fwd.size(), back.size());
    const int n = static_cast<int>(fwd.size()) - 1;
    // Below four steps n / 4 would be 0 and the remainder in the loop would divide by zero.
    ASSERT_GE(n, 4);
    EXPECT_EQ(fwd.front().flags & 3, 2);
    EXPECT_EQ(fwd.back().flags & 3, 2);
    for (int i = 0; i <= n; ++i) {
      const CURVE_PT& f = fwd[static_cast<std::size_t>(i)];
      // Point i of the forward walk is point n - i of the backward one. The arc sweeps only 2.8
      // radians, so the marks are quarters of its own sweep, not of a full circle.
      const CURVE_PT& b = back[static_cast<std::size_t>(n - i)];
      EXPECT_EQ((f.flags & 4) != 0, i % (n / 4) == 0) << step << " " << i;
      EXPECT_EQ(f.flags & 4, b.flags & 4) << step << " " << i;  // the same points marked
      EXPECT_TRUE(geo_test::near(D_POINT(f.p), D_POINT(b.p), 1e-9));
    }
    if (coarse) {
      EXPECT_GT(fwd.size(), coarse);
    }
    coarse = fwd.size();
  }
  curves_state.curve_sample_step = saved;
}

TEST_F(CollectTest, CurveFlagsByType) {
  std::uint16_t f = 0;
  ENT_HEADER* l = line({0, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(geo_curve_endpoints(l, &f));
  EXPECT_EQ(f, 0x1008);
  ENT_HEADER* c = circle({0, 0, 0}, 1);
  ASSERT_TRUE(geo_curve_endpoints(c, &f));
  // The circle differs from the line by the bit 0x0010, and an arc sweeping a full turn must give
  // the same value as the circle.
  EXPECT_EQ(f, 0x1018);
  ENT_HEADER* full = arc({0, 0, 0}, 1, 0, GEO_TWO_PI);
  ASSERT_TRUE(geo_curve_endpoints(full, &f));
  EXPECT_EQ(f, 0x1018);
  ENT_HEADER* pt = obj_alloc(OT_POINT);
  // A point object has no ends to give: the call answers 0 and leaves a line in the log.
  EXPECT_EQ(geo_curve_endpoints(pt, &f), 0);
  EXPECT_FALSE(lines().empty());
  for (ENT_HEADER* e : {l, c, full, pt}) obj_destroy(e, nullptr);
}

TEST_F(CollectTest, StartOfACurveInsideAContour) {
  ENT_HEADER* square = path({line({0, 0, 0}, {4, 0, 0}), line({4, 0, 0}, {4, 4, 0}), line({4, 4, 0}, {0, 4, 0}),
                             line({0, 4, 0}, {0, 0, 0})});
  ASSERT_TRUE(cntr_collect_from_tree(square));
  ENT_HEADER* hole = circle({2, 2, 0}, 1);
  ENT_HEADER* far = circle({9, 2, 0}, 1);
  ENT_HEADER* touching = line({4, 1, 0}, {6, 1, 0});
  const D_POINT n{0, 0, 1};
  // The answer is 1 for inside, -1 for outside and 0 when the curve's start lies on the contour,
  // as for the line starting at (4, 1) on the right side.
  EXPECT_EQ(contour_point_inside(hole, square, &n), 1);
  EXPECT_EQ(contour_point_inside(far, square, &n), -1);
  // The clear cases must log nothing, so the message found further down can only come from the
  // touching line.
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(contour_point_inside(touching, square, &n), 0);
  EXPECT_FALSE(lines().empty());
  for (ENT_HEADER* e : {square, hole, far, touching}) obj_destroy(e, nullptr);
}

}  // namespace

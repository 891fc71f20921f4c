/*
 * Checks how a line, a circle or an arc is cut at a point on it, and when the cut is refused. The
 * curves go through curve_split_at, which takes the kind and reports the kinds of the pieces, or
 * straight to line_split_at and arc_split_at. A successful call answers 2 for a line and 1 for a
 * circle or an arc; a refusal answers 0.
 */
#include "geom/curves/curve_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

class CurveSplitTest : public geo_test::GeoTest {};

TEST_F(CurveSplitTest, LineSplitsInsideAndNotAtItsEnds) {
  const LINE_DATA line = {{0, 0, 0}, {10, 0, 0}};
  // ARC_DATA serves as the storage for pieces of either kind; ka and kb tell which type to read it
  // as.
  ARC_DATA a{}, b{};
  int ka = 0, kb = 0;
  const D_POINT mid = {4, 0, 0};
  ASSERT_EQ(curve_split_at(&mid, GEO_KIND_LINE, &line, &a, &ka, &b, &kb), 2);
  const auto* la = reinterpret_cast<const LINE_DATA*>(&a);
  const auto* lb = reinterpret_cast<const LINE_DATA*>(&b);
  EXPECT_EQ(ka, GEO_KIND_LINE);
  EXPECT_EQ(kb, GEO_KIND_LINE);
  EXPECT_TRUE(near(la->start, line.start));
  EXPECT_TRUE(near(la->end, mid));
  EXPECT_TRUE(near(lb->start, mid));
  EXPECT_TRUE(near(lb->end, line.end));

  // The sevens mark x, so a refused split that still wrote a piece would show up. The second end
  // tried is 5e-8 from the line's start, which still counts as the start.
  LINE_DATA x = {{7, 7, 7}, {7, 7, 7}}, y = x;
  for (D_POINT end : {D_POINT{10, 0, 0}, D_POINT{0, 0, 5e-8}}) {
    EXPECT_EQ(line_split_at(&end, &line, &x, &y), 0);
    EXPECT_EQ(x.start.x, 7);  // no pieces written
  }
  EXPECT_EQ(curve_split_at(&mid, GEO_KIND_POINT, &line, &a, &ka, &b, &kb), 0);
}

TEST_F(CurveSplitTest, CircleOpensIntoOneFullTurn) {
  const CIRCLE_DATA c = {2, {0, 0, 1}, {1, 1, 0}};
  const D_POINT p = {1, 3, 0};
  ARC_DATA a{}, b{};
  int ka = 0, kb = 0;
  ASSERT_EQ(curve_split_at(&p, GEO_KIND_CIRCLE, &c, &a, &ka, &b, &kb), 1);
  EXPECT_EQ(ka, GEO_KIND_ARC);
  EXPECT_EQ(kb, GEO_KIND_ARC);
  EXPECT_EQ(a.radius, 2);
  EXPECT_TRUE(near(a.centre, c.centre));
  EXPECT_TRUE(near(a.start, p));
  EXPECT_TRUE(near(a.end, p));
  // p lies straight above the centre (1, 1) at distance 2, so the opened circle starts at a
  // quarter turn.
  EXPECT_NEAR(a.start_angle, GEO_HALF_PI, 1e-12);
  EXPECT_EQ(a.sweep, 6.283185307179586);
}

// The quarter circles of radius 1 about the origin, split at the angle named.
ARC_DATA arc(double start, double sweep) {
  ARC_DATA a;
  a.radius = 1;
  a.normal = {0, 0, 1};
  a.centre = {0, 0, 0};
  a.start = {std::cos(start), std::sin(start), 0};
  a.end = {std::cos(start + sweep), std::sin(start + sweep), 0};
  a.start_angle = start;
  a.sweep = sweep;
  return a;
}

TEST_F(CurveSplitTest, ArcPiecesKeepTheTurnAndAddUp) {
  struct Case {
    double start, sweep, at, first_sweep;
  } cases[] = {
      {0.5, 2.0, 1.0, 0.5},                      // counter-clockwise
      {1.0, -2.0, 0.25, -0.75},                  // clockwise
      {6.0, 1.0, 0.3, 0.3 + GEO_TWO_PI - 6.0},   // across angle 0
      {0.2, -1.0, 6.0, 6.0 - GEO_TWO_PI - 0.2},  // clockwise across angle 0
  };
  for (const Case& k : cases) {
    const ARC_DATA whole = arc(k.start, k.sweep);
    const D_POINT p = {std::cos(k.at), std::sin(k.at), 0};
    ARC_DATA a{}, b{};
    ASSERT_EQ(arc_split_at(&p, &whole, &a, &b), 1) << k.start;
    EXPECT_NEAR(a.sweep, k.first_sweep, 1e-12) << k.start;
    EXPECT_EQ(std::signbit(a.sweep), std::signbit(whole.sweep));
    EXPECT_EQ(std::signbit(b.sweep), std::signbit(whole.sweep));
    EXPECT_NEAR(a.sweep + b.sweep, whole.sweep, 1e-12);
    EXPECT_EQ(a.start_angle, whole.start_angle);
    // The remainder ignores whole turns, because a start angle past 0 may be given as 0.3 or as
    // 0.3 plus a turn. In the third case the arc runs from 6.0 to 7.0, and 0.3 lies on it as
    // 6.583.
    EXPECT_NEAR(std::remainder(b.start_angle - k.at, GEO_TWO_PI), 0, 1e-12);
    EXPECT_TRUE(near(a.end, p));
    EXPECT_TRUE(near(b.start, p));
    EXPECT_TRUE(near(b.end, whole.end));
  }
}

TEST_F(CurveSplitTest, ArcRefusesItsEndsAndNonFiniteInput) {
  ARC_DATA whole = arc(0.5, 2.0), a{}, b{};
  EXPECT_EQ(arc_split_at(&whole.start, &whole, &a, &b), 0);
  EXPECT_EQ(arc_split_at(&whole.end, &whole, &a, &b), 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const D_POINT bad = {nan, 0, 0};
  EXPECT_EQ(arc_split_at(&bad, &whole, &a, &b), 0);
  int ka = 0, kb = 0;
  const CIRCLE_DATA c = {1, {0, 0, 1}, {0, 0, 0}};
  EXPECT_EQ(curve_split_at(&bad, GEO_KIND_CIRCLE, &c, &a, &ka, &b, &kb), 0);
  // This point is at angle 1.571, inside the arc from 0.5 to 2.5, so only the start angle can
  // cause the refusal.
  const D_POINT p = {0, 1, 0};
  for (double angle : {nan, std::numeric_limits<double>::infinity()}) {
    whole.start_angle = angle;
    EXPECT_EQ(arc_split_at(&p, &whole, &a, &b), 0);
  }
}

}  // namespace

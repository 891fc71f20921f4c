// The canonical forms of plane elements and the tangent circle and segment
// between two of them: sides by orientation, flags and radius sign, and the
// constructions that have no answer.
#include "geom/curves/g2_tangent.h"

#include <cmath>

#include "geom/curves/seg2d.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near_xy;

class G2TangentTest : public geo_test::GeoTest {
 protected:
  // The seams are global, and one test installs a construction there. Clearing them keeps it from
  // reaching later tests, one of which expects a refusal when none is installed.
  void TearDown() override {
    g2_tangent_seams = G2_TANGENT_SEAMS{};
    GeoTest::TearDown();
  }
  static CNT_PRIM seg(double x1, double y1, double x2, double y2) {
    CNT_PRIM e;
    seg2d_set_line(&e, x1, y1, x2, y2);
    return e;
  }
  // A dir of 1 means counter-clockwise and 0 clockwise.
  static CNT_PRIM circle(double x, double y, double r, int dir = 1) {
    CNT_PRIM e;
    seg2d_set_circle(&e, x, y, r, dir);
    return e;
  }
};

TEST_F(G2TangentTest, CanonicalFormsAndTheirOrientation) {
  CNT_PRIM p, ccw, cw, flat;
  seg2d_set_point(&p, 3, 4);
  seg2d_set_arc(&ccw, 1, 0, -1, 0, 0, 1);  // over the top: counter-clockwise
  seg2d_set_arc(&cw, -1, 0, 1, 0, 0, 1);
  // The three points lie on one line, so no circle passes through them and the canonical form is
  // refused with 0.
  seg2d_set_arc(&flat, 0, 0, 2, 0, 1, 0);
  const CNT_PRIM line = seg(0, 0, 10, 0), turning = circle(5, 5, 2, 0);
  const struct {
    const char* what;
    const CNT_PRIM* e;
    // The answer carries the orientation: -1 for a clockwise arc or circle and 1 for the rest. The
    // values do not change with it, so both arcs over the top give centre (0, 0) and radius 1.
    int answer, count;
    double v[3];
  } cases[] = {
      {"point", &p, 1, 1, {3, 4, 0}},
      {"segment: its left normal", &line, 1, 2, {0, 1, 0}},
      {"arc counter-clockwise", &ccw, 1, 3, {0, 0, 1}},
      {"arc clockwise", &cw, -1, 3, {0, 0, 1}},
      {"circle clockwise", &turning, -1, 3, {5, 5, 2}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    int count = 0;
    double v[3];
    ASSERT_EQ(g2_elem_canonical(k.e, &count, v), k.answer);
    EXPECT_EQ(count, k.count);
    for (int i = 0; i < count; ++i) EXPECT_NEAR(v[i], k.v[i], 1e-12);
  }
  int count = 0;
  double v[3];
  EXPECT_EQ(g2_elem_canonical(&flat, &count, v), 0);
}

TEST_F(G2TangentTest, TheCircleTouchingTwoLinesTakesTheSidesAsAsked) {
  // Sides are meant relative to the direction of each line. A positive radius puts the circle to
  // the right of both, which is below the x axis and right of the y axis, so the centre is (2,
  // -2). Flipping the first line moves it above the x axis, to (2, 2). The tangent point (0, -2)
  // lies off its segment, so the segments act as endless lines.
  const CNT_PRIM x_axis = seg(0, 0, 10, 0), y_axis = seg(0, 0, 0, 10);
  const struct {
    const char* what;
    double radius;
    int flags;
    D_POINT centre, t1, t2;
    int dir;
  } cases[] = {
      {"plain", 2, 0, {2, -2, 0}, {2, 0, 0}, {0, -2, 0}, 1},
      {"a negative radius: both other sides", -2, 0, {-2, 2, 0}, {-2, 0, 0}, {0, 2, 0}, 0},
      {"the first flipped", 2, G2T_FLIP_FIRST, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    CNT_PRIM out;
    D_POINT t[2];
    ASSERT_NE(g2_tangent_circle(&out, t, &x_axis, &y_axis, k.radius, k.flags), nullptr);
    ASSERT_EQ(out.kind, CNTP_CIRCLE);
    EXPECT_TRUE(near_xy(out.g.circle.centre, k.centre));
    // The radius comes out positive even when -2 was asked for; the sign shows only in the side
    // and in dir.
    EXPECT_NEAR(out.g.circle.radius, 2, 1e-12);
    EXPECT_EQ(out.g.circle.dir, k.dir);
    EXPECT_TRUE(near_xy(t[0], k.t1));
    EXPECT_TRUE(near_xy(t[1], k.t2));
  }
  // As an arc from the first tangent point to the second, counter-clockwise.
  CNT_PRIM arc;
  ASSERT_NE(g2_tangent_circle(&arc, nullptr, &x_axis, &y_axis, 2, G2T_FLIP_FIRST | G2T_ARC), nullptr);
  ASSERT_EQ(arc.kind, CNTP_ARC);
  EXPECT_TRUE(near_xy(arc.g.arc[0], {2, 0, 0}));
  EXPECT_TRUE(near_xy(arc.g.arc[2], {0, 2, 0}));
  // The arc runs from -90° counter-clockwise to 180° about (2, 2), the long way round. Its middle
  // is therefore at 45°, away from the corner, at 2 + 2 * cos 45° = 2 + √2 in both coordinates.
  EXPECT_TRUE(near_xy(arc.g.arc[1], {2 + std::sqrt(2.0), 2 + std::sqrt(2.0), 0}));
}

TEST_F(G2TangentTest, TwoCirclesGiveTwoSolutionsTheFlagChoosing) {
  const CNT_PRIM a = circle(0, 0, 1), b = circle(4, 0, 1);
  CNT_PRIM one, other;
  // Outside both: the offset circles of radius 3 meet at (2, ±√5).
  ASSERT_NE(g2_tangent_circle(&one, nullptr, &a, &b, -2, 0), nullptr);
  ASSERT_NE(g2_tangent_circle(&other, nullptr, &a, &b, -2, G2T_OTHER), nullptr);
  // The centre is 2 from each circle's centre in x and 3 in all, so y² = 9 - 4 = 5. Which of the
  // two comes first is left open; the test asks only that G2T_OTHER gives the mirror image.
  EXPECT_NEAR(one.g.circle.centre.x, 2, 1e-12);
  EXPECT_NEAR(std::fabs(one.g.circle.centre.y), std::sqrt(5.0), 1e-12);
  EXPECT_NEAR(other.g.circle.centre.y, -one.g.circle.centre.y, 1e-12);
  // Inside both at radius 2: the offset circles of radius 1 are 4 apart.
  EXPECT_EQ(g2_tangent_circle(&one, nullptr, &a, &b, 2, 0), nullptr);
}

TEST_F(G2TangentTest, ConnectingArcsTakeTheInsideOfEitherTurn) {
  const CNT_PRIM a = seg(0, 0, 10, 0), left = seg(10, 0, 10, 10), right = seg(10, 0, 10, -10);
  const struct {
    const CNT_PRIM* b;
    D_POINT end, mid;
  } cases[] = {
      {&left, {10, 2, 0}, {10 - 2 + std::sqrt(2.0), 2 - std::sqrt(2.0), 0}},
      {&right, {10, -2, 0}, {10 - 2 + std::sqrt(2.0), -2 + std::sqrt(2.0), 0}},
  };
  for (const auto& k : cases) {
    CNT_PRIM out;
    // The arc leaves the first segment 2 before the corner, at (8, 0), and joins the second 2
    // after it. The centre is (8, 2) for the left turn and (8, -2) for the right one, and the
    // middle point lies on the side facing the corner.
    ASSERT_NE(seg2d_connect(&out, &a, k.b, 2, nullptr), nullptr);
    ASSERT_EQ(out.kind, CNTP_ARC);
    EXPECT_TRUE(near_xy(out.g.arc[0], {8, 0, 0}));
    EXPECT_TRUE(near_xy(out.g.arc[2], k.end));
    EXPECT_TRUE(near_xy(out.g.arc[1], k.mid));
  }
}

TEST_F(G2TangentTest, RefusedConstructions) {
  const CNT_PRIM x_axis = seg(0, 0, 10, 0), y_axis = seg(0, 0, 0, 10), above = seg(0, 10, 10, 10);
  CNT_PRIM out;
  EXPECT_EQ(g2_tangent_circle(&out, nullptr, &x_axis, &y_axis, 0, 0), nullptr);
  EXPECT_EQ(g2_tangent_circle(&out, nullptr, &x_axis, &y_axis, std::nan(""), 0), nullptr);
  // Parallel lines farther apart than twice the radius, whichever sides.
  for (int flags = 0; flags < 4; ++flags) EXPECT_EQ(g2_tangent_circle(&out, nullptr, &x_axis, &above, 2, flags), nullptr);
  // The tangent segment wants circles or points and its construction.
  const CNT_PRIM a = circle(0, 0, 1), b = circle(4, 0, 1);
  // No construction is installed at this point, so even two proper circles give no segment.
  EXPECT_EQ(g2_tangent_line(&out, &a, &b, 0), nullptr);
  // Each array holds centre x, centre y and radius. This construction joins the topmost points of
  // the two circles, so for b the segment ends at (4, 0 + 1).
  g2_tangent_seams.dim_build_geometry = [](const double c1[3], int, const double c2[3], int, D_POINT* s, D_POINT* e) {
    *s = {c1[0], c1[1] + c1[2], 0};
    *e = {c2[0], c2[1] + c2[2], 0};
    return 1;
  };
  ASSERT_NE(g2_tangent_line(&out, &a, &b, 0), nullptr);
  EXPECT_EQ(out.kind, CNTP_LINE);
  EXPECT_TRUE(near_xy(out.g.line.end, {4, 1, 0}));
  // A segment as the second element is refused even though the construction is now in place.
  EXPECT_EQ(g2_tangent_line(&out, &a, &x_axis, 0), nullptr);
}

}  // namespace

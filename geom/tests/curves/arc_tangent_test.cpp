#include "geom/curves/arc_tangent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geom/kernel/geo_errors.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/xf2_stack.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

class ArcTangentTest : public geo_test::GeoTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(xf2_stack_count(), 0);  // the frame is left cleared
    GeoTest::TearDown();
  }
};

// Distance of a point from a 2D object (a line a, b, c or a circle x, y, R).
double off_object(std::int32_t kind, const double* o, const D_POINT& p) {
  if (kind == 2) return std::fabs(o[0] * p.x + o[1] * p.y + o[2]);
  return std::fabs(std::hypot(p.x - o[0], p.y - o[1]) - o[2]);
}

// Every tangent point lies on its object and on the found circle.
void expect_touching(const std::int32_t* kinds, const double* objects, int count, const D_POINT* t, const D_POINT& c) {
  for (int k = 0; k < count; ++k) {
    EXPECT_LT(off_object(kinds[k], &objects[3 * k], t[k]), 1e-9) << k;
    EXPECT_NEAR(std::hypot(t[k].x - c.x, t[k].y - c.y), c.z, 1e-9) << k;
  }
}

// Lines y = 0 (normal up) and y = 4 (normal down), as a, b, c.
constexpr double kStrip[6] = {0, 1, 0, 0, -1, 4};

TEST_F(ArcTangentTest, FilletBetweenParallelLinesNeedsHalfTheGap) {
  const std::int32_t kinds[2] = {2, 2};
  const D_POINT picks[2] = {{3, 0, 0}, {3, 4, 0}};
  D_POINT t[2], c;
  ASSERT_EQ(circle_tangent_2_radius(kinds, kStrip, 2, picks, t, &c), 1);
  EXPECT_TRUE(near(c, {3, 2, 2}, 1e-9));
  expect_touching(kinds, kStrip, 2, t, c);

  EXPECT_EQ(circle_tangent_2_radius(kinds, kStrip, 1, picks, t, &c), 0);
  EXPECT_EQ(geo_error, GEO_TXT_NO_TANGENT_ARC);
  EXPECT_EQ(circle_tangent_2_radius(kinds, kStrip, 1e-9, picks, t, &c), 0);
  EXPECT_EQ(geo_error, GEO_TXT_ARC_ON_CENTRE);
}

TEST_F(ArcTangentTest, PicksChooseInscribedOrEscribedCircle) {
  // The triangle (0, 0), (4, 0), (0, 3); normals point inwards.
  const double lines[9] = {0, 1, 0, 1, 0, 0, -0.6, -0.8, 2.4};
  const std::int32_t kinds[3] = {2, 2, 2};
  D_POINT t[3], c;
  // The inscribed circle (radius 1 about (1, 1)) touches at (1, 0), (0, 1), (1.6, 2.2).
  const D_POINT inside[3] = {{1, 0, 0}, {0, 1, 0}, {1.6, 2.2, 0}};
  ASSERT_EQ(circle_tangent_3_lines(lines, inside, t, &c), 1);
  EXPECT_TRUE(near(c, {1, 1, 1}, 1e-9));
  expect_touching(kinds, lines, 3, t, c);
  // Beyond the corners on the x axis: the circle below it, outside the triangle.
  const D_POINT beyond[3] = {{2, 0, 0}, {0, -6, 0}, {8, -3, 0}};
  ASSERT_EQ(circle_tangent_3_lines(lines, beyond, t, &c), 1);
  EXPECT_LT(c.y, 0);
  EXPECT_NEAR(c.z, 3, 1e-9);  // the escribed circle beyond the side of length 4: area 6 / (s 6 - 4)
  expect_touching(kinds, lines, 3, t, c);
}

TEST_F(ArcTangentTest, ThreeObjectSolversTouchEveryObject) {
  struct Case {
    std::int32_t kinds[3];
    double objects[9];
    D_POINT picks[3];
  } cases[] = {
      {{3, 3, 3}, {0, 0, 1, 5, 0, 1, 2, 4, 1.5}, {{1, 0, 0}, {4, 0, 0}, {2, 2.5, 0}}},
      {{3, 3, 3}, {0, 0, 1, 3, 0, 1, 6, 0, 1}, {{0, 1, 0}, {3, 1, 0}, {6, 1, 0}}},  // centres in a row
      {{3, 2, 3}, {0, 0, 1, 0, 1, -3, 4, 0, 1}, {{0, 1, 0}, {2, 3, 0}, {4, 1, 0}}},
      {{2, 3, 2}, {0, 1, 0, 3, 5, 1, 0, -1, 10}, {{3, 0, 0}, {3, 4, 0}, {3, 10, 0}}},  // parallel lines
      {{3, 2, 2}, {0, 0, 2, 1, 0, -5, 0, 1, -6}, {{2, 0, 0}, {5, 4, 0}, {3, 6, 0}}},
  };
  for (const Case& k : cases) {
    int lines = 0, circles[3], nc = 0, ls[3], nl = 0;
    for (int i = 0; i < 3; ++i) (k.kinds[i] == 2 ? (ls[nl++] = i, lines++) : (circles[nc++] = i));
    D_POINT t[3], c;
    int ok = 0;
    if (lines == 0) ok = circle_tangent_3_circles(k.objects, k.picks, t, &c);
    if (lines == 1) ok = circle_tangent_line_2_circles(circles[0], circles[1], ls[0], k.objects, k.picks, t, &c);
    if (lines == 2) ok = circle_tangent_2_lines_circle(circles[0], ls[0], ls[1], k.objects, k.picks, t, &c);
    ASSERT_EQ(ok, 1) << k.objects[0] << " " << k.objects[3];
    expect_touching(k.kinds, k.objects, 3, t, c);
  }
}

TEST_F(ArcTangentTest, ConcentricCirclesHaveNoSolution) {
  const double circles[9] = {1, 1, 1, 1, 1, 2, 1, 1, 3};
  const D_POINT picks[3] = {{2, 1, 0}, {3, 1, 0}, {4, 1, 0}};
  D_POINT t[3], c;
  EXPECT_EQ(circle_tangent_3_circles(circles, picks, t, &c), 0);
  EXPECT_EQ(geo_error, GEO_TXT_NO_TANGENT_ARC);
}

TEST_F(ArcTangentTest, EqualScoresGoToTheLaterCandidate) {
  D_POINT out[1] = {{9, 9, 9}}, centre{}, first[1] = {{1, 0, 0}}, second[1] = {{2, 0, 0}};
  double best = -1;
  tan_keep_best(out, &centre, &best, 3, 0, 0, 1, first, 1);
  tan_keep_best(out, &centre, &best, 3, 5, 5, 2, second, 1);
  EXPECT_TRUE(near(centre, {5, 5, 2}, 0));
  EXPECT_TRUE(near(out[0], second[0], 0));
  tan_keep_best(out, &centre, &best, 3.5, 7, 7, 3, first, 1);  // worse: kept out
  EXPECT_EQ(best, 3);
  EXPECT_EQ(centre.z, 2);
}

TEST_F(ArcTangentTest, ArcsFromTheSolutions) {
  // A fillet of radius 1 in the corner of the x and y axes, from the x axis to the y axis.
  const double axes[6] = {0, 1, 0, 1, 0, 0};
  const std::int32_t kinds[2] = {2, 2};
  const D_POINT picks[2] = {{1, 0, 0}, {0, 1, 0}};
  ARC_DATA arc{};
  arc.normal = {0, 0, 1};
  ASSERT_EQ(arc_fillet_2(0, 1, 1, axes, picks, kinds, 1, &arc), 1);
  EXPECT_TRUE(near(arc.centre, {1, 1, 0}, 1e-9));
  EXPECT_TRUE(near(arc.start, {1, 0, 0}, 1e-9));
  EXPECT_TRUE(near(arc.end, {0, 1, 0}, 1e-9));
  EXPECT_NEAR(arc.sweep, -GEO_HALF_PI, 1e-9);  // clockwise, the short way round

  // Through three points; collinear points fail in the three-point circle.
  const D_POINT pts[3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
  ASSERT_EQ(arc_tangent_3(0, 1, 2, nullptr, pts, nullptr, 0, &arc), 1);
  EXPECT_NEAR(arc.radius, 1, 1e-12);
  EXPECT_NEAR(std::fabs(arc.sweep), GEO_PI, 1e-9);
  const D_POINT row[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_EQ(arc_tangent_3(0, 1, 2, nullptr, row, nullptr, 0, &arc), 0);
  EXPECT_EQ(geo_error, GEO_TXT_POINTS_COINCIDE);
}

TEST_F(ArcTangentTest, NonFiniteQuadraticsHaveNoRoot) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double roots[2];
  EXPECT_EQ(num_solve_quadratic(1, nan, 0, roots), 0);
  EXPECT_EQ(num_solve_quadratic(std::numeric_limits<double>::infinity(), 1, 0, roots), 0);
  EXPECT_EQ(num_solve_quadratic(1, 0, -4, roots), 2);
  EXPECT_EQ(roots[0], 2);
}

}  // namespace

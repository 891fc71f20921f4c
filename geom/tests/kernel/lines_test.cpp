/*
 * Checks line, segment, plane and box geometry, along with rounding and polynomial helpers, on
 * inputs small enough to work out by hand. Results are often fed into later calls: the implicit
 * line built from two points is intersected with their bisector and then used to judge a projected
 * foot. Degenerate input such as coincident points, parallel planes or null vectors is tested
 * beside the regular cases. Outputs are preset or saved where a refusal must leave them alone,
 * while some routines do write on refusal, and those values are checked as well.
 */
#include "geom/kernel/lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

class LinesTest : public geo_test::GeoTest {};

TEST_F(LinesTest, ImplicitLines) {
  const D_POINT a = {1, 1, 0}, b = {4, 5, 0}, same = {1, 1, 0};
  double la, lb, lc = 77;
  EXPECT_EQ(line2_from_points(&a, &same, &la, &lb, &lc), 0);
  // The preset 77 shows that coincident points are refused without writing lc.
  EXPECT_EQ(lc, 77);
  ASSERT_EQ(line2_from_points(&a, &b, &la, &lb, &lc), 1);
  // From a to b is (3, 4) with length 5, so the unit normal, to the left of the direction, is
  // (-4/5, 3/5). The constant then follows as 0.8 - 0.6 = 0.2.
  EXPECT_NEAR(la, -0.8, 1e-15);
  EXPECT_NEAR(lb, 0.6, 1e-15);
  EXPECT_NEAR(la * b.x + lb * b.y + lc, 0, 1e-15);

  double ba, bb, bc;
  ASSERT_EQ(line2_perp_bisector(&a, &b, &ba, &bb, &bc), 1);
  const D_POINT mid = {2.5, 3, 0};
  EXPECT_NEAR(ba * mid.x + bb * mid.y + bc, 0, 1e-15);
  EXPECT_NEAR(ba * la + bb * lb, 0, 1e-15);  // at right angles to the line

  D_POINT x;
  // Changing only the constant gives a parallel line, which has no crossing point.
  EXPECT_EQ(line2_intersect(la, lb, lc, la, lb, lc + 1, &x), 0);
  ASSERT_EQ(line2_intersect(la, lb, lc, ba, bb, bc, &x), 1);
  EXPECT_TRUE(near(x, mid, 1e-14));

  const D_POINT p = {4, -3, 9};
  D_POINT foot;
  // The foot is (0.16, -0.12). It is checked by two conditions instead: it lies on the line, and
  // the step from p has no part along the line.
  ASSERT_EQ(pt2_project_on_line(&a, &b, &p, &foot), 1);
  EXPECT_NEAR(la * foot.x + lb * foot.y + lc, 0, 1e-14);
  EXPECT_NEAR((foot.x - p.x) * lb - (foot.y - p.y) * la, 0, 1e-14);  // along the normal
  EXPECT_EQ(pt2_project_on_line(&a, &same, &p, &foot), 0);
}

TEST_F(LinesTest, ParametersOnTheDominantAxis) {
  const D_POINT a = {0, 0, 0}, flat = {4, 1, 0}, steep = {1, 4, 0}, p = {2, 3, 0};
  // The parameter is read off the axis with the larger extent, not by perpendicular projection:
  // 2/4 along x here, and 3/4 along y for the steep segment. A true projection onto flat would
  // give 11/17.
  EXPECT_DOUBLE_EQ(seg2_param_of_point(&a, &flat, &p), 0.5);
  EXPECT_DOUBLE_EQ(seg2_param_of_point(&a, &steep, &p), 0.75);
  EXPECT_EQ(seg2_param_of_point(&a, &a, &p), 0);

  const D_POINT ties = {2, 2, 2};  // x ties with y and z: z decides
  const D_POINT q = {1, 5, 1.5};
  EXPECT_DOUBLE_EQ(seg3_param_of_point(&a, &ties, &q), 0.75);
  const D_POINT xy = {2, 2, 1};  // x ties with y: y decides
  // The parameter is not clamped to the segment: 5/2 lies well past the end.
  EXPECT_DOUBLE_EQ(seg3_param_of_point(&a, &xy, &q), 2.5);
  EXPECT_EQ(seg3_param_of_point(&a, &a, &q), 0);
}

TEST_F(LinesTest, DirectionsCompare) {
  const D_POINT x = {2, 0, 0}, back = {-1, 0, 0}, up = {0, 0, 1}, null = {0, 0, 0}, unit_x = {1, 0, 0};
  // The number after each vector says whether it is taken as unit length already. The result is 1
  // for the same direction, -1 for opposite and 0 otherwise, and a null vector matches here.
  EXPECT_EQ(vec3_direction_compare(&x, 0, &null, 0), 1);
  EXPECT_EQ(vec3_direction_compare(&x, 0, &back, 0), -1);
  EXPECT_EQ(vec3_direction_compare(&x, 0, &unit_x, 1), 1);
  EXPECT_EQ(vec3_direction_compare(&x, 1, &unit_x, 1), 0);  // taken as unit: 2 is not 1
  EXPECT_EQ(vec3_direction_compare(&x, 0, &up, 0), 0);

  D_POINT flat;
  const D_POINT v = {3, 4, 12};
  // With 0 as the first argument z is dropped before normalising: (3, 4, 12) becomes (3, 4) / 5. A
  // vector along z therefore has nothing left, which gives 0 and a zeroed output.
  ASSERT_EQ(vec3_normalize_opt_z(0, &v, &flat), 1);
  EXPECT_TRUE(near(flat, {0.6, 0.8, 0}, 1e-15));
  EXPECT_EQ(vec3_normalize_opt_z(0, &up, &flat), 0);
  EXPECT_TRUE(near(flat, {0, 0, 0}, 0));

  struct Axis {
    D_POINT v;
    int axis;
  } axes[] = {{{3, 1, 1}, 1}, {{1, 1, 1}, 3}, {{1, 2, 2}, 3}, {{-5, 5, 1}, 2}, {{0, -2, 1}, 2}};
  // Magnitudes are compared and a tie goes to the later axis, so (-5, 5, 1) gives 2 and (1, 1, 1)
  // gives 3.
  for (const Axis& c : axes) EXPECT_EQ(vec3_largest_axis(&c.v), c.axis) << c.v;

  const D_POINT b = {0, 1, 0}, c = {0, 0, 1};
  EXPECT_EQ(vec3_det3(&unit_x, &b, &c), 1);
}

TEST_F(LinesTest, SegmentsTrimAndExtend) {
  LINE_DATA s = {{0, 0, 0}, {10, 0, 0}};
  // The first length is cut off at the start and the second added at the end, so 0..10 becomes
  // 2..13.
  ASSERT_EQ(seg3_trim_extend(&s, 2, 3), 1);
  EXPECT_TRUE(near(s.start, {2, 0, 0}, 1e-15));
  EXPECT_TRUE(near(s.end, {13, 0, 0}, 1e-15));
  LINE_DATA gone = {{0, 0, 0}, {10, 0, 0}};
  // Taking 6 from the start and 4 from the end uses up the whole length of 10, and the segment
  // must stay as it was.
  EXPECT_EQ(seg3_trim_extend(&gone, 6, -4), 0);  // nothing would be left
  EXPECT_TRUE(near(gone.end, {10, 0, 0}, 0));
  LINE_DATA null = {{1, 1, 1}, {1, 1, 1}};
  // Coincident ends give no direction to extend along.
  EXPECT_EQ(seg3_trim_extend(&null, 0, 1), 0);

  const RAY3 ray = {{1, 2, 3}, {0, 1, 0}};
  LINE_DATA out;
  ray_to_segment(&ray, 5, &out);
  EXPECT_TRUE(near(out.end, {1, 7, 3}, 0));
}

TEST_F(LinesTest, ClosestPointOfASegment) {
  const LINE_DATA s = {{0, 0, 0}, {10, 0, 0}};
  struct Case {
    D_POINT p, closest;
    double distance;
  } cases[] = {
      {{12, 3, 0}, {10, 0, 0}, std::sqrt(13.0)},  // beyond the end
      {{-1, 0, 1}, {0, 0, 0}, std::sqrt(2.0)},
      {{4, 3, 4}, {4, 0, 0}, 5},
      {{10, 2, 0}, {10, 0, 0}, 2},  // the end itself is inside
  };
  for (const Case& c : cases) {
    D_POINT out;
    // The foot is clamped to the ends: (12, 3, 0) goes to (10, 0, 0), at a distance of sqrt(2² +
    // 3²).
    EXPECT_NEAR(seg3_closest_point(&c.p, &s, &out), c.distance, 1e-15) << c.p;
    EXPECT_TRUE(near(out, c.closest, 1e-15)) << c.p;
  }
  const LINE_DATA null = {{1, 2, 3}, {1, 2, 3}};
  const D_POINT p = {1, 2, 7};
  D_POINT out;
  // A segment without length acts as its start point, so the distance is 7 - 3 = 4.
  EXPECT_EQ(seg3_closest_point(&p, &null, &out), 4);
  EXPECT_TRUE(near(out, null.start, 0));

  RAY3 line;
  const LINE_DATA slant = {{5, 1, 0}, {5, 3, 0}};
  // Here the canonical point is the one nearest the origin and the direction has unit length, so
  // neither depends on where the segment starts along x = 5. A null segment falls back to the x
  // direction.
  line3_canonical(&slant, &line);
  EXPECT_TRUE(near(line.p, {5, 0, 0}, 1e-15));
  EXPECT_TRUE(near(line.v, {0, 1, 0}, 0));
  line3_canonical(&null, &line);
  EXPECT_TRUE(near(line.v, {1, 0, 0}, 0));
}

TEST_F(LinesTest, Boxes) {
  const D_POINT a = {1, 5, -2}, b = {-3, 0, 4};
  D_POINT corner;
  // A set bit takes that coordinate from b: 1 for x and 4 for z. Bit 2 is clear, so y stays 5 from
  // a.
  pt3_pick_coords(&a, &b, 4 | 1, &corner);
  EXPECT_TRUE(near(corner, {-3, 5, 4}, 0));
  D_POINT lo, hi;
  // A null matrix means no transform, and the two corners may come in any order.
  box_transform_bounds(nullptr, &a, &b, &lo, &hi);
  EXPECT_TRUE(near(lo, {-3, 0, -2}, 0));
  EXPECT_TRUE(near(hi, {1, 5, 4}, 0));

  MAT4 m;
  mat4_identity(&m);
  mat4_rotate_axis(&m, 3, 90);
  box_transform_bounds(&m, &a, &b, &lo, &hi);
  // A quarter turn about z sends (x, y) to (-y, x), so y in 0..5 becomes x in -5..0, and x in
  // -3..1 becomes y.
  EXPECT_TRUE(near(lo, {-5, -3, -2}, 1e-14));
  EXPECT_TRUE(near(hi, {0, 1, 4}, 1e-14));
}

TEST_F(LinesTest, Planes) {
  const D_POINT p1 = {0, 0, 2}, p2 = {1, 0, 2}, p3 = {0, 1, 2}, p4 = {2, 0, 2};
  D_POINT n;
  double d;
  // The plane satisfies n · x + d = 0, hence d = -2 for z = 2.
  ASSERT_EQ(plane_from_3_points(&p1, &p2, &p3, &n, &d), 1);
  EXPECT_TRUE(near(n, {0, 0, 1}, 0));
  EXPECT_EQ(d, -2);
  EXPECT_EQ(plane_from_3_points(&p1, &p2, &p4, &n, &d), 0);
  EXPECT_EQ(d, 0);  // the length of the null normal

  const D_POINT up = {0, 0, 1}, along = {1, 0, 0}, slant = {0, 1, 1}, on = {3, 3, 2}, off = {3, 3, 5};
  D_POINT x = {9, 9, 9};
  // For a parallel line, 0 means it lies in the plane and -1 that it misses it.
  EXPECT_EQ(line_plane_intersect(&up, -2, &on, &along, &x), 0);
  EXPECT_EQ(line_plane_intersect(&up, -2, &off, &along, &x), -1);
  EXPECT_TRUE(near(x, {9, 9, 9}, 0));
  ASSERT_EQ(line_plane_intersect(&up, -2, &off, &slant, &x), 1);
  // The point is 3 above the plane and the slanted direction climbs 1 per unit, so the parameter
  // is -3 and y goes from 3 to 0.
  EXPECT_TRUE(near(x, {3, 0, 2}, 1e-15));
  // Input that is not finite is refused as no point, the output untouched.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const D_POINT nan_dir = {0, nan, 1}, inf_point = {3, inf, 5}, nan_normal = {0, 0, nan};
  const D_POINT before = x;
  EXPECT_EQ(line_plane_intersect(&up, -2, &off, &nan_dir, &x), -1);
  EXPECT_EQ(line_plane_intersect(&up, -2, &inf_point, &slant, &x), -1);
  EXPECT_EQ(line_plane_intersect(&nan_normal, -2, &off, &slant, &x), -1);
  EXPECT_EQ(line_plane_intersect(&up, nan, &off, &slant, &x), -1);
  EXPECT_TRUE(near(x, before, 0));

  D_POINT foot;
  // The value returned is the distance from the foot to p1, the plane's given point, not the
  // height above the plane, which is 3.
  EXPECT_DOUBLE_EQ(pt_project_on_plane(&off, &up, &p1, &foot), std::hypot(3, 3));
  EXPECT_TRUE(near(foot, {3, 3, 2}, 0));
  EXPECT_EQ(plane_signed_distance(&up, &off, -2), 3);
  EXPECT_EQ(plane_offset(&up, &off), -5);

  const D_POINT nx = {1, 0, 0}, ny = {0, 1, 0};
  ASSERT_EQ(planes3_intersect(&nx, -1, &ny, -2, &up, -3, &x), 1);
  EXPECT_TRUE(near(x, {1, 2, 3}, 1e-15));
  EXPECT_EQ(planes3_intersect(&nx, -1, &nx, -2, &up, -3, &x), 0);
  RAY3 line;
  ASSERT_EQ(planes2_intersect_line(&nx, -1, &ny, -2, &line), 1);
  // Of the points on the common line the one with z = 0 is expected, and the direction is the
  // cross product of the normals in argument order.
  EXPECT_TRUE(near(line.p, {1, 2, 0}, 1e-15));
  EXPECT_TRUE(near(line.v, {0, 0, 1}, 0));
  EXPECT_EQ(planes2_intersect_line(&nx, -1, &nx, -2, &line), 0);
}

TEST_F(LinesTest, RoundingToAStep) {
  struct Case {
    double value, step, result;
  } cases[] = {
      {-2.5, 1, -3}, {2.5, 1, 3}, {2.7, -1, 2}, {-2.7, -1, -2}, {1.23456, 1e-21, 1.23456}, {7.4, 5, 5},
      {7.5, 5, 10}, {0, 3, 0}, {0.26, 0.25, 0.25},
  };
  // A positive step rounds to the nearest multiple with halves away from zero: 7.5 / 5 = 1.5 gives
  // 10. A negative step cuts towards zero, so -2.7 gives -2. The step 1e-21 leaves the value as it
  // is.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(num_round_to_step(c.value, c.step), c.result) << c.value << " " << c.step;
  double lo, hi;
  num_order_pair(3, -1, &lo, &hi);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 3);
}

TEST_F(LinesTest, QuadraticRoots) {
  struct Case {
    double a, b, c;
    int count;
    double r0, r1;
  } cases[] = {
      {0, 0, 5, 0, 0, 0}, {1, -2, 1, 1, 1, 0},   {1, 0, -1, 2, 1, -1},     {0, 2, 4, 1, -2, 0},
      {1, 0, 1, 0, 0, 0}, {2, -6, 4, 2, 2, 1},   {1, -2, 1 - 1e-15, 1, 1, 0},  // a near tangent: one root
  };
  for (const Case& c : cases) {
    double roots[2] = {99, 99};
    // The larger root comes first, a double root is counted once, and a = 0 falls back to the
    // linear equation. In the near tangent the exact roots are about 1 ± 3.2e-8, yet one root at 1
    // is expected.
    ASSERT_EQ(num_solve_quadratic(c.a, c.b, c.c, roots), c.count) << c.a << " " << c.b << " " << c.c;
    if (c.count > 0) {
      EXPECT_NEAR(roots[0], c.r0, 1e-12);
    }
    if (c.count > 1) {
      EXPECT_NEAR(roots[1], c.r1, 1e-12);
    }
  }
  const double coeffs[] = {1, -2, 0, 3};
  // Coefficients run from the constant upwards and the second argument is the degree: 1 - 2·2 +
  // 0·4 + 3·8 = 21. A negative degree gives 0.
  EXPECT_EQ(num_polynomial(2, 3, coeffs), 1 - 4 + 24);
  EXPECT_EQ(num_polynomial(2, 0, coeffs), 1);
  EXPECT_EQ(num_polynomial(2, -1, coeffs), 0);
}

}  // namespace

/*
 * Checks the intersection of points, segments, circles and arcs in space, and the plane routines
 * geo2d_*, against results worked out by hand. Most tests call geo_intersect_pair, which takes a
 * kind, a data pointer and a bounded flag for each element; others call the routine for one
 * pairing directly. A space routine answers in three places: the result, count_ and geo_error.
 * Result 1 with count_ 0 means usable elements that do not meet, while result 0 means the input
 * was refused. Calls within a test share pts_ and count_, so each answer is checked before the
 * next call.
 */
#include "geom/curves/intersect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geom/kernel/geo_errors.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;
// Where the unit circle meets the line at height 0.5: sqrt(1 - 0.25), about 0.866.
const double HALF_SQRT3 = std::sqrt(3.0) / 2;

class IntersectTest : public geo_test::GeoTest {
 protected:
  // The starting values match no expected answer, so a routine that leaves its outputs unwritten
  // is noticed.
  D_POINT pts_[2] = {{9, 9, 9}, {9, 9, 9}};
  std::int16_t count_ = -1;
};

// A horizontal arc of radius r about c from start_angle over sweep.
ARC_DATA arc_xy(D_POINT c, double r, double start_angle, double sweep) {
  // The end points are computed from the same angles that are stored, so the two descriptions of
  // the arc agree. Angles are in radians, and a positive sweep runs counterclockwise seen from +z.
  ARC_DATA a;
  a.radius = r;
  a.normal = {0, 0, 1};
  a.centre = c;
  a.start = {c.x + r * std::cos(start_angle), c.y + r * std::sin(start_angle), c.z};
  a.end = {c.x + r * std::cos(start_angle + sweep), c.y + r * std::sin(start_angle + sweep), c.z};
  a.start_angle = start_angle;
  a.sweep = sweep;
  return a;
}

TEST_F(IntersectTest, SegmentsInSpace) {
  const LINE_DATA a = {{0, 0, 0}, {2, 2, 0}}, b = {{0, 2, 0}, {2, 0, 0}};
  ASSERT_EQ(geo_intersect_pair(GEO_KIND_LINE, &a, 1, GEO_KIND_LINE, &b, 1, pts_, &count_), 1);
  ASSERT_EQ(count_, 1);
  EXPECT_TRUE(near(pts_[0], {1, 1, 0}, 1e-15));

  // This segment starts at (3, 1) and misses the first one, but its line x + y = 4 passes through
  // (2, 2). With its bounded flag at 0 that point is found, and being the very end of the first
  // segment it still counts as on it.
  const LINE_DATA c = {{3, 1, 0}, {4, 0, 0}};
  ASSERT_EQ(geo_segments_intersect3d(&a, 1, &c, 1, pts_, &count_), 1);
  EXPECT_EQ(count_, 0);
  EXPECT_EQ(geo_error, GEO_TXT_NO_INTERSECTION);
  ASSERT_EQ(geo_segments_intersect3d(&a, 1, &c, 0, pts_, &count_), 1);
  ASSERT_EQ(count_, 1);
  EXPECT_TRUE(near(pts_[0], {2, 2, 0}, 1e-15));

  // Out of the coordinate planes: the third coordinate comes back from the plane.
  const LINE_DATA d = {{0, 0, 0}, {2, 2, 2}}, e = {{0, 2, 2}, {2, 0, 0}};
  ASSERT_EQ(geo_segments_intersect3d(&d, 1, &e, 1, pts_, &count_), 1);
  ASSERT_EQ(count_, 1);
  EXPECT_TRUE(near(pts_[0], {1, 1, 1}, 1e-15));
}

TEST_F(IntersectTest, SegmentsThatCannotMeet) {
  struct Case {
    LINE_DATA other;
    int result;
    std::int32_t error;
  } cases[] = {
      {{{0, 1, 1}, {1, 1, 2}}, 1, GEO_TXT_NOT_COPLANAR},
      {{{2, 0, 0}, {3, 0, 0}}, 1, GEO_TXT_COLLINEAR},
      {{{2, 0, 0}, {2, 0, 0}}, 0, GEO_TXT_NULL_LINE},  // a null segment on the line
      {{{0, 1, 0}, {1, 1, 0}}, 1, GEO_TXT_NO_INTERSECTION},  // parallel in one plane
  };
  // Each case is set against this segment from 0 to 1 on the x axis. The one from (0, 1, 1) to (1,
  // 1, 2) shares no plane with it, and the one from 2 to 3 lies on the same line beyond its end.
  // Only the null segment gives result 0; the others are valid input without a common point.
  const LINE_DATA x = {{0, 0, 0}, {1, 0, 0}};
  for (const Case& c : cases) {
    // Reset so that an error left by the case before cannot satisfy this one.
    geo_error = 0;
    EXPECT_EQ(geo_segments_intersect3d(&x, 1, &c.other, 1, pts_, &count_), c.result) << c.other.start;
    EXPECT_EQ(count_, 0) << c.other.start;
    EXPECT_EQ(geo_error, c.error) << c.other.start;
  }
  // The same check for the first argument: a segment without length is refused on either side.
  const LINE_DATA null = {{1, 1, 1}, {1, 1, 1}};
  EXPECT_EQ(geo_segments_intersect3d(&null, 1, &x, 1, pts_, &count_), 0);
  EXPECT_EQ(geo_error, GEO_TXT_NULL_LINE);
}

TEST_F(IntersectTest, LongLinesFromRays) {
  // A ray is a point and a direction. The second goes up from (5, -3) and crosses the x axis at 5;
  // the last crosses it at -5, behind the start of the first.
  const RAY3 a = {{0, 0, 0}, {1, 0, 0}}, b = {{5, -3, 0}, {0, 1, 0}}, behind = {{-5, -3, 0}, {0, 1, 0}};
  D_POINT x;
  ASSERT_EQ(line3_intersect(&a, &b, &x), 1);
  EXPECT_TRUE(near(x, {5, 0, 0}, 1e-12));
  EXPECT_EQ(line3_intersect(&a, &behind, &x), 0);  // the ray's line starts at its point
}

TEST_F(IntersectTest, LineAndCircleInItsPlane) {
  const CIRCLE_DATA circle = {1, {0, 0, 1}, {0, 0, 0}};
  // At height 1 the two crossings fall together and are reported as one point.
  const LINE_DATA tangent = {{-5, 1, 0}, {5, 1, 0}};
  ASSERT_EQ(geo_intersect_pair(GEO_KIND_LINE, &tangent, 1, GEO_KIND_CIRCLE, &circle, 1, pts_, &count_), 1);
  ASSERT_EQ(count_, 1);
  EXPECT_TRUE(near(pts_[0], {0, 1, 0}, 1e-15));

  const LINE_DATA half = {{-5, 0.5, 0}, {5, 0.5, 0}};
  // The circle comes first here, and the order of the points is part of the check: the one with
  // the greater x leads, although the line runs from left to right.
  ASSERT_EQ(geo_intersect_pair(GEO_KIND_CIRCLE, &circle, 0, GEO_KIND_LINE, &half, 1, pts_, &count_), 1);
  ASSERT_EQ(count_, 2);
  EXPECT_TRUE(near(pts_[0], {HALF_SQRT3, 0.5, 0}, 1e-15));
  EXPECT_TRUE(near(pts_[1], {-HALF_SQRT3, 0.5, 0}, 1e-15));

  // Bounds: a segment reaching only the right point, and an arc over the left half.
  const LINE_DATA right = {{0, 0.5, 0}, {5, 0.5, 0}};
  ASSERT_EQ(geo_segment_circle3d(&right, 1, &circle, 0, pts_, &count_), 1);
  ASSERT_EQ(count_, 1);
  EXPECT_TRUE(near(pts_[0], {HALF_SQRT3, 0.5, 0}, 1e-15));
  // From a quarter turn over half a turn, the arc covers x from 0 down to -1, so only the left
  // crossing remains.
  const ARC_DATA left = arc_xy({0, 0, 0}, 1, GEO_HALF_PI, GEO_PI);
  ASSERT_EQ(geo_segment_circle3d(&half, 1, &left, 1, pts_, &count_), 1);
  ASSERT_EQ(count_, 1);
  EXPECT_TRUE(near(pts_[0], {-HALF_SQRT3, 0.5, 0}, 1e-15));

  // The line is unbounded here, so it is the distance 2 from the centre that rules out a crossing,
  // not the ends.
  const LINE_DATA apart = {{-5, 2, 0}, {5, 2, 0}};
  ASSERT_EQ(geo_segment_circle3d(&apart, 0, &circle, 0, pts_, &count_), 1);
  EXPECT_EQ(count_, 0);
}

TEST_F(IntersectTest, LinePiercingACirclesPlane) {
  // The normal has length 2: its direction sets the plane, and it need not be a unit vector.
  const CIRCLE_DATA circle = {1, {0, 0, 2}, {0, 0, 0}};
  const LINE_DATA through_centre = {{0, 0, -1}, {0, 0, 1}};
  ASSERT_EQ(geo_segment_circle3d(&through_centre, 1, &circle, 0, pts_, &count_), 1);
  EXPECT_EQ(count_, 0);  // the centre is not on the circle
  const LINE_DATA through_rim = {{1, 0, -1}, {1, 0, 1}};
  ASSERT_EQ(geo_segment_circle3d(&through_rim, 1, &circle, 0, pts_, &count_), 1);
  ASSERT_EQ(count_, 1);
  EXPECT_TRUE(near(pts_[0], {1, 0, 0}, 1e-15));
  // On the same line as the one before, but it runs from z 1 to z 3 and ends above the plane z 0.
  const LINE_DATA short_of_it = {{1, 0, 1}, {1, 0, 3}};
  ASSERT_EQ(geo_segment_circle3d(&short_of_it, 1, &circle, 0, pts_, &count_), 1);
  EXPECT_EQ(count_, 0);
  const LINE_DATA above = {{-5, 0, 1}, {5, 0, 1}};  // parallel to the plane
  ASSERT_EQ(geo_segment_circle3d(&above, 1, &circle, 0, pts_, &count_), 1);
  EXPECT_EQ(count_, 0);
}

TEST_F(IntersectTest, UnusableElements) {
  const CIRCLE_DATA tiny = {1e-8, {0, 0, 1}, {0, 0, 0}};
  const LINE_DATA line = {{-1, 0, 0}, {1, 0, 0}}, null = {{0, 0, 0}, {0, 0, 0}};
  const CIRCLE_DATA circle = {1, {0, 0, 1}, {0, 0, 0}};
  // The sweep says a quarter turn while start and end coincide, so the arc contradicts itself and
  // is refused for its shape, not its radius.
  ARC_DATA closed_short = arc_xy({0, 0, 0}, 1, 0, GEO_HALF_PI);
  closed_short.end = closed_short.start;

  EXPECT_EQ(geo_intersect_pair(GEO_KIND_LINE, &line, 1, GEO_KIND_CIRCLE, &tiny, 0, pts_, &count_), 0);
  EXPECT_EQ(geo_error, GEO_TXT_ARC_RADIUS);
  EXPECT_EQ(geo_intersect_pair(GEO_KIND_LINE, &null, 1, GEO_KIND_CIRCLE, &circle, 0, pts_, &count_), 0);
  EXPECT_EQ(geo_error, GEO_TXT_NULL_LINE);
  EXPECT_EQ(geo_intersect_pair(GEO_KIND_ARC, &closed_short, 1, GEO_KIND_CIRCLE, &circle, 0, pts_, &count_), 0);
  EXPECT_EQ(geo_error, GEO_TXT_ARC_SHAPE);
  // A kind outside the known ones is refused in either position. The data pointer is a valid line
  // in both calls, so the kind alone causes the refusal.
  for (int k : {0, 5}) {
    geo_error = 0;
    EXPECT_EQ(geo_intersect_pair(k, &line, 1, GEO_KIND_LINE, &line, 1, pts_, &count_), 0);
    EXPECT_EQ(geo_error, GEO_TXT_BAD_KIND);
    geo_error = 0;
    EXPECT_EQ(geo_intersect_pair(GEO_KIND_LINE, &line, 1, k, &line, 1, pts_, &count_), 0);
    EXPECT_EQ(geo_error, GEO_TXT_BAD_KIND);
    EXPECT_EQ(count_, 0);
  }
}

// A coordinate, radius or angle that is NaN or infinite is refused, never
// answered with points: each pair below meets once the bad value is replaced.
TEST_F(IntersectTest, InputThatIsNotFiniteIsRefused) {
  for (const double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    const LINE_DATA across = {{-2, 0, 0}, {2, 0, 0}};
    LINE_DATA up = {{0, -2, 0}, {0, 2, 0}};
    up.end.y = bad;
    // Each copy gets exactly one bad field, so a failing case points at the field that was let
    // through.
    CIRCLE_DATA circle = {1, {0, 0, 1}, {0, 0, 0}}, bad_centre = circle, bad_radius = circle, bad_normal = circle;
    bad_centre.centre.x = bad;
    bad_radius.radius = bad;
    bad_normal.normal.z = bad;
    const CIRCLE_DATA other = {1, {0, 0, 1}, {1, 0, 0}};
    ARC_DATA arc = arc_xy({1, 0, 0}, 1, 0, GEO_PI);
    arc.sweep = bad;
    D_POINT point = {0, 0, 0};
    point.x = bad;
    struct Case {
      const char* what;
      // The data is passed untyped, so the kind beside each pointer has to name the struct it
      // really points to.
      int kind1;
      const void* data1;
      int bounded1;
      int kind2;
      const void* data2;
      int bounded2;
    } cases[] = {
        {"two lines", GEO_KIND_LINE, &across, 1, GEO_KIND_LINE, &up, 1},
        {"line and circle centre", GEO_KIND_LINE, &across, 1, GEO_KIND_CIRCLE, &bad_centre, 0},
        {"circle radius and line", GEO_KIND_CIRCLE, &bad_radius, 0, GEO_KIND_LINE, &across, 1},
        {"line and circle normal", GEO_KIND_LINE, &across, 0, GEO_KIND_CIRCLE, &bad_normal, 0},
        {"two circles", GEO_KIND_CIRCLE, &other, 0, GEO_KIND_CIRCLE, &bad_centre, 0},
        {"arc sweep and circle", GEO_KIND_ARC, &arc, 1, GEO_KIND_CIRCLE, &circle, 0},
        {"point and line", GEO_KIND_POINT, &point, 0, GEO_KIND_LINE, &across, 0},
        {"circle and point", GEO_KIND_CIRCLE, &circle, 0, GEO_KIND_POINT, &point, 0},
    };
    for (const Case& c : cases) {
      geo_error = 0;
      // Set to -1 so that the check for 0 below shows the refused call wrote the count itself.
      count_ = -1;
      EXPECT_EQ(geo_intersect_pair(c.kind1, c.data1, c.bounded1, c.kind2, c.data2, c.bounded2, pts_, &count_), 0)
          << c.what << " " << bad;
      EXPECT_EQ(count_, 0) << c.what;
      // The code is the same as for finite elements that miss each other; only the result, 0 here
      // and 1 there, tells the two apart.
      EXPECT_EQ(geo_error, GEO_TXT_NO_INTERSECTION) << c.what;
    }
    // The routines below are called directly, without geo_intersect_pair in front, so they have to
    // turn down the bad value by themselves.
    const RAY3 x = {{-1, 0, 0}, {1, 0, 0}}, y = {{0, -1, 0}, {0, bad, 0}};
    D_POINT out[2];
    EXPECT_EQ(line3_intersect(&x, &y, out), 0) << bad;
    EXPECT_EQ(geo2d_line_line_intersect(&across, &up, out), 0) << bad;
    EXPECT_EQ(geo2d_line_circle_intersect(0, 1, bad, 0, 0, 1, out), 0) << bad;
    EXPECT_EQ(geo2d_circle_circle_intersect(0, 0, 1, bad, 0, 1, out), 0) << bad;
  }
}

TEST_F(IntersectTest, CirclesInOnePlane) {
  const CIRCLE_DATA a = {1, {0, 0, 1}, {0, 0, 0}};
  // The normal points the other way and has length 3, yet this is the same circle. Equal circles
  // share endless points, so none is returned and the error says why.
  const CIRCLE_DATA same = {1, {0, 0, -3}, {0, 0, 0}};
  ASSERT_EQ(geo_intersect_pair(GEO_KIND_CIRCLE, &a, 0, GEO_KIND_CIRCLE, &same, 0, pts_, &count_), 1);
  EXPECT_EQ(count_, 0);
  EXPECT_EQ(geo_error, GEO_TXT_SAME_CIRCLES);

  const CIRCLE_DATA b = {1, {0, 0, 1}, {1, 0, 0}};
  ASSERT_EQ(geo_circles3d(&a, 0, &b, 0, pts_, &count_), 1);
  ASSERT_EQ(count_, 2);
  EXPECT_NEAR(pts_[0].x, 0.5, 1e-15);
  // Which of the two points comes first is left open: only the size of y and the opposite signs
  // are checked.
  EXPECT_NEAR(std::fabs(pts_[0].y), HALF_SQRT3, 1e-15);
  EXPECT_NEAR(pts_[0].y, -pts_[1].y, 1e-15);

  // The centres of the touching pair are 2 apart, the sum of the radii, which gives one point. The
  // small circle reaches at most 0.1 + 0.2 = 0.3 from the origin and stays inside the first.
  const CIRCLE_DATA touching = {1, {0, 0, 1}, {2, 0, 0}}, inside = {0.2, {0, 0, 1}, {0.1, 0, 0}};
  ASSERT_EQ(geo_circles3d(&a, 0, &touching, 0, pts_, &count_), 1);
  ASSERT_EQ(count_, 1);
  EXPECT_TRUE(near(pts_[0], {1, 0, 0}, 1e-15));
  ASSERT_EQ(geo_circles3d(&a, 0, &inside, 0, pts_, &count_), 1);
  EXPECT_EQ(count_, 0);
  // Seen from above this circle would cross the first, but it lies one unit higher in a parallel
  // plane.
  const CIRCLE_DATA higher = {1, {0, 0, 1}, {1, 0, 1}};
  ASSERT_EQ(geo_circles3d(&a, 0, &higher, 0, pts_, &count_), 1);
  EXPECT_EQ(count_, 0);

  // The upper half of the first as an arc keeps only the upper point; the
  // lower half of the second keeps none of the upper.
  const ARC_DATA upper = arc_xy({0, 0, 0}, 1, 0, GEO_PI);
  ASSERT_EQ(geo_circles3d(&upper, 1, &b, 0, pts_, &count_), 1);
  ASSERT_EQ(count_, 1);
  EXPECT_TRUE(near(pts_[0], {0.5, HALF_SQRT3, 0}, 1e-15));
  const ARC_DATA lower_b = arc_xy({1, 0, 0}, 1, GEO_PI, GEO_PI);
  ASSERT_EQ(geo_circles3d(&upper, 1, &lower_b, 1, pts_, &count_), 1);
  EXPECT_EQ(count_, 0);
}

TEST_F(IntersectTest, CirclesInCrossingPlanes) {
  const CIRCLE_DATA flat = {1, {0, 0, 1}, {0, 0, 0}};
  const CIRCLE_DATA upright = {1, {0, 1, 0}, {0, 0, 0}};  // the xz plane: meets flat at (±1, 0, 0)
  ASSERT_EQ(geo_intersect_pair(GEO_KIND_CIRCLE, &flat, 0, GEO_KIND_CIRCLE, &upright, 0, pts_, &count_), 1);
  ASSERT_EQ(count_, 2);
  EXPECT_NEAR(std::fabs(pts_[0].x), 1, 1e-15);
  EXPECT_NEAR(pts_[0].x, -pts_[1].x, 1e-15);
  EXPECT_NEAR(pts_[0].y, 0, 1e-15);
  EXPECT_NEAR(pts_[0].z, 0, 1e-15);
  const CIRCLE_DATA small = {0.5, {0, 1, 0}, {0, 0, 0}};  // its plane cuts flat, but it does not reach the rim
  ASSERT_EQ(geo_circles3d(&flat, 0, &small, 0, pts_, &count_), 1);
  EXPECT_EQ(count_, 0);
}

TEST_F(IntersectTest, PointAgainstElements) {
  const ARC_DATA upper = arc_xy({0, 0, 0}, 1, 0, GEO_PI);
  // The second point is on the full circle but at three quarters of a turn, outside the arc's half
  // turn. It is found only when the bounded flag is 0, which treats the arc as its whole circle.
  const D_POINT on_arc = {0, 1, 0}, on_circle_only = {0, -1, 0};
  ASSERT_EQ(geo_intersect_pair(GEO_KIND_POINT, &on_arc, 0, GEO_KIND_ARC, &upper, 1, pts_, &count_), 1);
  ASSERT_EQ(count_, 1);
  // Tolerance 0: the answer must equal the given point exactly, not a recomputed projection.
  EXPECT_TRUE(near(pts_[0], on_arc, 0));
  ASSERT_EQ(geo_intersect_pair(GEO_KIND_ARC, &upper, 1, GEO_KIND_POINT, &on_circle_only, 0, pts_, &count_), 1);
  EXPECT_EQ(count_, 0);
  ASSERT_EQ(geo_intersect_pair(GEO_KIND_ARC, &upper, 0, GEO_KIND_POINT, &on_circle_only, 0, pts_, &count_), 1);
  EXPECT_EQ(count_, 1);
  const LINE_DATA line = {{0, 0, 0}, {1, 0, 0}};
  // It lies on the line of the segment but past its end at x 1, so the bounded flag alone decides
  // the count.
  const D_POINT beyond = {3, 0, 0};
  ASSERT_EQ(geo_point_on_elem(&beyond, GEO_KIND_LINE, &line, 1, pts_, &count_), 1);
  EXPECT_EQ(count_, 0);
  ASSERT_EQ(geo_point_on_elem(&beyond, GEO_KIND_LINE, &line, 0, pts_, &count_), 1);
  EXPECT_EQ(count_, 1);
}

TEST_F(IntersectTest, PlaneCases) {
  D_POINT out[2];
  // The first three numbers are a, b and c of the line ax + by + c = 0, then come the centre and
  // the radius. This line is y = 3 and passes above a circle of radius 2.
  EXPECT_EQ(geo2d_line_circle_intersect(0, 1, -3, 0, 0, 2, out), 0);
  // Taken exactly, this line would cut the circle at two points about 9e-4 apart. Within the
  // tolerance it counts as tangent, and the one point returned lies on the line, at 2 - 5e-8.
  EXPECT_EQ(geo2d_line_circle_intersect(0, 1, -2 + 5e-8, 0, 0, 2, out), 1);  // tangent within the tolerance
  EXPECT_TRUE(near(out[0], {0, 2 - 5e-8, 0}, 1e-15));
  // Three ways to miss: centres 3 apart with radii 1 and 1, a circle wholly inside the larger one
  // since 0.5 + 1 is below 3, and centres so close that they count as the same with radii 1 and 2.
  EXPECT_EQ(geo2d_circle_circle_intersect(0, 0, 1, 3, 0, 1, out), 0);
  EXPECT_EQ(geo2d_circle_circle_intersect(0, 0, 3, 0.5, 0, 1, out), 0);
  EXPECT_EQ(geo2d_circle_circle_intersect(0, 0, 1, 1e-8, 0, 2, out), 0);
  EXPECT_EQ(geo_error, 0);  // concentric but not equal
  // The first two lines are y = x and y = 4 - x. They meet at (2, 2), beyond both segments, so the
  // plane routine works on unbounded lines. The third, y = x + 1, is parallel to the first.
  const LINE_DATA a = {{0, 0, 0}, {1, 1, 0}}, b = {{0, 4, 0}, {1, 3, 0}}, c = {{0, 1, 0}, {1, 2, 0}};
  ASSERT_EQ(geo2d_line_line_intersect(&a, &b, out), 1);
  EXPECT_TRUE(near(out[0], {2, 2, 0}, 1e-15));
  EXPECT_EQ(geo2d_line_line_intersect(&a, &c, out), 0);
}

}  // namespace

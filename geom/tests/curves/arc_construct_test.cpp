/*
 * Checks the arc constructors and the plane helpers for lines and circles on figures small enough
 * to solve by hand. A test makes a call, requires its answer, and then compares centre, end,
 * radius or sweep, or the code left in geo_error after a refusal. The arc tests share one record
 * that successive calls refill, so its checks must stand before the next call. Lines are given as
 * a, b, c of ax + by + c = 0, circles as centre x, y and radius.
 */
#include "geom/curves/arc_construct.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geom/kernel/lines.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near_xy;
constexpr double kPi = 3.141592653589793;

class ArcConstructTest : public geo_test::GeoTest {
 protected:
  ARC_DATA arc_{};
  // Every success: a positive radius, the start angle in [0, 2π), the end on
  // the circle at start angle + sweep.
  static void expect_consistent(const ARC_DATA& a) {
    EXPECT_GT(a.radius, 0);
    EXPECT_GE(a.start_angle, 0);
    EXPECT_LT(a.start_angle, GEO_TWO_PI);
    // The end is recomputed from centre, radius and angles, so a constructor that stores an end
    // not matching its sweep fails here.
    const D_POINT e{a.centre.x + a.radius * std::cos(a.start_angle + a.sweep),
                    a.centre.y + a.radius * std::sin(a.start_angle + a.sweep), 0};
    EXPECT_TRUE(near_xy(a.end, e, 1e-9));
  }
};

TEST_F(ArcConstructTest, AboutACentre) {
  const D_POINT o{0, 0, 0}, s{1, 0, 0}, up{0, 1, 0};
  ASSERT_EQ(arc_from_centre(&s, &up, &o, 1, 0, 0, &arc_), 1);
  EXPECT_DOUBLE_EQ(arc_.start_angle, 0);
  EXPECT_NEAR(arc_.sweep, kPi / 2, 1e-12);
  // The last argument asks for the clockwise way round: the end a quarter turn ahead is then
  // reached by 90 - 360 = -270 degrees.
  ASSERT_EQ(arc_from_centre(&s, &up, &o, 1, 0, 1, &arc_), 1);
  EXPECT_NEAR(arc_.sweep, -3 * kPi / 2, 1e-12);
  expect_consistent(arc_);
  // Equal ends: a full turn whatever the direction.
  ASSERT_EQ(arc_from_centre(&s, &s, &o, 1, 0, 1, &arc_), 1);
  EXPECT_DOUBLE_EQ(arc_.sweep, GEO_TWO_PI);
  EXPECT_TRUE(near_xy(arc_.end, s));
  // A loose end is pulled onto the circle.
  const D_POINT far{0, 5, 0};
  // (0, 5) lies on the same ray from the centre as (0, 1), so only its distance is corrected and
  // the angle stays.
  ASSERT_EQ(arc_from_centre(&s, &far, &o, 0, 0, 0, &arc_), 1);
  EXPECT_TRUE(near_xy(arc_.end, up));
  // Failures.
  EXPECT_EQ(arc_from_centre(&o, &up, &o, 1, 0, 0, &arc_), 0);
  EXPECT_EQ(geo_error, 13179);
  EXPECT_EQ(arc_from_centre(&s, &o, &o, 0, 0, 0, &arc_), 0);
  EXPECT_EQ(geo_error, 13180);
}

TEST_F(ArcConstructTest, CentreAndSweep) {
  const D_POINT o{0, 0, 0}, s{1, 0, 0};
  // 7 radians is more than a full turn (about 6.283) and is cut to one turn, not wrapped to about
  // 0.717.
  ASSERT_EQ(arc_from_centre_angle(&s, &o, 7, &arc_), 1);
  EXPECT_DOUBLE_EQ(arc_.sweep, GEO_TWO_PI);
  ASSERT_EQ(arc_from_centre_angle(&s, &o, -GEO_TWO_PI, &arc_), 1);  // a full clockwise circle
  EXPECT_DOUBLE_EQ(arc_.sweep, -GEO_TWO_PI);
  EXPECT_TRUE(near_xy(arc_.end, s));
  ASSERT_EQ(arc_from_centre_angle(&s, &o, kPi / 2, &arc_), 1);
  expect_consistent(arc_);
  // A sweep this close to zero is refused, not rounded to an empty arc or taken as a full circle.
  EXPECT_EQ(arc_from_centre_angle(&s, &o, 1e-9, &arc_), 0);
  EXPECT_EQ(geo_error, 12538);
  EXPECT_EQ(arc_from_centre_angle(&o, &o, 1, &arc_), 0);
  EXPECT_EQ(geo_error, 13179);
}

TEST_F(ArcConstructTest, CentreAndChord) {
  const D_POINT o{0, 0, 0}, s{1, 0, 0};
  // A sweep w on radius r has the chord 2 r sin(w / 2); for 90 degrees on radius 1 that is 1.414.
  const double chord = std::sqrt(2.0);  // a quarter turn either way
  // The sign of the chord chooses between the short and the long arc. With -1.414
  // counter-clockwise the arc runs 270 degrees to (0, -1), and clockwise it runs -270 degrees to
  // (0, 1).
  struct Case {
    double chord;
    int clockwise;
    D_POINT end;
  } cases[] = {{chord, 0, {0, 1, 0}}, {chord, 1, {0, -1, 0}}, {-chord, 0, {0, -1, 0}}, {-chord, 1, {0, 1, 0}}};
  for (const Case& c : cases) {
    ASSERT_EQ(arc_from_centre_chord(&s, &o, c.chord, c.clockwise, &arc_), 1) << c.chord << " " << c.clockwise;
    EXPECT_TRUE(near_xy(arc_.end, c.end)) << c.chord << " " << c.clockwise;
    EXPECT_EQ(arc_.sweep < 0, c.clockwise != 0);
    expect_consistent(arc_);
  }
  ASSERT_EQ(arc_from_centre_chord(&s, &o, 2, 0, &arc_), 1);  // the diameter: one point
  EXPECT_TRUE(near_xy(arc_.end, {-1, 0, 0}));
  // A zero chord means that the end falls on the start, which is read as the full circle and not
  // as an empty arc.
  ASSERT_EQ(arc_from_centre_chord(&s, &o, 0, 0, &arc_), 1);
  EXPECT_DOUBLE_EQ(arc_.sweep, GEO_TWO_PI);
  // No chord of a unit circle is longer than its diameter of 2.
  EXPECT_EQ(arc_from_centre_chord(&s, &o, 2.5, 0, &arc_), 0);
  EXPECT_EQ(geo_error, 13187);
  // A start on the centre is reported as 13180 here, where the two constructors tested above give
  // 13179.
  EXPECT_EQ(arc_from_centre_chord(&o, &o, 1, 0, &arc_), 0);
  EXPECT_EQ(geo_error, 13180);
}

TEST_F(ArcConstructTest, EndsAndRadiusChooseTheSideBySignAndDirection) {
  const D_POINT s{0, 0, 0}, e{2, 0, 0};
  ASSERT_EQ(arc_from_ends_radius(&s, &e, 0.5, 0, &arc_), 1);  // too short: the half circle
  EXPECT_DOUBLE_EQ(arc_.radius, 1);
  EXPECT_TRUE(near_xy(arc_.centre, {1, 0, 0}));
  // The four pairs of radius sign and direction, ordered so that the first two share a centre and
  // the last two share the mirrored one.
  struct Case {
    double radius;
    int clockwise;
  } cases[] = {{1.25, 0}, {-1.25, 1}, {-1.25, 0}, {1.25, 1}};
  double side[4];
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(arc_from_ends_radius(&s, &e, cases[i].radius, cases[i].clockwise, &arc_), 1);
    EXPECT_DOUBLE_EQ(arc_.radius, 1.25);
    EXPECT_NEAR(arc_.centre.x, 1, 1e-12);
    // Half the chord is 1, so the centre stands sqrt(1.25² - 1²) = 0.75 away from it, on one side
    // or the other.
    EXPECT_NEAR(std::fabs(arc_.centre.y), 0.75, 1e-12);
    EXPECT_TRUE(near_xy(arc_.end, e));
    expect_consistent(arc_);
    side[i] = arc_.centre.y;
  }
  // Changing both the sign and the direction keeps the centre; changing one of them mirrors it
  // across the chord. The test fixes this relation but not which side is the positive one.
  EXPECT_EQ(side[0], side[1]);
  EXPECT_EQ(side[2], side[3]);
  EXPECT_EQ(side[0], -side[2]);
  EXPECT_EQ(arc_from_ends_radius(&s, &s, 1, 0, &arc_), 0);
  EXPECT_EQ(geo_error, 13180);
}

TEST_F(ArcConstructTest, EndsAndSweep) {
  const D_POINT s{0, 0, 0}, e{2, 0, 0};
  for (const double w : {kPi / 2, kPi, 3 * kPi / 2, -kPi / 2, -kPi}) {
    ASSERT_EQ(arc_from_ends_angle(&s, &e, w, &arc_), 1) << w;
    EXPECT_NEAR(arc_.sweep, w, 1e-12);
    EXPECT_TRUE(near_xy(arc_.end, e, 1e-9)) << w;
    expect_consistent(arc_);
  }
  // For a quarter turn the centre lies 1 / tan(45°) = 1 from the middle of the chord, and to the
  // left of start-to-end for a positive sweep: (1, 1).
  ASSERT_EQ(arc_from_ends_angle(&s, &e, kPi / 2, &arc_), 1);
  EXPECT_TRUE(near_xy(arc_.centre, {1, 1, 0}));
  // A zero or full turn would bring the end back to the start, which two distinct ends rule out.
  // The 7 is refused here, although arc_from_centre_angle cuts it to a full turn.
  for (const double w : {0.0, GEO_TWO_PI, -GEO_TWO_PI, 7.0}) {
    EXPECT_EQ(arc_from_ends_angle(&s, &e, w, &arc_), 0) << w;
    EXPECT_EQ(geo_error, 13188);
  }
  EXPECT_EQ(arc_from_ends_angle(&s, &s, 1, &arc_), 0);
  EXPECT_EQ(geo_error, 13180);
}

TEST_F(ArcConstructTest, EndsWithACentreLineOrAStartTangent) {
  const D_POINT s{0, 0, 0}, e{2, 0, 0};
  // The centre on the line from the nearer end (e) through (3, 1): (1, -1).
  const D_POINT t{3, 1, 0};
  // The centre is equally far from both ends, so it lies on x = 1; the line y = x - 2 meets that
  // at y = -1. The line counts in both directions, since the centre is on the other side of e from
  // the given point.
  ASSERT_EQ(arc_from_ends_radial(&s, &e, &t, 0, &arc_), 1);
  EXPECT_TRUE(near_xy(arc_.centre, {1, -1, 0}));
  EXPECT_NEAR(arc_.radius, std::sqrt(2.0), 1e-12);
  // A guide point equal to the end it starts from defines no line.
  EXPECT_EQ(arc_from_ends_radial(&s, &e, &e, 0, &arc_), 0);
  EXPECT_EQ(geo_error, 13180);

  // Leaving (0, 0) along +x towards (1, 1): counter-clockwise about (0, 1).
  const D_POINT d{1, 0, 0}, q{1, 1, 0};
  // The centre lies on the normal at the start, x = 0, and on the bisector of the ends, x + y = 1,
  // which gives (0, 1).
  ASSERT_EQ(arc_from_ends_tangent(&s, &q, &d, 0, &arc_), 1);
  EXPECT_TRUE(near_xy(arc_.centre, {0, 1, 0}));
  EXPECT_NEAR(arc_.sweep, kPi / 2, 1e-12);
  // The same circle is followed the other way, 90 - 360 = -270 degrees, so the arc now leaves
  // against d.
  ASSERT_EQ(arc_from_ends_tangent(&s, &q, &d, 1, &arc_), 1);  // the side turned round
  EXPECT_NEAR(arc_.sweep, kPi / 2 - GEO_TWO_PI, 1e-12);
  // The end straight ahead: radius and bisector are parallel.
  EXPECT_EQ(arc_from_ends_tangent(&s, &e, &d, 0, &arc_), 0);
  EXPECT_EQ(geo_error, 13180);
}

TEST_F(ArcConstructTest, TangentToALineOrACircle) {
  const D_POINT o{0, 0, 0}, along{1, 0, 0};
  double line[3];
  const D_POINT a{0, 2, 0}, b{5, 2, 0};
  ASSERT_TRUE(line2_from_points(&a, &b, &line[0], &line[1], &line[2]));
  // Leaving along +x puts the centre at (0, r), and touching y = 2 needs 2 - r = r, so r is 1 and
  // the arc is a half turn. The 2 says that the object is a line; a 3 further down says circle.
  ASSERT_EQ(arc_tangent_to_object(&o, 2, line, &b, &along, 0, &arc_), 1);
  EXPECT_NEAR(arc_.radius, 1, 1e-12);
  EXPECT_TRUE(near_xy(arc_.centre, {0, 1, 0}));
  EXPECT_TRUE(near_xy(arc_.end, {0, 2, 0}));
  EXPECT_NEAR(arc_.sweep, kPi, 1e-12);
  ASSERT_EQ(arc_tangent_to_object(&o, 2, line, &b, &along, 1, &arc_), 1);
  EXPECT_NEAR(arc_.sweep, -kPi, 1e-12);

  // The same away from the origin and turned: start (10, 5), leaving along +y,
  // the line x = 8 on the left.
  const D_POINT s{10, 5, 0}, up{0, 3, 0}, l0{8, 0, 0}, l1{8, 9, 0};
  ASSERT_TRUE(line2_from_points(&l0, &l1, &line[0], &line[1], &line[2]));
  // The line is 2 away, so the radius is 1 and the centre one unit to the left. The direction has
  // length 3, which must not change the result.
  ASSERT_EQ(arc_tangent_to_object(&s, 2, line, &l1, &up, 0, &arc_), 1);
  EXPECT_TRUE(near_xy(arc_.centre, {9, 5, 0}));
  EXPECT_TRUE(near_xy(arc_.end, {8, 5, 0}));

  // A circle of radius 1 about (0, 4): touched from outside by the circle
  // about (0, 1.5) and from inside (round it) by the one about (0, 2.5); the
  // pick point chooses.
  const double circle[3] = {0, 4, 1};
  const D_POINT low{0, 3, 0}, high{0, 5, 0};
  // From outside, the centre distance equals the sum of the radii: 4 - r = r + 1, so r = 1.5.
  // Enclosing the circle, it equals the difference: 4 - r = r - 1, so r = 2.5.
  ASSERT_EQ(arc_tangent_to_object(&o, 3, circle, &low, &along, 0, &arc_), 1);
  EXPECT_TRUE(near_xy(arc_.centre, {0, 1.5, 0}));
  EXPECT_TRUE(near_xy(arc_.end, low));
  ASSERT_EQ(arc_tangent_to_object(&o, 3, circle, &high, &along, 0, &arc_), 1);
  EXPECT_TRUE(near_xy(arc_.centre, {0, 2.5, 0}));
  EXPECT_TRUE(near_xy(arc_.end, high));

  // A line through the start along the direction is touched by no circle.
  const double axis[3] = {0, 1, 0};
  EXPECT_EQ(arc_tangent_to_object(&o, 2, axis, &b, &along, 0, &arc_), 0);
  EXPECT_EQ(geo_error, 13183);
  // A zero direction gives no tangent at the start, so no circle can be set up.
  const D_POINT none{0, 0, 0};
  EXPECT_EQ(arc_tangent_to_object(&o, 2, line, &b, &none, 0, &arc_), 0);
  EXPECT_EQ(geo_error, 13180);
}

TEST_F(ArcConstructTest, CircleThroughThreePoints) {
  const D_POINT p[3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  D_POINT c;
  ASSERT_EQ(circle_through_3_points(p, &c), 1);
  // The result packs the circle into one point: centre in x and y, radius in z.
  EXPECT_TRUE(geo_test::near(c, {0, 0, 1}));
  const D_POINT line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_EQ(circle_through_3_points(line, &c), 0);
  EXPECT_EQ(geo_error, 13180);
  // Two equal points leave the circle undetermined and are refused with the same code as three
  // points in line.
  const D_POINT twice[3] = {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}};
  EXPECT_EQ(circle_through_3_points(twice, &c), 0);
  EXPECT_EQ(geo_error, 13180);
}

TEST_F(ArcConstructTest, NearestPointsAndIntersectionsOfLinesAndCircles) {
  const double xaxis[3] = {0, 1, 0};  // y = 0
  const double circle[3] = {0, 0, 2};
  const D_POINT pick{3, 4, 9}, near_default{0, 0, 0}, far_default{-5, -5, 0};
  D_POINT out{7, 7, 7};
  geo2_nearest_on_object(&pick, xaxis, &near_default, 2, &out);
  EXPECT_TRUE(geo_test::near(out, {3, 0, 0}));
  // The pick is 5 from the centre, so it is scaled by 2 / 5 to (1.2, 1.6). The default is the
  // centre itself, equally far from both cuts of that line with the circle, and the side of the
  // pick is expected.
  geo2_nearest_on_object(&pick, circle, &near_default, 3, &out);
  EXPECT_TRUE(geo_test::near(out, {1.2, 1.6, 0}));
  geo2_nearest_on_object(&pick, circle, &far_default, 4, &out);  // the far side is nearer the default
  EXPECT_TRUE(geo_test::near(out, {-1.2, -1.6, 0}));
  const D_POINT centre{0, 0, 0}, fallback{5, 6, 7};
  // A pick on the centre has no direction, so the default comes back whole, with its z of 7.
  geo2_nearest_on_object(&centre, circle, &fallback, 3, &out);
  EXPECT_TRUE(geo_test::near(out, fallback));
  out = {7, 7, 7};
  // An unknown kind leaves x and y as they were but still sets z to 0.
  geo2_nearest_on_object(&pick, circle, &fallback, 9, &out);
  EXPECT_TRUE(geo_test::near(out, {7, 7, 0}));

  // The two objects lie one after the other, three numbers each, in the order of their kinds.
  // Kinds 3 and 4 are both read as circles, and a touching line counts as one cut, not two.
  struct Case {
    std::int32_t kinds[2];
    double objects[6];
    int count;
  } cases[] = {
      {{2, 2}, {0, 1, 0, 1, 0, -1}, 1},        // y = 0 and x = 1
      {{2, 2}, {0, 1, 0, 0, 1, -1}, 0},        // parallel
      {{3, 4}, {0, 0, 1, 1, 0, 1}, 2},         // two circles
      {{3, 3}, {0, 0, 1, 5, 0, 1}, 0},         // apart
      {{2, 3}, {0, 1, 0, 0, 0, 1}, 2},         // line first
      {{4, 2}, {0, 0, 1, 0, 1, -1}, 1},        // circle first, touching
      {{2, 5}, {0, 1, 0, 0, 0, 1}, 0},         // no such kind
  };
  for (const Case& c : cases) {
    D_POINT cut[2];
    EXPECT_EQ(geo2_object_intersect(c.kinds, c.objects, cut), c.count) << c.kinds[0] << " " << c.kinds[1];
  }
  D_POINT cut[2];
  const std::int32_t kinds[2] = {3, 2};
  const double objects[6] = {0, 0, 1, 0, 1, -1};
  // A count alone would not show a misplaced point, so the touching case is repeated, circle
  // first, with its position: y = 1 meets the unit circle at (0, 1).
  ASSERT_EQ(geo2_object_intersect(kinds, objects, cut), 1);
  EXPECT_TRUE(near_xy(cut[0], {0, 1, 0}));
}

}  // namespace

/*
 * Checks whether points are accepted as lying on lines, arcs and circles, both in space and in the
 * xy plane. The cases start from consistent records, then spoil single fields or move points by
 * less or more than the tolerance, so that each expected 0 or 1 has one cause. Later tests cover
 * what builds on that answer: filtering point lists, checking an arc's shape and fetching an
 * element's vertex. Errors are read from the global geo_error, which the tests clear where an
 * earlier failure could linger.
 */
#include "geom/curves/point_on.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/msg/txt.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/geo_errors.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

// Centre at the origin and normal along +z, so angles are plain xy angles. The end is computed
// from start_angle + sweep, which keeps the record consistent; a negative sweep runs clockwise.
ARC_DATA arc_xy(double r, double start_angle, double sweep) {
  ARC_DATA a;
  a.radius = r;
  a.normal = {0, 0, 1};
  a.centre = {0, 0, 0};
  a.start = {r * std::cos(start_angle), r * std::sin(start_angle), 0};
  a.end = {r * std::cos(start_angle + sweep), r * std::sin(start_angle + sweep), 0};
  a.start_angle = start_angle;
  a.sweep = sweep;
  return a;
}

D_POINT at_angle(double r, double angle, double z = 0) { return {r * std::cos(angle), r * std::sin(angle), z}; }


class PointOnTest : public geo_test::GeoMessagesTest {
 protected:
  // The option and the seam are globals, so a value left by one test would change the outcome of
  // the next.
  void TearDown() override {
    curves_state.opt_accept_off_element = 0;
    curves_seams.geo_curve_vertex = nullptr;
    GeoMessagesTest::TearDown();
  }
};

TEST_F(PointOnTest, LinesBoundedAndNot) {
  const LINE_DATA line = {{0, 0, 0}, {10, 0, 0}};
  // The misses bracket the tolerance: 5e-8 beside the end still counts as on the line, 1e-6 does
  // not.
  const D_POINT beyond = {12, 0, 0}, inside = {5, 0, 0}, off = {5, 1e-6, 0}, end = {10, 0, 5e-8};
  EXPECT_EQ(line_point_on(&beyond, &line, 1), 0);
  EXPECT_EQ(line_point_on(&beyond, &line, 0), 1);
  EXPECT_EQ(line_point_on(&inside, &line, 1), 1);
  EXPECT_EQ(line_point_on(&end, &line, 1), 1);
  EXPECT_EQ(line_point_on(&off, &line, 0), 0);
  // The last argument bounds the line: with 0, x = 12 is accepted although the segment ends at 10.
  EXPECT_EQ(elem_point_on(0, &beyond, GEO_KIND_LINE, &line, 0), 1);

  EXPECT_EQ(line_check_length(&line), 1);
  // The ends differ, but by only 5e-8, and that already counts as no length.
  const LINE_DATA null = {{1, 1, 1}, {1, 1, 1 + 5e-8}};
  EXPECT_EQ(line_check_length(&null), 0);
  EXPECT_EQ(geo_error, GEO_TXT_NULL_LINE);
}

TEST_F(PointOnTest, PlaneSegmentsAreMeasuredAlongTheirLongerAxis) {
  const LINE_DATA steep = {{0, 0, 0}, {1, 10, 0}}, flat = {{0, 0, 0}, {10, 1, 0}}, upright = {{0, 0, 0}, {0, 10, 0}};
  struct Case {
    const LINE_DATA* line;
    D_POINT p;
    // With 1 the distance from the line is not tested, only the range along the longer axis. On
    // the steep line y = 5 belongs to x = 0.5, yet (3, 5) passes because 5 lies between 0 and 10.
    int on_carrier;
    int result;
  } cases[] = {
      {&steep, {3, 5, 0}, 1, 1},   // along y: x is not looked at
      {&steep, {0.5, 20, 0}, 1, 0},
      {&flat, {5, 3, 0}, 1, 1},    // along x
      {&flat, {20, 0.5, 0}, 1, 0},
      {&upright, {5e-8, 5, 0}, 0, 1},
      {&upright, {0, 10 + 5e-8, 0}, 0, 1},
      {&upright, {0, 10 + 2e-7, 0}, 0, 0},
      {&flat, {5, 3, 0}, 0, 0},    // off the carrier
      {&flat, {5, 0.5, 7}, 0, 1},  // z is ignored
  };
  for (const Case& c : cases)
    EXPECT_EQ(elem2_point_on(&c.p, GEO_KIND_LINE, c.on_carrier, c.line), c.result) << c.p << " " << c.on_carrier;
  // A line without length has no longer axis to measure along; only a point at its one position is
  // on it.
  const LINE_DATA point = {{1, 1, 0}, {1, 1, 0}};
  const D_POINT at = {1, 1, 0}, away = {2, 1, 0};
  EXPECT_EQ(elem2_point_on(&at, GEO_KIND_LINE, 0, &point), 1);
  EXPECT_EQ(elem2_point_on(&away, GEO_KIND_LINE, 0, &point), 0);
  // A kind the function does not handle gives 0, even for a point that would be on the line.
  EXPECT_EQ(elem2_point_on(&at, 7, 0, &point), 0);
}

TEST_F(PointOnTest, AngularRanges) {
  struct Case {
    // Start and sweep are reduced to one turn before the comparison. From 2 pi - 0.5 a sweep of 1
    // ends at 0.5, so 0.1 is inside and pi is not; a start of 7 becomes about 0.717, and the range
    // up to 1.217 holds 7.2 - 2 pi, about 0.917.
    ARC_DATA arc;
    double angle;
    int result;
  } cases[] = {
      {arc_xy(1, GEO_TWO_PI - 0.5, 1), 0.1, 1},  // the range crosses angle 0
      {arc_xy(1, GEO_TWO_PI - 0.5, 1), GEO_TWO_PI - 0.1, 1},
      {arc_xy(1, GEO_TWO_PI - 0.5, 1), GEO_PI, 0},
      {arc_xy(1, 1, -0.5), 0.7, 1},  // clockwise: from 0.5 to 1
      {arc_xy(1, 1, -0.5), 1.2, 0},
      {arc_xy(1, -0.25, 0.5), 0.2, 1},  // a start below 0 comes into range
      {arc_xy(1, 7, 0.5), 7.2 - GEO_TWO_PI, 1},
      {arc_xy(1, 0, GEO_HALF_PI), GEO_HALF_PI + 1e-6, 0},
  };
  for (const Case& c : cases) {
    // The point has the arc's own radius, so the angle alone decides.
    const D_POINT p = at_angle(1, c.angle);
    EXPECT_EQ(arc2_point_in_range(&p, &c.arc), c.result) << c.arc.start_angle << " " << c.arc.sweep << " " << c.angle;
  }
}

TEST_F(PointOnTest, EndPointsCountWithTheirTolerance) {
  // The stored end lies just past the sweep's end: it still belongs to the arc.
  ARC_DATA arc = arc_xy(1, 0, GEO_HALF_PI - 1e-9);
  // The point's angle is pi / 2, which is 1e-9 beyond the sweep; only the comparison with the
  // stored end lets it in.
  arc.end = {0, 1, 0};
  EXPECT_EQ(arc2_point_in_range(&arc.end, &arc), 1);
  ARC_DATA back = arc_xy(1, 1, -1 + 1e-9);  // clockwise to angle 0: the range starts at the end
  back.end = {1, 0, 0};
  // Its angle is just under a full turn, while the range runs from 1e-9 to 1. By angle it is far
  // outside, by distance it is next to the stored end.
  const D_POINT below = {1, -1e-9, 0};
  EXPECT_EQ(arc2_point_in_range(&below, &back), 1);
  EXPECT_EQ(arc_point_on(0, &arc.end, &arc, 1), 1);
}

TEST_F(PointOnTest, AnglesThatAreNotFiniteOrHuge) {
  ARC_DATA arc = arc_xy(1, 0, 1);
  const D_POINT p = at_angle(1, 0.5);
  arc.start_angle = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(arc2_point_in_range(&p, &arc), 0);
  arc.start_angle = 0;
  // The start is finite again, so the infinite sweep alone must cause the refusal.
  arc.sweep = std::numeric_limits<double>::infinity();
  EXPECT_EQ(arc2_point_in_range(&p, &arc), 0);

  // A huge start angle is brought into range, not turned down for ever.
  arc = arc_xy(1, 1e300, 0.5);
  // Taking 2 pi from 1e300 changes nothing in a double, so repeated subtraction would never end.
  // fmod gives the exact remainder a, and the range is a to a + 0.5: a + 0.25 is in, a + 1 is out.
  const double a = std::fmod(1e300, GEO_TWO_PI);
  const D_POINT in = at_angle(1, a + 0.25), out = at_angle(1, a + 1);
  EXPECT_EQ(arc2_point_in_range(&in, &arc), 1);
  EXPECT_EQ(arc2_point_in_range(&out, &arc), 0);
  arc = arc_xy(1, -1e300, GEO_TWO_PI);
  // A full turn covers every angle, so the point refused just before is now accepted.
  EXPECT_EQ(arc2_point_in_range(&out, &arc), 1);
}

// A point or an element with a value that is NaN or infinite is on nothing.
TEST_F(PointOnTest, NothingThatIsNotFiniteIsOn) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const ARC_DATA arc = arc_xy(2, 0, GEO_PI);
  const LINE_DATA line = {{0, 0, 0}, {4, 0, 0}};
  for (const double bad : {nan, inf, -inf}) {
    // Each point has one bad coordinate. r would otherwise lie on the arc, at angle pi / 2 with
    // radius 2, so its z alone must keep it off.
    const D_POINT p = {bad, 1, 0}, q = {1, bad, 0}, r = {0, 2, bad};
    // Copies, so that each element carries a single bad field while the arc itself stays usable.
    ARC_DATA centre = arc, radius = arc;
    centre.centre.y = bad;
    radius.radius = bad;
    LINE_DATA end = line;
    end.end.x = bad;
    // Both points lie on the unspoiled elements; a 0 for them can only come from the element's bad
    // field.
    const D_POINT on_arc = at_angle(2, 1), on_line = {2, 0, 0};
    EXPECT_EQ(elem2_point_on(&p, GEO_KIND_CIRCLE, 0, &arc), 0) << bad;
    EXPECT_EQ(elem2_point_on(&q, GEO_KIND_ARC, 1, &arc), 0) << bad;
    EXPECT_EQ(elem2_point_on(&p, GEO_KIND_LINE, 1, &line), 0) << bad;
    // The caller vouches for the carrier here, and the bad radius must still be noticed.
    EXPECT_EQ(elem2_point_on(&on_arc, GEO_KIND_CIRCLE, 1, &radius), 0) << bad;
    EXPECT_EQ(elem2_point_on(&on_line, GEO_KIND_LINE, 1, &end), 0) << bad;
    EXPECT_EQ(arc_point_on(0, &r, &arc, 0), 0) << bad;
    EXPECT_EQ(arc_point_on(1, &r, &arc, 0), 0) << bad;
    EXPECT_EQ(arc_point_on(1, &on_arc, &centre, 1), 0) << bad;
    EXPECT_EQ(line_point_on(&q, &line, 0), 0) << bad;
    EXPECT_EQ(line_point_on(&on_line, &end, 0), 0) << bad;
    EXPECT_EQ(elem_point_on(1, &on_arc, GEO_KIND_ARC, &radius, 1), 0) << bad;
  }
}

TEST_F(PointOnTest, ArcsInSpace) {
  const ARC_DATA arc = arc_xy(2, 0, GEO_PI);
  // Twice the tolerance above the plane is enough to be off, though x and y fit the arc exactly.
  const D_POINT on = at_angle(2, 1), above = at_angle(2, 1, 2 * geo_tolerance), other_half = at_angle(2, -1);
  const D_POINT inside = at_angle(1.5, 1);
  EXPECT_EQ(arc_point_on(0, &on, &arc, 1), 1);
  EXPECT_EQ(arc_point_on(0, &above, &arc, 1), 0);
  EXPECT_EQ(arc_point_on(0, &other_half, &arc, 1), 0);
  EXPECT_EQ(arc_point_on(0, &other_half, &arc, 0), 1);  // the full circle
  EXPECT_EQ(arc_point_on(0, &inside, &arc, 0), 0);
  EXPECT_EQ(arc_point_on(1, &inside, &arc, 0), 1);  // on the carrier by the caller's word
  EXPECT_EQ(elem_point_on(0, &other_half, GEO_KIND_CIRCLE, &arc, 1), 1);  // a circle is always whole
  EXPECT_EQ(elem_point_on(0, &other_half, GEO_KIND_ARC, &arc, 1), 0);
  // A point is not an element that others can lie on, not even for the identical point.
  EXPECT_EQ(elem_point_on(0, &on, GEO_KIND_POINT, &on, 1), 0);

  // A tilted arc: its angles are measured in its own frame.
  const CIRCLE_DATA circle = {3, {1, -2, 0.5}, {4, 5, -6}};
  ARC_DATA local;
  MAT4 to_local, to_world;
  // The test points are easy to place in the circle's local frame; to_world then carries them into
  // space.
  arc_to_local(&circle, 0, &local, &to_local, &to_world);
  ARC_DATA tilted;
  // Assigns the circle part alone; the angles and end points of the arc are still unset and follow
  // below.
  static_cast<CIRCLE_DATA&>(tilted) = circle;
  tilted.start_angle = 2;
  tilted.sweep = 1.5;
  // The arc covers 2 to 3.5 in its own frame, so 2.75 is on it and 4 is past its end.
  const D_POINT s = at_angle(3, 2), e = at_angle(3, 3.5), mid = at_angle(3, 2.75), miss = at_angle(3, 4);
  mat4_xform_point(&to_world, &s, &tilted.start);
  mat4_xform_point(&to_world, &e, &tilted.end);
  D_POINT p;
  mat4_xform_point(&to_world, &mid, &p);
  EXPECT_EQ(arc_point_on(0, &p, &tilted, 1), 1);
  mat4_xform_point(&to_world, &miss, &p);
  EXPECT_EQ(arc_point_on(0, &p, &tilted, 1), 0);
  // The same point passes without bounds, so the sweep was what excluded it, not its distance from
  // the circle.
  EXPECT_EQ(arc_point_on(0, &p, &tilted, 0), 1);
}

TEST_F(PointOnTest, FilteringKeepsOrder) {
  const ARC_DATA arc = arc_xy(1, 0, GEO_PI);
  // The arc covers 0 to pi, so -1 and 4 drop out. Those that stay are not sorted by angle, which
  // shows that their order in the array is kept.
  D_POINT pts[] = {at_angle(1, -1), at_angle(1, 2), at_angle(1, 4), at_angle(1, 0.5)};
  // The count goes both ways: 4 points in, 2 left at the front of the array.
  std::int16_t n = 4;
  elem2_filter_points(pts, &n, GEO_KIND_ARC, 1, &arc);
  ASSERT_EQ(n, 2);
  EXPECT_TRUE(near(pts[0], at_angle(1, 2), 0));
  EXPECT_TRUE(near(pts[1], at_angle(1, 0.5), 0));
}

TEST_F(PointOnTest, ShapeChecks) {
  ARC_DATA closed = arc_xy(1, 0, 3 * GEO_HALF_PI);
  // Start and end coincide while the sweep still says three quarters of a turn.
  closed.end = closed.start;
  ARC_DATA closed_short = closed;
  closed_short.sweep = GEO_HALF_PI;
  ARC_DATA whole = arc_xy(1, 0, -GEO_TWO_PI);
  ARC_DATA tiny = arc_xy(5e-8, 0, 1);
  const ARC_DATA proper = arc_xy(1, 0, 1);
  struct Case {
    const ARC_DATA* arc;
    // The flag says whether to read the record as an arc (1) or a circle (0). The check clears it
    // when the arc turns out to be a full circle, and leaves it alone on failure.
    int flag_in, result, flag_out;
    std::int32_t error;
  } cases[] = {
      {&closed, 1, 1, 0, 0},  // equal ends with a long sweep: a full circle
      {&closed_short, 1, 0, 1, GEO_TXT_ARC_SHAPE},
      {&closed_short, 0, 1, 0, 0},  // read as a circle
      {&whole, 1, 1, 0, 0},
      {&tiny, 0, 0, 0, GEO_TXT_ARC_RADIUS},
      {&proper, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    // Successful cases expect 0, so an error from the case before must not remain.
    geo_error = 0;
    int flag = c.flag_in;
    EXPECT_EQ(arc_check_shape(c.arc, &flag), c.result) << c.arc->sweep << " " << c.flag_in;
    EXPECT_EQ(flag, c.flag_out) << c.arc->sweep << " " << c.flag_in;
    EXPECT_EQ(geo_error, c.error) << c.arc->sweep << " " << c.flag_in;
  }
}

TEST_F(PointOnTest, VerticesOnTheirElement) {
  const LINE_DATA line = {{0, 0, 0}, {10, 0, 0}};
  const D_POINT pts[] = {{3, 0, 0}, {3, 1, 0}};
  D_POINT out = {9, 9, 9};
  // On success the function returns the caller's own output pointer, which makes null free to mean
  // refusal.
  EXPECT_EQ(elem_vertex_on_checked(pts, 0, nullptr, GEO_KIND_LINE, &line, 1, &out), &out);
  EXPECT_TRUE(near(out, pts[0], 0));

  // The second vertex is 1 away from the line. Without the option this is an error and prints no
  // message.
  EXPECT_EQ(elem_vertex_on_checked(pts, 1, nullptr, GEO_KIND_LINE, &line, 1, &out), nullptr);
  EXPECT_EQ(geo_error, GEO_TXT_OFF_ELEMENT);
  EXPECT_TRUE(lines().empty());

  geo_error = 0;
  // The option turns the error into a message: the vertex is delivered as it is, geo_error stays 0
  // and the text appears as a line.
  curves_state.opt_accept_off_element = 1;
  EXPECT_EQ(elem_vertex_on_checked(pts, 1, nullptr, GEO_KIND_LINE, &line, 1, &out), &out);
  EXPECT_TRUE(near(out, pts[1], 0));
  EXPECT_EQ(geo_error, 0);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], txt_load(GEO_TXT_OFF_ELEMENT));
}

TEST_F(PointOnTest, CurveVerticesComeThroughTheSeam) {
  const LINE_DATA line = {{0, 0, 0}, {10, 0, 0}};
  const int curve = 0;  // stands for a curve object
  D_POINT out = {9, 9, 9};
  // With a curve object the vertex list is not used, so it may be null.
  EXPECT_EQ(elem_vertex_on_checked(nullptr, 2, &curve, GEO_KIND_LINE, &line, 1, &out), nullptr);
  EXPECT_TRUE(near(out, {9, 9, 9}, 0));  // nothing written while the seam is empty

  // A lambda without captures converts to the plain function pointer of the seam. It writes the
  // index as x, so (2, 0, 0) proves that index 2 was passed on.
  curves_seams.geo_curve_vertex = [](const void*, const D_POINT*, int n, D_POINT* p) {
    *p = {static_cast<double>(n), 0, 0};
  };
  EXPECT_EQ(elem_vertex_on_checked(nullptr, 2, &curve, GEO_KIND_LINE, &line, 1, &out), &out);
  EXPECT_TRUE(near(out, {2, 0, 0}, 0));
}

}  // namespace

/*
 * Tests the operations on a single contour piece: its end points, directions, reversal and length,
 * its conversion to an elementary record, and its meeting with points and other pieces. Most
 * pieces are built in place as lines, arcs or circles and own nothing. The spline run holds an
 * allocated list of pieces, so a test that makes one hands it to cntprim_free, and a spline
 * element or copy made from it has its own release call. Inputs that cannot be answered are tested
 * beside the good ones, along with what each call then leaves in its output.
 */
#include "geom/curves/contour_prim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geom/curves/curve_sample.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;
using geo_test::near_xy;

class ContourPrimTest : public geo_test::GeoTest {};

using contour_test::arc;
using contour_test::line;
using contour_test::spline_run;

TEST_F(ContourPrimTest, EndPoints) {
  CNT_PRIM circle{};
  circle.kind = CNTP_CIRCLE;
  circle.g.circle = {{1, 1, 0}, 2, 1};
  D_POINT out = {9, 9, 9};
  // A circle has no ends, so both forms answer null, whichever end is asked for.
  EXPECT_EQ(cntprim_end_point(&circle, 0, &out), nullptr);
  EXPECT_EQ(cntprim_end_point_ref(&circle, 1), nullptr);

  CNT_PRIM run = spline_run();
  ASSERT_EQ(cntprim_end_point(&run, 1, &out), &out);
  EXPECT_TRUE(near(out, {4, 0, 0}));
  ASSERT_EQ(cntprim_end_point(&run, 0, &out), &out);
  EXPECT_TRUE(near(out, {0, 0, 0}));
  const double* ref = cntprim_end_point_ref(&run, 1);
  ASSERT_NE(ref, nullptr);
  // The reference form points into the run's own storage, here the last control point of the
  // second piece, so it must not be used after cntprim_free.
  EXPECT_EQ(ref, &static_cast<const BEZIER_PIECE*>(barr_at(&run.g.spline.pieces, 1))->points[2].x);
  // At this point out holds the run's start, from the second call above. It therefore touches end
  // 0 and lies 4 away from end 1; swapping those two calls would turn both answers round.
  EXPECT_EQ(cntprim_touches(&run, &out, 1e-7, 0), 1);
  EXPECT_EQ(cntprim_touches(&run, &out, 1e-7, 1), 0);

  // Freeing a run releases its pieces and zeroes it; other kinds are only zeroed.
  cntprim_free(&run);
  EXPECT_EQ(run.kind, 0);
  EXPECT_EQ(run.g.spline.pieces.count, 0);
  CNT_PRIM l = line({1, 2, 0}, {3, 4, 0});
  cntprim_free(&l);
  EXPECT_TRUE(near(l.g.line.end, {0, 0, 0}));
}

TEST_F(ContourPrimTest, ConversionsToElementaryRecords) {
  GEO_ELEM e;
  // Three points on one line fix no circle, so the conversion answers null.
  CNT_PRIM flat = arc({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
  EXPECT_EQ(cntprim_to_geo_elem(CNTP_ARC, &flat, &e.type, e.data.bytes), nullptr);

  CNT_PRIM half = arc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
  e.type = 0;
  ASSERT_EQ(cntprim_to_geo_elem(CNTP_ARC, &half, &e.type, e.data.bytes), e.data.bytes);
  EXPECT_EQ(e.type, GEO_KIND_ARC);
  // From (1, 0) over (0, 1) to (-1, 0) is half a turn counter-clockwise, a sweep of +π.
  EXPECT_NEAR(e.data.arc.sweep, GEO_PI, 1e-12);

  CNT_PRIM circle{};
  circle.kind = CNTP_CIRCLE;
  // The last member is the direction: 0 is clockwise, which the elementary circle shows as a
  // normal along -z.
  circle.g.circle = {{1, 1, 0}, 2, 0};
  ASSERT_EQ(cntprim_to_elem(&circle, &e), 1);
  EXPECT_EQ(e.type, GEO_KIND_CIRCLE);
  EXPECT_TRUE(near(e.data.circle.normal, {0, 0, -1}));

  // An unknown kind leaves the type and answers the data address.
  e.type = 77;
  EXPECT_EQ(cntprim_to_geo_elem(9, &circle, &e.type, e.data.bytes), e.data.bytes);
  EXPECT_EQ(e.type, 77);

  CNT_PRIM run = spline_run();
  ASSERT_EQ(cntprim_to_elem(&run, &e), 1);
  EXPECT_EQ(e.type, GEO_KIND_SPLINE);
  EXPECT_GE(e.data.spline.point_count, 3);
  // The copy owns its arrays: freeing the source leaves it intact.
  SPLINE_DATA copy;
  ASSERT_EQ(spline_data_copy(&e.data.spline, &copy), 1);
  EXPECT_NE(copy.points, e.data.spline.points);
  // Taken by value, since geo_elem_free releases the array it is read from.
  const D_POINT first = e.data.spline.points[0];
  geo_elem_free(&e);
  EXPECT_EQ(e.type, 0);
  EXPECT_TRUE(near(copy.points[0], first));
  spline_data_free(&copy);
  cntprim_free(&run);
}

TEST_F(ContourPrimTest, CrossingLinesMeetInOnePlanePoint) {
  const CNT_PRIM a = line({0, 0, 0}, {2, 2, 0}), b = line({0, 2, 0}, {2, 0, 0});
  D_POINT pts[2] = {{9, 9, 9}, {9, 9, 9}};
  // Starts at -1 so that a count of 0 is seen to have been written by the call.
  std::int16_t count = -1;
  ASSERT_EQ(cntprim_intersect(&a, 1, &b, 1, pts, &count), 1);
  ASSERT_EQ(count, 1);
  EXPECT_TRUE(near(pts[0], {1, 1, 0}));
  // Runs parallel to a, along y = x - 3. Finding no point is still a success: the call returns 1
  // and the count says 0.
  const CNT_PRIM c = line({3, 0, 0}, {4, 1, 0});
  ASSERT_EQ(cntprim_intersect(&a, 1, &c, 1, pts, &count), 1);
  EXPECT_EQ(count, 0);
}

TEST_F(ContourPrimTest, PointOnPrimitives) {
  const CNT_PRIM l = line({0, 0, 0}, {4, 0, 0});
  const CNT_PRIM ccw = arc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
  const CNT_PRIM cw = arc({1, 0, 0}, {0, -1, 0}, {-1, 0, 0});
  CNT_PRIM circle{};
  circle.kind = CNTP_CIRCLE;
  circle.g.circle = {{0, 0, 0}, 1, 1};
  // (r, r) and (r, -r) both lie on the unit circle at 45° from the x axis, one on the upper half
  // and one on the lower. They show that an arc answers for its own side and not for the whole
  // circle.
  const double r = std::sqrt(0.5);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const CNT_PRIM broken = line({0, 0, 0}, {nan, 0, 0});
  struct Case {
    const CNT_PRIM* p;
    D_POINT q;
    int on;
  } cases[] = {
      {&l, {2, 0, 0}, 1},       {&l, {0, 0, 0}, 1},       {&l, {4 + 5e-8, 0, 0}, 1}, {&l, {5, 0, 0}, 0},
      {&l, {2, 0.1, 0}, 0},     {&ccw, {0, 1, 0}, 1},     {&ccw, {r, r, 0}, 1},      {&ccw, {r, -r, 0}, 0},
      {&ccw, {1, 0, 0}, 1},     {&ccw, {-1, 0, 0}, 1},    {&ccw, {0, 1.1, 0}, 0},    {&cw, {r, -r, 0}, 1},
      {&cw, {r, r, 0}, 0},      {&circle, {r, -r, 0}, 1}, {&circle, {0, 0, 0}, 0},
      // A point that is not finite is on nothing, nor is anything on such a line.
      {&l, {nan, 0, 0}, 0},     {&l, {2, inf, 0}, 0},     {&ccw, {nan, 1, 0}, 0},    {&circle, {-inf, 0, 0}, 0},
      {&broken, {2, 0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cntprim_point_on(&c.q, c.p, 1e-7), c.on) << c.q << " kind " << c.p->kind;
}

TEST_F(ContourPrimTest, DirectionsAndJoinAngles) {
  const CNT_PRIM l = line({0, 0, 0}, {0, 3, 0});
  const CNT_PRIM ccw = arc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
  const CNT_PRIM cw = arc({1, 0, 0}, {0, -1, 0}, {-1, 0, 0});
  D_POINT d;
  ASSERT_EQ(seg2d_direction(&l, 1, &d), 1);
  EXPECT_TRUE(near_xy(d, {0, 1, 0}));
  // The second argument picks the end, 0 for the start and 1 for the end, and the direction
  // follows the travel at both: the counter-clockwise half leaves (1, 0) going up and reaches (-1,
  // 0) going down.
  ASSERT_EQ(seg2d_direction(&ccw, 0, &d), 1);
  EXPECT_TRUE(near_xy(d, {0, 1, 0}));
  ASSERT_EQ(seg2d_direction(&ccw, 1, &d), 1);
  EXPECT_TRUE(near_xy(d, {0, -1, 0}));
  ASSERT_EQ(seg2d_direction(&cw, 0, &d), 1);
  EXPECT_TRUE(near_xy(d, {0, -1, 0}));
  CNT_PRIM run = spline_run();
  ASSERT_EQ(seg2d_direction(&run, 1, &d), 1);
  // The last control points are (3, -1) and (4, 0), so the run ends along (1, 1), scaled to length
  // 1.
  EXPECT_TRUE(near_xy(d, {std::sqrt(0.5), std::sqrt(0.5), 0}));
  CNT_PRIM point{};
  EXPECT_EQ(seg2d_direction(&point, 0, &d), 0);

  // A line up the y axis, then one along +x: the reversed end direction (down)
  // turns counter-clockwise by a quarter to reach +x.
  const CNT_PRIM next = line({0, 3, 0}, {2, 3, 0});
  double angle = 9;
  ASSERT_EQ(cntprim_join_angle(&l, &next, &angle), 1);
  EXPECT_NEAR(angle, GEO_HALF_PI, 1e-12);
  EXPECT_EQ(cntprim_join_angle(&l, &point, &angle), 0);
  // A failed call overwrites the angle with 0, so the quarter turn from the call before does not
  // linger.
  EXPECT_EQ(angle, 0);

  D_POINT v = {2, 0, 0};
  // Input and output are the same vector, so the rotation must read both coordinates before it
  // writes either.
  vec2_rotate(&v, GEO_HALF_PI, &v);
  EXPECT_TRUE(near_xy(v, {0, 2, 0}, 1e-12));
  cntprim_free(&run);
}

TEST_F(ContourPrimTest, ReversalAndLengths) {
  CNT_PRIM run = spline_run();
  ASSERT_EQ(cntprim_reverse(&run), 1);
  D_POINT s, e;
  cntprim_end_point(&run, 0, &s);
  cntprim_end_point(&run, 1, &e);
  EXPECT_TRUE(near(s, {4, 0, 0}));
  EXPECT_TRUE(near(e, {0, 0, 0}));
  const auto* first = static_cast<const BEZIER_PIECE*>(barr_at(&run.g.spline.pieces, 0));
  // Reversal swaps the order of the pieces as well as the points in each: the first middle point
  // is now (3, -1), which belonged to the second piece.
  EXPECT_TRUE(near({first->points[1].x, first->points[1].y, 0}, {3, -1, 0}));
  cntprim_free(&run);
  CNT_PRIM circle{};
  circle.kind = CNTP_CIRCLE;
  EXPECT_EQ(cntprim_reverse(&circle), 0);

  // A polyline spline measures its fit points; a curved one its samples.
  SPLINE poly{};
  D_POINT fit[3] = {{0, 0, 0}, {3, 4, 0}, {3, 8, 0}};
  poly.degree = 1;
  poly.fit_points = fit;
  poly.fit_count = 3;
  // The steps are (3, 4), of length 5, and (0, 4), of length 4.
  EXPECT_DOUBLE_EQ(spline_length(&poly), 9);
  BEZIER_PIECE q{};
  q.degree = 2;
  q.points[0] = {100, 0, 0, 1};
  // A middle weight of cos 45° makes this quadratic an exact quarter circle of radius 100, so the
  // true length is 200π / 4 = 50π. The check allows one part in a thousand because the length
  // comes from samples.
  q.points[1] = {100, 100, 0, std::sqrt(0.5)};
  q.points[2] = {0, 100, 0, 1};
  SPLINE quarter;
  ASSERT_EQ(spline_from_bezier(&q, &quarter, 1), 1);
  EXPECT_NEAR(spline_length(&quarter), 50 * GEO_PI, 50 * GEO_PI * 1e-3);
  spline_free(&quarter);
}

}  // namespace

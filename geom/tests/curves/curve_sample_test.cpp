/*
 * Checks how arcs, Bezier runs and splines are cut into points within a chord tolerance, and how
 * boxes are compared. Arc tests load an ARC_EVAL with arc_local_matrix, whose result is the piece
 * count, before asking it for points. A Bezier run pushes its samples through a callback, whereas
 * a spline is pulled point by point with a begin call followed by next calls. Circular shapes are
 * used throughout the sampling tests, so that radius and chord deviation can be checked exactly.
 */
#include "geom/curves/curve_sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/kernel/arc_frame.h"
#include "geom/kernel/lines.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

class CurveServicesTest : public geo_test::GeoTest {};

// The quarter of the unit circle from (1, 0) to (0, 1) as a rational quadratic piece.
BEZIER_PIECE quarter_circle(double r = 1) {
  BEZIER_PIECE b{};
  b.degree = 2;
  b.points[0] = {r, 0, 0, 1};
  // Coordinates are not multiplied by the weight. At t = 1/2 this gives x = r (0.25 + 0.5 *
  // 0.7071) / (0.5 + 0.5 * 0.7071) = 0.7071 r, which is on the circle.
  b.points[1] = {r, r, 0, std::sqrt(0.5)};
  b.points[2] = {0, r, 0, 1};
  return b;
}

// The two vectors run in parallel: kinds[i] belongs to points[i].
struct Collected {
  std::vector<D_POINT> points;
  std::vector<int> kinds;
};
// The cast is unchecked, so the context handed to the sampler must be the address of a Collected.
int collect(const D_POINT* p, int kind, void* context) {
  auto* c = static_cast<Collected*>(context);
  c->points.push_back(*p);
  c->kinds.push_back(kind);
  return 1;
}

TEST_F(CurveServicesTest, ArcStepCountFollowsTheChordTolerance) {
  ARC_EVAL e;
  CIRCLE_DATA c{1, {0, 0, 1}, {0, 0, 0}};
  // Step angle 2 asin(0.6): a full turn is 4.88 steps, so 4 + 1 pieces.
  EXPECT_EQ(arc_local_matrix(&e, &c, 0, 0.2), 5);
  // A tolerance above half the radius steps by π/3: six steps, one more piece.
  c.radius = 0.3;
  EXPECT_EQ(arc_local_matrix(&e, &c, 0, 0.2), 7);
  // A short arc still gets three pieces.
  ARC_DATA a;
  const D_POINT p0 = {10, 0, 0}, p1 = {10 * std::cos(0.05), 10 * std::sin(0.05), 0},
                p2 = {10 * std::cos(0.1), 10 * std::sin(0.1), 0};
  ASSERT_EQ(arc_from_3points(&p0, &p1, &p2, &a), 1);
  // The tolerance alone would ask for one piece: a step is 2 acos(0.98) = 0.4 radians and the
  // sweep is 0.1. The minimum of three decides here.
  EXPECT_EQ(arc_local_matrix(&e, &a, 1, 0.2), 3);
  // An unknown kind gives 0 and a zero radius or tolerance gives -1, so callers must test for a
  // count above 0.
  EXPECT_EQ(arc_local_matrix(&e, &a, 2, 0.2), 0);
  c.radius = 0;
  EXPECT_EQ(arc_local_matrix(&e, &c, 0, 0.2), -1);
  c.radius = 1;
  EXPECT_EQ(arc_local_matrix(&e, &c, 0, 0), -1);
}

TEST_F(CurveServicesTest, ArcFromThreePointsAndItsPoints) {
  // The heights differ on purpose: the arc is built from x and y alone and lies at z = 0. The
  // middle point picks the direction, so up gives a sweep of +pi and down gives -pi between the
  // same ends.
  const D_POINT s = {1, 0, 5}, up = {0, 1, 5}, down = {0, -1, 0}, e = {-1, 0, 7};
  ARC_DATA ccw, cw;
  ASSERT_EQ(arc_from_3points(&s, &up, &e, &ccw), 1);
  EXPECT_TRUE(near(ccw.centre, {0, 0, 0}));
  EXPECT_TRUE(near(ccw.normal, {0, 0, 1}));
  EXPECT_NEAR(ccw.radius, 1, 1e-12);
  EXPECT_NEAR(ccw.start_angle, 0, 1e-12);
  EXPECT_NEAR(ccw.sweep, GEO_PI, 1e-12);
  ASSERT_EQ(arc_from_3points(&s, &down, &e, &cw), 1);
  EXPECT_NEAR(cw.sweep, -GEO_PI, 1e-12);

  ARC_EVAL ev;
  ASSERT_GT(arc_local_matrix(&ev, &ccw, 1, 0.2), 0);
  D_POINT p;
  arc_point_at(&ev, 0.5, &p);
  EXPECT_TRUE(near(p, {0, 1, 0}, 1e-12));
  // Parameters outside 0 to 1 are held to the nearer end, not carried on round the circle.
  arc_point_at(&ev, -1, &p);
  EXPECT_TRUE(near(p, {1, 0, 0}, 1e-12));
  arc_point_at(&ev, 2, &p);
  EXPECT_TRUE(near(p, {-1, 0, 0}, 1e-12));
  // The evaluator is reused, so it must be loaded again before it can answer for the clockwise
  // arc.
  ASSERT_GT(arc_local_matrix(&ev, &cw, 1, 0.2), 0);
  arc_point_at(&ev, 0.5, &p);
  EXPECT_TRUE(near(p, {0, -1, 0}, 1e-12));

  // Collinear or coinciding points make no arc.
  const D_POINT mid = {0, 0, 0};
  EXPECT_EQ(arc_from_3points(&s, &mid, &e, &ccw), 0);
  EXPECT_EQ(arc_from_3points(&s, &up, &s, &ccw), 0);
}

TEST_F(CurveServicesTest, BoxesTouchingWithinTheToleranceAreNotApart) {
  const D_POINT a[2] = {{0, 0, 0}, {1, 1, 1}};
  struct Case {
    D_POINT b[2];
    int disjoint;
  } cases[] = {
      {{{1 + 5e-8, 0, 0}, {2, 1, 1}}, 0},
      {{{1 + 2e-7, 0, 0}, {2, 1, 1}}, 1},
      {{{0, -3, 0}, {1, -2e-7, 1}}, 1},
      {{{0.5, 0.5, 1}, {0.6, 0.6, 3}}, 0},
      {{{-1, -1, -1}, {3, 3, 3}}, 0},
  };
  // Both argument orders are tried because the answer must not depend on which box comes first. A
  // gap along a single axis is enough to separate them, as with y in the third case.
  for (const Case& c : cases) {
    EXPECT_EQ(bbox_disjoint(a, c.b), c.disjoint) << c.b[0];
    EXPECT_EQ(bbox_disjoint(c.b, a), c.disjoint) << c.b[0];
  }
}

TEST_F(CurveServicesTest, SamplesStayOnTheCurveAndWithinTheStep) {
  const BEZIER_PIECE q = quarter_circle(100);
  BARR run{};
  barr_init(&run, sizeof(BEZIER_PIECE));
  barr_append(&run, &q);
  barr_append(&run, &q);  // a second piece: a joint at t = 1/2
  auto* second = static_cast<BEZIER_PIECE*>(barr_at(&run, 1));
  // Maps (x, y) to (-y, x), so this piece starts at (0, 100), where the first one ends. The right
  // side is built in full before the assignment, so h.y is read before it changes.
  for (HPOINT& h : second->points) h = {-h.y, h.x, 0, h.w};  // turned on by a quarter

  Collected coarse, fine;
  ASSERT_EQ(bezier_run_sample(&run, 0.2, collect, &coarse), 1);
  ASSERT_EQ(bezier_run_sample(&run, 0.01, collect, &fine), 1);
  // Sagitta grows with the square of the chord, so a tolerance 20 times finer needs about sqrt(20)
  // = 4.5 times the points; 3 leaves room for rounding.
  EXPECT_GT(fine.points.size(), coarse.points.size() * 3);
  ASSERT_GE(coarse.points.size(), 3u);
  EXPECT_TRUE(near(coarse.points.front(), {100, 0, 0}, 1e-9));
  EXPECT_TRUE(near(coarse.points.back(), {-100, 0, 0}, 1e-9));
  int breaks = 0;
  for (std::size_t i = 0; i < coarse.points.size(); ++i) {
    EXPECT_NEAR(std::hypot(coarse.points[i].x, coarse.points[i].y), 100, 1e-9);
    breaks += coarse.kinds[i] == 2;
    if (i == 0) continue;
    // On a circle the chord's deviation is its sagitta.
    const double chord = vec3_distance(&coarse.points[i - 1], &coarse.points[i]);
    // The sagitta is r - sqrt(r * r - chord * chord / 4). At radius 100 the limit of 0.2 allows
    // chords up to about 12.6.
    EXPECT_LE(100 - std::sqrt(100 * 100 - chord * chord / 4), 0.2);
  }
  EXPECT_EQ(breaks, 3);  // the two ends and the joint
  barr_free(&run);

  BARR bad{};
  barr_init(&bad, sizeof(BEZIER_PIECE));
  // A run without pieces is refused with 0.
  EXPECT_EQ(bezier_run_sample(&bad, 0.2, collect, &coarse), 0);
}

TEST_F(CurveServicesTest, SplineWalkRunsEitherWay) {
  const BEZIER_PIECE q = quarter_circle(10);
  SPLINE s;
  ASSERT_EQ(spline_from_bezier(&q, &s, 1), 1);
  std::vector<D_POINT> forward, backward;
  D_POINT p;
  ASSERT_EQ(spline_sample_begin(&s, 0.05, 0, &p), 1);
  // The begin call has already stored the first point in p, so it is kept before next is asked for
  // another.
  do forward.push_back(p);
  while (spline_sample_next(&s, &p));
  ASSERT_EQ(spline_sample_begin(&s, 0.05, 1, &p), 1);
  do backward.push_back(p);
  while (spline_sample_next(&s, &p));
  ASSERT_EQ(forward.size(), backward.size());
  ASSERT_GE(forward.size(), 4u);
  EXPECT_TRUE(near(forward.front(), {10, 0, 0}, 1e-9));
  EXPECT_TRUE(near(forward.back(), {0, 10, 0}, 1e-9));
  for (std::size_t i = 0; i < forward.size(); ++i) {
    // The tight tolerance demands the same sample points in both directions, not merely points on
    // the same curve.
    EXPECT_TRUE(near(forward[i], backward[backward.size() - 1 - i], 1e-12));
    EXPECT_NEAR(std::hypot(forward[i].x, forward[i].y), 10, 1e-9);
  }
  // Another record does not continue this walk.
  SPLINE other{};
  EXPECT_EQ(spline_sample_next(&other, &p), 0);
  spline_free(&s);
  // A zeroed record has no curve to walk, so the begin call itself reports 0.
  EXPECT_EQ(spline_sample_begin(&other, 0.05, 0, &p), 0);
}

}  // namespace

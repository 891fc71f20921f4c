/*
 * Checks curve evaluation against shapes whose answers are known in closed form. Arcs are tried in
 * two ways: through an ARC_EVAL that the caller fills with arc_local_matrix and passes to
 * arc_point_at, and through calls that take no evaluator and depend on an earlier
 * arc_prepare_eval. Spline walks also keep their position outside the caller's variables, so the
 * begin call must come before the next calls. The remaining tests cover transforms, out-of-range
 * parameters, contour points and the shared step limit in curves_state.
 */
#include "geom/curves/curve_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/curves/seg2d.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

class CurveEvalTest : public geo_test::GeoTest {};

// Start and end points are derived from the same angles that are stored, in radians, so the record
// agrees with itself. A test can then spoil one half and have it rebuilt from the other.
ARC_DATA flat_arc(double r, double a0, double sweep) {
  ARC_DATA a{};
  a.radius = r;
  a.normal = {0, 0, 1};
  a.centre = {0, 0, 0};
  a.start = {r * std::cos(a0), r * std::sin(a0), 0};
  a.end = {r * std::cos(a0 + sweep), r * std::sin(a0 + sweep), 0};
  a.start_angle = a0;
  a.sweep = sweep;
  return a;
}

TEST_F(CurveEvalTest, SegmentCountsAndSharedContext) {
  ARC_EVAL e;
  const ARC_DATA circle = flat_arc(1, 0, GEO_TWO_PI);
  EXPECT_EQ(arc_local_matrix(&e, &circle, 0, 0.6), 7);  // tolerance above half the radius: steps of pi / 3

  ARC_DATA a = flat_arc(10, 0, GEO_HALF_PI);
  // Must precede the four calls below, which are not handed the arc's frame. Parameter 0.5 of a
  // quarter turn lies at 45 degrees, and -1 is held to the start.
  arc_prepare_eval(&a, 1);
  D_POINT p;
  arc_eval_current(0.5, &p);
  EXPECT_TRUE(near(p, {10 / std::sqrt(2.0), 10 / std::sqrt(2.0), 0}, 1e-9));
  arc_eval_current(-1, &p);
  EXPECT_TRUE(near(p, a.start, 1e-9));
  MAT4 m;
  arc_current_matrix(&m);
  arc_local_to_world(&a.start, &p);
  D_POINT back;
  arc_world_to_local(&p, &back);
  EXPECT_TRUE(near(back, a.start, 1e-9));

  // Angles recomputed from the points: a start below the x axis gains 2 pi.
  ARC_DATA b = flat_arc(5, -GEO_HALF_PI, GEO_PI);
  // Clearing both angles leaves only the points (0, -5) and (0, 5) to work from. The start becomes
  // 3 pi / 2, and the sweep must still come out as pi although the end angle, pi / 2, is the
  // smaller number.
  b.start_angle = 0;
  b.sweep = 0;
  arc_update_end_angle(&b);
  EXPECT_NEAR(b.start_angle, 1.5 * GEO_PI, 1e-9);
  EXPECT_NEAR(b.sweep, GEO_PI, 1e-9);
}

TEST_F(CurveEvalTest, TransformAndThreePoints) {
  ARC_DATA a = flat_arc(2, 0, GEO_HALF_PI);
  MAT4 m;
  mat4_identity(&m);
  mat4_scale_uniform(&m, 3);
  const D_POINT shift = {1, 1, 1};
  mat4_translate(&m, &shift);
  ASSERT_EQ(arc_record_transform(&a, &m, 1), 1);
  EXPECT_NEAR(a.radius, 6, 1e-9);
  EXPECT_NEAR(a.sweep, GEO_HALF_PI, 1e-12);
  // The normal has length 5 on purpose: the transform must hand it back as a unit vector, while
  // the radius scales from 2 to 6.
  CIRCLE_DATA c = {2, {0, 0, 5}, {0, 0, 0}};
  ASSERT_EQ(arc_record_transform(&c, &m, 0), 1);
  EXPECT_NEAR(c.radius, 6, 1e-9);
  EXPECT_TRUE(near(c.normal, {0, 0, 1}, 1e-12));

  // Three points in the plane x = 1 on the circle of radius 2 about (1, 0, 0).
  const D_POINT p1 = {1, 2, 0}, p2 = {1, 0, 2}, p3 = {1, -2, 0};
  ARC_DATA out;
  ASSERT_EQ(arc_from_three_points3d(&p1, &p2, &p3, &out), 1);
  EXPECT_NEAR(out.radius, 2, 1e-9);
  EXPECT_TRUE(near(out.centre, {1, 0, 0}, 1e-9));
  // Only the size of the sweep is fixed, because its sign depends on which way the computed normal
  // points. The midpoint check below settles that the arc passes through p2.
  EXPECT_NEAR(std::fabs(out.sweep), GEO_PI, 1e-9);
  ARC_EVAL e;
  arc_local_matrix(&e, &out, 1, 0.1);
  D_POINT mid;
  arc_point_at(&e, 0.5, &mid);
  EXPECT_TRUE(near(mid, p2, 1e-9));
  const D_POINT q3 = {1, 4, 0};
  EXPECT_EQ(arc_from_three_points3d(&p1, &p1, &q3, &out), 0);
}

TEST_F(CurveEvalTest, OffTheCurveIsTheZeroPoint) {
  spline_test::Owned s;
  spline_test::make_fit(s.get(), 3, {{1, 1, 1}, {5, 1, 1}});
  // The nines show that a refused parameter overwrites the output with zeros, while -1e-9 is near
  // enough to count as the start.
  double xyz[3] = {9, 9, 9};
  EXPECT_EQ(curve_point_at(s.get(), -0.5, xyz, 0), 0);
  EXPECT_TRUE(near({xyz[0], xyz[1], xyz[2]}, {0, 0, 0}));
  EXPECT_EQ(curve_point_at(s.get(), -1e-9, xyz, 0), 1);
  EXPECT_TRUE(near({xyz[0], xyz[1], xyz[2]}, {1, 1, 1}));
}

std::vector<D_POINT> walk(const SPLINE* s, int reverse, int* span_ends) {
  // The walk's opening call delivers the first point itself, so a slot must exist before it; the
  // loop then appends the rest.
  std::vector<D_POINT> v(1);
  EXPECT_EQ(spline_walk_all(s, 0.2, reverse, &v[0]), 1);
  D_POINT p;
  int end = 0;
  *span_ends = 0;
  while (spline_walk_next(s, &p, &end)) {
    v.push_back(p);
    *span_ends += end;
  }
  return v;
}

TEST_F(CurveEvalTest, SplineWalks) {
  spline_test::Owned two;
  spline_test::make_fit(two.get(), 3, {{0, 0, 0}, {16, 0, 0}});
  int ends = 0;
  const auto v = walk(two.get(), 0, &ends);
  ASSERT_EQ(v.size(), 17u);  // 16 steps
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_TRUE(near(v[i], {static_cast<double>(i), 0, 0}, 1e-9)) << i;
  EXPECT_EQ(ends, 1);

  spline_test::Owned three;
  spline_test::make_fit(three.get(), 3, {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}});
  ASSERT_EQ(spline_rebuild(three.get(), 1), 1);
  const auto f = walk(three.get(), 0, &ends);
  EXPECT_EQ(ends, 2);
  int back_ends = 0;
  const auto b = walk(three.get(), 1, &back_ends);
  // Stops the test on unequal lengths, since the loop below indexes b from its far end by f's
  // size.
  ASSERT_EQ(f.size(), b.size());
  for (std::size_t i = 0; i < f.size(); ++i) EXPECT_TRUE(near(f[i], b[b.size() - 1 - i], 1e-9)) << i;
  EXPECT_TRUE(near(f.front(), {0, 0, 0}));
  EXPECT_TRUE(near(f.back(), {20, 0, 0}));

  // A walk between equal indices gives that point and ends.
  D_POINT p;
  ASSERT_EQ(spline_walk_begin(three.get(), 1, 1, &p), 1);
  EXPECT_TRUE(near(p, {10, 5, 0}));
  int end;
  EXPECT_EQ(spline_walk_next(three.get(), &p, &end), 0);
}

TEST_F(CurveEvalTest, ElementPointsAndDistances) {
  BARR pts;
  barr_init(&pts, sizeof(D_POINT));
  CNT_PRIM c;
  seg2d_set_circle(&c, 0, 0, 1, 1);
  ASSERT_EQ(contour_from_element(&c, &pts), 1);
  EXPECT_EQ(pts.count, 6);  // five pieces at a chord tolerance of 0.2 on radius 1
  double lo = 1e30, hi = 0;
  points_min_max_dist(&pts, &lo, &hi);
  // The expected length is the side of a regular pentagon, 2 sin 36 degrees = 1.176, and the sixth
  // point closes the circle. Equal extremes show that only neighbouring points are compared, as a
  // diagonal would measure 1.902.
  EXPECT_NEAR(lo, 2 * std::sin(GEO_PI / 5), 1e-9);
  EXPECT_NEAR(hi, lo, 1e-9);
  barr_free(&pts);

  // A tiny step is stored as exactly 0, and a negative one by its size. The last call puts the
  // limit back to 0 because the state is shared beyond this test.
  curve_set_max_step(1e-9);
  EXPECT_EQ(curves_state.curve_max_step, 0);
  curve_set_max_step(-25);
  EXPECT_EQ(curves_state.curve_max_step, 25);
  curve_set_max_step(0);
}

}  // namespace

#include "geom/curves/curve_nearest.h"

#include <gtest/gtest.h>

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geom/tests/curves/occt_spline.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/geo_test.h"

namespace {

using spline_test::Owned;

class CurveNearestTest : public geo_test::GeoTest {};

// The straight control-point record from a to b (two points, weight 1).
void line_rec(SPLINE* s, D_POINT a, D_POINT b) {
  spline_test::make_ctrl(s, 1, {a, b}, {0, 0, 1, 1});
}

TEST_F(CurveNearestTest, PointParameterOutsideTheCurveIsKeptWithinTheBandElseTakenToTheEnd) {
  Owned line;
  line_rec(line.get(), {0, 0, 0}, {1, 0, 0});
  // The point on the curve's end answers at once, leaving the start as the
  // solver's result; the front end keeps it inside the band, else the end.
  struct Case {
    double start;
    D_POINT p;
    double want;
  } cases[] = {{-5e-7, {0, 0, 0}, -5e-7},
               {-2e-6, {0, 0, 0}, 0},
               {1 + 5e-7, {1, 0, 0}, 1 + 5e-7},
               {1 + 2e-6, {1, 0, 0}, 1},
               {0.9, {0.25, 1, 0}, 0.25},
               {0.5, {-3, 1, 0}, 0},
               {0.5, {4, -1, 2}, 1}};
  for (const Case& c : cases) {
    double t = c.start, d = -1;
    EXPECT_EQ(curve_nearest_to_point(line.get(), &c.p, &t, &d), 1);
    EXPECT_NEAR(t, c.want, 1e-9) << c.start;
    // The distance is measured to C(t) as stored.
    const D_POINT on = {c.want < 0 ? 0 : c.want > 1 ? 1 : c.want, 0, 0};
    EXPECT_NEAR(d, vec3_distance(&c.p, &on), 1e-9) << c.start;
  }
}

TEST_F(CurveNearestTest, RangesRefuseOrAcceptTheClosedEnd) {
  Owned line;
  line_rec(line.get(), {0, 0, 0}, {1, 0, 0});
  const D_POINT seg[2] = {{1, -1, 0}, {1, 1, 0}};
  const double half_open[2] = {0, 1}, other[2] = {0, 0.999};
  struct Case {
    const double* range;
    double t;
  } cases[] = {{half_open, 1}, {other, -1}};
  // r1 = 1 admits t = 1; r1 below 1 refuses it and stores -1.
  for (const Case& c : cases) {
    double t = 1, d = -1;
    EXPECT_EQ(curve_nearest_to_segment(line.get(), seg, &t, 0.5, c.range, &d), 1);
    EXPECT_EQ(t, c.t);
    EXPECT_EQ(d, 0);
  }
  EXPECT_EQ(curve_param_accepted(1, half_open), 1);
  EXPECT_EQ(curve_param_accepted(0.9995, other), 0);
  EXPECT_EQ(curve_param_accepted(-1e-9, half_open), 0);
  EXPECT_EQ(curve_param_accepted(std::nan(""), half_open), 0);
}

TEST_F(CurveNearestTest, SegmentPatchAndSecondCurveProblems) {
  Owned line, cross;
  line_rec(line.get(), {0, 0, 0}, {1, 0, 0});
  line_rec(cross.get(), {0.3, -1, -1}, {0.3, 1, 1});
  const double all[2] = {0, 1}, low[2] = {0, 0.4};
  // A segment above the line, skew: nearest at t = 0.7.
  const D_POINT seg[2] = {{0.7, -1, 1}, {0.7, 1, 1}};
  double t = 0.1, d = -1;
  curve_nearest_to_segment(line.get(), seg, &t, 0.2, all, &d);
  EXPECT_NEAR(t, 0.7, 1e-7);
  EXPECT_NEAR(d, 1, 1e-7);
  // A patch in the plane x = 0.2 crossed by the line.
  const D_POINT patch[3] = {{0.2, -1, -1}, {0.2, 1, -1}, {0.2, -1, 1}};
  t = 0.9;
  curve_nearest_to_patch(line.get(), patch, &t, all, &d);
  EXPECT_NEAR(t, 0.2, 1e-7);
  EXPECT_NEAR(d, 0, 1e-7);
  // The second curve meets the first at u = 0.5: accepted for t, refused by [0, 0.4) for u.
  double u = 0.1;
  t = 0.9;
  curve_nearest_between_curves(line.get(), cross.get(), &t, &u, all, low, &d);
  EXPECT_NEAR(t, 0.3, 1e-7);
  EXPECT_EQ(u, 0.1);
  EXPECT_NEAR(d, 0, 1e-7);
  u = 0.1;
  curve_nearest_between_curves(line.get(), cross.get(), &t, &u, all, all, &d);
  EXPECT_NEAR(u, 0.5, 1e-7);
}

// A seeded planar rational cubic bulging one way (convex control polygon).
void convex_cubic(SPLINE* s, std::mt19937* rng, double z = 0) {
  std::uniform_real_distribution<double> jitter(-0.3, 0.3), wt(0.6, 1.8);
  std::vector<D_POINT> pts;
  std::vector<double> w;
  for (int i = 0; i < 6; ++i) {
    const double a = GEO_PI * i / 5.0;
    pts.push_back({10 * std::cos(a) + jitter(*rng), 6 * std::sin(a) + jitter(*rng), z});
    w.push_back(wt(*rng));
  }
  spline_test::make_ctrl(s, 3, pts, {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1}, w);
}

// The start of the local search: the best of 40 samples.
double coarse_start(const SPLINE* s, const D_POINT& p) {
  double best = 0, bd = 1e300;
  for (int i = 0; i <= 40; ++i) {
    const D_POINT c = spline_test::point_at(s, i / 40.0);
    const double d = vec3_distance(&c, &p);
    if (d < bd) bd = d, best = i / 40.0;
  }
  return best;
}

TEST_F(CurveNearestTest, DistancesMatchTheOracleOnConvexCases) {
  std::mt19937 rng(8911);
  std::uniform_real_distribution<double> ang(0.1, GEO_PI - 0.1), rad(0.3, 1.6);
  for (int k = 0; k < 30; ++k) {
    Owned s;
    convex_cubic(s.get(), &rng);
    const Handle(Geom_BSplineCurve) c = occt_spline::curve3d(s.get());
    for (int j = 0; j < 20; ++j) {
      // Points inside and outside the bulge, and off its plane.
      const double a = ang(rng), r = rad(rng);
      const D_POINT p = {9 * r * std::cos(a), 5 * r * std::sin(a), j % 3 == 0 ? 1.5 : 0};
      // The oracle projects orthogonally; an end may lie nearer.
      GeomAPI_ProjectPointOnCurve proj(gp_Pnt(p.x, p.y, p.z), c);
      const D_POINT e0 = spline_test::point_at(s.get(), 0), e1 = spline_test::point_at(s.get(), 1);
      double want = std::min(vec3_distance(&p, &e0), vec3_distance(&p, &e1));
      if (proj.NbPoints() > 0) want = std::min(want, proj.LowerDistance());
      double t = coarse_start(s.get(), p), d = -1;
      curve_nearest_to_point(s.get(), &p, &t, &d);
      EXPECT_NEAR(d, want, 1e-7) << "curve " << k << " point " << j;
    }
  }
  // Curve pairs: two bulges facing each other across a gap (the second one
  // mirrored below the first and lifted off its plane), one nearest pair.
  for (int k = 0; k < 20; ++k) {
    Owned a, b;
    convex_cubic(a.get(), &rng);
    convex_cubic(b.get(), &rng, 0.5 + k * 0.1);
    for (int i = 0; i < b->ctrl_count; ++i) {
      const double w = b->ctrl[i].w;
      b->ctrl[i].y = -b->ctrl[i].y - (1 + 0.2 * k) * w;
    }
    ASSERT_EQ(spline_solve(b.get(), SPLK_OPEN), 1);
    GeomAPI_ExtremaCurveCurve ext(occt_spline::curve3d(a.get()), occt_spline::curve3d(b.get()));
    ASSERT_GT(ext.NbExtrema(), 0);
    double best_t = 0, best_u = 0, bd = 1e300;
    for (int i = 0; i <= 20; ++i)
      for (int j = 0; j <= 20; ++j) {
        const D_POINT pa = spline_test::point_at(a.get(), i / 20.0), pb = spline_test::point_at(b.get(), j / 20.0);
        const double d = vec3_distance(&pa, &pb);
        if (d < bd) bd = d, best_t = i / 20.0, best_u = j / 20.0;
      }
    const double all[2] = {0, 1};
    double d = -1;
    curve_nearest_between_curves(a.get(), b.get(), &best_t, &best_u, all, all, &d);
    EXPECT_NEAR(d, ext.LowerDistance(), 1e-7) << "pair " << k;
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "geom/curves/spline.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;
using spline_test::Owned;

const double kBelowOne = std::nextafter(1.0, 0.0);
const double kAboveOne = std::nextafter(1.0, 2.0);

TEST(SplineSpan, MultiplicityAndHalfOpenSpans) {
  struct Case {
    std::vector<double> knots;
    int p;
    double t;
    int s, k;
  } cases[] = {
      // An interior knot of multiplicity p + 1 selects its first index, also within the tolerance.
      {{0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, 2, 0.5, 3, 3},
      {{0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, 2, 0.5 + 5e-7, 3, 3},
      {{0, 0, 0, 0.5, 1, 1, 1}, 2, 0.25, 0, 2},
      {{0, 0, 0, 0.5, 1, 1, 1}, 2, 0.5, 1, 3},
      // A clamped end is a group of p + 1 knots.
      {{0, 0, 0, 0.5, 1, 1, 1}, 2, 1.0, 3, 4},
      // Without a full group at the end, 1.0 lies in the last non-empty span.
      {{0, 0, 0, 0.5, 1, 1, 1}, 3, 1.0, 3, 3},
      {{0, 0, 0, 0.5, 1, 1, 1}, 3, kBelowOne, 3, 3},
      // Inside a longer range, 1.0 is the end of the span before it, while
      // the doubles on either side follow the half-open rule.
      {{0, 0, 0, 1, 2, 2, 2}, 2, 1.0, 1, 2},
      {{0, 0, 0, 1, 2, 2, 2}, 2, kAboveOne, 1, 3},
      {{0, 0, 0, 0.4, 0.7, 2, 2, 2}, 2, 0.7 - 1e-12, 1, 3},
      // Past the end: the last knot.
      {{0, 0, 1, 1}, 1, 3.0, 0, 3},
  };
  for (const Case& c : cases) {
    int s = -1, k = -1;
    const int n = static_cast<int>(c.knots.size()) - c.p - 1;
    EXPECT_EQ(knot_find_span(c.knots.data(), c.p, c.t, n, &s, &k), 1);
    EXPECT_EQ(s, c.s) << "t = " << c.t;
    EXPECT_EQ(k, c.k) << "t = " << c.t;
  }
  int s = 0, k = 0;
  EXPECT_EQ(knot_find_span(nullptr, 2, 0.5, -3, &s, &k), 0);
}

TEST(SplineBasis, PartitionOfUnityAndTheRightEnd) {
  const double knots[] = {0, 0, 0, 0.3, 0.3, 0.6, 1, 1, 1};
  for (double t : {0.0, 0.1, 0.3, 0.45, 0.6, 0.99, kBelowOne, 1.0}) {
    double sum = 0;
    for (int i = 0; i < 6; ++i) sum += nurbs_basis(i, 2, knots, t);
    EXPECT_NEAR(sum, 1.0, 1e-15) << t;
  }
  // Degree 0 at 1.0: only the last non-empty span; just below it, the half-open rule.
  EXPECT_EQ(nurbs_basis(5, 0, knots, 1.0), 1.0);
  EXPECT_EQ(nurbs_basis(6, 0, knots, 1.0), 0.0);
  EXPECT_EQ(nurbs_basis(5, 0, knots, kBelowOne), 1.0);
  EXPECT_EQ(nurbs_basis(3, 0, knots, 0.3), 0.0);  // an empty span
  EXPECT_EQ(nurbs_basis(4, 0, knots, 0.3), 1.0);
}

// Evaluation takes only the functions whose support holds t; its results are
// the plain recursion's to the last bit, on clamped knots and on the range
// 0..2 of a joined curve, where 1.0 is an interior knot.
TEST(SplineEval, PointIsThePlainRecursionsPoint) {
  const std::vector<std::vector<double>> vectors = {{0, 0, 0, 0, 0.2, 0.5, 0.5, 1, 1, 1, 1},
                                                    {0, 0, 0, 0, 0.5, 1, 1.5, 2, 2, 2, 2}};
  for (const auto& knots : vectors) {
    Owned s;
    spline_test::make_ctrl(s.get(), 3, {{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {4, 3, 0}, {5, 1, 0}, {6, 0, 2}, {8, 1, 0}},
                           knots, {1, 0.5, 2, 1, 3, 0.7, 1});
    for (double t : {0.0, 0.1, 0.2, 0.35, 0.5, 0.77, kBelowOne, 1.0, kAboveOne, 1.3, 2.0}) {
      std::vector<double> basis(7);
      for (int i = 0; i < 7; ++i)
        basis[static_cast<std::size_t>(i)] =
            knots[static_cast<std::size_t>(i)] <= t && t <= knots[static_cast<std::size_t>(i) + 4]
                ? nurbs_basis(i, 3, knots.data(), t)
                : 0.0;
      D_POINT plain, fast;
      nurbs_point_from_basis(basis.data(), s.get(), &plain);
      ASSERT_EQ(spline_eval_point(s.get(), 3, t, &fast), 1);
      EXPECT_EQ(plain.x, fast.x) << t;
      EXPECT_EQ(plain.y, fast.y) << t;
      EXPECT_EQ(plain.z, fast.z) << t;
    }
  }
}

TEST(SplineEval, BezierAndRationalCircle) {
  Owned cubic;
  const D_POINT p[4] = {{0, 0, 0}, {1, 3, 0}, {4, 3, 1}, {5, 0, 0}};
  spline_test::make_ctrl(cubic.get(), 3, {p[0], p[1], p[2], p[3]}, {0, 0, 0, 0, 1, 1, 1, 1});
  for (double t : {0.0, 0.3, 0.5, 1.0}) {
    const double u = 1 - t, b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    const D_POINT want = {b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x,
                          b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y,
                          b0 * p[0].z + b1 * p[1].z + b2 * p[2].z + b3 * p[3].z};
    EXPECT_TRUE(near(spline_test::at(cubic.get(), t), want, 1e-12));
  }
  // A quarter of the unit circle as a rational quadratic.
  Owned arc;
  spline_test::make_ctrl(arc.get(), 2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 0, 1, 1, 1},
                         {1, std::sqrt(0.5), 1});
  for (double t = 0; t <= 1.0; t += 0.125) {
    const D_POINT q = spline_test::at(arc.get(), t);
    EXPECT_NEAR(std::hypot(q.x, q.y), 1.0, 1e-14) << t;
  }
}

TEST(SplineEval, DerivativesAgainstDifferences) {
  Owned s;
  spline_test::cubic7(s.get());
  const double h = 1e-6;
  for (double t : {0.1, 0.3, 0.6, 0.9}) {
    D_POINT d1 = {0, 0, 0}, d2 = {0, 0, 0}, rational;
    nurbs_derivative_poly(s.get(), 3, t, &d1, 1);
    nurbs_derivative_poly(s.get(), 3, t, &d2, 2);
    const D_POINT a = spline_test::at(s.get(), t - h), b = spline_test::at(s.get(), t + h),
                  c = spline_test::at(s.get(), t);
    EXPECT_TRUE(near(d1, {(b.x - a.x) / (2 * h), (b.y - a.y) / (2 * h), (b.z - a.z) / (2 * h)}, 1e-6));
    EXPECT_TRUE(near(d2, {(b.x - 2 * c.x + a.x) / (h * h), (b.y - 2 * c.y + a.y) / (h * h),
                          (b.z - 2 * c.z + a.z) / (h * h)},
                     1e-2));
    // With weights 1 the rational derivative is the non-rational one.
    ASSERT_EQ(spline_eval_derivative(s.get(), 3, t, &rational), 1);
    EXPECT_TRUE(near(rational, d1, 1e-12));
    EXPECT_TRUE(near(spline_test::point_at(s.get(), t, 1), d1, 1e-12));
  }
  D_POINT sum = {1, 1, 1};
  nurbs_point_poly(s.get(), 3, 0.0, &sum);
  EXPECT_TRUE(near(sum, {1, 1, 1}));
}

// The rational first derivative is the derivative of the curve itself:
// against central differences of the points, on rational curves of degrees 1
// to 9 with random weights, control points and interior knots.
TEST(SplineEval, RationalDerivativeIsTheCurvesDerivative) {
  // A quadratic whose middle weight is 2 leaves its start at twice the
  // polygon's speed: p · w1 / w0 · (P1 - P0) = (4, 4).
  Owned q;
  spline_test::make_ctrl(q.get(), 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 0, 0, 1, 1, 1}, {1, 2, 1});
  EXPECT_TRUE(near(spline_test::point_at(q.get(), 0, 1), {4, 4, 0}, 1e-12));
  EXPECT_TRUE(near(spline_test::point_at(q.get(), 1, 1), {4, -4, 0}, 1e-12));

  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(-50, 50), weight(0.2, 5), unit(0, 1);
  const double h = 1e-6;
  for (int p = 1; p <= 9; ++p) {
    for (int extra = 0; extra <= 4; extra += 2) {
      const int n = p + 1 + extra;
      std::vector<D_POINT> points(static_cast<std::size_t>(n));
      std::vector<double> weights(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        points[static_cast<std::size_t>(i)] = {coord(rng), coord(rng), coord(rng)};
        weights[static_cast<std::size_t>(i)] = weight(rng);
      }
      std::vector<double> interior(static_cast<std::size_t>(extra));
      for (double& k : interior) k = 0.1 + 0.8 * unit(rng);
      std::sort(interior.begin(), interior.end());
      std::vector<double> knots(static_cast<std::size_t>(p + 1), 0.0);
      knots.insert(knots.end(), interior.begin(), interior.end());
      knots.insert(knots.end(), static_cast<std::size_t>(p + 1), 1.0);
      Owned s;
      spline_test::make_ctrl(s.get(), p, points, knots, weights);
      for (int j = 1; j < 20; ++j) {
        const double t = j / 20.0;
        // Degree 1 has corners at its knots; keep the differences off them.
        if (std::any_of(interior.begin(), interior.end(), [&](double k) { return std::fabs(k - t) < 1e-3; })) continue;
        const D_POINT a = spline_test::at(s.get(), t - h), b = spline_test::at(s.get(), t + h);
        const D_POINT diff = {(b.x - a.x) / (2 * h), (b.y - a.y) / (2 * h), (b.z - a.z) / (2 * h)};
        const double scale = std::fmax(1.0, std::fabs(diff.x) + std::fabs(diff.y) + std::fabs(diff.z));
        D_POINT d;
        ASSERT_EQ(spline_eval_derivative(s.get(), p, t, &d), 1);
        EXPECT_TRUE(near(d, diff, 1e-6 * scale)) << "degree " << p << ", " << n << " points, t = " << t;
        EXPECT_TRUE(near(spline_test::point_at(s.get(), t, 1), d, 1e-12 * scale)) << p;
      }
    }
  }
}

// Two control points are a rational segment: their weights pull the points
// along it and change its speed.
TEST(SplineEval, TwoControlPointsKeepTheirWeights) {
  Owned s;
  spline_test::make_ctrl(s.get(), 1, {{0, 0, 0}, {10, 0, 0}}, {0, 0, 1, 1}, {1, 4});
  EXPECT_TRUE(near(spline_test::point_at(s.get(), 0.5), {8, 0, 0}, 1e-12));
  EXPECT_TRUE(near(spline_test::point_at(s.get(), 0), {0, 0, 0}, 1e-12));
  EXPECT_TRUE(near(spline_test::point_at(s.get(), 1), {10, 0, 0}, 1e-12));
  // C'(t) = w0 w1 (P1 - P0) / W(t)²: 6.4 in the middle, 40 at the start, 2.5 at the end.
  EXPECT_TRUE(near(spline_test::point_at(s.get(), 0.5, 1), {6.4, 0, 0}, 1e-12));
  EXPECT_TRUE(near(spline_test::point_at(s.get(), 0, 1), {40, 0, 0}, 1e-12));
  EXPECT_TRUE(near(spline_test::point_at(s.get(), 1, 1), {2.5, 0, 0}, 1e-12));
  for (double t : {0.1, 0.3, 0.7}) EXPECT_TRUE(near(spline_test::point_at(s.get(), t), spline_test::at(s.get(), t), 1e-12));
  // The display points follow the weighted curve too.
  EXPECT_TRUE(near(s->fit_points[1], {10, 0, 0}, 1e-12));
}

TEST(SplineEval, CurvePointAtClampsAndSegments) {
  Owned s;
  spline_test::cubic7(s.get());
  const double eps = geo_angle_tolerance;
  EXPECT_TRUE(near(spline_test::point_at(s.get(), eps / 2), spline_test::at(s.get(), 0)));
  EXPECT_TRUE(near(spline_test::point_at(s.get(), 1 - eps / 2), {8, 1, 0}));
  // Further outside there is no curve point: 0 and the zero point.
  for (double t : {-5.0, -2 * eps, 1 + 2 * eps, 7.0, std::numeric_limits<double>::quiet_NaN()}) {
    double xyz[3] = {5, 5, 5};
    EXPECT_EQ(curve_point_at(s.get(), t, xyz, 0), 0) << t;
    EXPECT_TRUE(near({xyz[0], xyz[1], xyz[2]}, {0, 0, 0})) << t;
  }

  // At most two control points: the straight segment, whatever the kind.
  Owned two;
  spline_test::make_ctrl(two.get(), 3, {{0, 0, 0}, {2, 4, 6}}, {0, 0, 0, 0, 1, 1});
  EXPECT_TRUE(near(spline_test::point_at(two.get(), 0.25), {0.5, 1, 1.5}));
  EXPECT_TRUE(near(spline_test::point_at(two.get(), 0.25, 1), {2, 4, 6}));
  double xyz[3] = {5, 5, 5};
  EXPECT_EQ(curve_point_at(two.get(), std::numeric_limits<double>::quiet_NaN(), xyz, 0), 0);
  EXPECT_TRUE(near({xyz[0], xyz[1], xyz[2]}, {0, 0, 0}));
}

TEST(SplineEval, KnotsThatDoNotFitAnswerZero) {
  Owned s;
  spline_test::cubic7(s.get());
  s->knot_count = 9;  // two short of 7 + 3 + 1
  D_POINT r = {5, 5, 5};
  EXPECT_EQ(spline_eval_point(s.get(), 3, 0.5, &r), 0);
  EXPECT_TRUE(near(r, {0, 0, 0}));
  EXPECT_EQ(spline_eval_derivative(s.get(), 3, 0.5, &r), 0);
  double xyz[3] = {5, 5, 5};
  EXPECT_EQ(curve_point_at(s.get(), 0.5, xyz, 0), 0);
  EXPECT_EQ(xyz[0], 0.0);
  s->knot_count = 11;
  s->ctrl_count = 12;  // beyond its capacity
  EXPECT_EQ(spline_eval_point(s.get(), 3, 0.5, &r), 0);
  s->ctrl_count = 7;
}

}  // namespace

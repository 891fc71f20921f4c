#include "geom/model/spline_arcs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geom/curves/curve_eval.h"
#include "geom/kernel/arc_frame.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;
using spline_test::Owned;

class SplineArcsTest : public model_test::ModelTest {
 protected:
  void TearDown() override {
    obj_destroy_list(&out_);
    for (ENT_HEADER* e : owned_) obj_destroy(e, nullptr);
    owned_.clear();
    ModelTest::TearDown();
  }
  ENT_HEADER* spline_object(const SPLINE* s) {
    ENT_HEADER* e = obj_alloc(OT_SPLINE);
    owned_.push_back(e);
    EXPECT_EQ(spline_to_object_data(s, ent_data_as<SPLINE_DATA>(e)), 1);
    return e;
  }
  std::vector<ENT_HEADER*> made() {
    std::vector<ENT_HEADER*> v;
    for (ENT_HEADER* e = out_.first; e; e = e->links[0].next) v.push_back(e);
    return v;
  }
  // Every made object's points (41 a piece) within tol of the spline.
  ::testing::AssertionResult within(const SPLINE* s, double tol) {
    // Samples no further apart than a 2000th of the curve's length: weights
    // far from 1 crowd evenly spaced parameters into a few places.
    std::vector<double> ts;
    std::vector<D_POINT> dense;
    double length = 0;
    for (int i = 0; i <= 1000; ++i) {
      ts.push_back(i / 1000.0);
      dense.push_back(spline_test::at(s, i / 1000.0));
      if (i > 0) length += vec3_distance(&dense[dense.size() - 2], &dense.back());
    }
    for (std::size_t i = 0; i + 1 < dense.size();) {
      if (vec3_distance(&dense[i], &dense[i + 1]) > length / 2000 && ts[i + 1] - ts[i] > 1e-12) {
        const double t = (ts[i] + ts[i + 1]) / 2;
        ts.insert(ts.begin() + static_cast<std::ptrdiff_t>(i) + 1, t);
        dense.insert(dense.begin() + static_cast<std::ptrdiff_t>(i) + 1, spline_test::at(s, t));
      } else {
        ++i;
      }
    }
    for (ENT_HEADER* e : made()) {
      for (int k = 0; k <= 40; ++k) {
        D_POINT p;
        if (e->type == OT_LINE) {
          const auto* l = ent_data_as<LINE_DATA>(e);
          vec3_lerp(&l->start, &l->end, k / 40.0, &p);
        } else {
          ARC_EVAL eval;
          arc_local_matrix(&eval, ent_data_as<ARC_DATA>(e), 1, 0.01);
          arc_point_at(&eval, k / 40.0, &p);
        }
        // Each sample nearer than both neighbours is refined between them
        // (the curve may pass near itself, so the nearest sample alone may
        // stand on the wrong branch).
        auto off = [&](double t) {
          const D_POINT c = spline_test::at(s, t);
          return vec3_distance(&c, &p);
        };
        const std::size_t last = dense.size() - 1;
        double best = 1e300;
        for (std::size_t i = 0; i <= last; ++i) {
          const double d = vec3_distance(&dense[i], &p);
          best = std::min(best, d);
          if ((i > 0 && vec3_distance(&dense[i - 1], &p) < d) || (i < last && vec3_distance(&dense[i + 1], &p) < d))
            continue;
          double lo = ts[i > 0 ? i - 1 : 0], hi = ts[i < last ? i + 1 : last];
          while (hi - lo > 1e-12) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (off(m1) < off(m2))
              hi = m2;
            else
              lo = m1;
          }
          best = std::min(best, off(lo));
        }
        // Where weights far from 1 crowd the curve into a sharp turn the samples may all miss
        // the nearest point: then a scan of the whole parameter range, refined at its best.
        if (best > tol * 1.01) {
          constexpr int kScan = 200000;
          std::vector<double> scan(kScan + 1);
          for (int q = 0; q <= kScan; ++q) scan[q] = off(static_cast<double>(q) / kScan);
          // Each local minimum of the scan that comes near refined between its neighbours.
          for (int q = 0; q <= kScan; ++q) {
            if ((q > 0 && scan[q - 1] < scan[q]) || (q < kScan && scan[q + 1] < scan[q]) || scan[q] > 100 * tol)
              continue;
            double lo = std::max(q - 1, 0) / static_cast<double>(kScan);
            double hi = std::min(q + 1, kScan) / static_cast<double>(kScan);
            while (hi - lo > 1e-13) {
              const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
              if (off(m1) < off(m2))
                hi = m2;
              else
                lo = m1;
            }
            best = std::min({best, scan[q], off(lo)});
          }
        }
        // The deviation is measured at samples; between them it may run over a little.
        if (best > tol * 1.01)
          return ::testing::AssertionFailure() << "a point of a " << (e->type == OT_LINE ? "line" : "arc") << " at "
                                               << k << " of 40 is " << best << " off";
      }
    }
    return ::testing::AssertionSuccess();
  }
  ENT_LIST out_{};

 private:
  std::vector<ENT_HEADER*> owned_;
};

TEST_F(SplineArcsTest, StraightAndCurvedSegmentsSplitAtADoubleKnot) {
  // Five control points, a double knot at 0.5: a straight segment, then a bend.
  Owned s;
  spline_test::make_ctrl(s.get(), 2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 3, 0}},
                         {0, 0, 0, 0.5, 0.5, 1, 1, 1});
  ASSERT_EQ(spline_to_arcs(spline_object(s.get()), &out_, 0.01), 1);
  const std::vector<ENT_HEADER*> v = made();
  ASSERT_GE(v.size(), 3u);
  ASSERT_EQ(v[0]->type, OT_LINE);
  EXPECT_TRUE(near(ent_data_as<LINE_DATA>(v[0])->start, {0, 0, 0}, 1e-9));
  EXPECT_TRUE(near(ent_data_as<LINE_DATA>(v[0])->end, {2, 0, 0}, 1e-9));
  for (std::size_t i = 1; i < v.size(); ++i) EXPECT_EQ(v[i]->type, OT_ARC);
  EXPECT_TRUE(within(s.get(), 0.01));
}

TEST_F(SplineArcsTest, CircularSegmentIsOneArc) {
  // A quarter circle of radius 5 about (1, 1, 2), tilted out of the xy plane.
  const double w = std::sqrt(0.5);
  Owned s;
  spline_test::make_ctrl(s.get(), 2, {{6, 1, 2}, {6, 6, 2}, {1, 6, 2}}, {0, 0, 0, 1, 1, 1}, {1, w, 1});
  ASSERT_EQ(spline_to_arcs(spline_object(s.get()), &out_, 1e-6), 1);
  const std::vector<ENT_HEADER*> v = made();
  ASSERT_EQ(v.size(), 1u);
  ASSERT_EQ(v[0]->type, OT_ARC);
  const auto* a = ent_data_as<ARC_DATA>(v[0]);
  EXPECT_NEAR(a->radius, 5, 1e-9);
  EXPECT_TRUE(near(a->centre, {1, 1, 2}, 1e-9));
  EXPECT_TRUE(near(a->start, {6, 1, 2}, 1e-9));
  EXPECT_TRUE(near(a->end, {1, 6, 2}, 1e-9));
  EXPECT_NEAR(std::fabs(a->sweep), GEO_HALF_PI, 1e-9);
}

TEST_F(SplineArcsTest, ArcsStayWithinTheToleranceAndJoinWithCommonTangents) {
  // A long flat bend: its curvature grows towards one end.
  Owned s;
  spline_test::make_ctrl(s.get(), 2,
                         {{0, 0, 0}, {10, 0.5, 0}, {12, 4, 0}, {11, 8, 0}, {6, 9, 0}, {0, 6, 0}, {-1, 2, 0}},
                         {0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1}, {1, 2, 1, 0.7, 1, 1.5, 1});
  for (double tol : {0.05, 1e-3, 1e-5}) {
    obj_destroy_list(&out_);
    ASSERT_EQ(spline_to_arcs(spline_object(s.get()), &out_, tol), 1) << tol;
    const std::vector<ENT_HEADER*> v = made();
    EXPECT_GE(v.size(), 5u);
    EXPECT_TRUE(within(s.get(), tol)) << tol;
  }
  // Consecutive arcs of one part meet: one starts where another ends.
  const std::vector<ENT_HEADER*> v = made();
  int shared = 0;
  for (ENT_HEADER* a : v)
    for (ENT_HEADER* b : v)
      if (a != b && a->type == OT_ARC && b->type == OT_ARC &&
          near(ent_data_as<ARC_DATA>(a)->end, ent_data_as<ARC_DATA>(b)->start, 1e-9))
        ++shared;
  EXPECT_GT(shared, 3);
}

TEST_F(SplineArcsTest, ARepeatedControlPointEndsQuicklyWithinTheTolerance) {
  // The doubled point with two weights leaves a part that is straight but for
  // a hook a hundredth of the tolerance long: arcs of huge radius, some going
  // all the way round, were once made there by the hundred thousand.
  Owned s;
  spline_test::make_ctrl(s.get(), 2,
                         {{56.952261924743652, 59.359061717987061, 0},
                          {56.952261924743652, 59.359061717987061, 0},
                          {26.373291015625, 25.030088424682617, 0},
                          {83.515685796737671, 45.424789190292358, 0}},
                         {0, 0, 0, 0.5, 1, 1, 1}, {2.9045664787292482, 1.5731649518013, 2.3817520856857302, 2.8047210693359377});
  ASSERT_EQ(spline_to_arcs(spline_object(s.get()), &out_, 1e-3), 1);
  const std::vector<ENT_HEADER*> v = made();
  EXPECT_LT(v.size(), 200u);
  EXPECT_TRUE(within(s.get(), 1e-3));
  // The curve turns less than a half turn: so does every arc of it.
  for (ENT_HEADER* e : v) {
    if (e->type != OT_ARC) continue;
    EXPECT_LT(std::fabs(ent_data_as<ARC_DATA>(e)->sweep), GEO_PI / 2);
  }
}

// A control point given twice, at either end or inside, with equal or unequal
// weights: a bounded number of pieces, all within the tolerance.
TEST_F(SplineArcsTest, RepeatedControlPointsAnywhereStayBounded) {
  const D_POINT a{56.952261924743652, 59.359061717987061, 0}, b{26.373291015625, 25.030088424682617, 0},
                c{83.515685796737671, 45.424789190292358, 0}, d{120.25, 10.5, 0};
  const struct {
    std::vector<D_POINT> points;
    std::vector<double> weights;
  } cases[] = {
      {{a, a, b, c}, {1, 1, 1, 1}},
      {{a, b, b, c}, {1, 1, 1, 1}},
      {{a, b, c, c}, {1, 1, 1, 1}},
      {{a, b, b, c, d}, {1, 0.5, 3, 1, 1}},
      {{a, b, c, c, d}, {1, 1, 2.9045664787292482, 1.5731649518013, 1}},
      {{a, b, c, d, d}, {1, 2, 1, 0.25, 4}},
      {{a, b, b, b, c}, {1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.points.size());
    std::vector<double> knots = {0, 0, 0};
    for (int i = 1; i < n - 2; ++i) knots.push_back(static_cast<double>(i) / (n - 2));
    knots.insert(knots.end(), {1, 1, 1});
    Owned s;
    spline_test::make_ctrl(s.get(), 2, c.points, knots, c.weights);
    obj_destroy_list(&out_);
    const int k = static_cast<int>(&c - cases);
    ASSERT_EQ(spline_to_arcs(spline_object(s.get()), &out_, 1e-3), 1) << k;
    EXPECT_LT(made().size(), 200u) << k;
    EXPECT_TRUE(within(s.get(), 1e-3)) << k;
  }
}

TEST_F(SplineArcsTest, AlmostCollinearPointsBowingOutAreNotOneLine) {
  // Points on one line within the angle tolerance, the middle one past the
  // end: the curve runs out to it and back, which one line would cut short.
  Owned s;
  spline_test::make_ctrl(s.get(), 2,
                         {{43.377608060836792, 16.532671451568604, 0},
                          {43.377608060836792, 16.532671451568604, 0},
                          {3.6416828632354736, 49.277877807617188, 0},
                          {25.924164056777954, 30.948913097381592, 0}},
                         {0, 0, 0, 0.5, 1, 1, 1}, {1.3967042088508606, 1.4378287315368652, 1.5453211188316345, 1.7892809033393859});
  ASSERT_EQ(spline_to_arcs(spline_object(s.get()), &out_, 1e-3), 1);
  EXPECT_GT(made().size(), 2u);
  EXPECT_TRUE(within(s.get(), 1e-3));
}

// Rational quadratics of four to six random points with weights from 0.01 to 100: sharp turns
// where the weights crowd the curve, long nearly straight stretches beside them. Every piece
// stays within the tolerance (the cases are those of a longer run that came nearest to it).
TEST_F(SplineArcsTest, ExtremeWeightsStayWithinTheTolerance) {
  std::uint32_t seed = 12345;
  const auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  const std::vector<int> runs = {23, 57, 91, 100, 151, 187, 195, 213, 252, 287};
  for (int run = 0; run <= runs.back(); ++run) {
    const int n = 4 + static_cast<int>(rnd() * 3);
    std::vector<D_POINT> points;
    std::vector<double> weights;
    for (int i = 0; i < n; ++i) {
      const double x = rnd() * 100, y = rnd() * 100;
      points.push_back({x, y, 0});
      weights.push_back(std::pow(10.0, rnd() * 4 - 2));
    }
    if (std::find(runs.begin(), runs.end(), run) == runs.end()) continue;
    std::vector<double> knots = {0, 0, 0};
    for (int i = 1; i < n - 2; ++i) knots.push_back(static_cast<double>(i) / (n - 2));
    knots.insert(knots.end(), {1, 1, 1});
    Owned s;
    spline_test::make_ctrl(s.get(), 2, points, knots, weights);
    obj_destroy_list(&out_);
    ASSERT_EQ(spline_to_arcs(spline_object(s.get()), &out_, 1e-3), 1) << run;
    EXPECT_LT(made().size(), 1000u) << run;
    EXPECT_TRUE(within(s.get(), 1e-3)) << run;
  }
}

TEST_F(SplineArcsTest, RefusesWhatItCannotConvert) {
  Owned straight, cubic;
  spline_test::make_ctrl(straight.get(), 2, {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {4, 4, 4}}, {0, 0, 0, 0.5, 1, 1, 1});
  EXPECT_EQ(spline_to_arcs(spline_object(straight.get()), &out_, 0.01), 0);
  spline_test::cubic7(cubic.get());
  EXPECT_EQ(spline_to_arcs(spline_object(cubic.get()), &out_, 0.01), 0);
  EXPECT_EQ(out_.first, nullptr);
}

}  // namespace


#include "geom/model/spline_arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/curves/curve_eval.h"
#include "geom/curves/curve_nearest.h"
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
    std::vector<D_POINT> dense;
    for (int i = 0; i <= 1000; ++i) dense.push_back(spline_test::point_at(s, i / 1000.0));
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
        double best = 1e300, t = 0;
        for (std::size_t i = 0; i < dense.size(); ++i) {
          const double d = vec3_distance(&dense[i], &p);
          if (d < best) best = d, t = static_cast<double>(i) / (dense.size() - 1);
        }
        curve_nearest_to_point(s, &p, &t, &best);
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

TEST_F(SplineArcsTest, RefusesWhatItCannotConvert) {
  Owned straight, cubic;
  spline_test::make_ctrl(straight.get(), 2, {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {4, 4, 4}}, {0, 0, 0, 0.5, 1, 1, 1});
  EXPECT_EQ(spline_to_arcs(spline_object(straight.get()), &out_, 0.01), 0);
  spline_test::cubic7(cubic.get());
  EXPECT_EQ(spline_to_arcs(spline_object(cubic.get()), &out_, 0.01), 0);
  EXPECT_EQ(out_.first, nullptr);
}

}  // namespace

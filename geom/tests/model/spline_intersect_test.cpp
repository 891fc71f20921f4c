/*
 * Checks the spline intersection calls against Open CASCADE's 2D curve intersector and against
 * cases worked out by hand. The tests build control-point splines, run them against a segment, a
 * scene object or another spline, and read the crossings back from growable arrays as points or as
 * curve parameters. Matching is by nearest parameter, so the order of results is left open in the
 * oracle tests. The fixture holds two result arrays and a list of objects to destroy, and an array
 * must be freed and zeroed before a test fills it again.
 */
#include "geom/model/spline_intersect.h"

#include <gtest/gtest.h>

#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <cmath>
#include <random>
#include <vector>

#include "geom/tests/curves/occt_spline.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;
using spline_test::Owned;

class SplineIntersectTest : public model_test::ModelTest {
 protected:
  void TearDown() override {
    // Objects handed to own() and the arrays go first, while the base fixture's scene is still up.
    for (ENT_HEADER* e : owned_) obj_destroy(e, nullptr);
    owned_.clear();
    // A zero element_size marks an array that no call has filled, so there is nothing to free.
    for (BARR* b : {&first_, &second_})
      if (b->element_size) barr_free(b);
    ModelTest::TearDown();
  }
  ENT_HEADER* own(ENT_HEADER* e) {
    owned_.push_back(e);
    return e;
  }
  // A Spline object of a control-point record.
  ENT_HEADER* spline_object(const SPLINE* s) {
    // The object is registered before its data is filled, so TearDown destroys it even when the
    // conversion below is reported as failed.
    ENT_HEADER* e = own(obj_alloc(OT_SPLINE));
    EXPECT_EQ(spline_to_object_data(s, ent_data_as<SPLINE_DATA>(e)), 1);
    return e;
  }
  // Reads each element as a double, so it fits only arrays filled with SPLX_PARAMETERS; with
  // SPLX_POINTS the elements are D_POINT.
  std::vector<double> doubles(const BARR& b) {
    std::vector<double> v;
    for (std::int32_t i = 0; i < b.count; ++i) v.push_back(*static_cast<const double*>(barr_at(&b, i)));
    return v;
  }
  BARR first_{}, second_{};

 private:
  std::vector<ENT_HEADER*> owned_;
};

// A planar cubic wandering across y = 0, of n control points.
void wave(SPLINE* s, int n, double amp, double phase = 0) {
  // A clamped cubic needs n + 4 knots: four zeros, n - 4 inner ones and four ones. For n = 12 the
  // inner knots are 1/9 to 8/9, giving 4 + 8 + 4 = 16.
  std::vector<D_POINT> pts;
  std::vector<double> knots(4, 0.0);
  for (int i = 0; i < n; ++i) pts.push_back({i * 1.0, amp * std::sin(i * 1.3 + phase), 0});
  for (int i = 1; i < n - 3; ++i) knots.push_back(static_cast<double>(i) / (n - 3));
  knots.insert(knots.end(), 4, 1.0);
  spline_test::make_ctrl(s, 3, pts, knots);
}

TEST_F(SplineIntersectTest, LineCrossingsMatchTheOracle) {
  Owned s;
  wave(s.get(), 12, 3);
  const Handle(Geom2d_BSplineCurve) c = occt_spline::curve2d(s.get());
  for (double y : {0.0, 1.1, -2.0}) {
    // The segment starts before the wave's first control point (x = 0) and ends past its last (x =
    // 11), and the slight tilt of 0.5 over its length keeps it from being a plain horizontal.
    const D_POINT h0 = {-1, y - 0.2, 0}, h1 = {12, y + 0.3, 0};
    const Handle(Geom2d_TrimmedCurve) seg = GCE2d_MakeSegment(gp_Pnt2d(h0.x, h0.y), gp_Pnt2d(h1.x, h1.y)).Value();
    Geom2dAPI_InterCurveCurve inter(c, seg, 1e-9);
    std::vector<double> want;
    for (int i = 1; i <= inter.NbPoints(); ++i) want.push_back(inter.Intersector().Point(i).ParamOnFirst());
    // Guards against an empty comparison: the loop over the oracle's parameters would pass without
    // testing anything if it found no crossings.
    ASSERT_GE(want.size(), 3u) << y;
    // From the second y on, first_ still holds the previous pass's results.
    if (first_.element_size) barr_free(&first_);
    first_ = BARR{};
    ASSERT_EQ(spline_x_line(s.get(), &h0, &h1, SPLX_PARAMETERS, &first_), 1);
    const std::vector<double> got = doubles(first_);
    EXPECT_EQ(got.size(), want.size()) << y;
    // Each oracle parameter needs some result within 1e-6. This alone would let surplus results
    // through, which is why the sizes are compared as well.
    for (double t : want) {
      double best = 1e300;
      for (double g : got) best = std::min(best, std::fabs(g - t));
      EXPECT_LT(best, 1e-6) << "y " << y << " t " << t;
    }
  }
}

TEST_F(SplineIntersectTest, CrossingAtAFitPointIsReportedOnce) {
  // A straight three-point spline crossed exactly at its middle point, which
  // ends one span's last chord and starts the next one's first.
  Owned s;
  // The evenly spaced control points give (1, 1) at t = 0.5, since 0.25 * 0 + 0.5 * 1 + 0.25 * 2 =
  // 1, and the segment x + y = 2 passes through that same point.
  spline_test::make_ctrl(s.get(), 2, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, {0, 0, 0, 1, 1, 1});
  const D_POINT h0 = {0, 2, 0}, h1 = {2, 0, 0};
  ASSERT_EQ(spline_x_line(s.get(), &h0, &h1, SPLX_POINTS, &first_), 1);
  ASSERT_EQ(first_.count, 1);
  EXPECT_TRUE(near(*static_cast<const D_POINT*>(barr_at(&first_, 0)), {1, 1, 0}, 1e-7));
}

TEST_F(SplineIntersectTest, MoreThanAHundredCrossingsAreKept) {
  std::vector<D_POINT> zig;
  std::vector<double> knots = {0, 0};
  // 151 points joined by straight pieces make 150 pieces, each running between y = -1 and y = 1.
  // Every piece therefore crosses y = 0 once, in its interior, and no crossing falls on a control
  // point.
  const int n = 151;
  for (int i = 0; i < n; ++i) zig.push_back({i * 1.0, i % 2 ? 1.0 : -1.0, 0});
  for (int i = 1; i < n - 1; ++i) knots.push_back(static_cast<double>(i) / (n - 1));
  knots.insert(knots.end(), 2, 1.0);
  Owned s;
  spline_test::make_ctrl(s.get(), 1, zig, knots);
  const D_POINT h0 = {-1, 0, 0}, h1 = {n, 0, 0};
  ASSERT_EQ(spline_x_line(s.get(), &h0, &h1, SPLX_PARAMETERS, &first_), 1);
  EXPECT_EQ(first_.count, n - 1);
}

TEST_F(SplineIntersectTest, ObjectsThroughTheWalk) {
  Owned s;
  // The even spacing makes the curve linear in its parameter, x = -5 + 10t at y = 0.5, so the
  // parameters expected further down can be computed by hand.
  spline_test::make_ctrl(s.get(), 2, {{-5, 0.5, 0}, {0, 0.5, 0}, {5, 0.5, 0}}, {0, 0, 0, 1, 1, 1});
  ENT_HEADER* spl = spline_object(s.get());
  // A circle of radius 2: two crossings, and no temporary object left.
  ENT_HEADER* circle = own(obj_alloc(OT_CIRCLE));
  *ent_data_as<CIRCLE_DATA>(circle) = CIRCLE_DATA{2, {0, 0, 1}, {0, 0, 0}};
  // Counted after both objects exist, so any difference afterwards comes from the intersection
  // call itself.
  const std::int32_t live = scene_state.obj_live_count;
  ASSERT_EQ(spline_intersect_object(spl, circle, SPLX_POINTS, &first_, nullptr), 1);
  EXPECT_EQ(scene_state.obj_live_count, live);
  ASSERT_EQ(first_.count, 2);
  // On the circle x * x + 0.5 * 0.5 = 4, so the crossings lie at x = ±1.936; the absolute value
  // below leaves their order open.
  const double x = std::sqrt(4 - 0.25);
  for (std::int32_t i = 0; i < 2; ++i) {
    const D_POINT p = *static_cast<const D_POINT*>(barr_at(&first_, i));
    EXPECT_NEAR(std::fabs(p.x), x, 1e-6);
    EXPECT_NEAR(p.y, 0.5, 1e-9);
  }
  // A Path of a line and a spline: the line's crossing, then the spline's with both parameters.
  Owned r;
  spline_test::make_ctrl(r.get(), 2, {{3, -1, 0}, {3, 1, 0}, {3, 3, 0}}, {0, 0, 0, 1, 1, 1});
  ENT_HEADER* p = own(composite(OT_PATH));
  add(p, line({-2, -1, 0}, {-2, 2, 0}));
  ENT_HEADER* member = add(p, obj_alloc(OT_SPLINE));
  ASSERT_EQ(spline_to_object_data(r.get(), ent_data_as<SPLINE_DATA>(member)), 1);
  barr_free(&first_);
  first_ = BARR{};
  ASSERT_EQ(spline_intersect_object(spl, p, SPLX_PARAMETERS, &first_, &second_), 1);
  // The line at x = -2 gives t = 0.3 and the spline at x = 3 gives t = 0.8. Only the spline member
  // adds to the second array: its y is -1 + 4u, which reaches 0.5 at u = 0.375. The two arrays
  // therefore differ in length here.
  const std::vector<double> t = doubles(first_), u = doubles(second_);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(t[0], 0.3, 1e-6);
  EXPECT_NEAR(t[1], 0.8, 1e-6);
  ASSERT_EQ(u.size(), 1u);
  EXPECT_NEAR(u[0], 0.375, 1e-6);
  // Not a spline: refused.
  EXPECT_EQ(spline_intersect_object(circle, p, SPLX_POINTS, &first_, nullptr), 0);
}

TEST_F(SplineIntersectTest, SplinePairsMatchTheOracle) {
  // The fixed seed keeps the forty pairs the same from run to run on a given standard library.
  std::mt19937 rng(5145);
  std::uniform_real_distribution<double> ph(0, 6);
  int compared = 0;
  for (int k = 0; k < 40; ++k) {
    Owned a, b;
    wave(a.get(), 9, 2, ph(rng));
    wave(b.get(), 9, 2.5, ph(rng));
    // The second turned a little about the z axis so that the pair cross transversally.
    const double c = std::cos(0.3), s = std::sin(0.3);
    for (int i = 0; i < b->ctrl_count; ++i) {
      // A copy is taken because both new coordinates need the old x and y.
      const HPOINT h = b->ctrl[i];
      b->ctrl[i].x = c * h.x - s * h.y;
      b->ctrl[i].y = s * h.x + c * h.y;
    }
    // The control points were changed in place, so the spline is solved before either side
    // intersects it.
    ASSERT_EQ(spline_solve(b.get(), SPLK_OPEN), 1);
    Geom2dAPI_InterCurveCurve inter(occt_spline::curve2d(a.get()), occt_spline::curve2d(b.get()), 1e-9);
    BARR ta{}, tb{};
    // The argument order matters: b goes in first, yet ta is compared with the parameters on a and
    // tb with those on b. The first output array belongs to the second spline passed.
    ASSERT_EQ(spline_x_spline(b.get(), a.get(), SPLX_PARAMETERS, &ta, &tb), 1);
    const std::vector<double> got = doubles(ta), gotu = doubles(tb);
    for (int i = 1; i <= inter.NbPoints(); ++i) {
      const double t = inter.Intersector().Point(i).ParamOnFirst();
      const double u = inter.Intersector().Point(i).ParamOnSecond();
      // The index found in got is used in gotu too, so entry j of both arrays must describe the
      // same crossing.
      std::size_t best = 0;
      for (std::size_t j = 1; j < got.size(); ++j)
        if (std::fabs(got[j] - t) < std::fabs(got[best] - t)) best = j;
      ASSERT_FALSE(got.empty()) << "pair " << k;
      EXPECT_LT(std::fabs(got[best] - t), 1e-6) << "pair " << k << " t " << t;
      EXPECT_LT(std::fabs(gotu[best] - u), 1e-6) << "pair " << k << " u " << u;
      ++compared;
    }
    EXPECT_EQ(static_cast<int>(got.size()), inter.NbPoints()) << "pair " << k;
    barr_free(&ta);
    barr_free(&tb);
  }
  // Requires more than one crossing per pair on average, so that the test cannot pass on pairs
  // that hardly meet.
  EXPECT_GT(compared, 40);
}

}  // namespace

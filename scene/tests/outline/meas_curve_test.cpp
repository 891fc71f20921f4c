// Curve lengths and points at a fraction of them.
#include <gtest/gtest.h>

#include <cmath>

#include "geom/kernel/elem_data.h"
#include "geom/model/o_record.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/outline/meas_curve.h"

namespace {

// meas_curve_prepare leaves the prepared curve in shared state that meas_curve_point_at reads, so
// preparing comes first, and TearDown releases it for the next test.
class MeasCurveTest : public model_test::ModelTest {
 protected:
  void TearDown() override {
    meas_curve_release();
    ModelTest::TearDown();
  }
  ENT_HEADER* in_scene(ENT_HEADER* e) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  ENT_HEADER* circle(double r) {
    ENT_HEADER* e = in_scene(obj_alloc(OT_CIRCLE));
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, {0, 0, 1}, {1, 2, 3}};
    return e;
  }
  // A failed lookup is noted with its fraction, and the test goes on with a point at the origin.
  static D_POINT at(double t) {
    D_POINT p{};
    EXPECT_EQ(meas_curve_point_at(t, &p), 1) << t;
    return p;
  }
};

TEST_F(MeasCurveTest, ACircleMeasuresItsCircumferenceAndGivesPointsByFraction) {
  const double r = 2.5;
  ENT_HEADER* c = circle(r);
  double length = 0;
  ASSERT_EQ(meas_curve_prepare(c, &length), 1);
  EXPECT_NEAR(length, 2 * GEO_PI * r, 1e-12);
  const D_POINT centre{1, 2, 3};
  const D_POINT start = at(0), quarter = at(0.25), half = at(0.5), three = at(0.75);
  EXPECT_NEAR(vec3_distance(&quarter, &centre), r, 1e-9);
  // A quarter turn spans a chord of r times sqrt(2), about 3.54 for r = 2.5, and a half turn the
  // diameter, 5.
  EXPECT_NEAR(vec3_distance(&start, &quarter), r * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(vec3_distance(&start, &half), 2 * r, 1e-9);
  // Clamped: before the start is the start, past the end the end (the start again).
  const D_POINT before = at(-1), past = at(2);
  EXPECT_TRUE(vec3_equal_tol(&before, &start, 1e-12));
  EXPECT_TRUE(vec3_equal_tol(&past, &start, 1e-9));

  // With the direction flag the quarter is counted from the other end.
  c->flags2 |= ENT2_REVERSED_PATH;
  // Prepared again now that the flag has changed. A quarter from the far end is the point at 0.75
  // from the start. The length may be passed as null when it is not wanted.
  ASSERT_EQ(meas_curve_prepare(c, nullptr), 1);
  const D_POINT reversed = at(0.25);
  EXPECT_TRUE(vec3_equal_tol(&reversed, &three, 1e-9));
}

TEST_F(MeasCurveTest, LinesArcsAndTheEnds) {
  ENT_HEADER* l = in_scene(line({0, 0, 0}, {3, 4, 0}));
  double length = 0;
  ASSERT_EQ(obj_curve_length(l, &length), 1);
  EXPECT_NEAR(length, 5, 1e-12);
  ASSERT_EQ(meas_curve_prepare(l, &length), 1);
  const struct {
    double t;
    D_POINT p;
  } cases[] = {{-1, {0, 0, 0}}, {0.2, {0.6, 0.8, 0}}, {2, {3, 4, 0}}};
  // Fraction 0.2 of the 3-4-5 line is (0.6, 0.8, 0), while -1 and 2 are held to the two ends.
  // Reversed, 0.2 lies at x = 3 - 0.6 = 2.4.
  for (const auto& c : cases) {
    const D_POINT p = at(c.t);
    EXPECT_TRUE(vec3_equal_tol(&p, &c.p, 1e-12)) << c.t;
  }
  l->flags2 |= ENT2_REVERSED_PATH;
  ASSERT_EQ(meas_curve_prepare(l, nullptr), 1);
  const D_POINT from_end = at(0.2);
  EXPECT_NEAR(from_end.x, 2.4, 1e-12);

  ENT_HEADER* a = in_scene(obj_alloc(OT_ARC));
  ARC_DATA arc{};
  // Fills the circle part that the arc inherits, radius, normal and centre. The arc's own fields
  // follow one by one.
  static_cast<CIRCLE_DATA&>(arc) = CIRCLE_DATA{2, {0, 0, 1}, {0, 0, 0}};
  arc.start = {2, 0, 0};
  arc.end = {0, 2, 0};
  arc.start_angle = 0;
  arc.sweep = GEO_HALF_PI;
  *ent_data_as<ARC_DATA>(a) = arc;
  ASSERT_EQ(meas_curve_prepare(a, &length), 1);
  // Radius 2 times a sweep of pi/2. Halfway is 45 degrees, so x and y are both 2 times cos 45,
  // which is sqrt(2).
  EXPECT_NEAR(length, GEO_PI, 1e-12);
  const D_POINT mid = at(0.5);
  EXPECT_NEAR(mid.x, std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(mid.y, std::sqrt(2.0), 1e-9);
}

TEST_F(MeasCurveTest, RefusalsAreShown) {
  D_POINT p{};
  EXPECT_EQ(meas_curve_point_at(0.5, &p), 0);  // nothing prepared
  ENT_HEADER* pt = in_scene(obj_alloc(OT_POINT));
  double length = 7;
  EXPECT_EQ(meas_curve_prepare(pt, &length), 0);
  // A refused preparation leaves the caller's length alone, and the lookup after it is refused as
  // well.
  EXPECT_EQ(length, 7);
  EXPECT_EQ(meas_curve_point_at(0.5, &p), 0);
  EXPECT_EQ(obj_curve_length(pt, &length), 0);
  // Four calls were refused, yet three lines were shown. The second of them has to be text 5242.
  ASSERT_EQ(lines().size(), 3u);
  EXPECT_EQ(lines()[1], txt_load(5242));
}

}  // namespace

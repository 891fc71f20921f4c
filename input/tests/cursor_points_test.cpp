// Points of circles, arcs and segments under the cursor, in a plan view
// (view coordinates equal world ones, depth along z).
#include "input/cursor_points.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geom/kernel/vec.h"
#include "render/views/view_rec.h"

namespace {

void expect_point(const D_POINT& a, D_POINT b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

// Replaces both matrices of the shared current view by identity, so that expected points can be
// written in world coordinates. The whole projection is saved first and put back in TearDown.
// geo_error is cleared on both sides because the tests read it after a refused call.
class CursorPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = views_state.view_current->proj;
    mat4_identity(&views_state.view_current->proj.to_view);
    mat4_identity(&views_state.view_current->proj.to_world);
    geo_error = 0;
  }
  void TearDown() override {
    views_state.view_current->proj = saved_;
    geo_error = 0;
  }

 private:
  VIEW_PROJ saved_{};
};

// The second argument tells the function what the pointer holds: 0 for a plain circle, 1 for an
// ARC_DATA with ends and sweep. A null return means refusal, with the cause in geo_error.
TEST_F(CursorPointsTest, ThePointOfACircleOrArc) {
  const CIRCLE_DATA circle{5, {0, 0, 1}, {0, 0, 0}};
  D_POINT out;
  const D_POINT over_centre{0, 0, 3};
  ASSERT_NE(arc_point_under_cursor(&circle, 0, &over_centre, &out), nullptr);
  // A cursor over the centre gives no direction towards the rim, so the centre itself comes back
  // and not a point 5 away.
  expect_point(out, {0, 0, 0});
  const D_POINT right{10, 0, 0};
  ASSERT_NE(arc_point_under_cursor(&circle, 0, &right, &out), nullptr);
  expect_point(out, {5, 0, 0});

  ARC_DATA quarter{};
  static_cast<CIRCLE_DATA&>(quarter) = circle;
  quarter.start = {5, 0, 0};
  quarter.end = {0, 5, 0};
  quarter.start_angle = 0;
  quarter.sweep = GEO_HALF_PI;
  // The first cursor lies at 45 degrees, within the sweep of 0 to 90, and is moved out to radius
  // 5: 5/√2, about 3.54, in x and y. The second lies outside the sweep; it is about 11.7 from the
  // end (0, 5) and 15.0 from the start (5, 0), so the end wins.
  const D_POINT inside{3, 3, 0}, behind{-10, -1, 0};
  ASSERT_NE(arc_point_under_cursor(&quarter, 1, &inside, &out), nullptr);
  expect_point(out, {5 / std::sqrt(2.0), 5 / std::sqrt(2.0), 0});
  ASSERT_NE(arc_point_under_cursor(&quarter, 1, &behind, &out), nullptr);
  expect_point(out, {0, 5, 0});  // off the arc: the nearer end

  // Seen edge-on (the circle stands in the x-z plane): on the cursor's view line.
  const CIRCLE_DATA standing{5, {0, 1, 0}, {0, 0, 0}};
  const D_POINT at{3, 0, 0};
  ASSERT_NE(arc_point_under_cursor(&standing, 0, &at, &out), nullptr);
  EXPECT_NEAR(out.x, 3, 1e-9);
  // At x = 3 on radius 5 the rim has z = ±√(25 − 9) = ±4. Both lie on the same view line, so
  // either sign is accepted.
  EXPECT_NEAR(std::fabs(out.z), 4, 1e-9);

  const CIRCLE_DATA tiny{0, {0, 0, 1}, {0, 0, 0}};
  EXPECT_EQ(arc_point_under_cursor(&tiny, 0, &right, &out), nullptr);
  EXPECT_EQ(geo_error, 13151);
  ARC_DATA closed = quarter;
  // Ends that coincide with a sweep of 1 contradict each other and are refused with 13152. The
  // same ends with a sweep of 2π are accepted below.
  closed.end = closed.start;
  closed.sweep = 1;
  EXPECT_EQ(arc_point_under_cursor(&closed, 1, &right, &out), nullptr);
  EXPECT_EQ(geo_error, 13152);
  closed.sweep = GEO_TWO_PI;  // ends that meet: a full circle
  ASSERT_NE(arc_point_under_cursor(&closed, 1, &behind, &out), nullptr);
  const D_POINT origin{0, 0, 0};
  EXPECT_NEAR(vec3_distance(&out, &origin), 5, 1e-9);
}

TEST_F(CursorPointsTest, ThePointOfASegment) {
  const D_POINT s{0, 0, 0}, e{10, 0, 0};
  const struct {
    D_POINT cursor;
    D_POINT expected;
  } cases[] = {
      {{4, 3, 0}, {4, 0, 0}},
      {{15, 1, 0}, {10, 0, 0}},  // beyond the end
      {{-3, 0, 0}, {0, 0, 0}},
  };
  D_POINT out;
  for (const auto& c : cases) {
    // The segments here lie flat in the view, so the foot of the perpendicular decides and the
    // depth stays 0. A foot beyond an end is clamped: x = 15 gives 10 and x = -3 gives 0.
    const CURSOR_DEPTH cursor{c.cursor, 0};
    ASSERT_EQ(segment_point_under_cursor(&s, &e, &cursor, &out), 1);
    expect_point(out, c.expected);
  }
  // Seen end-on: the depth decides.
  const D_POINT low{2, 3, 0}, high{2, 3, 10};
  const struct {
    double depth;
    D_POINT expected;
  } depths[] = {{4, {2, 3, 4}}, {20, {2, 3, 10}}, {-5, {2, 3, 0}}, {5, {2, 3, 5}}};
  for (const auto& d : depths) {
    const CURSOR_DEPTH cursor{{2, 3, 0}, d.depth};
    ASSERT_EQ(segment_point_under_cursor(&low, &high, &cursor, &out), 1);
    expect_point(out, d.expected);
  }
  const CURSOR_DEPTH cursor{{0, 0, 0}, 0};
  // A segment without length is refused with 0 and error 13150.
  EXPECT_EQ(segment_point_under_cursor(&s, &s, &cursor, &out), 0);
  EXPECT_EQ(geo_error, 13150);
}

TEST_F(CursorPointsTest, TheCirclesOwnFrame) {
  const CIRCLE_DATA circle{5, {0, 0, 1}, {1, 2, 3}};
  ARC_DATA local;
  MAT4 to_local, to_world;
  // In its own frame the circle becomes an arc of a full turn that starts and ends at (radius, 0,
  // 0). The centre (1, 2, 3) therefore does not show in the local points.
  arc_to_local(&circle, 0, &local, &to_local, &to_world);
  expect_point(local.start, {5, 0, 0});
  expect_point(local.end, {5, 0, 0});
  EXPECT_EQ(local.start_angle, 0);
  EXPECT_NEAR(local.sweep, GEO_TWO_PI, 1e-15);
  // The normal is neither of unit length nor turned the same way, yet the planes z = 3 and z = 9
  // are parallel. They share no line, so the answer is 0.
  const CIRCLE_DATA parallel{2, {0, 0, -3}, {0, 0, 9}};
  double line[3];
  EXPECT_EQ(arc_plane_cut_line(&circle, 0, &local, &to_local, &to_world, &parallel, line), 0);
}

}  // namespace

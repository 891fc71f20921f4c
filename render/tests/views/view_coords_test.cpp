#include "render/views/view_coords.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/views/render_view_seams.h"
#include "render/views/view_rec.h"

namespace {

class ViewCoordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    view_coords_reset();
    render_view_seams.view_loupe_active = nullptr;
    render_view_seams.view_ucs_axis = nullptr;
    view_set_current(0);
    ASSERT_EQ(view_init_plan(&views_state.view_current->proj, 0, 0, 100, 100), 1);
  }
  void TearDown() override {
    render_view_seams.view_loupe_active = nullptr;
    render_view_seams.view_ucs_axis = nullptr;
    view_coords_reset();
    views_free();
  }
  static void perspective() {
    VIEW_DEF def;
    const D_POINT eye = {0, -50, 20}, o = {0, 0, 0}, lo = {-10, -10, -10}, hi = {10, 10, 10};
    viewdef_init(&def, &eye, &o, 0);
    ASSERT_EQ(view_setup(&views_state.view_current->proj, &def, &lo, &hi), 1);
  }
};

TEST_F(ViewCoordsTest, UnprojectTakesTheLastPointsDepthOrTheTargetPlane) {
  view_coords_state.last_point = {1, 2, 7.5};
  D_POINT p;
  view_unproject_point(30, 60, &p);
  EXPECT_DOUBLE_EQ(p.x, 30);
  EXPECT_DOUBLE_EQ(p.y, 40);
  EXPECT_DOUBLE_EQ(p.z, 7.5);
  perspective();
  view_unproject_point(30, 60, &p);
  EXPECT_EQ(p.z, 0.0);
  // Screen to world lands on the plane through the target.
  D_POINT w, back;
  view_screen_to_ucs_point(50, 50, &w);
  view_world_to_view(&w, &back);
  EXPECT_NEAR(back.z, 0, 1e-9);
}

TEST_F(ViewCoordsTest, ProjectionRoundTripsAndClamps) {
  view_coords_state.ucs_pair[1] = {{1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};  // UCS origin at x = 5
  view_coords_state.ucs_pair[0] = {{1, 0, 0, -5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  const D_POINT world = {20, 30, 4};
  std::int16_t sx, sy;
  view_project_point(&world, &sx, &sy);
  EXPECT_EQ(sx, 20);
  EXPECT_EQ(sy, 70);
  D_POINT ucs;
  view_point_world_round_trip(&world, &ucs);  // the plan view's coordinates are the world's
  EXPECT_DOUBLE_EQ(ucs.x, 15);
  const D_POINT far = {1e9, -1e9, 0};
  view_project_point(&far, &sx, &sy);
  EXPECT_EQ(sx, 32767);
  EXPECT_EQ(sy, 32767);
}

TEST_F(ViewCoordsTest, MagnifierDividesTheAperture) {
  float lo[2], hi[2];
  view_pick_aperture(50, 50, lo, hi);
  const float normal = hi[0] - lo[0];
  EXPECT_FLOAT_EQ(normal, 10.0f);  // ten pixels of one unit
  render_view_seams.view_loupe_active = [] { return 1; };
  view_pick_aperture(50, 50, lo, hi);
  EXPECT_NEAR(hi[0] - lo[0], normal / 3, 1e-5);
  EXPECT_FLOAT_EQ((hi[1] + lo[1]) / 2, 50.0f);
}

TEST_F(ViewCoordsTest, WorkPlaneSeenEdgeOnFallsBackToTheUcsAxis) {
  view_coords_state.last_point = {0, 0, 7};
  // A plane stored upright (normal along x) is edge-on in the plan view.
  view_coords_state.work_plane_stored = 1;
  view_coords_state.work_plane_point = {0, 0, 0};
  view_coords_state.work_plane_normal = {1, 0, 0};
  view_work_plane_normal();
  EXPECT_DOUBLE_EQ(view_coords_state.work_normal.x, 0);
  EXPECT_DOUBLE_EQ(view_coords_state.work_normal.z, 1);
  const D_POINT p = {3, 4, 0};
  D_POINT out;
  view_point_on_work_plane(&p, &out);
  EXPECT_DOUBLE_EQ(out.z, 7);

  // A tilted stored plane lifts the point onto itself.
  view_coords_state.work_plane_normal = {0, 1, 1};
  view_work_plane_normal();
  view_point_on_work_plane(&p, &out);
  EXPECT_NEAR(out.y + out.z, 0 + 7, 1e-9);  // through the last point (0, 0, 7)

  // With the UCS axis edge-on too the point keeps the last point's depth, never NaN.
  view_coords_state.work_plane_stored = 0;
  render_view_seams.view_ucs_axis = [] { return 0; };
  view_work_plane_normal();
  view_point_on_work_plane(&p, &out);
  EXPECT_TRUE(std::isfinite(out.z));
  EXPECT_DOUBLE_EQ(out.z, 7);
  D_POINT axis;
  inp_work_plane_normal(&axis);
  EXPECT_DOUBLE_EQ(axis.x, 1);
  EXPECT_DOUBLE_EQ(view_coords_state.coord_state[0].axis.x, 1);
}

}  // namespace

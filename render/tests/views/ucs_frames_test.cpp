#include "render/views/ucs_frames.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/views/render_view_seams.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

class UcsFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    view_coords_reset();
    render_view_seams.view_ucs_axis = nullptr;
    view_set_current(0);
    ASSERT_EQ(view_init_plan(&views_state.view_current->proj, 0, 0, 100, 100), 1);
  }
  void TearDown() override {
    view_coords_reset();
    views_free();
  }
  // Makes the global pair the frame (UCS to world) and selects it.
  static void global_ucs(const MAT4& frame) {
    view_coords_state.ucs_pair[1] = frame;
    ASSERT_EQ(mat4_invert(&frame, &view_coords_state.ucs_pair[0]), 1);
    view_coords_state.coord_override = 2;
  }
  static MAT4 turned_about_x(double degrees) {
    MAT4 m;
    mat4_identity(&m);
    mat4_rotate_axis(&m, 1, degrees);
    return m;
  }
  static void expect_point(const MAT4& m, D_POINT in, D_POINT want) {
    D_POINT out;
    mat4_xform_point(&m, &in, &out);
    EXPECT_NEAR(out.x, want.x, 1e-12);
    EXPECT_NEAR(out.y, want.y, 1e-12);
    EXPECT_NEAR(out.z, want.z, 1e-12);
  }
};

TEST_F(UcsFramesTest, ThreePointsGiveTheFrameOrTheIdentityAtTheOrigin) {
  const D_POINT o{1, 2, 3}, x{1, 5, 3}, plane{0, 9, 3};
  MAT4 m;
  ASSERT_EQ(ucs_from_three_points(&o, &x, &plane, &m), 1);
  expect_point(m, {0, 0, 0}, o);
  expect_point(m, {1, 0, 0}, {1, 3, 3});   // X along +y
  expect_point(m, {0, 1, 0}, {0, 2, 3});   // Y towards the plane point's side: -x
  expect_point(m, {0, 0, 1}, {1, 2, 4});
  EXPECT_EQ(m[12], 0);
  EXPECT_EQ(m[15], 1);

  const D_POINT collinear{1, 8, 3};
  EXPECT_EQ(ucs_from_three_points(&o, &x, &collinear, &m), 0);
  MAT4 want;
  mat4_identity(&want);
  want[3] = 1, want[7] = 2, want[11] = 3;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], want[i]) << i;
}

TEST_F(UcsFramesTest, TwoPointsGiveALevelFrameOrTheIdentityOneAboveTheOther) {
  const D_POINT a{1, 1, 0}, b{4, 5, 7};
  MAT4 m;
  ASSERT_EQ(ucs_frame_from_two_points(&a, &b, &m), 1);
  expect_point(m, {0, 0, 0}, a);
  expect_point(m, {5, 0, 0}, {4, 5, 0});       // X along the plan line, level
  expect_point(m, {0, 5, 0}, {1 - 4, 1 + 3, 0});
  const D_POINT above{1, 1, 9};
  ASSERT_EQ(ucs_frame_from_two_points(&a, &above, &m), 0);
  MAT4 id;
  mat4_identity(&id);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], id[i]) << i;
}

TEST_F(UcsFramesTest, ModeTwoHandsOutTheGlobalPairOverTheViewsOwn) {
  const MAT4 frame = turned_about_x(30);
  view_coords_state.coord_state[0].mode = 1;
  MAT4 first, second;
  ucs_get_matrix_first(&first);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(first[i], views_state.view_current->proj.to_world[i]);
  global_ucs(frame);
  ucs_get_matrix_first(&first);
  ucs_get_matrix_second(&second);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(first[i], view_coords_state.ucs_pair[1][i]);
    EXPECT_EQ(second[i], view_coords_state.ucs_pair[0][i]);
  }
  view_coords_state.coord_override = 7;  // no mode: identity
  ucs_get_matrix_first(&first);
  EXPECT_EQ(first[5], 1);
  EXPECT_EQ(first[6], 0);
}

TEST_F(UcsFramesTest, WorkPlaneAxisTurnsToZBeyondTenDegrees) {
  struct Case {
    double tilt;  // of the UCS about its X axis, from upright (Z horizontal)
    int axis;
  };
  // Upright: Z horizontal, Y vertical. Tilted by 10 Z is still taken as
  // horizontal; by 10.5 it is the work-plane axis.
  for (const Case c : {Case{0, 1}, Case{10, 1}, Case{10.5, 2}, Case{90, 2}}) {
    global_ucs(turned_about_x(90 - c.tilt));
    EXPECT_EQ(ucs_check_axes_square(), c.axis) << c.tilt;
  }
  // Turned about Y instead: X becomes the vertical one.
  MAT4 m;
  mat4_identity(&m);
  mat4_rotate_axis(&m, 2, 90);
  global_ucs(m);
  EXPECT_EQ(ucs_check_axes_square(), 0);
  view_coords_state.coord_override = 0;
  EXPECT_EQ(ucs_check_axes_square(), 2);  // world coordinates
}

TEST_F(UcsFramesTest, FrameAlongPointsZAtThePointAndSetOriginMovesTheConstruction) {
  const D_POINT o{1, 2, 3}, p{1, 2 + 4, 3};
  MAT4 m;
  ASSERT_EQ(ucs_frame_along(&o, &p, &m), 1);
  expect_point(m, {0, 0, 0}, o);
  expect_point(m, {0, 0, 4}, p);

  // At the last point, Z along the stored work plane's normal.
  view_coords_state.last_point = {7, 8, 9};
  view_coords_state.work_plane_stored = 1;
  view_coords_state.work_plane_normal = {1, 0, 0};
  D_POINT last;
  view_view_to_world(&view_coords_state.last_point, &last);
  ASSERT_EQ(ucs_matrix_at_last_point(&m), 1);
  expect_point(m, {0, 0, 0}, last);
  expect_point(m, {0, 0, 2}, {last.x + 2, last.y, last.z});

  global_ucs(turned_about_x(90));
  const D_POINT q{1, 2, 3};  // UCS coordinates
  ucs_set_origin(&q);
  D_POINT world;
  mat4_xform_point(&view_coords_state.ucs_pair[1], &q, &world);
  // Construction matrix = world-to-UCS · T(world(q)): the origin goes to q.
  expect_point(view_coords_state.ucs_construction_matrix, {0, 0, 0}, q);
}

}  // namespace

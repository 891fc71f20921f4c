// The rectangle corners and the bend's frame of the construction commands.
#include "input/construct_input.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool near(const D_POINT& a, const D_POINT& b) {
  return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

TEST(ConstructInput, RectangleCornersGoRoundThroughTheMatrix) {
  MAT4 m;
  mat4_identity(&m);
  const D_POINT shift{10, 20, 30};
  mat4_translate(&m, &shift);
  D_POINT c[4];
  rect_corners(-1, -2, 3, 4, 5, c, &m);
  EXPECT_TRUE(near(c[0], {9, 18, 35}));
  EXPECT_TRUE(near(c[1], {9, 24, 35}));
  EXPECT_TRUE(near(c[2], {13, 24, 35}));
  EXPECT_TRUE(near(c[3], {13, 18, 35}));
}

// The base points' plane goes onto the y-z plane: the normal onto x, p0 to
// the origin, p1 onto +y, or onto -y when the bend is not turned.
TEST(ConstructInput, TheBendFrameTakesTheBasePlaneOntoTheArcsPlane) {
  const D_POINT p0{1, 1, 0}, p1{1, 4, 0}, p2{3, 1, 0};
  for (int turn : {1, 0}) {
    BEND_ARC arc{};
    MAT4 m;
    bend_arc_setup(&p0, &p1, &p2, 2.5, 90, 0, turn, 7, &arc, &m);
    D_POINT q;
    mat4_xform_point(&m, &p0, &q);
    EXPECT_TRUE(near(q, {0, 0, 0})) << turn;
    mat4_xform_point(&m, &p1, &q);
    EXPECT_TRUE(near(q, {0, turn ? 3.0 : -3.0, 0})) << turn;
    const D_POINT above{1, 1, -1};  // along the normal (p1 - p0) x (p2 - p0) = (0, 0, -6)
    mat4_xform_point(&m, &above, &q);
    EXPECT_TRUE(near(q, {1, 0, 0})) << turn;
    EXPECT_TRUE(near(arc.second, {0, 5, 0}));
    EXPECT_EQ(arc.angle, 90);
    EXPECT_EQ(arc.radius, 2.5);
    EXPECT_EQ(arc.turn, turn);
    EXPECT_EQ(arc.kind, 7);
  }
}

}  // namespace

namespace {

class CameraOutline : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_[0] = viewdef_state.view_scene_extents[0];
    saved_[1] = viewdef_state.view_scene_extents[1];
    vp2_init(&view_.window);
    ASSERT_TRUE(viewdef_init(&camera_, &eye_, &target_, 0));
  }
  void TearDown() override {
    viewdef_state.view_scene_extents[0] = saved_[0];
    viewdef_state.view_scene_extents[1] = saved_[1];
  }
  static void scene_box(double z0, double z1) {
    viewdef_state.view_scene_extents[0] = {-30, -30, z0};
    viewdef_state.view_scene_extents[1] = {30, 30, z1};
  }
  // A point in the view's coordinates.
  D_POINT in_view(const D_POINT& world) const {
    D_POINT v;
    mat4_xform_point(&view_.to_view, &world, &v);
    return v;
  }
  D_POINT eye_{0, 0, 100}, target_{0, 0, 0};
  VIEW_DEF camera_{};
  VIEW_PROJ view_{};
  D_POINT saved_[2];
};

constexpr D_POINT kUnwritten{-7, -7, -7};

TEST_F(CameraOutline, TheWindowSitsAtTheScenesDepthOrAtTheTargetAndThePlanesAtTheirDistances) {
  scene_box(-40, 10);  // reaches 40 behind the target: the window there, widened by (100 + 40) / 100
  ASSERT_TRUE(viewdef_set_front_clip(&camera_, 20));
  ASSERT_TRUE(viewdef_set_back_clip(&camera_, 150));
  CAMERA_OUTLINE o;
  for (D_POINT& p : o.p) p = kUnwritten;
  ASSERT_EQ(camera_outline(&camera_, &view_, &o), 1);
  EXPECT_TRUE(near(o.p[0], target_));
  EXPECT_TRUE(near(o.p[1], eye_));
  const double z0 = view_.box_min.z;
  ASSERT_LT(z0, 0);
  const double f = (100 - z0) / 100;
  const VP2_MAP& w = view_.window;
  EXPECT_TRUE(near(in_view(o.p[2]), {f * w.wx0, f * w.wy0, z0}));
  EXPECT_TRUE(near(in_view(o.p[4]), {f * w.wx1, f * w.wy1, z0}));
  EXPECT_TRUE(near(in_view(o.p[6]), {0.2 * w.wx0, 0.2 * w.wy0, 80}));
  EXPECT_TRUE(near(in_view(o.p[12]), {1.5 * w.wx1, 1.5 * w.wy1, -50}));
  EXPECT_TRUE(near(o.p[14], {0, 0, 80}));
  EXPECT_TRUE(near(o.p[15], {0, 0, -50}));

  // The box wholly in front of the target: the window itself in the target's plane.
  scene_box(5, 10);
  viewdef_clear_front_clip(&camera_);
  viewdef_clear_back_clip(&camera_);
  for (D_POINT& p : o.p) p = kUnwritten;
  ASSERT_EQ(camera_outline(&camera_, &view_, &o), 1);
  EXPECT_TRUE(near(in_view(o.p[3]), {view_.window.wx0, view_.window.wy1, 0}));
  for (int i = 6; i < 16; ++i) EXPECT_TRUE(near(o.p[i], kUnwritten)) << i;

  // A near plane beyond the back of the box mirrors the window behind it.
  scene_box(-10, 10);
  ASSERT_TRUE(viewdef_set_front_clip(&camera_, 120));  // e = -20
  ASSERT_EQ(camera_outline(&camera_, &view_, &o), 1);
  const double back = view_.box_min.z;
  ASSERT_GT(back, -20);
  EXPECT_NEAR(in_view(o.p[2]).z, 2 * -20.0 - back, 1e-9);
}

TEST_F(CameraOutline, AParallelCameraGetsTicksAndSquaresAndNoOutlineOnlySetsTheViewUp) {
  scene_box(-10, 10);
  VIEW_DEF parallel{};
  ASSERT_TRUE(viewdef_init(&parallel, &eye_, &target_, 1));
  ASSERT_TRUE(parallel.flags & VIEWDEF_PARALLEL);
  CAMERA_OUTLINE o;
  for (D_POINT& p : o.p) p = kUnwritten;
  ASSERT_EQ(camera_outline(&parallel, &view_, &o), 1);
  EXPECT_TRUE(near(in_view(o.p[2]), {0, 15, 0}));
  EXPECT_TRUE(near(in_view(o.p[3]), {15, 0, 0}));
  for (int i = 4; i < 16; ++i) EXPECT_TRUE(near(o.p[i], kUnwritten)) << i;
  ASSERT_TRUE(viewdef_set_back_clip(&parallel, -5));
  ASSERT_EQ(camera_outline(&parallel, &view_, &o), 1);
  EXPECT_TRUE(near(in_view(o.p[10]), {20, 20, -5}));
  EXPECT_TRUE(near(in_view(o.p[15]), {0, 0, -5}));

  EXPECT_EQ(camera_outline(&camera_, nullptr, nullptr), 1);
  VIEW_DEF broken = camera_;
  broken.eye = broken.target;
  EXPECT_EQ(camera_outline(&broken, nullptr, &o), 0);
}

}  // namespace

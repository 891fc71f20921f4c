// The camera placement preview: the working camera by step kind from the
// pointed point, refusals that stop the step, and the preview view.
#include "ui/prompts/cam_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "input/point_state.h"
#include "macro/tests/macro_test_env.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace cam_preview_test {

D_POINT g_point;
int pointed(int, int, double* p) {
  p[0] = g_point.x, p[1] = g_point.y, p[2] = g_point.z;
  return 1;
}
double g_distance = 0;

::testing::AssertionResult near(const D_POINT& a, const D_POINT& b) {
  if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < 1e-9) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

class CamPreviewTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    view_coords_reset();
    inp_point_state_reset();
    ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
    views_state.view_array[0].flags = VIEW_OPEN | VIEW_DRAWN;
    view_set_current(0);
    req_set_preview_callbacks(&pointed, &pointed);
    cam_preview_state_reset();
    const D_POINT eye = {0, 0, 100}, target = {0, 0, 0};
    ASSERT_EQ(viewdef_init(&cam_preview_state.camera, &eye, &target, 1), 1);
    cam_preview_state.base_eye = eye;
    cam_preview_state.base_target = target;
  }
  void TearDown() override {
    req_set_preview_callbacks(nullptr, nullptr);
    cam_preview_seams = CAM_PREVIEW_SEAMS{};
    cam_preview_state_reset();
    views_free();
    MacroTest::TearDown();
  }
  static int step(std::int16_t kind, D_POINT p) {
    cam_preview_state.step = kind;
    g_point = p;
    return cam_preview_callback(0, 0);
  }
  static const VIEW_CAMERA& camera() { return cam_preview_state.camera; }
};

TEST_F(CamPreviewTest, EyeAndTargetFollowThePointUnlessTheyWouldMeet) {
  EXPECT_NE(step(CAM_STEP_EYE, {10, 0, 100}), 0);
  EXPECT_TRUE(near(camera().eye, {10, 0, 100}));
  // The pointer on the target: the eye stays, the step stops.
  EXPECT_EQ(step(CAM_STEP_EYE, {0, 0, 0}), 0);
  EXPECT_TRUE(near(camera().eye, {10, 0, 100}));
  EXPECT_NE(step(CAM_STEP_TARGET, {0, 5, 0}), 0);
  EXPECT_TRUE(near(camera().target, {0, 5, 0}));
  EXPECT_EQ(step(CAM_STEP_TARGET, {10, 0, 100}), 0);
  // Kinds 4, 5 and beyond 10 ask for no point.
  EXPECT_EQ(step(4, {1, 1, 1}), 0);
  EXPECT_EQ(step(11, {1, 1, 1}), 0);
}

TEST_F(CamPreviewTest, AMoveIsMeasuredFromTheBasePoints) {
  EXPECT_NE(step(CAM_STEP_MOVE, {5, 5, 0}), 0);
  EXPECT_TRUE(near(camera().eye, {5, 5, 100}));
  EXPECT_TRUE(near(camera().target, {5, 5, 0}));
  EXPECT_NE(step(CAM_STEP_MOVE, {1, 0, 0}), 0);
  EXPECT_TRUE(near(camera().eye, {1, 0, 100}));
  EXPECT_TRUE(near(camera().target, {1, 0, 0}));
  // Kind 8: the eye from the second base point, the target from its base, by P - base eye.
  cam_preview_seams.constrain = [](const D_POINT* p, D_POINT* out, double* d) {
    *out = *p;
    *d = g_distance;
    return 1;
  };
  cam_preview_state.base_second = {0, -50, 100};
  EXPECT_NE(step(CAM_STEP_MOVE_ALONG, {2, 0, 100}), 0);
  EXPECT_TRUE(near(camera().eye, {2, -50, 100}));
  EXPECT_TRUE(near(camera().target, {2, 0, 0}));
}

TEST_F(CamPreviewTest, TwistConstraintsAndClippingDistances) {
  // The twist is the point's angle about the view window's centre (50, 50).
  EXPECT_NE(step(CAM_STEP_TWIST, {50, 80, 0}), 0);
  EXPECT_NEAR(camera().twist, GEO_HALF_PI, 1e-9);
  // No angle at the centre: nothing changes, the preview goes on.
  EXPECT_NE(step(CAM_STEP_TWIST, {50, 50, 0}), 0);
  EXPECT_NEAR(camera().twist, GEO_HALF_PI, 1e-9);
  // Without the command's constraint the constrained kinds change nothing.
  EXPECT_NE(step(CAM_STEP_EYE_ALONG, {7, 7, 7}), 0);
  EXPECT_TRUE(near(camera().eye, {0, 0, 100}));
  // The distances: set, and a refused one switches its plane off.
  cam_preview_seams.constrain = [](const D_POINT* p, D_POINT* out, double* d) {
    *out = *p;
    *d = g_distance;
    return 1;
  };
  g_distance = -20;
  EXPECT_NE(step(CAM_STEP_BACK_CLIP, {0, 0, 0}), 0);
  EXPECT_TRUE(camera().flags & VIEWDEF_BACK);
  EXPECT_NEAR(camera().back, -20, 1e-9);
  g_distance = 30;
  EXPECT_NE(step(CAM_STEP_FRONT_CLIP, {0, 0, 0}), 0);
  EXPECT_TRUE(camera().flags & VIEWDEF_FRONT);
  g_distance = -40;  // behind the back plane: refused
  EXPECT_NE(step(CAM_STEP_FRONT_CLIP, {0, 0, 0}), 0);
  EXPECT_FALSE(camera().flags & VIEWDEF_FRONT);
}

TEST_F(CamPreviewTest, ThePreviewViewShowsTheBoxThroughACopy) {
  cam_preview_state.preview_view = 0;
  const VIEW_PROJ before = views_state.view_array[0].proj;
  EXPECT_NE(step(CAM_STEP_EYE, {30, -40, 60}), 0);
  // The view itself keeps its projection.
  EXPECT_EQ(std::memcmp(&before.to_view, &views_state.view_array[0].proj.to_view, sizeof(MAT4)), 0);
}

}  // namespace cam_preview_test

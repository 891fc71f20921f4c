// camera typed at the command prompt: creating cameras by two points, the
// options the command offers for the cameras there are, picking one by its
// number, an edit that ends without success, and the view a bound camera
// sets aside showing the scene through the camera while it is edited.
#include "commands/views/camera_command.h"

#include <gtest/gtest.h>

#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/vec.h"
#include "macro/scanner.h"
#include "render/views/camera_store.h"
#include "render/views/view_gl.h"
#include "render/views/view_layout.h"
#include "render/views/view_layout_switch.h"
#include "render/views/view_rec.h"
#include "ui/prompts/cam_preview.h"

namespace {

using modelling_test::ModellingTest;

// The option lists of the camera question, as the line reader got them.
std::vector<std::vector<std::int32_t>> g_camera_options;
int camera_fed_line(const char* prompt, const std::int32_t* options, const std::int32_t* ints, const char* def,
                    ReqLineFn callback, int mode) {
  if (std::string(prompt).find(txt_load(16112)) != std::string::npos) {
    std::vector<std::int32_t> list;
    for (const std::int32_t* o = options; o && *o != IDLIST_END; ++o) list.push_back(*o);
    g_camera_options.push_back(list);
  }
  return macro_test::fed_line(prompt, options, ints, def, callback, mode);
}

class CameraCommandTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    camera_store_clear();
    g_camera_options.clear();
  }
  void TearDown() override {
    camera_store_clear();
    ModellingTest::TearDown();
  }
  static void type_seen(std::initializer_list<std::string> lines) {
    macro_test::Feed feed(lines);
    macro_seams.read_line = &camera_fed_line;
    mac_cmd_loop();
  }
  static bool offered(const std::vector<std::int32_t>& options, std::int32_t id) {
    for (std::int32_t o : options)
      if (o == id) return true;
    return false;
  }
  static void make(double x) {
    type({"camera", "create", "0,0,0", std::to_string(x) + ",10,0", "done"});
  }
};

TEST_F(CameraCommandTest, CreateStoresTheLineInUse) {
  make(10);
  ASSERT_EQ(camera_store.camera_count, 1);
  const VIEW_CAMERA& c = camera_store.cameras[0];
  EXPECT_TRUE(c.flags & CAMERA_IN_USE);
  EXPECT_FALSE(c.flags & VIEWDEF_PARALLEL);
  EXPECT_DOUBLE_EQ(c.target.x, 10);
  EXPECT_DOUBLE_EQ(c.target.y, 10);
}

TEST_F(CameraCommandTest, OptionsFollowTheCameras) {
  type_seen({"camera", ""});
  ASSERT_EQ(g_camera_options.size(), 1u);
  // None: edit and delete disabled, new offered.
  EXPECT_TRUE(offered(g_camera_options[0], 17217));
  EXPECT_TRUE(offered(g_camera_options[0], -17200));
  EXPECT_TRUE(offered(g_camera_options[0], -17530));
  for (int i = 0; i < CAMERA_MAX; ++i) make(10 + i);
  ASSERT_EQ(camera_store.camera_count, 4);
  g_camera_options.clear();
  type_seen({"camera", ""});
  ASSERT_EQ(g_camera_options.size(), 1u);
  EXPECT_TRUE(offered(g_camera_options[0], -17217));
  EXPECT_TRUE(offered(g_camera_options[0], 17200));
  // A fifth is refused.
  type({"camera", "create"});
  EXPECT_TRUE(has(shown(), 13222));
}

TEST_F(CameraCommandTest, NumbersNotInUseAreRefused) {
  make(10);
  type({"camera", "delete", "5"});
  EXPECT_TRUE(has(shown(), 13116));
  EXPECT_EQ(camera_store.camera_count, 1);
  type({"camera", "delete", "1"});
  EXPECT_TRUE(has(shown(), 13227));
  EXPECT_EQ(camera_store.camera_count, 0);
  EXPECT_FALSE(camera_store.cameras[0].flags & CAMERA_IN_USE);
}

// A near clipping beyond the far one is refused (13232); typed, the
// refusal's break check ends the edit and the camera stays as it was. Near
// before far is taken.
TEST_F(CameraCommandTest, NearClippingBeyondTheFarOneIsRefused) {
  make(10);
  const VIEW_CAMERA before = camera_store.cameras[0];
  const VIEW_CAMERA& c = camera_store.cameras[0];
  type({"camera", "edit", "1", "far", "2", "near", "3"});
  EXPECT_TRUE(has(shown(), 13232));
  EXPECT_EQ(c.flags, before.flags);
  EXPECT_DOUBLE_EQ(c.back, before.back);
  type({"camera", "edit", "1", "far", "2", "near", "1", "done"});
  ASSERT_TRUE(c.flags & VIEWDEF_BACK);
  ASSERT_TRUE(c.flags & VIEWDEF_FRONT);
  EXPECT_NEAR(c.back, 2, 1e-9);
  EXPECT_NEAR(c.front, 1, 1e-9);
}

TEST_F(CameraCommandTest, BrokenEditLeavesTheCameraAsItWas) {
  make(10);
  const VIEW_CAMERA before = camera_store.cameras[0];
  ASSERT_FALSE(before.flags & VIEWDEF_BACK);
  // Finished, the far clipping step changes the camera: the steps reach the edit.
  type({"camera", "edit", "1", "far", "4", "done"});
  EXPECT_TRUE(camera_store.cameras[0].flags & VIEWDEF_BACK);
  EXPECT_NE(camera_store.cameras[0].back, before.back);
  camera_store.cameras[0] = before;
  // The same step, then the input ends: the edit breaks off.
  type({"camera", "edit", "1", "far", "4"});
  const VIEW_CAMERA& c = camera_store.cameras[0];
  EXPECT_EQ(c.flags, before.flags);
  EXPECT_DOUBLE_EQ(c.back, before.back);
  EXPECT_EQ(camera_store.camera_count, 1);
}

// Each replay of view 1's lists: the eye its projection had then, and
// whether it was on the screen.
struct AsideReplay {
  D_POINT eye;
  bool open;
  bool far_clipped;
};
std::vector<AsideReplay> g_aside_replays;
D_POINT g_pointed;  // where the rubber band's pointer is

class CameraAsideTest : public CameraCommandTest {
 protected:
  void SetUp() override {
    CameraCommandTest::SetUp();
    if (HasFatalFailure()) return;
    saved_hooks_ = view_gl_hooks;
    view_gl_hooks = {};
    view_gl_hooks.replay_lists = [](int view, int) {
      if (view != 1) return;
      const VIEW_REC& v = views_state.view_array[1];
      VIEW_DEF def{};
      viewdef_from_view(&v.proj, &def);
      g_aside_replays.push_back(
          {def.eye, (v.flags & VIEW_OPEN) && !(v.flags & VIEW_HIDDEN), (def.flags & VIEWDEF_BACK) != 0});
    };
    g_aside_replays.clear();
    saved_preview_ = cam_preview_seams;
    cam_preview_seams.scene_through = &camera_preview_in;
    cam_preview_seams.constrain = &camera_constrain;
    view_layout_switch.client[2] = 799, view_layout_switch.client[3] = 599;
    ASSERT_EQ(view_set_layout(2, 0), 1);
    ASSERT_TRUE(views_state.view_array[1].flags & VIEW_OPEN);
    eye_before_ = eye_of(views_state.view_array[1].proj);
  }
  void TearDown() override {
    view_gl_hooks = saved_hooks_;
    cam_preview_seams = saved_preview_;
    view_layout_switch = VIEW_LAYOUT_SWITCH{};
    view_layout_state = VIEW_LAYOUT_STATE{};
    CameraCommandTest::TearDown();
  }
  static D_POINT eye_of(const VIEW_PROJ& p) {
    VIEW_DEF def{};
    viewdef_from_view(&p, &def);
    return def.eye;
  }
  static bool same(const D_POINT& a, const D_POINT& b) { return vec3_distance(&a, &b) < 1e-6; }
  // Whether view 1 was drawn, on the screen, looking from the point (and
  // clipped far when asked).
  static bool previewed_from(const D_POINT& eye, bool far_clipped = false) {
    for (const AsideReplay& r : g_aside_replays)
      if (r.open && same(r.eye, eye) && (!far_clipped || r.far_clipped)) return true;
    return false;
  }
  // A camera from (40, -60, 30) to the origin whose eye the rubber band
  // moves to g_pointed; the preview view as given (4 none).
  static void follow_the_pointer(int preview_view) {
    type({"camera", "create", "40,-60,30", "0,0,0", "done"});
    ASSERT_EQ(camera_store.camera_count, 1);
    cam_preview_state.camera = camera_store.cameras[0];
    cam_preview_state.step = CAM_STEP_EYE;
    cam_preview_state.preview_view = preview_view;
    const auto pointed = [](int, int, double* p) {
      p[0] = g_pointed.x, p[1] = g_pointed.y, p[2] = g_pointed.z;
      return 1;
    };
    req_set_preview_callbacks(pointed, pointed);
  }
  static void expect_view_back() {
    const VIEW_REC& v = views_state.view_array[1];
    EXPECT_TRUE(v.flags & VIEW_OPEN);
    EXPECT_FALSE(v.flags & VIEW_HIDDEN);
    EXPECT_EQ(camera_store.set_aside, CAMERA_NO_VIEW);
    EXPECT_EQ(camera_store.preview_drawn, 0);
  }
  VIEW_GL_HOOKS saved_hooks_{};
  CAM_PREVIEW_SEAMS saved_preview_{};
  D_POINT eye_before_{};
};

// Bound to view 2 (index 1), the edited camera is what the set-aside view
// shows, step by step; at the end the view takes the camera.
TEST_F(CameraAsideTest, TheSetAsideViewShowsTheCameraBeingEdited) {
  type({"camera", "create", "40,-60,30", "0,0,0", "done"});
  ASSERT_EQ(camera_store.camera_count, 1);
  ASSERT_FALSE(same(eye_before_, D_POINT{40, -60, 30}));
  ASSERT_FALSE(previewed_from(D_POINT{40, -60, 30}));
  const D_POINT eye = {40, -60, 30};
  type({"camera", "on", "1", "2", "far", "50", "done"});
  EXPECT_TRUE(previewed_from(eye));
  EXPECT_TRUE(previewed_from(eye, true));
  EXPECT_TRUE(camera_store.cameras[0].flags & VIEWDEF_BACK);
  expect_view_back();
  EXPECT_TRUE(same(eye_of(views_state.view_array[1].proj), eye));
}

// An edit broken off leaves the view as it was before the preview, on the
// screen, and its last drawing is its own.
TEST_F(CameraAsideTest, ABrokenEditGivesTheViewItsOwnPictureBack) {
  type({"camera", "create", "40,-60,30", "0,0,0", "done"});
  type({"camera", "on", "1", "2"});
  EXPECT_TRUE(previewed_from(D_POINT{40, -60, 30}));
  expect_view_back();
  EXPECT_TRUE(same(eye_of(views_state.view_array[1].proj), eye_before_));
  ASSERT_FALSE(g_aside_replays.empty());
  EXPECT_TRUE(g_aside_replays.back().open);
  EXPECT_TRUE(same(g_aside_replays.back().eye, eye_before_));
}

// In the single-view layout nothing is set aside, so nothing is previewed.
TEST_F(CameraAsideTest, LayoutZeroSetsNothingAside) {
  ASSERT_EQ(view_set_layout(0, 0), 1);
  type({"camera", "create", "40,-60,30", "0,0,0", "done"});
  g_aside_replays.clear();
  type({"camera", "on", "1", "2"});
  EXPECT_FALSE(previewed_from(D_POINT{40, -60, 30}));
  EXPECT_EQ(camera_store.set_aside, CAMERA_NO_VIEW);
}

// While a point is asked, the line follows the pointer and the set-aside
// view shows what the line then sees, its own projection given back after
// each drawing; a point the rubber band refuses draws nothing.
TEST_F(CameraAsideTest, TheSetAsideViewFollowsThePointer) {
  camera_store.set_aside = 1;  // as while a camera bound to view 2 is edited
  ASSERT_NO_FATAL_FAILURE(follow_the_pointer(4));
  g_aside_replays.clear();
  for (const D_POINT& eye : {D_POINT{20, -30, 40}, D_POINT{-50, 10, 5}}) {
    g_pointed = eye;
    EXPECT_NE(camera_aside_follow(10, 10), 0);
    EXPECT_TRUE(previewed_from(eye));
    EXPECT_TRUE(same(eye_of(views_state.view_array[1].proj), eye_before_));
  }
  // On the target: refused, no drawing.
  g_aside_replays.clear();
  g_pointed = D_POINT{0, 0, 0};
  EXPECT_EQ(camera_aside_follow(10, 10), 0);
  EXPECT_TRUE(g_aside_replays.empty());
  req_set_preview_callbacks(nullptr, nullptr);
  cam_preview_state_reset();
  camera_store.set_aside = CAMERA_NO_VIEW;
  camera_store.preview_drawn = 0;
}

// Along the line and for the clipping distances the pointer is taken onto
// the line: the eye goes to the foot of the pointer's perpendicular, the far
// plane to its distance from the eye.
TEST_F(CameraAsideTest, StepsAlongTheLineKeepThePointerOnIt) {
  camera_store.set_aside = 1;
  ASSERT_NO_FATAL_FAILURE(follow_the_pointer(4));
  cam_preview_state.base_eye = cam_preview_state.camera.eye;
  cam_preview_state.base_target = cam_preview_state.camera.target;
  // Halfway down the line from (40, -60, 30), then off it by (30, 20, 0), which is square to it.
  const D_POINT half = {20, -30, 15};
  g_pointed = D_POINT{half.x + 30, half.y + 20, half.z};
  cam_preview_state.step = CAM_STEP_EYE_ALONG;
  g_aside_replays.clear();
  EXPECT_NE(camera_aside_follow(10, 10), 0);
  EXPECT_TRUE(previewed_from(half));
  EXPECT_TRUE(same(cam_preview_state.camera.eye, half));

  cam_preview_state.camera = camera_store.cameras[0];
  cam_preview_state.step = CAM_STEP_BACK_CLIP;
  g_aside_replays.clear();
  EXPECT_NE(camera_aside_follow(10, 10), 0);
  EXPECT_TRUE(previewed_from(D_POINT{40, -60, 30}, true));
  EXPECT_NEAR(cam_preview_state.camera.back, vec3_distance(&cam_preview_state.base_eye, &half), 1e-9);

  // A line without length gives no direction: the pointer is refused, nothing drawn.
  cam_preview_state.base_target = cam_preview_state.base_eye;
  g_aside_replays.clear();
  camera_aside_follow(10, 10);
  EXPECT_TRUE(g_aside_replays.empty());
  req_set_preview_callbacks(nullptr, nullptr);
  cam_preview_state_reset();
  camera_store.set_aside = CAMERA_NO_VIEW;
  camera_store.preview_drawn = 0;
}

// A preview view chosen for the rubber band (as the `view` command's line
// would have one) is drawn from the scene through the line at each movement
// and keeps its own projection; it is not marked as a set-aside view drawn
// over. Without the scene drawing only the extents box is drawn: no replay.
TEST_F(CameraAsideTest, AChosenPreviewViewShowsTheSceneThroughTheLine) {
  ASSERT_EQ(camera_store.set_aside, CAMERA_NO_VIEW);
  ASSERT_NO_FATAL_FAILURE(follow_the_pointer(1));
  for (const D_POINT& eye : {D_POINT{20, -30, 40}, D_POINT{-50, 10, 5}}) {
    g_aside_replays.clear();
    g_pointed = eye;
    EXPECT_NE(cam_preview_callback(10, 10), 0);
    EXPECT_TRUE(previewed_from(eye));
    EXPECT_TRUE(same(eye_of(views_state.view_array[1].proj), eye_before_));
    EXPECT_EQ(camera_store.preview_drawn, 0);
  }
  cam_preview_seams.scene_through = nullptr;
  g_aside_replays.clear();
  g_pointed = D_POINT{30, 30, 30};
  EXPECT_NE(cam_preview_callback(10, 10), 0);
  EXPECT_TRUE(g_aside_replays.empty());
  req_set_preview_callbacks(nullptr, nullptr);
  cam_preview_state_reset();
}

}  // namespace

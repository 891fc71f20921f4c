// View navigation driven through the headless frame host: scripted drags of
// each kind, the history around them, the standard views, the projection
// switch and the full-screen switch.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/views/view_nav.h"
#include "commands/views/views_setup.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "geom/model/scene_state.h"
#include "platform/ui/window_headless.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_hist.h"
#include "render/views/view_zoom_ops.h"
#include "core/scenefile/views.h"
#include "core/msg/txt.h"
#include "ui/scene/scene_view.h"
#include "ui/values/pval.h"

namespace {

using E = plat::WndEvent;

struct HistoryLog {
  int pushes = 0, saves = 0, pops = 0;
  int window_only = -1;
};
HistoryLog g_hist;

class ViewNav : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("ORDEL_SCENE_SIZE");
    headless_frame_host().reset();
    plat::headless_windows().reset();
    msg_reset();
    g_hist = {};
    view_nav_hooks = {};
    view_nav_hooks.hist_push = [](int, int window_only) {
      ++g_hist.pushes;
      g_hist.window_only = window_only;
    };
    view_nav_hooks.hist_save = [](int) { ++g_hist.saves; };
    view_nav_hooks.hist_pop = [](int) { return ++g_hist.pops, 1; };
    nav_state = NAV_STATE{};
    extents_[0] = viewdef_state.view_scene_extents[0], extents_[1] = viewdef_state.view_scene_extents[1];
    viewdef_state.view_scene_extents[0] = {-100, -100, -10};
    viewdef_state.view_scene_extents[1] = {100, 100, 10};
    views_start_layout(400, 300);
  }
  void TearDown() override {
    views_free();
    view_nav_hooks = {};
    // The scene's extents and the navigation state go back for later tests.
    nav_state = NAV_STATE{};
    viewdef_state.view_scene_extents[0] = extents_[0], viewdef_state.view_scene_extents[1] = extents_[1];
    headless_frame_host().reset();
    plat::headless_windows().reset();
  }
  D_POINT extents_[2] = {};
  static VIEW_PROJ& proj() { return views_state.view_current->proj; }
  // The mouse moves through the points, then the left button comes up at the last.
  static void script(const std::vector<std::pair<int, int>>& moves) {
    for (const auto& [x, y] : moves) plat::headless_windows().queue_event({E::Move, E::Left, x, y, 0});
    const auto [x, y] = moves.back();
    plat::headless_windows().queue_event({E::ButtonUp, E::Left, x, y, 0});
  }
  static std::vector<int> said() {
    int count = 0;
    const _PENDING_MSG* items = msg_collected_items(&count);
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) ids.push_back(items[i].id);
    return ids;
  }
};

// One view height up (the view is 300 pixels high, bottom - top + 1) triples
// the scale; down divides it by 3; the start point stays where it was shown.
TEST_F(ViewNav, ZoomByOneViewHeightTriplesOrDividesByThree) {
  struct Row {
    int dy;
    double ratio;
  } const rows[] = {{-300, 1.0 / 3}, {300, 3.0}};
  for (const Row& r : rows) {
    views_start_layout(400, 300);
    nav_state.drag_mode = NAV_ZOOM;
    const double scale = proj().window.scale;
    double wx = 0, wy = 0;
    vp2_device_to_world(&proj().window, 100, 150, &wx, &wy);
    script({{100, 150 + r.dy / 2}, {100, 150 + r.dy}});
    EXPECT_EQ(view_nav_run_drag(100, 150), 3);
    EXPECT_NEAR(proj().window.scale / scale, r.ratio, 1e-9) << r.dy;
    std::int16_t sx = 0, sy = 0;
    vp2_world_to_device(&proj().window, wx, wy, &sx, &sy);
    EXPECT_NEAR(sx, 100, 1) << r.dy;
    EXPECT_NEAR(sy, 150, 1) << r.dy;
  }
  EXPECT_EQ(g_hist.pushes, 2);
  EXPECT_EQ(g_hist.window_only, 1);
  EXPECT_EQ(g_hist.saves, 2);
  EXPECT_EQ(g_hist.pops, 0);
}

// A pan or zoom that ends where it began changes nothing: the pushed history
// state is taken back and the view is exactly as it was.
TEST_F(ViewNav, ADragBackToItsStartPopsTheHistory) {
  for (int mode : {NAV_PAN, NAV_ZOOM}) {
    g_hist = {};
    nav_state.drag_mode = mode;
    const VIEW_PROJ before = proj();
    script({{150, 120}, {260, 40}, {200, 150}});
    EXPECT_EQ(view_nav_run_drag(200, 150), 3);
    EXPECT_EQ(g_hist.pushes, 1) << mode;
    EXPECT_EQ(g_hist.pops, 1) << mode;
    EXPECT_EQ(g_hist.saves, 0) << mode;
    EXPECT_EQ(std::memcmp(&before.window, &proj().window, sizeof before.window), 0) << mode;
  }
}

// Preview steps restore the view after each redraw, so twenty steps end where
// one step to the same place does; a lost capture applies nothing.
TEST_F(ViewNav, ManyPreviewStepsEndWhereOneStepDoes) {
  for (int mode : {NAV_PAN, NAV_ORBIT}) {
    views_start_layout(400, 300);
    nav_state.drag_mode = mode;
    std::vector<std::pair<int, int>> steps;
    for (int i = 1; i <= 20; ++i) steps.push_back({200 + 5 * i, 150});
    script(steps);
    view_nav_run_drag(200, 150);
    const VIEW_PROJ many = proj();

    views_start_layout(400, 300);
    script({{300, 150}});
    view_nav_run_drag(200, 150);
    EXPECT_NEAR(many.window.wx0, proj().window.wx0, 1e-9) << mode;
    EXPECT_NEAR(many.window.wy0, proj().window.wy0, 1e-9) << mode;
    EXPECT_NEAR(many.eye.x, proj().eye.x, 1e-9) << mode;
    EXPECT_NEAR(many.eye.y, proj().eye.y, 1e-9) << mode;
    EXPECT_NEAR(many.twist, proj().twist, 1e-9) << mode;
  }
  // Without a button the capture is lost: nothing is applied or pushed.
  views_start_layout(400, 300);
  g_hist = {};
  const VIEW_PROJ before = proj();
  plat::headless_windows().queue_event({E::Move, E::Left, 300, 100, 0});
  EXPECT_EQ(view_nav_run_drag(200, 150), 3);
  EXPECT_EQ(g_hist.pushes, 0);
  EXPECT_EQ(std::memcmp(&before.window, &proj().window, sizeof before.window), 0);
}

// Looking straight down, a sideways orbit turns the picture: the camera stays
// and the twist grows by the horizontal angle.
TEST_F(ViewNav, OrbitLookingStraightDownTurnsTheTwist) {
  nav_state.drag_mode = NAV_ORBIT;
  nav_state.centre_mode = 0;
  const D_POINT eye = proj().eye, target = proj().target;
  const double twist = proj().twist;
  const int w = proj().window.dx1 - proj().window.dx0;
  script({{200 + w / 2, 150}});
  view_nav_run_drag(200, 150);
  EXPECT_NEAR(proj().eye.x, eye.x, 1e-9);
  EXPECT_NEAR(proj().eye.y, eye.y, 1e-9);
  EXPECT_NEAR(proj().target.z, target.z, 1e-9);
  double turned = std::fmod(proj().twist - twist + 4 * M_PI, 2 * M_PI);
  EXPECT_NEAR(std::min(turned, 2 * M_PI - turned), (w / 2) * M_PI / w, 1e-6);
  EXPECT_EQ(g_hist.window_only, 0);  // a camera change
}

// Modes that move the camera itself need a perspective view.
TEST_F(ViewNav, APerspectiveOnlyModeInAParallelViewSays13419) {
  for (int mode : {NAV_LOOK, NAV_DOLLY, NAV_STRAFE, NAV_WALK}) {
    msg_reset();
    nav_state.drag_mode = mode;
    const VIEW_PROJ before = proj();
    script({{300, 150}});
    EXPECT_EQ(view_nav_run_drag(200, 150), 0);
    EXPECT_EQ(said(), std::vector<int>{MSG_NAV_PERSPECTIVE_ONLY}) << mode;
    EXPECT_EQ(std::memcmp(&before, &proj(), sizeof before), 0) << mode;
    plat::headless_windows().reset();
  }
}

TEST_F(ViewNav, StandardViewsAndTheProjectionSwitch) {
  ASSERT_EQ(view_std_view(NAV_DIMETRIC_X), 1);
  const VIEW_PROJ dimetric = proj();
  ASSERT_EQ(view_std_view(NAV_USER), 1);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(dimetric.to_view.m[i], proj().to_view.m[i], 1e-12) << i;
  ASSERT_EQ(view_std_view(NAV_TOP), 1);
  EXPECT_EQ(proj().kind, 0);
  EXPECT_NEAR(proj().eye.z - proj().target.z, proj().distance, 1e-9);

  // An empty scene: the degenerate box puts the eye 100 from the target.
  viewdef_state.view_scene_extents[0] = viewdef_state.view_scene_extents[1] = {0, 0, 0};
  ASSERT_EQ(view_std_view(NAV_FRONT), 1);
  ASSERT_EQ(view_toggle_projection(0), 1);
  EXPECT_EQ(proj().kind, 1);
  EXPECT_NEAR(proj().distance, 100, 1e-9);
  EXPECT_NEAR(proj().half_angle, M_PI / 10, 1e-12);
  // A standard view of a perspective view stays perspective; switching back
  // keeps eye and target.
  ASSERT_EQ(view_std_view(NAV_LEFT), 1);
  EXPECT_EQ(proj().kind, 1);
  const D_POINT eye = proj().eye;
  ASSERT_EQ(view_toggle_projection(0), 1);
  EXPECT_EQ(proj().kind, 0);
  EXPECT_NEAR(proj().eye.x, eye.x, 1e-9);
  // Views that do not take part in drawing are not switched.
  EXPECT_EQ(view_toggle_projection(1), 0);
  EXPECT_EQ(view_toggle_projection(4), 0);
}

// The middle button pans as a pan drag does; other buttons do not end it. A
// quit met in the loop ends the drag unapplied and stays asked for.
int g_cursor_mode = 0;
TEST_F(ViewNav, MiddleButtonPanAndAQuitInTheLoop) {
  static int sentinel;
  g_cursor_mode = 0;
  view_nav_hooks.drag_cursor = [](int mode) -> plat::CursorHandle {
    g_cursor_mode = mode;
    return &sentinel;
  };
  const plat::CursorHandle before_cursor = plat::ui().set_cursor(nullptr);
  const double wx0 = proj().window.wx0, wy0 = proj().window.wy0, scale = proj().window.scale;
  plat::headless_windows().queue_event({E::Move, E::Left, 150, 150, 0});
  plat::headless_windows().queue_event({E::ButtonUp, E::Left, 140, 150, 0});
  plat::headless_windows().queue_event({E::ButtonUp, E::Middle, 120, 170, 0});
  view_mid_button_pan(200, 150);
  EXPECT_NEAR(proj().window.wx0 - wx0, 80 * scale, 1e-6);
  EXPECT_NEAR(proj().window.wy0 - wy0, 20 * scale, 1e-6);
  EXPECT_EQ(nav_state.drag_mode, NAV_PAN);
  EXPECT_EQ(g_hist.saves, 1);
  EXPECT_EQ(g_cursor_mode, NAV_PAN);               // the pan cursor while dragging,
  EXPECT_EQ(plat::ui().set_cursor(nullptr), nullptr);  // the previous one after
  plat::ui().set_cursor(before_cursor);

  g_hist = {};
  const VIEW_PROJ before = proj();
  plat::headless_windows().queue_event({E::Move, E::Left, 250, 150, 0});
  plat::headless_windows().queue_event({E::Quit, E::Left, 0, 0, 0});
  plat::headless_windows().queue_event({E::ButtonUp, E::Left, 250, 150, 0});
  EXPECT_EQ(view_nav_run_drag(200, 150), 3);
  EXPECT_EQ(g_hist.pushes, 0);
  EXPECT_EQ(std::memcmp(&before.window, &proj().window, sizeof before.window), 0);
  const std::int32_t go_on = 1;
  EXPECT_FALSE(headless_frame_host().pump_until(&go_on));  // the quit is asked for again
}

// The navigation command's prompt answered from a list: options act in turn,
// a picked point drags, a cancel ends the command with 3 and "done" with 0.
struct PromptAnswer {
  int result, keyword, x, y;
};
std::vector<PromptAnswer> g_answers;
int scripted_prompt(int, const std::int32_t*, const std::int32_t*, const std::int32_t*, D_POINT*, int* x, int* y,
                    int* keyword) {
  if (g_answers.empty()) return 2;
  const PromptAnswer a = g_answers.front();
  g_answers.erase(g_answers.begin());
  *keyword = a.keyword;
  *x = a.x;
  *y = a.y;
  return a.result;
}

std::vector<std::int32_t> g_buttons;
TEST_F(ViewNav, TheCommandTakesOptionsAndPointsUntilCancelled) {
  view_nav_hooks.option_prompt = &scripted_prompt;
  // The tool panel shows the standard views and the stored views while the command runs.
  g_buttons.clear();
  view_nav_hooks.panel_buttons = [](int on, const std::int32_t* ids, int count, int picture) {
    if (!on) {
      g_buttons.push_back(0);
      return;
    }
    g_buttons.assign(ids, ids + count);
    g_buttons.push_back(picture);
  };
  // Zoom mode, a point dragged one view height up, the projection switched.
  g_answers = {{6, NAV_ZOOM, 0, 0}, {3, 0, 200, 150}, {6, NAV_PERSPECTIVE, 0, 0}};
  script({{200, -150}});
  EXPECT_EQ(cmd_dpan(), 3);
  EXPECT_EQ(g_hist.saves, 1);  // the zoom was applied
  EXPECT_EQ(g_buttons, (std::vector<std::int32_t>{NAV_ISOMETRIC, NAV_FRONT, NAV_BACK, NAV_LEFT, NAV_RIGHT, NAV_TOP,
                                                  NAV_BOTTOM, NAV_RESTORE, 5332, 0}));
  EXPECT_EQ(nav_state.drag_mode, NAV_ZOOM);
  EXPECT_EQ(proj().kind, 1);
  EXPECT_EQ(nav_state.menu_state, 0);
  // "Parallel" in a perspective view switches back; "done" ends with 0.
  g_answers = {{6, NAV_PARALLEL, 0, 0}, {6, NAV_CENTRE_WINDOW, 0, 0}, {6, NAV_DONE, 0, 0}};
  EXPECT_EQ(cmd_dview(), 0);
  EXPECT_EQ(proj().kind, 0);
  EXPECT_EQ(nav_state.centre_mode, 2);
  EXPECT_EQ(nav_state.drag_mode, NAV_ORBIT);
  // Another prompt result ends the command with it.
  g_answers = {{0, 0, 0, 0}};
  EXPECT_EQ(cmd_dzoom(), 0);
  EXPECT_TRUE(g_answers.empty());
}

// Walking: the cursor goes to the view's centre; each move away from it turns
// the sight (the eye stays) and the cursor comes back; a button ends the walk
// with 1, a capture lost before any step with 0.
TEST_F(ViewNav, WalkTurnsTheSightFromTheCentre) {
  viewdef_state.view_scene_extents[0] = {-10, -10, -10};
  viewdef_state.view_scene_extents[1] = {10, 10, 10};
  ASSERT_EQ(view_std_view(NAV_FRONT), 1);
  ASSERT_EQ(view_toggle_projection(0), 1);
  nav_state.drag_mode = NAV_WALK;
  const VP2_MAP& w = proj().window;
  const int cx = (w.dx0 + w.dx1) / 2, cy = (w.dy0 + w.dy1) / 2;
  EXPECT_EQ(view_nav_walk(), 0);  // nothing queued: the capture is lost at once
  int x = 0, y = 0;
  headless_frame_host().cursor_position(&x, &y);
  EXPECT_EQ(x, cx);
  EXPECT_EQ(y, cy);

  const D_POINT eye = proj().eye, target = proj().target;
  // A plain view shows the walk glyph in the screen map: a plus of 15 by 5.
  std::vector<std::uint8_t> map(400 * 300, 0);
  nav_state.nav_screen_map = {map.data(), 400, 300, {0, 0, -1, -1}};
  plat::headless_windows().queue_event({E::Move, E::Left, cx + 40, cy, 0});
  plat::headless_windows().queue_event({E::ButtonDown, E::Left, cx, cy, 0});
  EXPECT_EQ(view_nav_walk(), 1);
  EXPECT_NEAR(proj().eye.x, eye.x, 1e-9);
  EXPECT_NEAR(proj().eye.y, eye.y, 1e-9);
  EXPECT_GT(std::fabs(proj().target.x - target.x), 1e-3);
  EXPECT_TRUE(plat::headless_windows().cursor_shown());
  const auto at = [&](int px, int py) { return map[static_cast<std::size_t>(py * 400 + px)]; };
  EXPECT_NE(at(cx + 7, cy + 2), 0);
  EXPECT_NE(at(cx - 2, cy - 7), 0);
  EXPECT_EQ(at(cx + 8, cy), 0);
  EXPECT_EQ(at(cx + 3, cy + 3), 0);
  EXPECT_EQ(nav_state.nav_screen_map.dirty[0], cx - 10);
  EXPECT_EQ(nav_state.nav_screen_map.dirty[3], cy + 10);
  nav_state.nav_screen_map = {};
}

// Without a map of its own the walk glyph goes into the screen maps, and the
// step's batch shows it on the screen once the step is drawn.
TEST_F(ViewNav, TheWalkGlyphReachesTheScreen) {
  static std::vector<std::array<int, 4>> shown;
  shown.clear();
  const SCREEN_SEAMS seams = screen_seams;
  screen_seams.show = [](const std::uint8_t*, int, int, int x, int y, int w, int h, const std::uint8_t*) {
    shown.push_back({x, y, w, h});
  };
  ASSERT_EQ(pic_alloc(400, 300), 1);
  viewdef_state.view_scene_extents[0] = {-10, -10, -10};
  viewdef_state.view_scene_extents[1] = {10, 10, 10};
  ASSERT_EQ(view_std_view(NAV_FRONT), 1);
  ASSERT_EQ(view_toggle_projection(0), 1);
  nav_state.drag_mode = NAV_WALK;
  const VP2_MAP& w = proj().window;
  const int cx = (w.dx0 + w.dx1) / 2, cy = (w.dy0 + w.dy1) / 2;
  nav_state.nav_screen_map = {};
  nav_state.orbit_drag = 1;
  view_nav_redraw();
  EXPECT_EQ(screen_maps.screen_map[cy * screen_maps.stride + cx + 7], 250);
  const bool glyph_shown = std::any_of(shown.begin(), shown.end(), [&](const std::array<int, 4>& r) {
    return r[0] <= cx - 7 && r[1] <= cy - 7 && r[0] + r[2] > cx + 7 && r[1] + r[3] > cy + 7;
  });
  EXPECT_TRUE(glyph_shown);
  pic_free();
  screen_seams = seams;
}

// A walk is a camera change of its own in the view history: going back after
// it gives the view as it was before the walk, not the one before that.
TEST_F(ViewNav, PreviousViewAfterAWalkGivesTheViewBeforeIt) {
  view_nav_hooks.hist_push = nullptr;
  view_nav_hooks.hist_save = nullptr;
  view_nav_hooks.hist_pop = nullptr;
  ASSERT_EQ(view_hist_init(1), 1);
  struct FreeHistory {
    ~FreeHistory() { view_hist_free(); }
  } const free_history;
  viewdef_state.view_scene_extents[0] = {-10, -10, -10};
  viewdef_state.view_scene_extents[1] = {10, 10, 10};
  ASSERT_EQ(view_std_view(NAV_FRONT), 1);
  ASSERT_EQ(view_toggle_projection(0), 1);  // pushes the parallel view
  const D_POINT eye = proj().eye, target = proj().target;
  nav_state.drag_mode = NAV_WALK;
  const VP2_MAP& w = proj().window;
  const int cx = (w.dx0 + w.dx1) / 2, cy = (w.dy0 + w.dy1) / 2;
  plat::headless_windows().queue_event({E::Move, E::Left, cx + 40, cy, 0});
  plat::headless_windows().queue_event({E::ButtonDown, E::Left, cx, cy, 0});
  EXPECT_EQ(view_nav_run_drag(cx, cy), 3);
  ASSERT_GT(std::fabs(proj().target.x - target.x), 1e-3);

  VIEW_HIST_REC back{};
  int camera_changed = 0;
  ASSERT_EQ(view_hist_pop(0, &back, &camera_changed), 1);
  EXPECT_EQ(camera_changed, 1);
  EXPECT_EQ(back.def.flags & VIEWDEF_PARALLEL, 0);
  EXPECT_NEAR(back.def.eye.x, eye.x, 1e-9);
  EXPECT_NEAR(back.def.eye.y, eye.y, 1e-9);
  EXPECT_NEAR(back.def.target.x, target.x, 1e-9);
  EXPECT_NEAR(back.def.target.z, target.z, 1e-9);

  // A walk ended before any step leaves the history as it was: below the
  // state pushed here lies the parallel view.
  view_hist_push(0, 1);
  plat::headless_windows().reset();
  EXPECT_EQ(view_nav_run_drag(cx, cy), 3);
  VIEW_HIST_REC after{};
  ASSERT_EQ(view_hist_pop(0, &after, &camera_changed), 1);
  EXPECT_NEAR(after.def.target.x, proj().target.x, 1e-9);
  ASSERT_EQ(view_hist_pop(0, &after, &camera_changed), 1);
  EXPECT_NE(after.def.flags & VIEWDEF_PARALLEL, 0);
}

// Every camera move keeps the view's front and back clip: the distances from
// the eye in a perspective view, the view depths in a parallel one.
TEST_F(ViewNav, CameraMovesKeepTheClipPlanes) {
  viewdef_state.view_scene_extents[0] = {-10, -10, -10};
  viewdef_state.view_scene_extents[1] = {10, 10, 10};
  for (int mode : {NAV_ORBIT, NAV_STRAFE, NAV_DOLLY, NAV_LOOK}) {
    ASSERT_EQ(view_std_view(NAV_FRONT), 1);
    if (proj().kind == 0) {
      ASSERT_EQ(view_toggle_projection(0), 1);
    }
    VIEW_DEF def;
    ASSERT_EQ(viewdef_from_view(&proj(), &def), 1);
    const double front = proj().distance / 4, back = proj().distance * 3;
    ASSERT_EQ(viewdef_set_front_clip(&def, front), 1);
    ASSERT_EQ(viewdef_set_back_clip(&def, back), 1);
    ASSERT_EQ(setup_view(proj(), def, true), 1);
    nav_state.drag_mode = mode;
    const D_POINT eye = proj().eye, target = proj().target;
    script({{210, 180}});
    view_nav_run_drag(200, 150);
    const auto moved = [](const D_POINT& a, const D_POINT& b) {
      return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
    };
    ASSERT_GT(moved(proj().eye, eye) + moved(proj().target, target), 1e-6) << mode;
    EXPECT_EQ(proj().clip_flags & (VIEW_CLIP_FRONT | VIEW_CLIP_BACK), VIEW_CLIP_FRONT | VIEW_CLIP_BACK) << mode;
    EXPECT_NEAR(proj().distance - proj().near_z, front, 1e-9) << mode;
    EXPECT_NEAR(proj().distance - proj().far_z, back, 1e-9) << mode;
    plat::headless_windows().reset();
  }
  // A parallel orbit.
  ASSERT_EQ(view_std_view(NAV_FRONT), 1);
  ASSERT_EQ(view_toggle_projection(0), 1);
  ASSERT_EQ(proj().kind, 0);
  VIEW_DEF def;
  ASSERT_EQ(viewdef_from_view(&proj(), &def), 1);
  ASSERT_EQ(viewdef_set_front_clip(&def, 5), 1);
  ASSERT_EQ(setup_view(proj(), def, true), 1);
  nav_state.drag_mode = NAV_ORBIT;
  script({{210, 180}});
  view_nav_run_drag(200, 150);
  EXPECT_EQ(proj().clip_flags & VIEW_CLIP_FRONT, VIEW_CLIP_FRONT);
  EXPECT_NEAR(proj().near_z, 5, 1e-9);
}

// An empty scene hands the views the default extents, stored with their
// "minimum" above their "maximum": the views get them ordered per axis, and an
// orbit in a perspective view frames that box.
TEST_F(ViewNav, AnEmptySceneOrbitsInAPerspectiveView) {
  ASSERT_EQ(scene_state.scene_objects.count, 0);
  const D_POINT defaults[2] = {scene_state.scene_default_extents[0], scene_state.scene_default_extents[1]};
  const double tolerance = geo_tolerance;
  scene_state.scene_default_extents[0] = {5000, 5000, 4000};
  scene_state.scene_default_extents[1] = {-500, -500, -500};
  view_nav_hooks.scene_extents_recompute = &views_extents_recompute;
  ASSERT_EQ(view_std_view(NAV_FRONT), 1);
  ASSERT_EQ(view_toggle_projection(0), 1);
  ASSERT_EQ(proj().kind, 1);
  nav_state.scene_size_stale = true;
  ASSERT_EQ(nav_scene_size_update(), 1);
  EXPECT_EQ(viewdef_state.view_scene_extents[0].x, -500);
  EXPECT_EQ(viewdef_state.view_scene_extents[1].z, 4000);
  EXPECT_EQ(nav_state.scene_size, 5500);

  nav_state.drag_mode = NAV_ORBIT;
  nav_state.centre_mode = 0;
  script({{260, 170}});
  view_nav_run_drag(200, 150);
  EXPECT_EQ(proj().kind, 1);
  for (double c : {proj().eye.x, proj().eye.y, proj().eye.z, proj().target.x, proj().distance, proj().far_z,
                   proj().near_z})
    EXPECT_TRUE(std::isfinite(c));

  scene_state.scene_default_extents[0] = defaults[0];
  scene_state.scene_default_extents[1] = defaults[1];
  scene_extents_clear();
  geo_tolerance = tolerance;
}

// What the frame and the settings blocks ask of the views, once the views
// fill their seams.
TEST_F(ViewNav, TheSeamsAnswerFromTheViews) {
  const FRAME_SEAMS frame_before = frame_seams;
  const SETTINGS_NEIGHBOURS settings_before = settings_neighbours;
  const SCENE_VIEW_SEAMS scene_before = scene_view_seams;
  const PVAL_SEAMS pval_before = pval_seams;
  views_layer_init();
  EXPECT_EQ(frame_seams.menuid.drawing_mode(), 0);  // plain
  nav_state.menu_state = 2;
  EXPECT_EQ(frame_seams.menuid.dynamic_view_mode(), 2);
  EXPECT_EQ(frame_seams.menuid.space_maximised(), 0);
  cmd_maxspace();
  EXPECT_EQ(frame_seams.menuid.space_maximised(), 1);
  EXPECT_EQ(settings_neighbours.view_in_layout(0), 1);
  EXPECT_EQ(settings_neighbours.view_in_layout(1), 0);
  EXPECT_EQ(settings_neighbours.view_in_layout(7), 0);
  EXPECT_EQ(settings_neighbours.layout_view_count(0), 1);
  EXPECT_EQ(settings_neighbours.layout_view_count(9), 4);
  // The viewport list numbers the current layout's views and stars the current one.
  const std::int32_t layout_before = views_state.view_layout_current;
  views_state.view_layout_current = 1;
  view_set_current(1);
  PVAL_LIST* viewports = viewport_list_get(0);
  ASSERT_NE(viewports, nullptr);
  EXPECT_EQ(viewports->GetCount(), 2);
  char text[16] = "";
  viewports->GetItemText(1, text, sizeof text);
  EXPECT_STREQ(text, "2*");
  view_set_current(0);
  views_state.view_layout_current = layout_before;
  // The middle button pans while the setting is on; off, the press is left to the context menu.
  plat::headless_windows().queue_event({E::ButtonUp, E::Middle, 120, 170, 0});
  const double wx0 = proj().window.wx0;
  EXPECT_EQ(scene_view_seams.middle_pan(200, 150), 1);
  EXPECT_NE(proj().window.wx0, wx0);
  nav_state.middle_pan = 0;
  EXPECT_EQ(scene_view_seams.middle_pan(200, 150), 0);
  // The navigation stores the current view under a generated name and steps
  // back through the view's own history.
  ASSERT_NE(view_nav_hooks.store_view, nullptr);
  view_nav_hooks.store_view();
  ASSERT_EQ(views_count(), 1);
  EXPECT_EQ(std::string(views_find(nullptr, 1)->name), std::string(txt_load(5335)) + "1");
  views_table_free();
  ASSERT_EQ(view_hist_init(1), 1);
  const VP2_MAP before = proj().window;
  view_zoom_factor(4, 2, 0);
  EXPECT_NE(proj().window.wx0, before.wx0);
  view_nav_hooks.zoom_previous();
  EXPECT_NEAR(proj().window.wx0, before.wx0, 1e-4);  // the history keeps floats
  frame_seams = frame_before;
  settings_neighbours = settings_before;
  scene_view_seams = scene_before;
  pval_seams = pval_before;
}

// Full screen and back restores the frame's rectangle to the pixel.
TEST_F(ViewNav, MaxspaceTwiceRestoresTheFrame) {
  HeadlessFrameHost& host = headless_frame_host();
  const plat::UiRect rect{10, 20, 810, 620};
  host.set_frame_rect(rect);
  EXPECT_EQ(cmd_maxspace(), 3);
  EXPECT_TRUE(host.full_screen());
  EXPECT_TRUE(host.maximized());
  EXPECT_EQ(cmd_maxspace(), 3);
  EXPECT_FALSE(host.full_screen());
  EXPECT_FALSE(host.maximized());
  const plat::UiRect after = host.frame_rect();
  EXPECT_EQ(after.left, rect.left);
  EXPECT_EQ(after.top, rect.top);
  EXPECT_EQ(after.right, rect.right);
  EXPECT_EQ(after.bottom, rect.bottom);
}

}  // namespace

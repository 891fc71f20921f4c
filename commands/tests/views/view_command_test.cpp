// view, zoom, epure and viewpar typed at the command prompt: the projection
// a view point or a drawn line gives, the zoom factor and window, the
// neighbours epure turns, the stored views by name and the options page.
#include "commands/views/view_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "commands/tests/modelling/modelling_env.h"
#include "core/app/seams.h"
#include "core/msg/txt.h"
#include "core/scenefile/views.h"
#include "geom/kernel/vec.h"
#include "render/views/clip_box.h"
#include "commands/views/view_nav.h"
#include "frame/commands/cmdreg.h"
#include "render/views/view_hist.h"
#include "render/views/view_layout.h"
#include "render/views/view_layout_switch.h"
#include "render/views/view_rec.h"
#include "ui/scene/scene_view.h"

namespace {

using modelling_test::ModellingTest;

class ViewCommandTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    view_hist_init(1);
    views_table_free();
    views_table_init();
  }
  void TearDown() override {
    scene_frame = SCENE_FRAME{};
    views_table_free();
    ModellingTest::TearDown();
  }
  static VIEW_PROJ& proj(int v = 0) { return views_state.view_array[v].proj; }
  // The unit direction the view looks along (eye to target) in the world.
  static D_POINT looking(int v = 0) {
    D_POINT d;
    vec3_sub(&proj(v).target, &proj(v).eye, &d);
    vec3_normalize(&d);
    return d;
  }
  // The world direction of the view's screen axis (0 x, 1 y).
  static D_POINT screen_axis(int v, int axis) {
    const D_POINT o = {0, 0, 0}, u = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, 0};
    D_POINT a, b, d;
    mat4_xform_point(&proj(v).to_world, &o, &a);
    mat4_xform_point(&proj(v).to_world, &u, &b);
    vec3_sub(&b, &a, &d);
    return d;
  }
  static double width(int v = 0) { return proj(v).window.wx1 - proj(v).window.wx0; }
  // Views 1 and 2 side by side in the built-in frame (a 4-pixel bar between).
  static void two_views_side_by_side() {
    scene_frame.columns = 2;
    VIEW_REC& r = views_state.view_array[1];
    r.proj = views_state.view_array[0].proj;
    r.flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
    view_layout_by_client();
  }
};

TEST_F(ViewCommandTest, ViewPointLooksAtTheOrigin) {
  type({"view", "0,-100,0", "done"});
  const D_POINT d = looking();
  EXPECT_NEAR(d.x, 0, 1e-9);
  EXPECT_NEAR(d.y, 1, 1e-9);
  EXPECT_NEAR(d.z, 0, 1e-9);
  EXPECT_EQ(proj().kind, 0);
  // A view point on the origin is refused (13219); the view stays.
  type({"view", "0,0,0"});
  EXPECT_TRUE(has(shown(), 13219));
  EXPECT_NEAR(looking().y, 1, 1e-9);
  type({"view", "100,0,0", "done"});
  EXPECT_NEAR(looking().x, -1, 1e-9);
}

TEST_F(ViewCommandTest, ViewByTwoPointsIsAPerspective) {
  type({"view", "perspective", "0,-100,50", "0,0,0", "done"});
  EXPECT_EQ(proj().kind, 1);
  EXPECT_NEAR(proj().distance, std::hypot(100.0, 50.0), 1e-9);
  // Two points on one place: 13221, nothing applied.
  type({"view", "perspective", "5,5,5", "5,5,5"});
  EXPECT_TRUE(has(shown(), 13221));
  EXPECT_NEAR(proj().distance, std::hypot(100.0, 50.0), 1e-9);
}

TEST_F(ViewCommandTest, ArrowDrawnAcrossThePlanGivesTheSideView) {
  // The plan: a line drawn from left to right and view 1 as its target: the
  // view looks horizontally, square to the line.
  type({"view", "arrow", "0,0,0", "100,0,0", "1"});
  const D_POINT d = looking();
  EXPECT_NEAR(d.z, 0, 1e-9);
  EXPECT_NEAR(d.x, 0, 1e-9);
  EXPECT_NEAR(std::fabs(d.y), 1, 1e-9);
}

TEST_F(ViewCommandTest, StoredViewsByName) {
  type({"view", "Save", "\"north\""});
  ASSERT_EQ(views_count(), 1);
  const VP2_MAP before = proj().window;
  type({"zoom 4"});
  EXPECT_NEAR(width(), (before.wx1 - before.wx0) / 4, 1e-9);
  type({"view", "restore", "\"NORTH\""});
  EXPECT_NEAR(width(), before.wx1 - before.wx0, 1e-9);
  // An unknown name: 13420 with the name.
  type({"view", "restore", "\"south\""});
  EXPECT_TRUE(has(shown(), 13420));
}

TEST_F(ViewCommandTest, ZoomFactorAndRefusals) {
  const double w0 = width();
  type({"zoom 2.5"});
  EXPECT_NEAR(width(), w0 / 2.5, 1e-9);
  for (const char* line : {"zoom 0", "zoom -2"}) {
    type({line});
    EXPECT_TRUE(has(shown(), 12528)) << line;
    EXPECT_NEAR(width(), w0 / 2.5, 1e-9) << line;
  }
}

// After `viewall` a factor scales every shown view; the next `zoom` starts
// again with the current view alone.
TEST_F(ViewCommandTest, ZoomAfterViewallScalesEveryShownView) {
  two_views_side_by_side();
  const double w0 = width(0), w1 = width(1);
  type({"zoom viewall 2"});
  EXPECT_NEAR(width(0), w0 / 2, 1e-9);
  EXPECT_NEAR(width(1), w1 / 2, 1e-9);
  type({"zoom 2"});
  EXPECT_NEAR(width(0), w0 / 4, 1e-9);
  EXPECT_NEAR(width(1), w1 / 2, 1e-9);
}

TEST_F(ViewCommandTest, ZoomWindowWithOneCornerTwiceIsAskedAgain) {
  const VP2_MAP before = proj().window;
  type({"zoom window", "10,10,0", "10,10,0"});
  EXPECT_TRUE(has(shown(), 13146));
  EXPECT_EQ(proj().window.wx0, before.wx0);
  EXPECT_EQ(proj().window.wx1, before.wx1);
  type({"zoom window", "0,0,0", "40,20,0"});
  const VP2_MAP& w = proj().window;
  // The window holds the rectangle (widened to the view's aspect).
  EXPECT_LE(w.wx0, 1e-9);
  EXPECT_GE(w.wx1, 40 - 1e-9);
  EXPECT_NEAR(w.wx1 - w.wx0, 40, 1e-6);
}

TEST_F(ViewCommandTest, EpureTurnsTheNeighbourAQuarterAboutTheSharedAxis) {
  type({"view", "0,-100,0", "done"});
  two_views_side_by_side();
  const D_POINT front = looking(0);
  type({"epure", "1"});
  EXPECT_FALSE(has(shown(), 13235));
  const D_POINT side = looking(1);
  // Square to the first view, both horizontal; the vertical screen axis the same.
  EXPECT_NEAR(vec3_dot(&front, &side), 0, 1e-9);
  EXPECT_NEAR(side.z, 0, 1e-9);
  const D_POINT up0 = screen_axis(0, 1), up1 = screen_axis(1, 1);
  EXPECT_NEAR(up0.z, 1, 1e-9);
  EXPECT_NEAR(up1.z, 1, 1e-9);
  // The same height range.
  EXPECT_NEAR(proj(1).window.wy0, proj(0).window.wy0, 1e-6);
  EXPECT_NEAR(proj(1).window.wy1, proj(0).window.wy1, 1e-6);
}

TEST_F(ViewCommandTest, EpureWithoutNeighboursSaysSo) {
  type({"epure", "1"});
  EXPECT_TRUE(has(shown(), 13235));
}

TEST_F(ViewCommandTest, VisboxDefinesThenClips) {
  clip_box_state = CLIP_BOX_STATE{};
  // On without a box: 12675, the clip stays off.
  type({"visbox on done"});
  EXPECT_TRUE(has(shown(), 12675));
  EXPECT_EQ(clip_box_state.clip_on, 0);
  // Defined while off: no view takes its planes.
  type({"visbox visbox 0,0,0 10,20,30 done"});
  EXPECT_EQ(clip_box_state.defined, 1);
  EXPECT_EQ(clip_box_state.clip_on, 0);
  EXPECT_FALSE(proj().clip_flags & VIEW_CLIP_BOX);
  type({"visbox switch done"});
  EXPECT_EQ(clip_box_state.clip_on, 1);
  EXPECT_TRUE(proj().clip_flags & VIEW_CLIP_BOX);
  EXPECT_NEAR(viewdef_state.view_scene_extents[1].y, 20, 1e-9);
  // Its edges hidden, the box still clips.
  type({"visbox offdisplay done"});
  EXPECT_EQ(clip_box_state.edges_shown, 0);
  EXPECT_EQ(clip_box_state.clip_on, 1);
  EXPECT_TRUE(proj().clip_flags & VIEW_CLIP_BOX);
  type({"visbox off done"});
  EXPECT_EQ(clip_box_state.clip_on, 0);
  EXPECT_EQ(clip_box_state.edges_shown, 0);
  EXPECT_FALSE(proj().clip_flags & VIEW_CLIP_BOX);
  clip_box_state = CLIP_BOX_STATE{};
}

// A maximised view's neighbours lie behind it: epure turns them as their
// panes of the layout place them, taking the height range of the first view's
// window as it is on its own pane.
TEST_F(ViewCommandTest, EpureOfAMaximisedViewTurnsTheNeighbourBehindIt) {
  view_layout_switch.client[2] = 799, view_layout_switch.client[3] = 599;
  ASSERT_EQ(view_set_layout(2, 0), 1);
  type({"view", "0,-100,0", "done"});
  ASSERT_EQ(view_maximize(0, 0), 1);
  ASSERT_FALSE(views_state.view_array[1].flags & VIEW_OPEN);
  const D_POINT front = looking(0);
  // Restoring the view gives back its window on its pane.
  ASSERT_EQ(view_maximize(0, 1), 1);
  const VIEW_PROJ on_pane = proj(0);
  ASSERT_EQ(view_maximize(0, 0), 1);
  type({"epure", "1"});
  EXPECT_FALSE(has(shown(), 13235));
  const D_POINT side = looking(1);
  EXPECT_NEAR(vec3_dot(&front, &side), 0, 1e-9);
  EXPECT_NEAR(proj(1).window.wy0, on_pane.window.wy0, 1e-6);
  EXPECT_NEAR(proj(1).window.wy1, on_pane.window.wy1, 1e-6);
  // The maximised view itself is left as it was.
  EXPECT_TRUE(views_state.view_array[0].flags & VIEW_EXCLUSIVE);
  view_layout_switch = VIEW_LAYOUT_SWITCH{};
  view_layout_state = VIEW_LAYOUT_STATE{};
}

// While `view` runs its restore option names the view (text 5332); the word's
// own text is back afterwards.
std::string g_restore_text;

TEST_F(ViewCommandTest, TheRestoreOptionNamesTheViewWhileViewRuns) {
  const std::string own = keyword_text(17662);
  const auto saved = view_nav_hooks.restore_view_dialog;
  view_nav_hooks.restore_view_dialog = [] { g_restore_text = keyword_text(17662); };
  g_restore_text.clear();
  type({"view", "restore", ""});
  view_nav_hooks.restore_view_dialog = saved;
  const auto without_hot = [](std::string t) {
    std::erase(t, '&');
    return t;
  };
  EXPECT_EQ(g_restore_text, without_hot(txt_load(5332)));
  EXPECT_EQ(keyword_text(17662), own);
  EXPECT_EQ(own, without_hot(txt_load(17662)));
}

int g_page = -1;

TEST_F(ViewCommandTest, ViewparOpensTheViewsPage) {
  const auto saved = app_seams.options_dialog_run;
  g_page = -1;
  app_seams.options_dialog_run = [](int page) {
    g_page = page;
    return 1;
  };
  type({"viewpar"});
  EXPECT_EQ(g_page, 19);
  app_seams.options_dialog_run = saved;
}

}  // namespace

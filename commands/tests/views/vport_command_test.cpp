// vport typed at the command prompt: the current view by its number, the
// layouts by the number of views and their arrangement, a maximised view and
// the colours of the Scene window's style.
#include "commands/views/vport_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "commands/tests/modelling/modelling_env.h"
#include "commands/views/views_setup.h"
#include "core/app/seams.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/window_headless.h"
#include "render/views/view_hist.h"
#include "render/views/view_layout.h"
#include "render/views/view_layout_switch.h"
#include "render/views/view_rec.h"
#include "scene/params/colours.h"
#include "ui/cmdline/cmdline.h"
#include "ui/scene/scene_view.h"
#include "ui/scene/scene_wnd.h"
#include "ui/values/pval.h"

namespace {

using modelling_test::ModellingTest;

class VportTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    frame_before_ = frame_seams;
    settings_before_ = settings_neighbours;
    scene_before_ = scene_view_seams;
    pval_before_ = pval_seams;
    // The Scene window lays out the layout's panes through the views' seam.
    views_layer_init();
    view_hist_init(1);
    view_layout_switch.client[2] = 799, view_layout_switch.client[3] = 599;
  }
  void TearDown() override {
    view_layout_switch = VIEW_LAYOUT_SWITCH{};
    view_layout_state = VIEW_LAYOUT_STATE{};
    core_colours_reset();
    ModellingTest::TearDown();
    frame_seams = frame_before_;
    settings_neighbours = settings_before_;
    scene_view_seams = scene_before_;
    pval_seams = pval_before_;
  }
  FRAME_SEAMS frame_before_;
  SETTINGS_NEIGHBOURS settings_before_;
  SCENE_VIEW_SEAMS scene_before_;
  PVAL_SEAMS pval_before_;
  static int layout() { return views_state.view_layout_current; }
  static int current() { return views_state.view_current_index; }
};

TEST_F(VportTest, SchemeByNumberOfViewsAndArrangement) {
  struct Case {
    std::initializer_list<std::string> answers;
    int layout;
  };
  const Case cases[] = {
      {{"vport scheme 3 Bottom"}, 6},  {{"vport scheme Bottom"}, 6},     {{"vport scheme horizontal"}, 1},
      {{"vport scheme 3 horizontal"}, 3}, {{"vport scheme 2 vertical"}, 2}, {{"vport scheme 3 Right"}, 8},
      {{"vport scheme 4"}, 9},         {{"vport scheme 1"}, 0},          {{"vport scheme 4vport"}, 9},
      {{"vport scheme 1vport"}, 0},
  };
  for (const Case& c : cases) {
    type(c.answers);
    EXPECT_EQ(layout(), c.layout) << *c.answers.begin();
    EXPECT_TRUE(view_layouts_active());
  }
}

TEST_F(VportTest, SchemeRefusalsAndCancel) {
  type({"vport scheme 2 vertical"});
  ASSERT_EQ(layout(), 2);
  // 5 views: refused with 12512 and asked again.
  shown();
  type({"vport scheme", "5", "3", "Top"});
  EXPECT_TRUE(has(shown(), 12512));
  EXPECT_EQ(layout(), 5);
  // Esc at the arrangement: the layout stays.
  type({"vport scheme 2", "<esc>"});
  EXPECT_EQ(layout(), 5);
}

TEST_F(VportTest, TheLayoutsPanesAndSplittersFollowTheSwitch) {
  type({"vport scheme 2 vertical"});
  ASSERT_EQ(layout(), 2);
  for (int v = 0; v < 2; ++v) {
    std::int16_t pane[4];
    view_layout_pane(2, v, pane);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(views_state.view_screen_rects[v][k], pane[k]) << v << " " << k;
    EXPECT_TRUE(views_state.view_array[v].flags & VIEW_OPEN);
  }
  EXPECT_FALSE(views_state.view_array[2].flags & VIEW_DRAWN);
  // One bar between them moving the x ratio.
  ASSERT_EQ(view_layout_state.splitter_count, 1);
  EXPECT_EQ(view_layout_state.splitters[0].ratio_x, VIEW_RATIO_X);
  EXPECT_EQ(view_layout_state.splitters[0].ratio_y, -1);
}

// The bar between two views dragged by the answer script's mouse lines moves
// the layout's ratio; resizing the Scene client afterwards keeps it: both
// panes come out of the new client at the dragged fraction.
TEST_F(VportTest, ADraggedSplitterKeepsItsRatioWhenTheClientIsResized) {
  setenv("ORDEL_SCENE_SIZE", "800x600", 1);
  headless_frame_host().reset();
  plat::headless_windows().reset();
  scene_wnd_install();
  hover_state = {};
  struct Restore {
    ~Restore() {
      cmdline_state.cmdline_waiting = 0;
      scene_wnd_remove();
      headless_frame_host().reset();
      plat::headless_windows().reset();
      unsetenv("ORDEL_SCENE_SIZE");
      hover_state = {};
    }
  } restore;
  type({"vport scheme 2 vertical"});
  ASSERT_EQ(layout(), 2);
  view_layout_by_client();
  ASSERT_EQ(hover_state.splitter_count, 1);
  const std::int16_t* bar = hover_state.splitters[0].rect;
  const int bar_x = (bar[0] + bar[2]) / 2;
  cmdline_state.cmdline_waiting = 1;
  ASSERT_NE(headless_frame_host().scene_window(), nullptr);
  plat::headless_ui().load_answer_script("mouse down left " + std::to_string(bar_x) +
                                         " 300\nmouse move 300 310\nmouse move 200 320\nmouse up left 200 320\n");
  EXPECT_EQ(plat::headless_windows().deliver_queued(), 4);
  EXPECT_EQ(hover_state.dragging, 0);
  EXPECT_EQ(plat::wnd_capture(), nullptr);
  EXPECT_NEAR(view_layout_state.ratios[VIEW_RATIO_X], 0.25, 1e-9);

  struct Case {
    const char* size;
    int inner;  // the client's width less the margins
  };
  const Case cases[] = {{"400x300", 391}, {"1000x500", 991}, {"800x600", 791}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    setenv("ORDEL_SCENE_SIZE", c.size, 1);
    plat::wnd_send(headless_frame_host().scene_window(), plat::WM_PAINT, 0, 0);
    EXPECT_NEAR(view_layout_state.ratios[VIEW_RATIO_X], 0.25, 1e-9);
    EXPECT_EQ(views_state.view_screen_rects[0][2], 4 + c.inner / 4 - 4);
    EXPECT_EQ(views_state.view_screen_rects[1][0], 4 + c.inner / 4 + 4);
    for (int v = 0; v < 2; ++v) {
      std::int16_t pane[4];
      view_layout_rect_of(hover_state.client_rect, 2, v, 0, pane);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(views_state.view_screen_rects[v][k], pane[k]) << v << " " << k;
    }
    // The bar follows the split.
    ASSERT_EQ(hover_state.splitter_count, 1);
    EXPECT_LT(hover_state.splitters[0].rect[0], views_state.view_screen_rects[1][0]);
    EXPECT_GT(hover_state.splitters[0].rect[2], views_state.view_screen_rects[0][2]);
  }
}

TEST_F(VportTest, TheNumberMakesThatViewCurrent) {
  type({"vport scheme 4"});
  ASSERT_EQ(layout(), 9);
  type({"vport 3"});
  EXPECT_EQ(current(), 2);
  // Out of 1..4: 12512; a view outside a one-view layout: 12513.
  shown();
  type({"vport 5", "2"});
  EXPECT_TRUE(has(shown(), 12512));
  EXPECT_EQ(current(), 1);
  type({"vport scheme 1", "vport 2", "1"});
  EXPECT_TRUE(has(shown(), 12513));
  EXPECT_EQ(current(), 0);
}

TEST_F(VportTest, ZoomvpMaximisesRestoresAndToggles) {
  type({"vport scheme 4", "vport 2"});
  ASSERT_EQ(current(), 1);
  type({"vport zoomvp on"});
  EXPECT_TRUE(views_state.view_array[1].flags & VIEW_EXCLUSIVE);
  EXPECT_FALSE(views_state.view_array[0].flags & VIEW_OPEN);
  type({"vport zoomvp off"});
  EXPECT_FALSE(views_state.view_array[1].flags & VIEW_EXCLUSIVE);
  EXPECT_TRUE(views_state.view_array[0].flags & VIEW_OPEN);
  // A number toggles that view; again gives the layout back.
  type({"vport zoomvp 4"});
  EXPECT_TRUE(views_state.view_array[3].flags & VIEW_EXCLUSIVE);
  EXPECT_EQ(current(), 3);
  type({"vport zoomvp switch"});
  EXPECT_FALSE(views_state.view_array[3].flags & VIEW_EXCLUSIVE);
  EXPECT_TRUE(views_state.view_array[2].flags & VIEW_OPEN);
}

TEST_F(VportTest, ColoursOfTheStyle) {
  type({"vport color background 3", "vport color grid 300", "vport color outaxis 9"});
  EXPECT_EQ(core_colours.clr_curr_vp, 3);
  EXPECT_EQ(core_colours.clr_grid, 300 & 0xFF);
  EXPECT_EQ(core_colours.clr_axis_dull, 9);
  // Cancelled at the value: the colour stays.
  type({"vport color background", "<esc>"});
  EXPECT_EQ(core_colours.clr_curr_vp, 3);
  for (int i = 0; i < 9; ++i) EXPECT_NE(vport_style_colour(i), nullptr);
  EXPECT_EQ(vport_style_colour(9), nullptr);
  EXPECT_EQ(vport_style_colour(-1), nullptr);
}

// The mode goes to the named view or to all four; the variant flag follows
// the mode even where no OpenGL context can be made (the switch itself is the
// views' own, tested with them). A mode outside 0..2 changes nothing.
TEST_F(VportTest, RendModeSetsTheVariantFlagOfOneViewOrAll) {
  type({"vport scheme 4"});
  auto variant = [](int v) { return (views_state.view_array[v].flags & VIEW_GL_MODE1) != 0; };
  type({"RendMode all 1"});
  for (int v = 0; v < VIEW_COUNT; ++v) EXPECT_TRUE(variant(v)) << v;
  type({"RendMode 2 2"});
  EXPECT_FALSE(variant(1));
  EXPECT_TRUE(variant(0));
  type({"RendMode 3 7", "RendMode 4", "<esc>"});
  EXPECT_TRUE(variant(2));
  EXPECT_TRUE(variant(3));
  type({"RendMode all 2"});
  for (int v = 0; v < VIEW_COUNT; ++v) EXPECT_FALSE(variant(v)) << v;
}

}  // namespace

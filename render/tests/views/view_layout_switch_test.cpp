// Switching layouts, maximising and restoring a view and making one current:
// the views' flags and panes, what each layout keeps when it is left, the
// splitters a maximised view does without, and the messages for views that
// cannot be taken.
#include "render/views/view_layout_switch.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "render/views/view_layout.h"
#include "render/views/view_rec.h"

namespace view_layout_switch_test {

std::vector<std::string> g_said;

class ViewLayoutSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    ASSERT_EQ(view_hist_init(1), 1);
    view_layout_switch = VIEW_LAYOUT_SWITCH{};
    view_layout_state = VIEW_LAYOUT_STATE{};
    g_said.clear();
    msg_seams.msg_window_add_line = [](const char* text, int) { g_said.emplace_back(text); };
    mute_ = msg_state.msg_mute, collect_ = msg_state.msg_collect;
    msg_state.msg_mute = msg_state.msg_collect = 0;
  }
  void TearDown() override {
    msg_seams.msg_window_add_line = nullptr;
    msg_state.msg_mute = mute_, msg_state.msg_collect = collect_;
    view_layout_switch = VIEW_LAYOUT_SWITCH{};
    view_layout_state = VIEW_LAYOUT_STATE{};
    view_hist_free();
    views_free();
  }
  static std::array<int, 4> rect(int view) {
    const std::int16_t* r = views_state.view_screen_rects[view];
    return {r[0], r[1], r[2], r[3]};
  }
  static std::array<int, 4> pane(int layout, int view, int maximised = 0) {
    std::int16_t r[4];
    view_layout_rect_of(view_layout_switch.client, layout, view, maximised, r);
    return {r[0], r[1], r[2], r[3]};
  }
  static std::uint8_t flags(int view) { return views_state.view_array[view].flags; }
  std::int32_t mute_ = 0, collect_ = 0;
};

// Each layout takes its views in, shown, in their panes; the others drop out.
TEST_F(ViewLayoutSwitch, ALayoutShowsItsViewsInTheirPanes) {
  for (int layout : {2, 5, 0, 9, 4}) {
    SCOPED_TRACE(layout);
    ASSERT_EQ(view_set_layout(layout, 0), 1);
    EXPECT_EQ(views_state.view_layout_current, layout);
    for (int v = 0; v < VIEW_COUNT; ++v) {
      if (v < view_layout_count[layout]) {
        EXPECT_EQ(flags(v) & 0x1F, VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER) << v;
        EXPECT_EQ(rect(v), pane(layout, v)) << v;
      } else {
        EXPECT_EQ(flags(v), 0) << v;
      }
    }
  }
  EXPECT_EQ(view_set_layout(10, 0), 0);
  EXPECT_EQ(view_set_layout(-1, 0), 0);
  EXPECT_EQ(views_state.view_layout_current, 4);
}

// Before the first switch the views carry the start's layout number while the
// Scene window's own frame shows view 1 alone: switching to that number still
// takes in all its views.
TEST_F(ViewLayoutSwitch, TheFirstSwitchToTheStartsLayoutNumberIsMade) {
  views_state.view_layout_current = 9;
  views_state.view_array[0].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  for (int v = 1; v < VIEW_COUNT; ++v) views_state.view_array[v].flags = 0;
  ASSERT_EQ(view_set_layout(9, 0), 1);
  EXPECT_TRUE(view_layouts_active());
  for (int v = 0; v < VIEW_COUNT; ++v) {
    EXPECT_EQ(flags(v) & 0x1F, VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER) << v;
    EXPECT_EQ(rect(v), pane(9, v)) << v;
  }
}

// The current layout again changes nothing with the default ratios; moved
// ratios are put back and the panes follow.
TEST_F(ViewLayoutSwitch, TheCurrentLayoutAgainOnlyResetsMovedRatios) {
  ASSERT_EQ(view_set_layout(2, 0), 1);
  const auto before = rect(0);
  ASSERT_EQ(view_set_layout(2, 1), 1);
  EXPECT_EQ(rect(0), before);
  view_layout_state.ratios[VIEW_RATIO_X] = 0.25;
  ASSERT_EQ(view_set_layout(2, 0), 1);
  EXPECT_EQ(rect(0), before);  // without the reset the panes stay
  ASSERT_EQ(view_set_layout(2, 1), 1);
  EXPECT_EQ(view_layout_state.ratios[VIEW_RATIO_X], 0.5);
  EXPECT_EQ(rect(0), before);
}

// A splitter's ratio holds when the client is resized: the split stays at
// the same fraction of the area.
TEST_F(ViewLayoutSwitch, ASplitKeepsItsRatioOnResize) {
  ASSERT_EQ(view_set_layout(2, 0), 1);
  ASSERT_EQ(view_layout_state.splitter_count, 1);
  EXPECT_EQ(view_layout_state.splitters[0].ratio_x, VIEW_RATIO_X);
  view_layout_state.ratios[VIEW_RATIO_X] = 0.25;
  const std::int16_t wide[4] = {0, 0, 799, 599}, narrow[4] = {0, 0, 399, 299};
  EXPECT_EQ(views_place(wide), 1);
  EXPECT_EQ(rect(0)[2], 4 + 791 / 4 - 4);  // the split less the gap
  EXPECT_EQ(views_place(wide), 0);
  EXPECT_EQ(views_place(narrow), 1);
  EXPECT_EQ(rect(0)[2], 4 + 391 / 4 - 4);
  EXPECT_EQ(rect(1)[0], 4 + 391 / 4 + 4);
}

// Maximising shows the view alone over the whole area without splitters;
// restoring shows the layout again with the view current. In layout 0 it
// only sets the mode.
TEST_F(ViewLayoutSwitch, AMaximisedViewFillsTheAreaUntilRestored) {
  ASSERT_EQ(view_set_layout(0, 0), 1);
  ASSERT_EQ(view_maximize(0, 0), 1);
  EXPECT_EQ(view_layout_switch.maximised, 1);
  EXPECT_EQ(flags(0) & VIEW_EXCLUSIVE, 0);
  ASSERT_EQ(view_set_layout(9, 0), 1);
  ASSERT_EQ(view_maximize(2, 0), 1);
  EXPECT_EQ(flags(2) & 0x1F, VIEW_DRAWN | VIEW_OPEN | VIEW_EXCLUSIVE | VIEW_MEMBER);
  for (int v : {0, 1, 3}) EXPECT_EQ(flags(v) & 0x1F, VIEW_DRAWN | VIEW_MEMBER) << v;
  EXPECT_EQ(rect(2), pane(9, 2, 1));
  EXPECT_EQ(view_layout_state.splitter_count, 0);
  EXPECT_EQ(views_state.view_current_index, 2);
  // Another view maximised in its place.
  ASSERT_EQ(view_maximize(1, 2), 1);
  EXPECT_EQ(flags(2) & VIEW_OPEN, 0);
  EXPECT_EQ(flags(1) & (VIEW_OPEN | VIEW_EXCLUSIVE), VIEW_OPEN | VIEW_EXCLUSIVE);
  // Toggled back: the layout with view 1 current.
  ASSERT_EQ(view_maximize(1, 2), 1);
  EXPECT_EQ(view_layout_switch.maximised, 0);
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(flags(v) & 0x1F, VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER) << v;
    EXPECT_EQ(rect(v), pane(9, v)) << v;
  }
  EXPECT_EQ(views_state.view_current_index, 1);
  EXPECT_EQ(view_layout_state.splitter_count, 3);
  EXPECT_EQ(view_maximize(0, 7), 1);
  EXPECT_EQ(view_layout_switch.maximised, 0);
}

// A layout left with a view maximised and current comes back so.
TEST_F(ViewLayoutSwitch, ALayoutKeepsItsCurrentAndMaximisedView) {
  ASSERT_EQ(view_set_layout(5, 0), 1);
  ASSERT_EQ(view_maximize(2, 0), 1);
  ASSERT_EQ(view_set_layout(1, 0), 1);
  EXPECT_EQ(view_layout_switch.maximised, 0);
  EXPECT_EQ(views_state.view_current_index, 0);
  ASSERT_EQ(view_make_current(1), 1);
  ASSERT_EQ(view_set_layout(5, 0), 1);
  EXPECT_EQ(view_layout_switch.maximised, 1);
  EXPECT_EQ(views_state.view_current_index, 2);
  EXPECT_EQ(flags(2) & (VIEW_OPEN | VIEW_EXCLUSIVE), VIEW_OPEN | VIEW_EXCLUSIVE);
  EXPECT_EQ(flags(0) & VIEW_OPEN, 0);
  ASSERT_EQ(view_set_layout(1, 0), 1);
  EXPECT_EQ(views_state.view_current_index, 1);
}

// Views that cannot be taken: outside 1..4 (12512) and outside the layout (12513).
TEST_F(ViewLayoutSwitch, ViewsOutsideTheLayoutAreRefusedWithTheirMessage) {
  ASSERT_EQ(view_set_layout(2, 0), 1);
  struct Case {
    int view, message;
  } const cases[] = {{4, MSG_VIEW_NUMBER}, {-1, MSG_VIEW_NUMBER}, {2, MSG_VIEW_NOT_IN_LAYOUT}};
  for (const Case& c : cases) {
    for (int make_current = 0; make_current < 2; ++make_current) {
      g_said.clear();
      EXPECT_EQ(make_current ? view_make_current(c.view) : view_maximize(c.view, 0), 0) << c.view;
      ASSERT_EQ(g_said.size(), 1u) << c.view;
      EXPECT_EQ(g_said[0], txt_load(c.message));
    }
  }
  EXPECT_EQ(view_layout_switch.maximised, 0);
  EXPECT_EQ(views_state.view_current_index, 0);
}

// Maximised and restored, a view shows again what it showed: it keeps its
// centre and scale through both, so its window comes back.
TEST_F(ViewLayoutSwitch, MaximiseAndRestoreGiveTheWindowBack) {
  ASSERT_EQ(view_set_layout(2, 0), 1);
  VIEW_PROJ& p = views_state.view_array[1].proj;
  ASSERT_EQ(vp2_set_world_window(&p.window, 10, 20, 50, 140) & 0xFFFF, 0);
  const VP2_MAP before = p.window;
  const double scale = before.scale;
  ASSERT_EQ(view_maximize(1, 0), 1);
  EXPECT_NEAR(p.window.scale, scale, 1e-12);
  EXPECT_NEAR((p.window.wx0 + p.window.wx1) / 2, (before.wx0 + before.wx1) / 2, 1e-9);
  EXPECT_GT(p.window.wx1 - p.window.wx0, before.wx1 - before.wx0);
  ASSERT_EQ(view_maximize(1, 1), 1);
  EXPECT_NEAR(p.window.wx0, before.wx0, 1e-9);
  EXPECT_NEAR(p.window.wy0, before.wy0, 1e-9);
  EXPECT_NEAR(p.window.wx1, before.wx1, 1e-9);
  EXPECT_NEAR(p.window.wy1, before.wy1, 1e-9);
}

// Saved windows: a pane that changes starts from the saved window; with
// keep_scale the view keeps its scale, else its world window; forgotten, the
// pane takes the view as it stands.
TEST_F(ViewLayoutSwitch, SavedWindowsAreTheStartOfEveryPaneChange) {
  ASSERT_EQ(view_set_layout(2, 0), 1);
  VIEW_PROJ& p = views_state.view_array[0].proj;
  const VP2_MAP saved = p.window;
  views_save_windows(1);
  ASSERT_EQ(vp2_zoom(&p.window, 2.0) & 0xFFFF, 0);  // a zoom after the save
  std::int16_t client[4] = {0, 0, 999, 599};
  ASSERT_EQ(views_place(client), 1);
  EXPECT_NEAR(p.window.scale, saved.scale, 1e-12);
  EXPECT_NEAR((p.window.wy0 + p.window.wy1) / 2, (saved.wy0 + saved.wy1) / 2, 1e-9);
  views_save_windows(0);
  const VP2_MAP wide = p.window;
  client[2] = 699;
  ASSERT_EQ(views_place(client), 1);
  EXPECT_NE(p.window.scale, wide.scale);
  views_forget_saved_windows();
  EXPECT_EQ(view_layout_switch.windows_saved, 0);
  EXPECT_EQ(view_layout_switch.keep_scale, 0);
}

// A view drawn by OpenGL behind a maximised view keeps its panel hidden; the
// layout restored shows it again over its pane.
std::vector<std::pair<void*, int>> g_panel_shows;

TEST_F(ViewLayoutSwitch, PanelsOfViewsBehindAMaximisedOneStayHidden) {
  ASSERT_EQ(view_set_layout(2, 0), 1);
  const VIEW_PANEL_HOST saved = view_panel_host;
  view_panel_host = {};
  view_panel_host.show = [](void* panel, int show) { g_panel_shows.emplace_back(panel, show); };
  int panel_of_view_2 = 0;
  VIEW_REC& second = views_state.view_array[1];
  second.panel = &panel_of_view_2;
  second.flags |= VIEW_GL;
  g_panel_shows.clear();
  ASSERT_EQ(view_maximize(0, 0), 1);
  ASSERT_FALSE(g_panel_shows.empty());
  EXPECT_EQ(g_panel_shows.back(), std::make_pair(static_cast<void*>(&panel_of_view_2), 0));
  g_panel_shows.clear();
  ASSERT_EQ(view_maximize(0, 1), 1);
  ASSERT_FALSE(g_panel_shows.empty());
  EXPECT_EQ(g_panel_shows.back(), std::make_pair(static_cast<void*>(&panel_of_view_2), 1));
  second.panel = nullptr;
  second.flags &= static_cast<std::uint8_t>(~VIEW_GL);
  view_panel_host = saved;
}

}  // namespace view_layout_switch_test

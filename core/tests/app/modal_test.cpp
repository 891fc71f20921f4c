/*
 * Checks that nested modal sections freeze the views once and release them once, and that
 * registered windows are disabled in between. The calls the sections make outward go through the
 * modal_seams table, which the fixture fills with counting lambdas writing to g_seen. Depth, seams
 * and app_state are shared by the whole process, so they are put back around each test. The last
 * tests add the window list and the boxes shown by the backend.
 */
#include "core/app/modal.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/modal_hooks.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "testing/window_ui.h"

namespace {

// Counts what the sections ask of the view and drawing layers.
struct SeamCounts {
  int clear = 0, capture = 0, stop = 0, kill = 0, start = 0, timer = 0, refresh = 0;
};
SeamCounts g_seen;

class ModalTest : public ::testing::Test {
 protected:
  // Sections left open are closed first, because the outermost leave writes views_idle_processing;
  // the counters and the flag get their start values only after that.
  void SetUp() override {
    while (ui_modal_depth() > 0) ui_leave_modal();
    g_seen = {};
    app_state.views_idle_processing = 1;
    modal_seams.dirty_map_clear = [] { ++g_seen.clear; };
    // Only a capture of kind -1 is counted, so a call with another kind shows up as a missing
    // capture.
    modal_seams.redraw_begin_capture = [](int kind) { g_seen.capture += kind == -1; };
    modal_seams.cursor_track_stop = [](int kill) {
      ++g_seen.stop;
      // Counts the stops that asked for a kill; with one stop and one kill, that single stop
      // passed a nonzero argument.
      g_seen.kill += kill != 0;
    };
    modal_seams.cursor_track_start = [] { ++g_seen.start; };
    modal_seams.track_timer_stop = [] { ++g_seen.timer; };
    modal_seams.panels_refresh_all = [] { ++g_seen.refresh; };
  }
  void TearDown() override {
    modal_seams = {};
    plat::set_modal_hooks(nullptr, nullptr);
  }
};

TEST_F(ModalTest, NestedSectionsFreezeOnceAndReleaseAtTheOuterEnd) {
  EXPECT_EQ(ui_enter_modal(1), 1);
  EXPECT_EQ(app_state.views_idle_processing, 0);
  EXPECT_EQ(ui_enter_modal(0), 2);
  EXPECT_EQ(ui_leave_modal(), 1);
  EXPECT_EQ(app_state.views_idle_processing, 0);
  // The counters only grow, so a sum of 0 proves that none of the three release calls ran at the
  // inner leave.
  EXPECT_EQ(g_seen.start + g_seen.refresh + g_seen.timer, 0);
  EXPECT_EQ(ui_leave_modal(), 0);
  EXPECT_EQ(app_state.views_idle_processing, 1);
  const int expected[] = {1, 1, 1, 1, 1, 1, 1};
  const int seen[] = {g_seen.clear, g_seen.capture, g_seen.stop, g_seen.kill, g_seen.start, g_seen.timer,
                      g_seen.refresh};
  EXPECT_TRUE(std::equal(std::begin(seen), std::end(seen), std::begin(expected)));
}

TEST_F(ModalTest, ViewsOffAtEntryStayOff) {
  app_state.views_idle_processing = 0;
  ui_enter_modal(1);
  ui_leave_modal();
  EXPECT_EQ(app_state.views_idle_processing, 0);
  EXPECT_EQ(g_seen.refresh + g_seen.start, 0);
  // The timer stop does not depend on the views, while the refresh and the cursor restart run only
  // if the views were on at entry.
  EXPECT_EQ(g_seen.timer, 1);
}

TEST_F(ModalTest, UnbalancedLeaveKeepsTheDepthAtZero) {
  EXPECT_EQ(ui_leave_modal(), 0);
  EXPECT_EQ(ui_leave_modal(), 0);
  EXPECT_EQ(ui_modal_depth(), 0);
  ui_enter_modal(1);  // still the outermost: freezes again
  EXPECT_EQ(app_state.views_idle_processing, 0);
  EXPECT_EQ(g_seen.clear, 1);
  ui_leave_modal();
  EXPECT_EQ(app_state.views_idle_processing, 1);
}

TEST_F(ModalTest, EveryRegisteredWindowIsDisabledDuringASection) {
  ordel_test::WindowUi ui;
  std::vector<plat::WindowHandle> windows;
  for (int i = 0; i < 7; ++i) windows.push_back(ui.make());
  for (plat::WindowHandle w : windows) modal_wnd_add(w);
  modal_wnd_add(windows[0]);  // listed once
  EXPECT_EQ(modal_wnd_count(), 7);
  ui.window_destroy(windows[3]);
  ui_enter_modal(1);
  for (plat::WindowHandle w : windows) {
    if (w != windows[3]) {
      EXPECT_FALSE(ui.at(w).enabled);
    }
  }
  EXPECT_EQ(modal_wnd_count(), 6);  // the destroyed one is forgotten
  ui.active = windows[6];
  EXPECT_EQ(modal_wnd_active(), windows[6]);
  ui_leave_modal();
  EXPECT_GE(ui.pumps, 1);
  for (plat::WindowHandle w : windows) {
    if (w != windows[3]) {
      EXPECT_TRUE(ui.at(w).enabled);
    }
  }
  // Removing gives the slot; a freed slot is reused first.
  EXPECT_EQ(modal_wnd_remove(windows[1]), 1);
  EXPECT_EQ(modal_wnd_remove(windows[1]), -1);
  plat::WindowHandle extra = ui.make();
  modal_wnd_add(extra);
  // The new window took slot 1, which windows[1] had just given up, so removing it answers 1
  // again.
  EXPECT_EQ(modal_wnd_remove(extra), 1);
  // Windows 1 and 3 are no longer listed; passing them again must not take the count below 0.
  for (plat::WindowHandle w : windows) modal_wnd_remove(w);
  EXPECT_EQ(modal_wnd_count(), 0);
  ui.active = nullptr;
  EXPECT_EQ(modal_wnd_active(), nullptr);
}

TEST_F(ModalTest, BackendBoxesRunInsideASection) {
  ui_modal_hooks_install();
  ordel_test::HeadlessBoxes boxes;
  ui_enter_modal(1);
  plat::ui().message_box(nullptr, "a", "b", plat::MB_OK);
  // The box has already left its own section, so only the outer one remains open.
  EXPECT_EQ(ui_modal_depth(), 1);
  ui_leave_modal();
  plat::ui().message_box(nullptr, "a", "b", plat::MB_OK);
  EXPECT_EQ(ui_modal_depth(), 0);
  EXPECT_EQ(g_seen.clear, 2);  // the outer section and the lone box
  EXPECT_EQ(boxes.count(), 2u);
}

}  // namespace

// The headless frame host's side of the views: the Scene client's size from
// the environment, render panels as windows of the window layer, the mouse of
// the capture loops and the full-screen state.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "frame/window/frame_host.h"
#include "platform/ui/window_headless.h"

namespace {

// The environment variable and both shared hosts are cleared before and after each test, so no
// size, window or queued event carries over into the next case.
class FrameHostViews : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("ORDEL_SCENE_SIZE");
    host().reset();
    plat::headless_windows().reset();
  }
  void TearDown() override {
    unsetenv("ORDEL_SCENE_SIZE");
    host().reset();
    plat::headless_windows().reset();
  }
  static HeadlessFrameHost& host() { return headless_frame_host(); }
};

TEST_F(FrameHostViews, SceneSizeComesFromTheEnvironment) {
  // A size counts only when the whole string is two numbers joined by an x and both are in range.
  // "640", "0x480", "64x48x" and "40000x10" each fall back to 800x600 on both axes, while "1x1" is
  // accepted.
  struct Row {
    const char* value;
    int width, height;
  } const rows[] = {
      {nullptr, 800, 600}, {"640x480", 640, 480}, {"640", 800, 600},     {"0x480", 800, 600},
      {"64x48x", 800, 600}, {"x", 800, 600},      {"40000x10", 800, 600}, {"1x1", 1, 1},
  };
  for (const Row& r : rows) {
    if (r.value)
      setenv("ORDEL_SCENE_SIZE", r.value, 1);
    else
      unsetenv("ORDEL_SCENE_SIZE");
    // Each row starts from a freshly reset host, so it cannot pass on the size of the row before.
    host().reset();
    int w = 0, h = 0;
    host().scene_client_size(&w, &h);
    EXPECT_EQ(w, r.width) << (r.value ? r.value : "unset");
    EXPECT_EQ(h, r.height) << (r.value ? r.value : "unset");
  }
}

TEST_F(FrameHostViews, RenderPanelsAreChildrenOfTheScene) {
  setenv("ORDEL_SCENE_SIZE", "640x480", 1);
  plat::WindowHandle panel = host().create_render_panel({10, 20, 110, 70}, 4);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(plat::wnd_parent(panel), host().scene_window());
  EXPECT_EQ(plat::wnd_id(panel), 4);
  int w = 0, h = 0;
  // The rectangle is left, top, right, bottom: 110 - 10 gives the width 100 and 70 - 20 the height
  // 50.
  ASSERT_TRUE(host().render_panel_size(panel, &w, &h));
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  host().set_render_panel_user(panel, 3);
  EXPECT_EQ(host().render_panel_user(panel), 3);
  // A new panel stays hidden until show_render_panel is called.
  EXPECT_FALSE(plat::wnd_visible(panel));
  host().show_render_panel(panel, true);
  EXPECT_TRUE(plat::wnd_visible(panel));
  host().move_render_panel(panel, {0, 0, 64, 48});
  ASSERT_TRUE(host().render_panel_size(panel, &w, &h));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  host().destroy_render_panel(panel);
  EXPECT_FALSE(host().render_panel_size(panel, &w, &h));
  // The Scene window itself is no panel: the calls leave it alone.
  host().destroy_render_panel(host().scene_window());
  EXPECT_TRUE(plat::wnd_exists(host().scene_window()));
}

TEST_F(FrameHostViews, CaptureLoopTakesQueuedEventsThenLosesTheCapture) {
  using E = plat::WndEvent;
  // Events are queued ahead and taken in order. Once the queue is empty the host reports
  // CaptureLost, which lets a capture loop end instead of waiting for input.
  plat::headless_windows().queue_event({E::Move, E::Left, 5, 6, 0});
  plat::headless_windows().queue_event({E::ButtonUp, E::Left, 7, 8, 0});
  host().capture_mouse();
  E e = host().next_mouse_event();
  EXPECT_EQ(e.kind, E::Move);
  EXPECT_EQ(e.x, 5);
  EXPECT_EQ(e.y, 6);
  int x = 0, y = 0;
  // The cursor stands where the last event taken put it, at 5, 6; the button release at 7, 8 is
  // still queued.
  host().cursor_position(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  EXPECT_EQ(host().next_mouse_event().kind, E::ButtonUp);
  EXPECT_EQ(host().next_mouse_event().kind, E::CaptureLost);
  // A quit request ends the next loop at once.
  host().capture_mouse();
  plat::headless_windows().request_quit();
  EXPECT_EQ(host().next_mouse_event().kind, E::Quit);
  host().release_mouse();
  EXPECT_EQ(plat::wnd_capture(), nullptr);
  EXPECT_TRUE(host().warp_cursor(30, 40));
  host().cursor_position(&x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
}

}  // namespace

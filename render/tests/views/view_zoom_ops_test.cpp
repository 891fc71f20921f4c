// Fitting, scaling, windowing and stepping back the views' 2D windows: the
// widening of the fitted extents, the history each change leaves and the
// message when there is nothing to step back to.
#include "render/views/view_zoom_ops.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "render/displist/dl_format.h"
#include "render/views/camera_settings.h"
#include "render/views/camera_store.h"
#include "render/views/display_switches.h"
#include "render/views/view_hist.h"
#include "render/views/view_rec.h"

namespace {

std::vector<std::string> g_lines;

class ViewZoomOps : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    ASSERT_EQ(view_hist_init(1), 1);
    kept_ = stdisplay_values_get();
    for (int v = 0; v < VIEW_COUNT; ++v) {
      VIEW_REC& r = views_state.view_array[v];
      r.flags = VIEW_DRAWN | VIEW_OPEN;
      vp2_set_device_rect(&r.proj.window, 0, 0, 200, 100);
      vp2_set_world_window(&r.proj.window, 0, 0, 200, 100);
    }
    view_set_current(0);
    g_lines.clear();
    msg_seams.msg_window_add_line = [](const char* text, int) { g_lines.emplace_back(text); };
    mute_ = msg_state.msg_mute, collect_ = msg_state.msg_collect;
    msg_state.msg_mute = msg_state.msg_collect = 0;
  }
  void TearDown() override {
    msg_seams.msg_window_add_line = nullptr;
    msg_state.msg_mute = mute_, msg_state.msg_collect = collect_;
    stdisplay_values_set(kept_);
    view_hist_free();
    views_free();
  }
  static BSTREAM& list(int view) { return views_state.view_array[view].display_list; }
  static void segment(int view, float x0, float y0, float x1, float y1) {
    std::uint8_t p[DL_PAYLOAD_MAX];
    const float seg[4] = {x0, y0, x1, y1};
    dl_encode_segment(seg, p);
    dl_put_record(&list(view), DL_SEGMENT, p);
  }
  static void end(int view) {
    const std::uint8_t c = DL_END;
    bstream_write(&list(view), 1, &c);
  }
  static std::array<double, 4> window(int view) {
    const VP2_MAP& w = views_state.view_array[view].proj.window;
    return {w.wx0, w.wy0, w.wx1, w.wy1};
  }
  static int history(int view) {
    int n = 0;
    VIEW_HIST_REC r{};
    int camera = 0;
    while (view_hist_pop(view, &r, &camera)) ++n;
    return n;
  }
  STDISPLAY_VALUES kept_;
  std::int32_t mute_ = 0, collect_ = 0;
};

TEST_F(ViewZoomOps, FitWidensByTheMarginAndAPointByTen) {
  struct Case {
    float x0, y0, x1, y1;
    double margin;
    int no_margin;
    std::array<double, 4> expected;
  } cases[] = {
      {0, 0, 100, 50, 0.05, 0, {-5, -2.5, 105, 52.5}},     // 100 by 50 becomes 110 by 55
      {0, 0, 100, 50, 0.05, 1, {0, 0, 100, 50}},           // without the margin
      {30, 40, 30, 40, 0.05, 0, {20, 30, 40, 50}},         // a single point
      {-10, 5, 30, 5, 0.25, 0, {-20, -5, 40, 15}},         // a flat line widens across only
  };
  for (const Case& c : cases) {
    bstream_free(&list(0));
    segment(0, c.x0, c.y0, c.x1, c.y1);
    end(0);
    display_zoom_margin_set(c.margin);
    view_zoom_to(4, 0, 1, c.no_margin, 0);
    const std::array<double, 4> w = window(0);
    // The window keeps the device's aspect: it covers the fitted box, centred.
    const double cx = (c.expected[0] + c.expected[2]) / 2, cy = (c.expected[1] + c.expected[3]) / 2;
    EXPECT_NEAR((w[0] + w[2]) / 2, cx, 1e-6) << c.x0;
    EXPECT_NEAR((w[1] + w[3]) / 2, cy, 1e-6) << c.x0;
    const double width = c.expected[2] - c.expected[0], height = c.expected[3] - c.expected[1];
    EXPECT_NEAR(std::max(w[2] - w[0], 2 * (w[3] - w[1])), std::max(width, 2 * height), 1e-4) << c.x0;
    EXPECT_EQ(history(0), 1) << c.x0;
  }
  // An empty list leaves the view alone; the other views were not selected.
  bstream_free(&list(0));
  const std::array<double, 4> before = window(0);
  view_zoom_to(-1, 0, 1, 0, 0);
  EXPECT_EQ(window(0), before);
  EXPECT_EQ(history(0) + history(1), 0);
}

// A fit takes in the cameras the view shows, unless it asks for the plain
// extents or the camera display is off; a view that shows only a camera fits it.
TEST_F(ViewZoomOps, FitTakesInTheCamerasTheViewShows) {
  const CAMERA_SETTINGS kept_settings = camera_settings;
  VIEW_REC& r = views_state.view_array[0];
  ASSERT_EQ(view_init_plan(&r.proj, 0, 0, 200, 100), 1);
  vp2_set_world_window(&r.proj.window, 0, 0, 200, 100);
  camera_store_clear();
  VIEW_CAMERA& c = camera_store.cameras[0];
  const D_POINT eye{300, 25, 0}, target{250, 25, 0};
  ASSERT_EQ(viewdef_init(&c, &eye, &target, 0), 1);
  c.flags |= CAMERA_IN_USE;
  camera_store.camera_count = 1;
  display_zoom_margin_set(0);
  struct Case {
    bool objects;
    int plain, shown;
    double low_x, high_x;
  } const cases[] = {
      {true, 0, 1, 0, 300},     // the line and the camera
      {true, 1, 1, 0, 100},     // plain: the line only
      {true, 0, 0, 0, 100},     // the camera display off
      {false, 0, 1, 250, 300},  // only the camera
  };
  for (const Case& k : cases) {
    bstream_free(&list(0));
    if (k.objects) segment(0, 0, 0, 100, 50);
    end(0);
    camera_settings.camera_shown = k.shown;
    vp2_set_world_window(&r.proj.window, 0, 0, 200, 100);
    view_zoom_to(4, 0, k.plain, 1, 0);
    const std::array<double, 4> w = window(0);
    // The window keeps the device's aspect; its width shows the fitted range.
    EXPECT_NEAR((w[0] + w[2]) / 2, (k.low_x + k.high_x) / 2, 1e-6) << k.objects << k.plain << k.shown;
    EXPECT_LE(w[0], k.low_x + 1e-6);
    EXPECT_GE(w[2], k.high_x - 1e-6);
  }
  camera_settings = kept_settings;
  camera_store_clear();
}

TEST_F(ViewZoomOps, WindowFactorAndPreviousLeaveTheirHistory) {
  // Corners within the tolerance: nothing, not even a history entry.
  view_zoom_window(4, 10, 10, 10 + 1e-9, 10, 0);
  EXPECT_EQ(window(0), (std::array<double, 4>{0, 0, 200, 100}));
  EXPECT_EQ(history(0), 0);
  // Corners in any order; the view's aspect is kept.
  view_zoom_window(4, 80, 50, 40, 30, 0);
  EXPECT_EQ(window(0), (std::array<double, 4>{40, 30, 80, 50}));
  // The picture twice as large: the window's sides halved about its centre.
  view_zoom_factor(4, 2, 0);
  EXPECT_EQ(window(0), (std::array<double, 4>{50, 35, 70, 45}));
  // A change that moves nothing leaves no entry.
  view_zoom_factor(4, 1, 0);
  ASSERT_EQ(view_zoom_previous(4, 0), 1);
  EXPECT_EQ(window(0), (std::array<double, 4>{40, 30, 80, 50}));
  ASSERT_EQ(view_zoom_previous(4, 0), 1);
  EXPECT_EQ(window(0), (std::array<double, 4>{0, 0, 200, 100}));
  EXPECT_TRUE(g_lines.empty());
  EXPECT_EQ(view_zoom_previous(4, 0), 0);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0], txt_load(12532));
}

TEST_F(ViewZoomOps, EverySelectedViewButHiddenOnes) {
  views_state.view_array[2].flags |= VIEW_HIDDEN;
  views_state.view_array[3].flags = 0;
  view_zoom_factor(-1, 4, 0);
  EXPECT_EQ(window(0), (std::array<double, 4>{75, 37.5, 125, 62.5}));
  EXPECT_EQ(window(1), window(0));
  EXPECT_EQ(window(2), (std::array<double, 4>{0, 0, 200, 100}));
  EXPECT_EQ(window(3), (std::array<double, 4>{0, 0, 200, 100}));
  view_zoom_factor(1, 0.5, 0);
  EXPECT_EQ(window(1), (std::array<double, 4>{50, 25, 150, 75}));
  EXPECT_EQ(window(0), (std::array<double, 4>{75, 37.5, 125, 62.5}));
}

}  // namespace

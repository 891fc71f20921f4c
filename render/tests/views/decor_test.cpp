/*
 * Tests the view grid, the cursor marker and the redraw hook on view 0, a 100 x 100 pixel plan
 * view inside a 400 x 300 screen map. The fixture supplies a grid step of 10 world units and
 * diverts message lines, plotted pixels and hook calls into file-level containers. A grid test
 * sets the world window or the eye, calls grid_compute or grid_draw, then reads the device
 * positions in decor_state and the captured warnings. Views and maps must exist before the window
 * is changed or anything is drawn.
 */
#include "render/views/decor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/kernel/vp2.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"

namespace {

// The lambdas put into the seams capture nothing, so what they see is recorded in these globals,
// which SetUp empties for each test.
std::vector<std::string> g_lines;
std::map<std::pair<int, int>, int> g_pixels;
std::vector<std::pair<int, int>> g_hook_calls;

class Decor : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    view_coords_reset();
    redraw_state = REDRAW_STATE{};
    decor_state = DECOR_STATE{};
    decor_seams = {};
    decor_seams.grid = [](int, double* step) {
      *step = 10;
      return 1;
    };
    ASSERT_EQ(pic_alloc(400, 300), 1);
    VIEW_REC& v = views_state.view_array[0];
    v.flags = VIEW_DRAWN | VIEW_OPEN;
    views_state.view_screen_rects[0][2] = 99;
    views_state.view_screen_rects[0][3] = 99;
    view_set_current(0);
    ASSERT_EQ(view_init_plan(&v.proj, 0, 0, 99, 99), 1);
    // Saved before the fields and the seam below are changed, so that TearDown can put back the
    // message state that other tests share.
    saved_msg_ = msg_state;
    saved_seams_ = msg_seams;
    msg_state.msg_mute = 0;
    msg_state.msg_collect = 0;
    msg_seams.msg_window_add_line = [](const char* text, int) { g_lines.emplace_back(text); };
    g_lines.clear();
    g_pixels.clear();
    g_hook_calls.clear();
  }
  void TearDown() override {
    msg_state = saved_msg_;
    msg_seams = saved_seams_;
    decor_seams = {};
    grid_free();
    pic_free();
    redraw_state = REDRAW_STATE{};
    view_coords_reset();
    views_free();
  }
  // World x0..x1 and y0..y1 over device 0..99 both ways.
  static void window(double x0, double x1) {
    // Both axes get the same bounds, which keeps columns and rows equal in number. The mapping has
    // to be updated after the bounds change, since the tests convert world positions through it.
    VP2_MAP& m = views_state.view_array[0].proj.window;
    m.wx0 = m.wy0 = x0;
    m.wx1 = m.wy1 = x1;
    ASSERT_EQ(vp2_update(&m) & 0xFFFF, 0);
  }
  static void look_from(D_POINT eye) { views_state.view_array[0].proj.eye = eye; }
  static const DECOR_GRID& grid() { return decor_state.grid[0]; }
  MSG_STATE saved_msg_;
  MSG_SEAMS saved_seams_;
};

TEST_F(Decor, ColumnsStartAtTheRoundedFirstStepAndStopBeforeTheWindowEnd) {
  const VP2_MAP& m = views_state.view_array[0].proj.window;
  const struct {
    double x0, x1;
    // With a step of 10, the window 0.3 to 55 gives 10 to 50. In -3 to 47 the position 0 lies
    // inside, yet the columns still begin at 10; the last is 40, as 50 is past the end.
    std::vector<double> columns;
  } cases[] = {{0.3, 55, {10, 20, 30, 40, 50}}, {-3, 47, {10, 20, 30, 40}}};
  for (const auto& c : cases) {
    window(c.x0, c.x1);
    ASSERT_EQ(grid_compute(0), 1) << c.x0;
    ASSERT_EQ(grid().column_count, static_cast<int>(c.columns.size())) << c.x0;
    EXPECT_EQ(grid().row_count, grid().column_count);
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
      // The grid keeps device positions, not world ones, so the expected values go through the
      // same window mapping.
      EXPECT_EQ(grid().columns[i], vp2_world_x_to_device(&m, c.columns[i])) << c.x0;
      EXPECT_EQ(grid().rows[i], vp2_world_y_to_device(&m, c.columns[i])) << c.x0;
    }
  }
}

TEST_F(Decor, ThreePixelsAreDrawnTwoAndOverfullArraysRefusedAsDense) {
  window(0, 100 * 10.0 / 3);  // 3 pixels a step
  ASSERT_EQ(grid_compute(0), 1);
  EXPECT_EQ(grid().columns[1] - grid().columns[0], 3);
  grid_draw(0);
  EXPECT_EQ(screen_maps.screen_map[static_cast<std::size_t>(grid().rows[0]) * screen_maps.stride +
                                   static_cast<std::size_t>(grid().columns[0])],
            8);
  g_lines.clear();
  window(0, 500);  // 2 pixels a step
  EXPECT_EQ(grid_compute(0), 0);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_NE(g_lines[0].find(" 1"), std::string::npos);
  EXPECT_NE(g_lines[0].find(txt_load(DECOR_TXT_GRID_DENSE)), std::string::npos);
  // Maps 40 wide hold 15 positions: 33 columns of 3 pixels do not fit.
  ASSERT_EQ(pic_alloc(40, 300), 1);
  // The spacing is drawable again, but about 33 columns exceed the 15 places. The refusal leaves a
  // count of 0 while the array keeps its size.
  window(0, 100 * 10.0 / 3);
  EXPECT_EQ(grid_compute(0), 0);
  EXPECT_EQ(grid().column_count, 0);
  EXPECT_EQ(grid().columns.size(), 15u);
}

TEST_F(Decor, AZoomComputesTheGridAgainAtItsNextDraw) {
  window(0.3, 55);
  grid_draw(0);
  ASSERT_EQ(grid().column_count, 5);
  // Nothing marks the grid as outdated here: the draw itself must notice the new window. Steps 10
  // to 90 lie below 95, hence 9 columns.
  window(0.3, 95);
  grid_draw(0);
  EXPECT_EQ(grid().column_count, 9);
}

TEST_F(Decor, SlantedAndPerspectiveViewsRefuseWarningOnlyAfterAValidGrid) {
  window(0, 100);
  look_from({1, 1, 1});
  EXPECT_EQ(grid_compute(0), 0);
  // No valid grid came before, so this refusal is silent. Each later change from a valid grid to a
  // refused one adds one line, and refusing again adds none.
  EXPECT_TRUE(g_lines.empty());
  look_from({0, 0, 1});
  ASSERT_EQ(grid_compute(0), 1);
  look_from({1, 1, 1});
  EXPECT_EQ(grid_compute(0), 0);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_NE(g_lines[0].find(txt_load(DECOR_TXT_GRID_SLANTED)), std::string::npos);
  look_from({0, 0, 1});
  ASSERT_EQ(grid_compute(0), 1);
  views_state.view_array[0].proj.kind = 1;
  EXPECT_EQ(grid_compute(0), 0);
  EXPECT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(grid_compute(0), 0);
  EXPECT_EQ(g_lines.size(), 2u);
}

TEST_F(Decor, CursorMarkerSquaresOfHalfSizesFourFiveSix) {
  redraw_state.plot = [](int x, int y, int colour) {
    g_pixels[{x, y}] = colour;
    return 1;
  };
  for (const int highlight : {0, 1}) {
    g_pixels.clear();
    ASSERT_EQ(cursor_marker_draw(50, 50, highlight), 1);
    EXPECT_EQ((g_pixels[{50, 50}]), 15);
    EXPECT_EQ((g_pixels[{54, 50}]), 15);
    // The middle square, half size 5, alone changes with the highlight: 252 when on, 0 when off.
    // The squares at 4 and 6 stay 15, and 53 and 57 lie just inside and just outside the three.
    EXPECT_EQ((g_pixels[{55, 47}]), highlight ? 252 : 0);
    EXPECT_EQ((g_pixels[{44, 56}]), 15);
    EXPECT_EQ(g_pixels.count({57, 50}), 0u);
    EXPECT_EQ(g_pixels.count({53, 50}), 0u);
  }
}

TEST_F(Decor, RedrawHookGetsMarkedViewsAsNotFreshThenTheClosingCall) {
  decor_seams.redraw_hook = [](int view, int fresh) { g_hook_calls.emplace_back(view, fresh); };
  grid_invalidate_all();
  redraw_hook_notify(-1);
  redraw_hook_notify(0);
  // The first pair answers the call with -1: view 0, marked by the invalidation, comes with fresh
  // 0. The second answers the call naming view 0, now with fresh 1. The pair {4, 1} closes both.
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {4, 1}, {0, 1}, {4, 1}};
  EXPECT_EQ(g_hook_calls, expected);
}

}  // namespace

// The cursor filters over a plan view whose world window is its pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "input/anchors.h"
#include "input/cursor_filter.h"
#include "input/osnap_seams.h"
#include "input/point_state.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

// These tests drive the cursor filters through global state: the ortho, polar and relative flags,
// the last point and the depth axis are set directly, then a point is filtered and the result
// checked. A display hook copies the numbers shown into g_shown, and the snap search is replaced
// through osnap_seams. The fixture sets up one plan view before each test and puts the hooks back
// afterwards, so no test sees the state of another.
std::vector<double> g_shown;

class CursorFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    view_coords_reset();
    ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
    int bits = 0;
    ASSERT_EQ(view_set_window(&views_state.view_array[0].proj, &bits, 0, 0, 100, 100), 1);
    view_set_current(0);
    inp_point_state_reset();
    inp_point_state.coord_mode_effective = COORD_MODE_WORLD;
    inp_point_state.depth_axis = 2;
    g_shown.clear();
    // The lambda captures nothing and so writes to the namespace-level vector; an empty g_shown
    // means that nothing has been shown since SetUp.
    cursor_display.show_numbers = [](const double v[3]) { g_shown.assign(v, v + 3); };
  }
  void TearDown() override {
    // Default-constructed records replace the hooks, so that later tests do not call this
    // fixture's lambdas.
    cursor_display = CURSOR_DISPLAY{};
    osnap_seams = OSNAP_SEAMS{};
    views_free();
  }
  static std::vector<double> filtered(double x, double y, unsigned keys = 0) {
    const D_POINT p{x, y, 0};
    D_POINT out{};
    EXPECT_EQ(inp_ortho_filter(&p, keys, &out), 1);
    return {out.x, out.y, out.z};
  }
};

TEST_F(CursorFilters, OrthoKeepsTheLargestMoveAndAButtonInvertsIt) {
  inp_point_state.ortho = 1;
  // Moves are compared by size without sign: 5 down beats 3 across, so x returns to the last
  // point's 0.
  EXPECT_EQ(filtered(3, -5), (std::vector<double>{0, -5, 0}));
  EXPECT_EQ(filtered(4, 4), (std::vector<double>{4, 0, 0}));  // a tie keeps x
  EXPECT_EQ(g_shown, (std::vector<double>{4, 0, 0}));
  // From another last point, relative to it.
  inp_point_state.last_point = {10, 10, 0};
  // From (10, 10) the moves are 2 and -7; y wins and x goes back to 10, not to 0.
  EXPECT_EQ(filtered(12, 3), (std::vector<double>{10, 3, 0}));
  // A held button: free for this move, ortho again after it.
  EXPECT_EQ(filtered(12, 3, INP_MK_LBUTTON), (std::vector<double>{12, 3, 0}));
  // The button inverts ortho for one call only; the stored flag must come through unchanged.
  EXPECT_EQ(inp_point_state.ortho, 1);
  inp_point_state.ortho = 0;
  EXPECT_EQ(filtered(12, 3, INP_MK_RBUTTON), (std::vector<double>{10, 3, 0}));
  EXPECT_EQ(filtered(12, 3), (std::vector<double>{12, 3, 0}));
  // The depth axis x: y and z compete.
  inp_point_state.ortho = 1;
  inp_point_state.depth_axis = 0;
  inp_point_state.last_point = {0, 0, 0};
  // Only y and z compete, with moves 2 and -3, so y returns to 0 while x, on the depth axis,
  // passes through as 7.
  const D_POINT p{7, 2, -3};
  D_POINT out{};
  inp_ortho_filter(&p, 0, &out);
  EXPECT_EQ((std::vector<double>{out.x, out.y, out.z}), (std::vector<double>{7, 0, -3}));
}

TEST_F(CursorFilters, PolarDisplayShowsDegreesAndLeavesThePoint) {
  inp_point_state.polar = 1;
  const std::vector<double> out = filtered(0, 5);  // through polar and back
  EXPECT_NEAR(out[0], 0, 1e-12);
  EXPECT_NEAR(out[1], 5, 1e-12);
  ASSERT_EQ(g_shown.size(), 3u);
  // The point (0, 5) is shown as radius 5 at 90 degrees.
  EXPECT_DOUBLE_EQ(g_shown[0], 5);
  EXPECT_DOUBLE_EQ(g_shown[1], 90);
  // Relative display: from the last point.
  inp_point_state.relative = 1;
  inp_point_state.last_point = {0, 2, 0};
  D_POINT p{0, 5, 0};
  inp_track_coords(&p);
  // Measured from (0, 2), the same point is 3 away, still at 90 degrees.
  EXPECT_DOUBLE_EQ(g_shown[0], 3);
  EXPECT_DOUBLE_EQ(g_shown[1], 90);
}

TEST_F(CursorFilters, SnapSearchAnswers) {
  D_POINT out{};
  // Nothing found: the plain point and 1; interrupted: 0.
  EXPECT_EQ(inp_cursor_osnap(30, 40, &out), 1);
  EXPECT_EQ(inp_point_state.snap_hits, 0);
  D_POINT plain{};
  inp_cursor_plain(30, 40, &plain);
  EXPECT_EQ((std::vector<double>{out.x, out.y}), (std::vector<double>{plain.x, plain.y}));
  // A negative answer stands for an interrupted search and must not be taken for a hit count.
  osnap_seams.osnap_find_point = [](int, int, D_POINT*) { return -1; };
  EXPECT_EQ(inp_cursor_osnap(30, 40, &out), 0);
  osnap_seams.osnap_find_point = [](int, int, D_POINT* p) {
    *p = {20, 30, 0};
    return 2;
  };
  EXPECT_EQ(inp_cursor_osnap(1, 1, &out), 1);
  EXPECT_EQ(inp_point_state.snap_hits, 2);
  EXPECT_EQ((std::vector<double>{out.x, out.y}), (std::vector<double>{20, 30}));
  // The marker must sit at the projection of the snapped point (20, 30), not at the cursor pixel
  // (1, 1).
  std::int16_t sx = 0, sy = 0;
  view_project_point(&out, &sx, &sy);
  EXPECT_EQ((std::vector<int>{inp_point_state.snap_marker[0], inp_point_state.snap_marker[1]}),
            (std::vector<int>{sx, sy}));
}

TEST_F(CursorFilters, TheFirstCallFindsTheDepthAxis) {
  inp_point_state.first_call = 1;
  // An axis of -1 cannot be a valid result, so the 2 below shows that the call worked it out from
  // the plan view.
  inp_point_state.depth_axis = -1;
  D_POINT out{};
  EXPECT_EQ(inp_cursor_full(50, 50, &out), 1);
  EXPECT_EQ(inp_point_state.first_call, 0);
  EXPECT_EQ(inp_point_state.depth_axis, 2);
  EXPECT_FALSE(g_shown.empty());
}

TEST_F(CursorFilters, PixelSizeIsOnePixelsDiagonal) {
  view_update_pixel_size();
  D_POINT a, b;
  view_unproject_point(0, 0, &a);
  view_unproject_point(1, 1, &b);
  EXPECT_GT(anchors_state.view_pixel_size, 0);
  // The expected size is the world distance between pixels (0, 0) and (1, 1), both steps counted,
  // not the width of a pixel.
  EXPECT_DOUBLE_EQ(anchors_state.view_pixel_size, std::hypot(b.x - a.x, b.y - a.y));
  // A window twice as wide doubles it.
  const double before = anchors_state.view_pixel_size;
  int bits = 0;
  // The pixels stay the same while the window doubles both ways, so the diagonal doubles too.
  ASSERT_EQ(view_set_window(&views_state.view_array[0].proj, &bits, 0, 0, 200, 200), 1);
  view_update_pixel_size();
  EXPECT_NEAR(anchors_state.view_pixel_size, 2 * before, 1e-9);
}

}  // namespace

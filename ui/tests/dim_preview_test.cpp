// The rubber bands of the dimension and sheet-frame prompts, drawn in a plan
// view of 100 by 100 on a 101-pixel picture with the cursor given through
// the request's converters.
#include "ui/prompts/dim_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "geom/kernel/vp2.h"
#include "macro/input_aids.h"
#include "macro/scanner.h"
#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "ui/drafting/dim_place.h"

namespace {

D_POINT g_cursor;
int cursor_point(int, int, double* p) {
  p[0] = g_cursor.x, p[1] = g_cursor.y, p[2] = g_cursor.z;
  return 1;
}

bool near(D_POINT a, D_POINT b, double tol = 1e-9) {
  return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < tol;
}

class DimPreviewTest : public draft_test::DraftTest {
 protected:
  void SetUp() override {
    DraftTest::SetUp();
    if (HasFatalFailure()) return;
    pal_init();
    ASSERT_EQ(pic_alloc(101, 101), 1);
    pic_clear(0);
    views_init();
    view_coords_reset();
    ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
    view_set_current(0);
    views_state.view_array[0].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
    views_state.view_screen_rects[0][0] = views_state.view_screen_rects[0][1] = 0;
    views_state.view_screen_rects[0][2] = views_state.view_screen_rects[0][3] = 100;
    redraw_state = REDRAW_STATE{};
    redraw_state.pass_background = 9;  // the rubber colour draws in it
    req_set_preview_callbacks(&cursor_point, &cursor_point);
    saved_snap_ = macro_state.snap_grid;
    dim_preview_state = DIM_PREVIEW_STATE{};
    sheet_frame_state = SHEET_FRAME_STATE{};
  }
  void TearDown() override {
    req_set_preview_callbacks(nullptr, nullptr);
    macro_state.snap_grid = saved_snap_;
    dim_preview_state = DIM_PREVIEW_STATE{};
    sheet_frame_state = SHEET_FRAME_STATE{};
    redraw_state = REDRAW_STATE{};
    views_free();
    pic_free();
    DraftTest::TearDown();
  }
  // Whether the world point's pixel is drawn.
  static bool lit(D_POINT p) {
    D_POINT v;
    view_world_to_view(&p, &v);
    const VP2_MAP* w = &views_state.view_array[0].proj.window;
    const int x = vp2_world_x_to_device(w, v.x), y = vp2_world_y_to_device(w, v.y);
    return screen_maps.screen_map[y * screen_maps.stride + x] != 0;
  }
  static int drawn() {
    int n = 0;
    for (int y = 0; y < screen_maps.height; ++y)
      for (int x = 0; x < screen_maps.width; ++x) n += screen_maps.screen_map[y * screen_maps.stride + x] != 0;
    return n;
  }
  // A mouse move waiting: the may-continue answer turns 0.
  static void move_waiting() {
    redraw_state.hover_mode = 1;
    redraw_state.mouse_move_seen = 1;
  }
  static DIM_REC angular() {
    DIM_REC d = linear(10);
    d.kind = DIM_KIND_ANGULAR;
    d.centre = {50, 50, 0};
    d.objects[0] = {80, 50, 0};
    d.objects[1] = {50, 80, 0};
    d.ends[0] = {60, 50, 0};
    d.ends[1] = {50, 60, 0};
    return d;
  }

 private:
  SNAP_GRID saved_snap_{};
};

TEST_F(DimPreviewTest, TheFrameFitsTheLargerRatioAndSnapsToTheScaleList) {
  struct Case {
    D_POINT cursor;
    int snap;
    int ok;
    double scale;
    D_POINT second;
  };
  const Case cases[] = {
      {{59.4, 21, 0}, 0, 1, 0.2, {59.4, 42, 0}},              // landscape, across decides
      {{59.4, 21, 0}, 1, 1, 1, {297, 210, 0}},                // snapped up to 1
      {{10, -600, 0}, 1, 1, 2.5, {525, -742.5, 0}},           // portrait, down and right
      {{-29700 * 1.3, 10, 0}, 1, 1, 200, {-59400, 42000, 0}},  // beyond 100: the next hundred
      {{1e-9, 0, 0}, 0, 0, 0, {}},                            // on the first corner
  };
  for (const Case& c : cases) {
    macro_state.snap_grid.snap_on = c.snap;
    sheet_frame_state.second = {};
    double scale = 0;
    ASSERT_EQ(sheet_frame_fit(&c.cursor, &scale), c.ok) << c.cursor.x;
    if (!c.ok) continue;
    EXPECT_NEAR(scale, c.scale, 1e-9) << c.cursor.x;
    EXPECT_TRUE(near(sheet_frame_state.second, c.second, 1e-6)) << c.cursor.x << " " << sheet_frame_state.second.x
                                                                 << " " << sheet_frame_state.second.y;
  }
}

TEST_F(DimPreviewTest, TheSheetFrameIsDrawnOnlyAwayFromItsFirstCorner) {
  macro_state.snap_grid.snap_on = 0;
  sheet_frame_state.first = {10, 10, 0};
  g_cursor = {10, 10, 0};
  EXPECT_EQ(sheet_frame_preview_cb(5, 5), 1);
  EXPECT_EQ(drawn(), 0);
  // Scale 0.1: a frame 29.7 by 21 up to the cursor.
  g_cursor = {39.7, 31, 0};
  EXPECT_EQ(sheet_frame_preview_cb(5, 5), 1);
  for (D_POINT p : {D_POINT{10, 20, 0}, D_POINT{25, 31, 0}, D_POINT{39.7, 20, 0}, D_POINT{25, 10, 0}})
    EXPECT_TRUE(lit(p)) << p.x << " " << p.y;
  EXPECT_FALSE(lit({25, 20, 0}));
  pic_clear(0);
  move_waiting();
  EXPECT_EQ(sheet_frame_preview_cb(5, 5), 0);
}

TEST_F(DimPreviewTest, TheDimensionLinePassesThroughTheCursor) {
  // A straight dimension moved 5 along x by its frame: the line through the
  // cursor is carried into the view; an angular one stays in its own plane.
  DIM_REC& d = dim_preview_state.dim;
  d = linear(40);
  d.objects[0] = {10, 10, 0};
  d.objects[1] = {50, 10, 0};
  d.ends[0] = {10, 20, 0};
  d.ends[1] = {50, 20, 0};
  MAT4 m;
  mat4_identity(&m);
  const D_POINT shift{5, 0, 0};
  mat4_translate(&m, &shift);
  d.frame = m;
  D_POINT a, b, va, vb;
  const D_POINT cursor{35, 40, 0};
  EXPECT_NEAR(dim_line_at_point(&cursor, &a, &b), 40, 1e-9);
  const D_POINT wa{15, 40, 0}, wb{55, 40, 0};
  view_world_to_view(&wa, &va);
  view_world_to_view(&wb, &vb);
  EXPECT_TRUE(near(a, va));
  EXPECT_TRUE(near(b, vb));
  EXPECT_TRUE(near(d.ends[0], {10, 20, 0}));  // the look leaves the record alone

  d = angular();
  const D_POINT on_arc{50 + 20 / std::sqrt(2.0), 50 + 20 / std::sqrt(2.0), 0};
  EXPECT_NEAR(dim_line_at_point(&on_arc, &a, &b), GEO_HALF_PI, 1e-9);
  EXPECT_TRUE(near(a, {70, 50, 0}));
  EXPECT_TRUE(near(b, {50, 70, 0}));
  ASSERT_EQ(dim_points_from_cursor(&on_arc, &d), 1);
  EXPECT_TRUE(near(d.ends[1], {50, 70, 0}));
  const D_POINT centre{50, 50, 0};
  EXPECT_EQ(dim_points_from_cursor(&centre, &d), 0);
  EXPECT_TRUE(near(d.ends[1], {50, 70, 0}));
}

TEST_F(DimPreviewTest, TheLineBandDrawsStraightAndArcDimensionLines) {
  DIM_REC& d = dim_preview_state.dim;
  d = angular();
  g_cursor = {50, 50, 0};  // on the centre: nothing, and the prompt goes on
  EXPECT_EQ(dim_preview_line_cb(5, 5), 1);
  EXPECT_EQ(drawn(), 0);
  g_cursor = {50, 70, 0};
  EXPECT_EQ(dim_preview_line_cb(5, 5), 1);
  const double h = 20 / std::sqrt(2.0);
  for (D_POINT p : {D_POINT{70, 50, 0}, D_POINT{50 + h, 50 + h, 0}, D_POINT{50, 70, 0}}) EXPECT_TRUE(lit(p));
  EXPECT_FALSE(lit({50 - h, 50 + h, 0}));  // the other arc is not drawn

  pic_clear(0);
  d = linear(40);
  d.objects[0] = {10, 10, 0};
  d.objects[1] = {50, 10, 0};
  d.ends[0] = {10, 20, 0};
  d.ends[1] = {50, 20, 0};
  g_cursor = {30, 60, 0};
  EXPECT_EQ(dim_preview_line_cb(5, 5), 1);
  EXPECT_TRUE(lit({30, 60, 0}));
  EXPECT_FALSE(lit({30, 20, 0}));
  move_waiting();
  EXPECT_EQ(dim_preview_line_cb(5, 5), 0);
}

TEST_F(DimPreviewTest, TheWholeDimensionFollowsTheCursor) {
  DIM_REC& d = dim_preview_state.dim;
  d = linear(60, "A");
  d.objects[0] = {20, 10, 0};
  d.objects[1] = {80, 10, 0};
  d.ends[0] = {20, 20, 0};
  d.ends[1] = {80, 20, 0};
  // Through the drawing converter the cursor is in view coordinates.
  dim_preview_state.flags = DIM_PREVIEW_CURSOR_BY_DRAW;
  const D_POINT world{50, 50, 0};
  view_world_to_view(&world, &g_cursor);
  EXPECT_EQ(dim_preview_cb(5, 5), 1);
  EXPECT_TRUE(near(d.ends[0], {20, 50, 0}));
  EXPECT_TRUE(near(d.ends[1], {80, 50, 0}));
  EXPECT_TRUE(lit({20, 30, 0}));  // an extension line
  EXPECT_TRUE(lit({25, 50, 0}));  // the dimension line
  EXPECT_FALSE(lit({20, 70, 0}));
  move_waiting();
  EXPECT_EQ(dim_preview_all(), 0);
}

// The dimension commands draw their placement with the same rubber lines:
// a horizontal dimension placed through the cursor lights what the band of
// the whole dimension lights for the same record.
TEST_F(DimPreviewTest, TheCommandsBandDrawsThePlacedDimensionAsTheDimensionBand) {
  DIM_REC record = linear(60, "A");
  std::int32_t n = 0;
  char* text = reinterpret_cast<char*>(draft_block_copy(record.style.text_template, &n));
  ASSERT_NE(text, nullptr);
  dim_work_clear();
  dim_work.dim = &record;
  dim_work.font = font();
  dim_work.text_template = text;
  dim_work.state[0] = DIM_LINEAR_HORIZONTAL;
  dim_work.state[1] = DIM_STATE_NEW;
  dim_work.points[0] = {20, 10, 0};
  dim_work.points[1] = {80, 10, 0};
  dim_work.count = 2;
  g_cursor = {50, 50, 0};
  EXPECT_EQ(dim_preview_rband(5, 5), 1);
  const D_POINT m0 = record.ends[0], m1 = record.ends[1];
  const MAT4 frame = record.frame;
  D_POINT w0, w1;
  mat4_xform_point(&frame, &m0, &w0);
  mat4_xform_point(&frame, &m1, &w1);
  EXPECT_NEAR(w0.y, 50, 1e-9);
  EXPECT_NEAR(std::fabs(w1.x - w0.x), 60, 1e-9);
  const std::vector<std::uint8_t> by_command(screen_maps.screen_map,
                                             screen_maps.screen_map + screen_maps.stride * screen_maps.height);
  EXPECT_TRUE(lit({20, 30, 0}));  // an extension line
  EXPECT_TRUE(lit({25, 50, 0}));  // the dimension line
  pic_clear(0);
  dim_preview_state.dim = record;
  EXPECT_EQ(dim_preview_all(), 1);
  const std::vector<std::uint8_t> by_band(screen_maps.screen_map,
                                          screen_maps.screen_map + screen_maps.stride * screen_maps.height);
  EXPECT_EQ(by_command, by_band);
  move_waiting();
  EXPECT_EQ(dim_preview_rband(5, 5), 0);
  dim_work_clear();
  std::free(text);
}

}  // namespace

// The transformation previews with the cursor point given through the
// request's point converter, in a view looking straight down.
#include "ui/prompts/xform_preview.h"

#include <gtest/gtest.h>

#include <cmath>

#include "input/anchors.h"
#include "input/point_state.h"
#include "macro/tests/macro_test_env.h"
#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"

namespace {

D_POINT g_cursor;
int cursor_point(int, int, double* p) {
  p[0] = g_cursor.x, p[1] = g_cursor.y, p[2] = g_cursor.z;
  return 1;
}
double g_angle = 0;

class XformPreviewTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    view_coords_reset();
    inp_point_state_reset();
    ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
    view_set_current(0);
    req_set_preview_callbacks(&cursor_point, &cursor_point);
    const D_POINT lo = {0, 0, 0}, hi = {10, 10, 0};
    inp_set_ref_points(&lo, &hi);
    xform_state.xform_base_point = {0, 0, 0};
    xform_state.xform_preview_mode = 1;
    xform_state.xform_first_call = 1;
  }
  void TearDown() override {
    req_set_preview_callbacks(nullptr, nullptr);
    xform_preview_seams.dyn_rotate_angle = nullptr;
    xform_state.xform_mirror_count = 0;
    views_free();
    MacroTest::TearDown();
  }
  static D_POINT moved(D_POINT p) {
    D_POINT out;
    mat4_xform_point(&xform_state.xform_last_matrix, &p, &out);
    return out;
  }
};

bool near(D_POINT a, D_POINT b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < 1e-9; }

TEST_F(XformPreviewTest, RotationAtNoTurnOrAWholeTurnDrawsNothing) {
  xform_preview_seams.dyn_rotate_angle = [](int, int, double* a) {
    *a = g_angle;
    return 1;
  };
  g_cursor = {5, 0, 0};
  const struct {
    double angle;
    int drawn;
    D_POINT image;
  } cases[] = {
      {0, 0, {}},
      {GEO_TWO_PI, 0, {}},
      {GEO_HALF_PI, 1, {0, 1, 0}},
      {1.5 * GEO_PI, 1, {0, -1, 0}},  // beyond half a turn: the other way round
  };
  for (const auto& c : cases) {
    g_angle = c.angle;
    dyn_rotate_preview(10, 10);
    EXPECT_EQ(xform_state.xform_last_drawn, c.drawn) << c.angle;
    if (c.drawn) {
      EXPECT_TRUE(near(moved({1, 0, 0}), c.image)) << c.angle;
    }
  }
}

TEST_F(XformPreviewTest, RotationAboutAGivenFrameTurnsAboutItsZAxis) {
  // x along world y, y along world -x, z up through (0, 2, 0); the cursor
  // on the frame's y axis: a quarter turn.
  const MAT4 frame{{0, -1, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 1}};
  {
    const XformRotateFrameScope scope(&frame);
    g_cursor = {-7, 2, 0};
    dyn_rotate_preview(10, 10);
  }
  EXPECT_EQ(cons_state.xform_rotate_frame, nullptr);
  ASSERT_EQ(xform_state.xform_last_drawn, 1);
  // (0, 3, 0), one along the frame's x, goes to the frame's y; the axis stays.
  EXPECT_TRUE(near(moved({0, 3, 0}), {-1, 2, 0}));
  EXPECT_TRUE(near(moved({0, 2, 5}), {0, 2, 5}));
}

TEST_F(XformPreviewTest, TheFramedPreviewShowsTheAngleAPickedPointAnswers) {
  // In the plan view, the cursor at (5, 5, 0): a frame standing edge-on
  // (z along world x) reads the view-plane angle about the last point, its
  // origin; a tilted one (z along (0, -1, 1)) the angle where the view ray
  // meets its plane.
  const double h = std::sqrt(0.5);
  struct Case {
    MAT4 frame;
    double angle;
  } cases[] = {
      {{{0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}}, GEO_PI / 4},
      {{{1, 0, 0, 0, 0, h, -h, 0, 0, h, h, 0, 0, 0, 0, 1}}, std::atan2(10 * h, 5)},
  };
  point_prompts_install();
  inp_point_state.last_point = {0, 0, 0};
  for (const Case& c : cases) {
    const XformRotateFrameScope scope(&c.frame);
    // The question below installs its own converters.
    req_set_preview_callbacks(&cursor_point, &cursor_point);
    g_cursor = {5, 5, 0};
    dyn_rotate_preview(10, 10);
    ASSERT_EQ(xform_state.xform_last_drawn, 1) << c.angle;
    // The frame's x axis point turned: its angle in the frame's xy plane.
    const MAT4& f = c.frame;
    const D_POINT img = moved({f.m[0], f.m[4], f.m[8]});
    const double shown = std::atan2(img.x * f.m[1] + img.y * f.m[5] + img.z * f.m[9],
                                    img.x * f.m[0] + img.y * f.m[4] + img.z * f.m[8]);
    EXPECT_NEAR(shown, c.angle, 1e-9);
    macro_test::Feed feed{"^5,5,0"};
    double v = 0;
    ASSERT_EQ(req_get_point_ex(1, nullptr, nullptr, "Angle", 0, nullptr, nullptr, nullptr, &v), 3);
    EXPECT_NEAR(v, shown, 1e-9) << c.angle;
  }
}

TEST_F(XformPreviewTest, ScaleByOneDrawsNoBox) {
  g_cursor = {10, 10, 0};  // on the reference corner: factor 1
  dyn_scale_preview(10, 10);
  EXPECT_EQ(xform_state.xform_last_drawn, 0);
  EXPECT_NEAR(xform_state.xform_scale_factor, 1, 1e-12);
  g_cursor = {20, 20, 0};
  dyn_scale_preview(10, 10);
  EXPECT_EQ(xform_state.xform_last_drawn, 1);
  EXPECT_NEAR(xform_state.xform_scale_factor, 2, 1e-9);
  EXPECT_TRUE(near(moved({1, 2, 0}), {2, 4, 0}));
}

TEST_F(XformPreviewTest, MoveAndMirror) {
  g_cursor = {0, 0, 0};  // on the base point: nothing
  dyn_move_preview(1, 1);
  EXPECT_EQ(xform_state.xform_last_drawn, 0);
  g_cursor = {3, 4, 0};
  dyn_move_preview(1, 1);
  ASSERT_EQ(xform_state.xform_last_drawn, 1);
  EXPECT_TRUE(near(moved({1, 1, 1}), {4, 5, 1}));
  xform_state.xform_preview_mode = 2;  // the cursor is an offset from the base
  xform_state.xform_base_point = {1, 1, 1};
  dyn_move_preview(1, 1);
  EXPECT_TRUE(near(moved({0, 0, 0}), {3, 4, 0}));

  xform_state.xform_mirror_count = 2;
  xform_state.xform_mirror_points[0] = {0, 0, 0};
  g_cursor = {1, 0, 0};  // the plane y = 0, upright on the work plane
  dyn_mirror_preview(1, 1);
  ASSERT_EQ(xform_state.xform_last_drawn, 1);
  EXPECT_TRUE(near(moved({2, 5, 3}), {2, -5, 3}));
  xform_state.xform_mirror_count = 1;  // through the cursor point
  dyn_mirror_preview(1, 1);
  EXPECT_TRUE(near(moved({0, 0, 0}), {2, 0, 0}));
}

// In the user frame the box the commands give in world coordinates is shown
// where the objects are: a square turned a quarter about its centre stays on
// its outline, however far the frame's origin lies.
TEST_F(XformPreviewTest, TheRotatedBoxStaysOnTheObjectsInAUserFrame) {
  pal_init();
  ASSERT_EQ(pic_alloc(101, 101), 1);
  views_state.view_array[0].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  views_state.view_screen_rects[0][0] = views_state.view_screen_rects[0][1] = 0;
  views_state.view_screen_rects[0][2] = views_state.view_screen_rects[0][3] = 100;
  redraw_state = REDRAW_STATE{};
  redraw_state.pass_background = 9;  // the box's colour 240 draws in it
  const D_POINT lo = {10, 10, 0}, hi = {30, 30, 0};
  inp_set_ref_points(&lo, &hi);
  xform_state.xform_base_point = {20, 20, 0};
  xform_preview_seams.dyn_rotate_angle = [](int, int, double* a) {
    *a = GEO_HALF_PI;
    return 1;
  };
  const MAT4 saved[2] = {view_coords_state.ucs_pair[0], view_coords_state.ucs_pair[1]};
  const int saved_mode = inp_point_state.coord_mode_effective;
  // Frame: origin at (50, 40), turned a quarter about z.
  view_coords_state.ucs_pair[1] = {{0, -1, 0, 50, 1, 0, 0, 40, 0, 0, 1, 0, 0, 0, 0, 1}};
  ASSERT_EQ(mat4_invert(&view_coords_state.ucs_pair[1], &view_coords_state.ucs_pair[0]), 1);
  for (int mode : {0, 2}) {
    inp_point_state.coord_mode_effective = mode;
    pic_clear(0);
    xform_state.xform_first_call = 0;
    g_cursor = {90, 90, 0};
    dyn_rotate_preview(95, 95);
    ASSERT_EQ(xform_state.xform_last_drawn, 1) << mode;
    // The box's dashes lie on its outline (10..30 in the plan's pixels, y down).
    int on_box = 0, elsewhere = 0;
    for (int y = 0; y < 101; ++y)
      for (int x = 0; x < 101; ++x) {
        if (screen_maps.screen_map[y * screen_maps.stride + x] != 9) continue;
        const bool near_box = x >= 8 && x <= 32 && y >= 68 && y <= 93;
        (near_box ? on_box : elsewhere) += 1;
      }
    EXPECT_GT(on_box, 20) << mode;
    EXPECT_EQ(elsewhere, 0) << mode;
  }
  inp_point_state.coord_mode_effective = saved_mode;
  view_coords_state.ucs_pair[0] = saved[0];
  view_coords_state.ucs_pair[1] = saved[1];
  redraw_state = REDRAW_STATE{};
  pic_free();
}

// The insert preview draws the Insert's box moved from the base point to the
// cursor, and nothing where the Insert was made.
TEST_F(XformPreviewTest, TheInsertPreviewDrawsTheBoxAtTheCursor) {
  pal_init();
  ASSERT_EQ(pic_alloc(101, 101), 1);
  views_state.view_array[0].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  views_state.view_screen_rects[0][0] = views_state.view_screen_rects[0][1] = 0;
  views_state.view_screen_rects[0][2] = views_state.view_screen_rects[0][3] = 100;
  redraw_state = REDRAW_STATE{};
  redraw_state.pass_background = 9;  // the box's colour 240 draws in it
  const D_POINT lo = {0, 0, 0}, hi = {20, 10, 0};
  inp_set_ref_points(&lo, &hi);
  xform_state.xform_base_point = {0, 0, 0};
  ENT_LIST nothing{};
  const XformPreviewListScope list(&nothing);  // the Insert itself is the caller's
  pic_clear(0);
  g_cursor = {50, 40, 0};
  dyn_insert_preview(50, 60);
  ASSERT_EQ(xform_state.xform_last_drawn, 1);
  EXPECT_TRUE(near(moved({20, 10, 0}), {70, 50, 0}));
  // The plan's pixels, y down: the moved box spans x 50..70, y 50..60.
  int on_box = 0, elsewhere = 0;
  for (int y = 0; y < 101; ++y)
    for (int x = 0; x < 101; ++x) {
      if (screen_maps.screen_map[y * screen_maps.stride + x] != 9) continue;
      const bool near_box = x >= 48 && x <= 72 && y >= 48 && y <= 62;
      (near_box ? on_box : elsewhere) += 1;
    }
  EXPECT_GT(on_box, 20);
  EXPECT_EQ(elsewhere, 0);
  redraw_state = REDRAW_STATE{};
  pic_free();
}

}  // namespace

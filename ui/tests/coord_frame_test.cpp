// The coordinate frame being built: frames from points, the tripod's
// rubber band by mode, the rotation step, and the frame prompt over typed
// lines (world coordinates, a view looking straight down).
#include "ui/prompts/frame_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/anchors.h"
#include "input/point_state.h"
#include "macro/tests/macro_test_env.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/prompts/point_prompt.h"

namespace coord_frame_test {

using macro_test::said;

D_POINT g_cursor;
int cursor_point(int, int, double* p) {
  p[0] = g_cursor.x, p[1] = g_cursor.y, p[2] = g_cursor.z;
  return 1;
}

D_POINT axis(const MAT4& m, int c) { return {m[c], m[4 + c], m[8 + c]}; }
D_POINT origin(const MAT4& m) { return {m[3], m[7], m[11]}; }
::testing::AssertionResult near(const D_POINT& a, const D_POINT& b) {
  if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < 1e-9) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

class CoordFrameTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    view_coords_reset();
    inp_point_state_reset();
    inp_point_state.coord_mode_default = 3;
    point_prompts_install();
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
    view_set_current(0);
    frame_preview_state_reset();
  }
  void TearDown() override {
    req_set_preview_callbacks(nullptr, nullptr);
    macro_seams.req_coordinate_entry = nullptr;
    inp_point_state_reset();
    frame_preview_state_reset();
    views_free();
    MacroTest::TearDown();
  }
  static int ask(const std::vector<std::string>& lines) {
    macro_test::Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = lines;
    return frame_points_prompt();
  }
  static int count(int id) {
    int n = 0;
    for (const std::string& s : shown())
      if (s.find(said(id)) != std::string::npos) ++n;
    return n;
  }
};

TEST_F(CoordFrameTest, FramesFromPointsAreRightHanded) {
  struct Case {
    int a, b;
    D_POINT x, y, z;
  } cases[] = {
      // P1 lies along +y of P0, P2 along +z: axis a takes +y, axis b +z.
      {1, 2, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {2, 3, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {3, 1, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {2, 1, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
  };
  const D_POINT p0 = {1, 2, 3}, p1 = {1, 7, 3}, p2 = {1, 3, 9};
  for (const Case& c : cases) {
    MAT4 m;
    mat4_identity(&m);
    ASSERT_EQ(geo_frame_from_points(&p0, &p1, &p2, c.a, c.b, 0, &m), 1) << c.a << c.b;
    EXPECT_TRUE(near(axis(m, 0), c.x)) << c.a << c.b;
    EXPECT_TRUE(near(axis(m, 1), c.y)) << c.a << c.b;
    EXPECT_TRUE(near(axis(m, 2), c.z)) << c.a << c.b;
    EXPECT_TRUE(near(origin(m), p0));
  }
  // Collinear points give no frame and leave it; the offset form only moves it.
  MAT4 m;
  mat4_identity(&m);
  const D_POINT on_line = {1, 12, 3};
  EXPECT_EQ(geo_frame_from_points(&p0, &p1, &on_line, 1, 2, 0, &m), 0);
  EXPECT_TRUE(near(origin(m), {0, 0, 0}));
  EXPECT_EQ(geo_frame_from_points(&p0, nullptr, nullptr, 1, 2, 1, &m), 1);
  EXPECT_TRUE(near(origin(m), p0));
  EXPECT_TRUE(near(axis(m, 0), {1, 0, 0}));
}

TEST_F(CoordFrameTest, ThePreviewFollowsTheCursorByMode) {
  req_set_preview_callbacks(&cursor_point, &cursor_point);
  FRAME_PREVIEW_STATE& s = frame_preview_state;
  // Mode 1: the origin is the cursor.
  s.mode = 1;
  g_cursor = {5, 6, 0};
  EXPECT_NE(frame_preview(0, 0), 0);
  EXPECT_TRUE(near(origin(s.frame), {5, 6, 0}));
  EXPECT_EQ(s.first_call, 0);
  // Mode 2: the cursor gives axis a's direction from P0.
  s.points[2] = {5, 6, 4};
  s.mode = 2;
  g_cursor = {5, 9, 0};
  EXPECT_NE(frame_preview(0, 0), 0);
  EXPECT_TRUE(near(axis(s.frame, 0), {0, 1, 0}));
  EXPECT_TRUE(near(axis(s.frame, 1), {0, 0, 1}));
  // Mode 5: P0 moves from P2 by the cursor's offset from P1; the axes stay.
  s.mode = 5;
  s.points[1] = {0, 0, 0};
  g_cursor = {1, 1, 1};
  EXPECT_NE(frame_preview(0, 0), 0);
  EXPECT_TRUE(near(origin(s.frame), {6, 7, 5}));
  EXPECT_TRUE(near(axis(s.frame, 0), {0, 1, 0}));
}

TEST_F(CoordFrameTest, TheRotationStepTurnsAboutTheFrameAxis) {
  MAT4 turned;
  mat4_identity(&turned);
  // 0 and a whole turn change nothing.
  EXPECT_EQ(frame_preview_rotate(0, &turned), 0);
  EXPECT_EQ(frame_preview_rotate(GEO_TWO_PI, &turned), 0);
  EXPECT_EQ(frame_preview_rotate(GEO_TWO_PI - 1e-9, &turned), 0);
  const D_POINT at = {10, 0, 0};
  mat4_translate(&frame_preview_state.frame, &at);
  ASSERT_EQ(frame_preview_rotate(GEO_HALF_PI, &turned), 1);
  EXPECT_TRUE(near(axis(turned, 0), {0, 1, 0}));
  EXPECT_TRUE(near(origin(turned), at));
}

TEST_F(CoordFrameTest, ThePromptSetsAFrameFromOneOrTwoPoints) {
  // One point: there, the work plane's orientation (z up in this view).
  EXPECT_EQ(ask({"3,4,5"}), 3);
  EXPECT_TRUE(near(origin(frame_preview_state.result), {3, 4, 5}));
  EXPECT_TRUE(near(axis(frame_preview_state.result, 2), {0, 0, 1}));
  D_POINT back;
  const D_POINT p = {3, 4, 6};
  mat4_xform_point(&frame_preview_state.result_inverse, &p, &back);
  EXPECT_TRUE(near(back, {0, 0, 1}));
  // The option, then an origin and a direction point equal to it (refused,
  // asked again), then one apart: z runs from the first towards the second.
  EXPECT_EQ(ask({"2points", "1,1,1", "1,1,1", "4,1,1"}), 3);
  EXPECT_EQ(count(5041), 1);
  EXPECT_TRUE(near(origin(frame_preview_state.result), {1, 1, 1}));
  EXPECT_TRUE(near(axis(frame_preview_state.result, 2), {1, 0, 0}));
  EXPECT_TRUE(near(*view_slot(1), {4, 1, 1}));
  // Ended without a point: the prompt's own result, no frame.
  frame_preview_state.result = MAT4{};
  EXPECT_NE(ask({}), 3);
  EXPECT_EQ(frame_preview_state.result[0], 0);
}

}  // namespace coord_frame_test

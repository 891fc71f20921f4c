// The point request with measured values: typed, defaulted, measured from a
// point ('^' stands for a pick), refused and asked again; the second stage's
// measurings; the validators and the angle prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geom/kernel/viewdef.h"
#include "input/click/click_latch.h"
#include "input/point_state.h"
#include "macro/input_aids.h"
#include "macro/tests/macro_test_env.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"

namespace {

using macro_test::Feed;
using macro_test::said;

class PointValueTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    view_init_plan(&views_state.view_array[0].proj, 0, 0, 399, 299);
    views_state.view_array[0].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
    view_set_current(0);
    view_coords_reset();
    inp_point_state_reset();
    point_prompts_install();
    snap_grid_reset();
  }
  void TearDown() override {
    views_free();
    snap_grid_reset();
    MacroTest::TearDown();
  }
  // One request for a length (angle 0) or an angle; its result and value.
  static int ask(int angle, const std::string& typed, double* value, std::uint32_t flags = 0,
                 int (*check)() = nullptr, D_POINT* point_out = nullptr) {
    Feed feed{typed};
    return req_get_point_ex(angle, nullptr, nullptr, "Value", flags, check, nullptr, point_out, value);
  }
};

TEST_F(PointValueTest, TypedAndDefaultValuesComeBackInTheirUnits) {
  struct Case {
    int angle;
    std::string typed;
    std::uint32_t flags;
    double in, out;
    int result;
  };
  const Case cases[] = {
      {0, "12.5", 0, 0, 12.5, 3},
      {1, "90", 0, 0, GEO_HALF_PI, 3},
      {0, "", 0x40, 7.25, 7.25, 3},
      // The default of an angle comes back exactly as it went in.
      {1, "", 0x40, 1.2345678901234567, 1.2345678901234567, 3},
      {0, "", 0, 3, 3, REQ_DONE},
  };
  for (const Case& c : cases) {
    double v = c.in;
    EXPECT_EQ(ask(c.angle, c.typed, &v, c.flags), c.result) << c.typed;
    EXPECT_EQ(v, c.out) << c.typed;
  }
  EXPECT_TRUE(shown().empty());
}

TEST_F(PointValueTest, RefusedValuesAreAskedAgainWithTheirMessage) {
  // Not above 0 with the positive flag: the default and a typed 0 alike.
  double v = 0;
  EXPECT_EQ(ask(0, "", &v, 0x40 | RPX_POSITIVE), 0);  // nothing after the refusal: the input ends
  EXPECT_EQ(shown(), std::vector<std::string>{said(12528)});
  Feed feed{"", "-1", "4"};
  v = 0;
  EXPECT_EQ(req_get_point_ex(0, nullptr, nullptr, "Value", 0x40 | RPX_POSITIVE, nullptr, nullptr, nullptr, &v), 3);
  EXPECT_EQ(v, 4);
  // The check sees degrees; its message is its own.
  Feed angles{"400", "-5", "359"};
  v = 0;
  EXPECT_EQ(req_get_point_ex(1, nullptr, nullptr, "Angle", 0, &value_angle_range, nullptr, nullptr, &v), 3);
  EXPECT_NEAR(v * 180 / GEO_PI, 359, 1e-9);
  const std::vector<std::string> said_now = shown();
  EXPECT_EQ(said_now.back(), said(13202));
  EXPECT_NE(std::find(said_now.begin(), said_now.end(), said(13201)), said_now.end());
}

struct Refusal {};
int refusing_check() { throw Refusal{}; }
int g_outer_checks = 0;
int outer_check() { return ++g_outer_checks, 1; }

// Before the outer request's first line, an inner request (as a transparent
// command would run one) whose check throws; the throw is caught there.
bool g_inner_done = false;
int reader_with_inner_request(const char* prompt, const std::int32_t* o, const std::int32_t* i, const char* d,
                              ReqLineFn f, int m) {
  if (!g_inner_done) {
    g_inner_done = true;
    INP_REQ saved;
    req_save(&saved);
    double v = 0;
    EXPECT_THROW(req_get_point_ex(0, nullptr, nullptr, "Inner", 0, &refusing_check, nullptr, nullptr, &v), Refusal);
    mac_block_counter(0);  // the thrown request's counted block
    req_restore(&saved);
  }
  return macro_test::fed_line(prompt, o, i, d, f, m);
}

// A check that throws goes with its request: the request around it checks
// its own value with its own check again.
TEST_F(PointValueTest, ACheckThatThrowsGoesWithItsRequest) {
  Feed feed{"5", "6"};
  macro_seams.read_line = &reader_with_inner_request;
  g_inner_done = false;
  g_outer_checks = 0;
  double v = 0;
  EXPECT_NO_THROW(EXPECT_EQ(req_get_point_ex(0, nullptr, nullptr, "Outer", 0, &outer_check, nullptr, nullptr, &v), 3));
  EXPECT_EQ(v, 6);
  EXPECT_EQ(g_outer_checks, 1);
}

TEST_F(PointValueTest, APickedPointIsMeasuredFromTheLastPointOrGivenBackAsAPoint) {
  inp_point_state.last_point = {1, 1, 0};
  view_coords_state.last_point = {1, 1, 0};
  double v = 0;
  EXPECT_EQ(ask(0, "^4,5,0", &v), 3);
  EXPECT_NEAR(v, 5, 1e-9);
  // A pick given back as a point: unchanged, unrounded, not echoed.
  macro_state.snap_grid.snap_on = 1;
  macro_state.snap_grid.snap_step[0] = 2;
  D_POINT p{};
  EXPECT_EQ(ask(0, "^4.3,5,0", &v, 0, nullptr, &p), REQ_POINT);
  EXPECT_DOUBLE_EQ(p.x, 4.3);
  // With snap on the measured length is a multiple of the step.
  EXPECT_EQ(ask(0, "^4.3,5,0", &v), 3);
  EXPECT_NEAR(v, 6, 1e-9);
  // At the last point: 0, refused when it must be positive.
  macro_state.snap_grid.snap_on = 0;
  Feed feed{"^1,1,0", "2"};
  EXPECT_EQ(req_get_point_ex(0, nullptr, nullptr, "Value", RPX_POSITIVE, nullptr, nullptr, nullptr, &v), 3);
  EXPECT_EQ(v, 2);
  EXPECT_NE(shown(), std::vector<std::string>{});
}

TEST_F(PointValueTest, AnAngleJustUnderAFullTurnIsPublishedNegativeButReturnedWhole) {
  inp_point_state.last_point = {0, 0, 0};
  double v = 0;
  req_reset();
  req_set_value_labels(1, "a", nullptr, nullptr);
  const D_POINT view{10, -0.01, 0};
  ASSERT_EQ(meas_angle_around_last(&view, &v, nullptr, 0), 1);
  EXPECT_NEAR(v, GEO_TWO_PI - 0.001, 1e-6);
  EXPECT_LT(inp_req.numbers[0], 0);
  EXPECT_NEAR(inp_req.numbers[0], -0.001 * 180 / GEO_PI, 1e-6);
  // With snap on, a multiple of the angular step.
  macro_state.snap_grid.snap_on = 1;
  macro_state.snap_grid.snap_step[1] = GEO_PI / 4;
  const D_POINT near_diagonal{10, 9, 0};
  meas_angle_around_last(&near_diagonal, &v, nullptr, 0);
  EXPECT_NEAR(v, GEO_PI / 4, 1e-12);
}

TEST_F(PointValueTest, TheSecondStageMeasuresBetweenPointsAndItsNoneModeStartsAgain) {
  double v = 0;
  {
    Feed feed{", 2points", "0,0,0", "3,4,0"};
    EXPECT_EQ(req_get_point_ex(0, nullptr, nullptr, "Value", 0, nullptr, nullptr, nullptr, &v), 3);
  }
  EXPECT_NEAR(v, 5, 1e-9);
  {
    // The sign keyword flips the next distance.
    Feed feed{", 2points", "0,0,0", "negative", "0,2,0"};
    EXPECT_EQ(req_get_point_ex(0, nullptr, nullptr, "Value", 0, nullptr, nullptr, nullptr, &v), 3);
  }
  EXPECT_NEAR(v, -2, 1e-9);
  {
    // Three points: a right angle; a first side at the vertex is refused.
    Feed feed{", 3points", "1,1,0", "1,1,0", "5,1,0", "1,7,0"};
    EXPECT_EQ(req_get_point_ex(1, nullptr, nullptr, "Angle", 0, nullptr, nullptr, nullptr, &v), 3);
  }
  EXPECT_NEAR(v, GEO_HALF_PI, 1e-9);
  const std::vector<std::string> said_now = shown();
  EXPECT_NE(std::find(said_now.begin(), said_now.end(), said(13192)), said_now.end());
  {
    Feed feed{", none", "8"};
    EXPECT_EQ(req_get_point_ex(0, nullptr, nullptr, "Value", 0, nullptr, nullptr, nullptr, &v), 3);
  }
  EXPECT_EQ(v, 8);
}

TEST_F(PointValueTest, AnAngleClickedInTheViewIsEchoedInDegreesInEightCharacters) {
  D_POINT centre, up;
  view_unproject_point(200, 150, &centre);
  view_view_to_world(&centre, &inp_point_state.last_point);
  view_unproject_point(200, 100, &up);
  const std::int16_t rect[4] = {0, 0, 399, 299};
  std::copy(rect, rect + 4, views_state.view_screen_rects[0]);
  // The user clicks while the line reader waits.
  auto saved = macro_seams.read_line;
  macro_seams.read_line = [](const char*, const std::int32_t*, const std::int32_t*, const char*, ReqLineFn, int) {
    inp_click_set(200, 100, 0);
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    return 3;
  };
  double a = 0;
  testing::internal::CaptureStdout();
  const int r = ask_angle(&a, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  macro_seams.read_line = saved;
  EXPECT_EQ(r, 3);
  // The plan view's y runs up the screen: a quarter turn.
  EXPECT_NEAR(up.x, centre.x, 1e-9);
  ASSERT_GT(up.y, centre.y);
  EXPECT_NEAR(a, GEO_HALF_PI, 1e-9);
  EXPECT_NE(out.find("  90.000\n"), std::string::npos) << out;
  inp_click_clear();
}

// On a line a blank ends a typed point, and "5<90" is polar, not a comparison.
TEST_F(PointValueTest, TypedPointsEndAtABlankAndTakeAPolarLength) {
  struct Case {
    std::string typed;
    D_POINT point;
  };
  const Case cases[] = {
      {"1,2 3,4", {1, 2, 7}},
      {"5<90", {0, 5, 7}},
      {"@5<90", {1, 6, 7}},
      {"1,2,3", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    inp_point_state.last_point = {1, 1, 7};
    cmd_line.line[0] = '\0';  // the rest of the last case's line
    cmd_line.pc = 0;
    Feed feed{c.typed};
    ASSERT_EQ(inp_get_point(0, 0, nullptr, nullptr, "Point", nullptr), 3) << c.typed;
    EXPECT_NEAR(inp_answer.point[0], c.point.x, 1e-9) << c.typed;
    EXPECT_NEAR(inp_answer.point[1], c.point.y, 1e-9) << c.typed;
    EXPECT_NEAR(inp_answer.point[2], c.point.z, 1e-9) << c.typed;
  }
}

TEST_F(PointValueTest, TheValidatorsBoundTheirValues) {
  struct Case {
    int (*check)();
    double value;
    int ok;
    int message;
  };
  const Case cases[] = {
      {&value_not_negative, 0, 1, 0},   {&value_not_negative, -0.5, 0, 13202}, {&value_angle_range, 0, 1, 0},
      {&value_angle_range, 359.9, 1, 0}, {&value_angle_range, 360, 0, 13201},  {&value_angle_range, -1, 0, 13202},
  };
  for (const Case& c : cases) {
    cons_state.cons_value = c.value;
    EXPECT_EQ(c.check(), c.ok) << c.value;
    EXPECT_EQ(shown(), c.message ? std::vector<std::string>{said(c.message)} : std::vector<std::string>{});
  }
}

// A Ctrl click in the second stage only sets the last point: the request asks
// again, and the point it gives back is the next one picked.
TEST_F(PointValueTest, ACtrlClickInTheSecondStageAsksAgain) {
  const std::int16_t rect[4] = {0, 0, 399, 299};
  std::copy(rect, rect + 4, views_state.view_screen_rects[0]);
  D_POINT clicked_view, clicked;
  view_unproject_point(200, 100, &clicked_view);
  view_view_to_world(&clicked_view, &clicked);
  Feed feed{",", "ctrl-click", "^5,6,0"};
  macro_seams.read_line = [](const char* prompt, const std::int32_t* o, const std::int32_t* i, const char* d,
                             ReqLineFn f, int m) {
    if (!macro_test::g_feed.empty() && macro_test::g_feed.front() == "ctrl-click") {
      macro_test::g_feed.erase(macro_test::g_feed.begin());
      inp_click_set(200, 100, INP_KEY_CTRL);
      cmd_line.line[0] = '\0';
      cmd_line.pc = 0;
      return 3;
    }
    return macro_test::fed_line(prompt, o, i, d, f, m);
  };
  double v = 0;
  D_POINT p{-1, -1, -1};
  EXPECT_EQ(req_get_point_ex(0, nullptr, nullptr, "Value", 0, nullptr, nullptr, &p, &v), REQ_POINT);
  EXPECT_EQ((std::vector<double>{p.x, p.y, p.z}), (std::vector<double>{5, 6, 0}));
  EXPECT_NEAR(inp_point_state.last_point.x, clicked.x, 1e-9);
  EXPECT_NEAR(inp_point_state.last_point.y, clicked.y, 1e-9);
  inp_click_clear();
}

// A value measured between points must pass as a typed one does.
TEST_F(PointValueTest, AMeasuredValueMustBePositiveWhenAsked) {
  Feed feed{", 2points", "2,2,0", "2,2,0", "7"};
  double v = -1;
  EXPECT_EQ(req_get_point_ex(0, nullptr, nullptr, "Value", RPX_POSITIVE, nullptr, nullptr, nullptr, &v), 3);
  EXPECT_EQ(v, 7);
  const std::vector<std::string> said_now = shown();
  EXPECT_NE(std::find(said_now.begin(), said_now.end(), said(12528)), said_now.end());
}

// A break leaves every prompt level it reached open, so the command's ':' text
// does not run after it: the count is the levels reached.
TEST_F(PointValueTest, ABreakLeavesTheLevelsItReachedOpen) {
  struct Case {
    int angle;
    std::vector<std::string> lines;
    int open;
  };
  const Case cases[] = {
      {0, {}, 1},
      {0, {", 2points"}, 2},
      {0, {", 2points", "0,0,0"}, 3},
      {1, {", 3points", "0,0,0"}, 3},
      {1, {", 3points", "0,0,0", "1,0,0"}, 3},
  };
  for (const Case& c : cases) {
    cmd_state.depth = 1;
    cmd_state.blocks[0] = {0, -1};
    Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = c.lines;
    double v = 0;
    const std::string what = c.lines.empty() ? "none" : c.lines.back();
    EXPECT_EQ(req_get_point_ex(c.angle, nullptr, nullptr, "Value", 0, nullptr, nullptr, nullptr, &v), 0) << what;
    EXPECT_EQ(cmd_state.blocks[0].count, c.open) << what;
  }
  cmd_state.depth = 0;
}

}  // namespace

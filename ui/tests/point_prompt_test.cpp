// The point prompt over typed lines: coordinate entry, nesting, base points,
// options and the empty answers. World coordinates (mode 3) unless a case says.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "testing/build_paths.h"
#include "input/click/click_latch.h"
#include "input/cursor_filter.h"
#include "input/osnap_seams.h"
#include "input/point_state.h"
#include "macro/input_aids.h"
#include "macro/macro_state.h"
#include "macro/tests/macro_test_env.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "testing/comma_locale.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/view_prompts.h"
#include "testing/oracle.h"

namespace {

using macro_test::Feed;

std::vector<double> answer() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

class PointPromptTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    view_coords_reset();
    inp_point_state_reset();
    inp_point_state.coord_mode_default = 3;
    point_prompts_install();
    cmd_line.line[0] = '\0';  // nothing left of an earlier case's line
    cmd_line.pc = 0;
    last({1, 2, 3});
  }
  void TearDown() override {
    macro_seams.req_coordinate_entry = nullptr;
    inp_point_state_reset();
    views_free();
    MacroTest::TearDown();
  }
  static void last(const D_POINT& p) { inp_set_last_point(&p); }
  static int ask(const D_POINT* base = nullptr, int empty_ok = 0) {
    return inp_point_prompt_loop(empty_ok ? std::uint32_t{REQ_F_LINE_EMPTY} : 0u, nullptr, nullptr, "Point:", base, nullptr);
  }
};

void expect_near(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " [" << i << "]";
}

TEST_F(PointPromptTest, TypedPoints) {
  struct Case {
    std::vector<std::string> lines;
    int empty_ok;
    int result;
    std::vector<double> point;
  };
  const Case cases[] = {
      {{"10,20,5"}, 0, 3, {10, 20, 5}},
      {{"10", "", ""}, 0, 3, {10, 2, 3}},      // y and z from the last point
      {{"10,,7"}, 0, 3, {10, 2, 7}},
      {{"@5,5"}, 0, 3, {6, 7, 3}},             // relative, z of the displacement 0
      {{"5 <90"}, 0, 3, {0, 5, 3}},            // polar: degrees ("5<90" is a comparison)
      {{"5 <90,1"}, 0, 3, {0, 5, 1}},
      {{""}, 1, 11, {1, 2, 3}},                // empty answers leave the last point
      {{""}, 0, 2, {1, 2, 3}},
      {{"^4,5,6"}, 0, 3, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    last({1, 2, 3});
    Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = c.lines;
    const std::string what = c.lines.front();
    EXPECT_EQ(ask(nullptr, c.empty_ok), c.result) << what;
    expect_near(answer(), c.point, what);
    // An accepted point becomes the last point; other answers leave it.
    expect_near({inp_point_state.last_point.x, inp_point_state.last_point.y, inp_point_state.last_point.z}, c.point,
                what + " last");
    EXPECT_EQ(inp_point_state.depth, 0) << what;
  }
}

// While the prompt waits its snap mode and coordinate mode show checked in
// the menus; afterwards neither is.
// The cursor's point snaps to the grid of the current view, and typed-in
// coordinates round to the linear step, while those switches are on.
TEST_F(PointPromptTest, TheCursorFollowsTheGridAndTheRoundingStep) {
  const SNAP_GRID saved = macro_state.snap_grid;
  macro_state.snap_grid.grid_on = 1;
  macro_state.snap_grid.grid_view[views_state.view_current_index & 3] = 1;
  macro_state.snap_grid.grid_step = 10;
  macro_state.snap_grid.snap_on = 1;
  macro_state.snap_grid.snap_step[0] = 5;
  const D_POINT p{12.4, 17.6, -3.0};
  D_POINT gridded{};
  inp_grid_and_show(&p, &gridded);
  expect_near({gridded.x, gridded.y, gridded.z}, {10, 20, 0}, "grid");
  D_POINT rounded = p;
  inp_round_coords(&rounded);
  expect_near({rounded.x, rounded.y, rounded.z}, {10, 20, -5}, "rounded");
  macro_state.snap_grid.grid_on = 0;
  macro_state.snap_grid.snap_on = 0;
  inp_grid_and_show(&p, &gridded);
  rounded = p;
  inp_round_coords(&rounded);
  expect_near({gridded.x, gridded.y, rounded.z}, {12.4, 17.6, -3.0}, "switched off");
  macro_state.snap_grid = saved;
}

TEST_F(PointPromptTest, TheModesInForceAreCheckedWhileThePromptWaits) {
  static std::vector<int> seen;
  seen.clear();
  const auto saved = macro_seams.read_line;
  macro_seams.read_line = [](const char*, const std::int32_t*, const std::int32_t*, const char*, ReqLineFn, int) {
    for (std::int32_t id : {std::int32_t{OSNAP_ID_NONE}, std::int32_t{PT_OPT_MODE_OWN + 3}})
      seen.push_back(keyword_find(id) ? keyword_find(id)->state & 1 : -1);
    std::snprintf(cmd_line.line, sizeof cmd_line.line, "1,2,3");
    cmd_line.pc = 0;
    return 3;
  };
  EXPECT_EQ(ask(), 3);
  macro_seams.read_line = saved;
  EXPECT_EQ(seen, (std::vector<int>{1, 1}));
  for (std::int32_t id : {std::int32_t{OSNAP_ID_NONE}, std::int32_t{PT_OPT_MODE_OWN + 3}})
    EXPECT_EQ(keyword_find(id)->state & 1, 0) << id;
}

TEST_F(PointPromptTest, PolarDefaultsTakeTheLastPointsAngle) {
  last({0, 3, 0});
  Feed feed{"7 <"};
  EXPECT_EQ(ask(), 3);
  expect_near(answer(), {0, 7, 0}, "7<");
  // An angle just under a full turn stays that angle.
  last({0, 0, 0});
  Feed again{"2 <359.999"};
  EXPECT_EQ(ask(), 3);
  expect_near(answer(), {2 * std::cos(359.999 * M_PI / 180), 2 * std::sin(359.999 * M_PI / 180), 0}, "359.999");
  EXPECT_LT(answer()[1], 0);
}

TEST_F(PointPromptTest, ABasePointMakesTypedValuesADisplacement) {
  const D_POINT base{100, 200, 300};
  Feed feed{"1,2,3"};
  EXPECT_EQ(ask(&base), 3);
  expect_near(answer(), {1, 2, 3}, "base");
  // The last point stays: a displacement is not a position.
  expect_near({inp_point_state.last_point.x, inp_point_state.last_point.y, inp_point_state.last_point.z}, {1, 2, 3},
              "last");
  EXPECT_EQ(inp_point_state.base_given, 0);
  // Any other answer zeroes it.
  Feed empty{""};
  EXPECT_EQ(ask(&base, 1), 11);
  expect_near(answer(), {0, 0, 0}, "empty");
  // Relative input is not offered with a base point: its ids enter negated.
  std::int32_t list[PT_MAX_LIST];
  prompt_point_keyword_list(nullptr, 1, list);
  std::vector<std::int32_t> ids;
  for (int i = 0; list[i] != 0x7fff; ++i) ids.push_back(list[i]);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{17058, 17744, 17523, 17524, 17522, 17521, -17516, -17515, -17033, 17517,
                                            17518, 17519, 17520}));
}

// A line reader that runs a prompt from inside the waiting one before it
// answers, with the request saved around it as a transparent command has it.
std::function<void()> g_inside;
int nesting_reader(const char* prompt, const std::int32_t* o, const std::int32_t* i, const char* d, ReqLineFn f,
                   int m) {
  if (g_inside) {
    auto inside = g_inside;
    g_inside = nullptr;
    INP_REQ saved;
    req_save(&saved);
    inside();
    req_restore(&saved);
  }
  return macro_test::fed_line(prompt, o, i, d, f, m);
}

TEST_F(PointPromptTest, NestedPromptsKeepTheOuterBaseAndAFifthIsRefused) {
  const D_POINT outer{10, 10, 10};
  std::vector<int> inner_results;
  D_POINT seen_base{};
  int seen_given = -1, seen_depth = -1;
  g_inside = [&] {
    // Three more levels, the deepest refusing a fifth.
    std::function<void(int)> open = [&](int level) {
      if (level == 4) {
        inner_results.push_back(ask());
        return;
      }
      const D_POINT inner{static_cast<double>(level), 0, 0};
      g_inside = [&open, level] { open(level + 1); };
      inner_results.push_back(ask(&inner));
    };
    open(1);
    seen_given = inp_point_state.base_given;
    seen_base = *inp_point_state.base_point;
    seen_depth = inp_point_state.depth;
  };
  auto saved = macro_seams.read_line;
  macro_seams.read_line = &nesting_reader;
  macro_test::g_feed = {"1,1,1", "2,2,2", "3,3,3", "4,4,4"};
  const int r = ask(&outer);
  macro_seams.read_line = saved;
  EXPECT_EQ(r, 3);
  EXPECT_EQ(inner_results, (std::vector<int>{0, 3, 3, 3}));
  EXPECT_EQ(MacroTest::shown().front(), macro_test::said(13208));
  EXPECT_EQ(seen_given, 1);
  EXPECT_EQ(seen_depth, 1);
  expect_near({seen_base.x, seen_base.y, seen_base.z}, {10, 10, 10}, "outer base");
  expect_near(answer(), {4, 4, 4}, "outer answer");
  EXPECT_EQ(inp_point_state.depth, 0);
}

TEST_F(PointPromptTest, OptionsSetTheSwitchesForOnePrompt) {
  struct Case {
    std::int32_t id;
    int relative, polar, ortho, mode;
  };
  const Case cases[] = {
      {17515, 1, 0, 0, 3}, {17516, 0, 0, 0, 3}, {17033, 1, 0, 0, 3}, {17517, 0, 1, 0, 3}, {17518, 0, 0, 0, 3},
      {17519, 0, 0, 1, 3}, {17520, 0, 0, 1, 3}, {17506, 0, 1, 0, 3}, {17522, 0, 0, 0, 1}, {17523, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    inp_point_state.relative = inp_point_state.polar = inp_point_state.ortho = 0;
    inp_point_state.coord_mode = 3;
    inp_point_option_apply(c.id);
    EXPECT_EQ((std::vector<int>{inp_point_state.relative, inp_point_state.polar, inp_point_state.ortho,
                                inp_point_state.coord_mode}),
              (std::vector<int>{c.relative, c.polar, c.ortho, c.mode}))
        << c.id;
  }
  // Chosen at the prompt they last for it alone.
  Feed feed{"relative", "1,1,1"};
  EXPECT_EQ(ask(), 3);
  expect_near(answer(), {2, 3, 4}, "relative");
  Feed again{"1,1,1"};
  EXPECT_EQ(ask(), 3);
  expect_near(answer(), {1, 1, 1}, "absolute again");
}

TEST_F(PointPromptTest, TheEchoIsWrittenInTheCLocale) {
  const testing_locale::CommaLocale comma(ordel_test::build_path(ORDEL_TEST_LOCPATH).c_str());
  ORDEL_REQUIRE_ORACLE(comma.active()) << "no decimal-comma locale here, nor built in " << ordel_test::build_path(ORDEL_TEST_LOCPATH);
  char text[FMT_POINT_SIZE];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  ASSERT_STREQ(text, "1,5") << "the locale under test writes no comma";
  const D_POINT p{1.5, -2, 12345.6789};
  fmt_point_c(&p, text);
  EXPECT_STREQ(text, "   1.500,   -2.000, 12345.679");
}

std::vector<std::string> g_echo;
// The reader's first wait ends with a click at (30, 10) with these keys.
int g_click_keys = -1;
int clicking_reader(const char* prompt, const std::int32_t* o, const std::int32_t* i, const char* d, ReqLineFn f,
                    int m) {
  if (g_click_keys >= 0) {
    inp_click_set(30, 10, static_cast<std::uint16_t>(g_click_keys));
    g_click_keys = -1;
    cmd_line.line[0] = '\0';
    cmd_line.pc = 0;
    return 3;
  }
  return macro_test::fed_line(prompt, o, i, d, f, m);
}

TEST_F(PointPromptTest, ClicksAnswerCtrlSetsTheLastPointAndShiftTogglesOrtho) {
  ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
  int bits = 0;
  ASSERT_EQ(view_set_window(&views_state.view_array[0].proj, &bits, 0, 0, 100, 100), 1);
  views_state.view_array[0].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
  views_state.view_screen_rects[0][0] = views_state.view_screen_rects[0][1] = 0;
  views_state.view_screen_rects[0][2] = views_state.view_screen_rects[0][3] = 99;
  view_set_current(0);
  point_prompt_seams.echo_line = [](const char* text) { g_echo.push_back(text); };
  last({0, 0, 0});
  D_POINT at{};
  view_unproject_point(30, 10, &at);

  // A plain click: the point under it, echoed.
  g_echo.clear();
  Feed feed(std::initializer_list<std::string>{});
  macro_seams.read_line = &clicking_reader;
  g_click_keys = 0;
  EXPECT_EQ(ask(), 3);
  expect_near(answer(), {at.x, at.y, 0}, "click");
  char echoed[FMT_POINT_SIZE];
  fmt_point_c(&at, echoed);
  EXPECT_EQ(g_echo, (std::vector<std::string>{echoed}));

  // Shift: ortho for this click keeps the larger move from the last point.
  last({0, 0, 0});
  g_click_keys = INP_KEY_SHIFT;
  EXPECT_EQ(ask(), 3);
  const bool x_larger = std::fabs(at.x) >= std::fabs(at.y);
  expect_near(answer(), {x_larger ? at.x : 0, x_larger ? 0 : at.y, 0}, "shift");
  EXPECT_EQ(inp_point_state.ortho, 0);

  // Ctrl: the last point only, then the prompt asks again.
  last({0, 0, 0});
  g_click_keys = INP_KEY_CTRL;
  macro_test::g_feed = {"@1,1"};
  EXPECT_EQ(ask(), 3);
  EXPECT_EQ(MacroTest::shown().back(), macro_test::said(13209));
  expect_near(answer(), {at.x + 1, at.y + 1, 0}, "ctrl then relative");
  inp_click_clear();
  point_prompt_seams = POINT_PROMPT_SEAMS{};
  g_echo.clear();
}

TEST_F(PointPromptTest, ViewPromptsAnswerInViewCoordinates) {
  ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
  int bits = 0;
  ASSERT_EQ(view_set_window(&views_state.view_array[0].proj, &bits, 0, 0, 100, 100), 1);
  view_set_current(0);
  D_POINT corners[2]{};
  {
    Feed feed{"10,20,0", "30,5,0"};
    EXPECT_EQ(view_window_prompt(16129, corners), 3);
  }
  expect_near({corners[0].x, corners[0].y, corners[1].x, corners[1].y}, {10, 20, 30, 5}, "window");
  const D_POINT first{1, 1, 0};
  D_POINT second{};
  {
    Feed feed{"@4,0"};  // relative to the last point, the first corner's world point
    EXPECT_EQ(view_second_point_prompt(15752, &first, &second), 3);
  }
  expect_near({second.x, second.y}, {34, 5}, "second");
  const std::int32_t options[] = {17002, 0x7fff};
  D_POINT point{};
  int x = -1, y = -1, keyword = 0;
  {
    Feed feed{"done"};
    EXPECT_EQ(view_point_prompt(15751, options, &point, &x, &y, &keyword), 2);
  }
  {
    Feed feed{"50,50,0"};
    EXPECT_EQ(view_point_prompt(15751, options, &point, &x, &y, &keyword), 3);
  }
  std::int16_t sx = 0, sy = 0;
  view_project_xy(&point, &sx, &sy);
  EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{sx, sy}));
}

// A '^' point ends with its line as a typed one does, and takes the polar form.
TEST_F(PointPromptTest, TheCaretEntryEndsWithItsLineAndTakesPolar) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<double> point;
    std::size_t lines_left;
  };
  const Case cases[] = {
      {{"^5 <90"}, {0, 5, 3}, 0},
      {{"^1,2", "100,0"}, {1, 2, 3}, 1},
      {{"^7", "100,0"}, {7, 2, 3}, 1},
  };
  for (const Case& c : cases) {
    last({1, 2, 3});
    Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = c.lines;
    const std::string what = c.lines.front();
    EXPECT_EQ(ask(), 3) << what;
    expect_near(answer(), c.point, what);
    EXPECT_EQ(macro_test::g_feed.size(), c.lines_left) << what;
  }
}

// A '<' holds for the point it was typed in: a refused entry asks again in
// the prompt's own form.
TEST_F(PointPromptTest, PolarTypedInAnEntryHoldsForThatPointAlone) {
  last({1, 2, 3});
  Feed feed{"5<abc", "10,20"};
  EXPECT_EQ(ask(), 3);
  expect_near(answer(), {10, 20, 3}, "after a refused polar entry");
}

// A macro's line leaves the last click's latch as it was.
int stale_click_reader(const char* prompt, const std::int32_t* o, const std::int32_t* i, const char* d, ReqLineFn f,
                       int m) {
  inp_click.keys = INP_KEY_CTRL;
  inp_click.from_view = 1;
  return macro_test::fed_line(prompt, o, i, d, f, m);
}

// A '^' point is typed, not clicked: ortho and an earlier click's keys leave it
// as it stands.
TEST_F(PointPromptTest, ACaretPointIsNotTakenAsAClick) {
  inp_point_state.ortho_default = 1;
  last({1, 2, 3});
  Feed feed{"^4,5,6"};
  macro_seams.read_line = &stale_click_reader;
  EXPECT_EQ(ask(), 3);
  expect_near(answer(), {4, 5, 6}, "answer");
  expect_near({inp_point_state.last_point.x, inp_point_state.last_point.y, inp_point_state.last_point.z}, {4, 5, 6},
              "last");
  inp_click_clear();
}

}  // namespace

// The shared value questions answered from the command line: the range
// question and its slider, the view, colour, line type and width questions
// and the length given absolutely or as a factor.
#include "ui/prompts/value_prompts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "macro/tests/macro_test_env.h"
#include "render/views/view_rec.h"
#include "ui/prompts/view_prompts.h"

namespace {

using macro_test::Feed;
using macro_test::said;

int g_probe_drawn = -1;

class ValuePromptsTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    saved_views_ = views_state;
    ask_length_state = {};
    shown();
  }
  void TearDown() override {
    value_prompt_seams = {};
    ask_length_state = {};
    views_state = saved_views_;
    MacroTest::TearDown();
  }
  // The rest of the command line, where a word's own answer stands.
  static void on_line(const char* text) {
    std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", text);
    cmd_line.pc = 0;
  }
  static void set_view_rect(int left, int right) {
    views_state.view_current_index = 0;
    std::int16_t* r = views_state.view_screen_rects[0];
    r[0] = static_cast<std::int16_t>(left), r[1] = 0, r[2] = static_cast<std::int16_t>(right), r[3] = 200;
  }
  VIEWS_STATE saved_views_;
};

TEST_F(ValuePromptsTest, RangeBoundsInEitherOrderAndOutsideAnswersAskAgain) {
  Feed feed{"150", "40"};
  double value = 7;
  EXPECT_EQ(ask_number_in_range(ASK_RANGE_SHOW_RANGE, nullptr, nullptr, "Доля", 100, 0, 0, nullptr, nullptr, &value), 3);
  EXPECT_EQ(value, 40);
  EXPECT_EQ(ask_number_range_text(), "(0 - 100)");
  ASSERT_FALSE(macro_test::g_prompts.empty());
  EXPECT_EQ(macro_test::g_prompts[0], "Доля (0 - 100):");
  const std::vector<std::string> lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], said(13335, "(0 - 100)"));
}

TEST_F(ValuePromptsTest, EmptyRangeAnswerKeepsTheValueUnlessAskedToTell) {
  struct Case {
    int flags;
    int result;
  };
  for (const Case c : {Case{ASK_RANGE_SHOW_VALUE, 3}, Case{ASK_RANGE_EMPTY, 11}}) {
    Feed feed{""};
    double value = 12.5;
    EXPECT_EQ(ask_number_in_range(c.flags, nullptr, nullptr, "x", 0, 100, 0, nullptr, nullptr, &value), c.result);
    EXPECT_EQ(value, 12.5);
  }
}

TEST_F(ValuePromptsTest, SliderMapsTheViewWidthOntoTheRange) {
  struct Case {
    int left, right;  // the view's rectangle
    double step;
    int x;
    double value;
  };
  const std::vector<Case> cases = {
      // 20 pixels wide: the whole width is the bar.
      {0, 20, 0, 0, 0},
      {0, 20, 0, 10, 50},
      {0, 20, 0, 20, 100},
      // 500 pixels: the outer 10 on each side are the range's ends.
      {0, 500, 0, 5, 0},
      {0, 500, 0, 10, 0},
      {0, 500, 0, 495, 100},
      {0, 500, 0, 250, 50},
      // a step rounds to its multiples.
      {0, 500, 5, 62, 10},
      {0, 500, 5, 253, 50},
      {100, 600, 5, 356, 50},
  };
  for (const Case& c : cases) {
    set_view_rect(c.left, c.right);
    ask_number_set_range(100, 0);
    Feed feed{"200", "1"};
    double value = 0;
    // Sets the step as the question does; the slider is read afterwards.
    ask_number_in_range(ASK_RANGE_NO_BLOCK, nullptr, nullptr, "x", 100, 0, -c.step, nullptr, nullptr, &value);
    const double v = ask_slider_value(c.x);
    EXPECT_NEAR(v, c.value, 1e-9) << c.left << ".." << c.right << " x " << c.x;
    if (c.step > 0) {
      EXPECT_EQ(std::fmod(v, c.step), 0) << c.x;
    }
  }
}

TEST_F(ValuePromptsTest, LineWidthIsKeptInTenthsRoundedToTheNearest) {
  struct Case {
    std::vector<std::string> typed;
    int result;
    int width;
    bool refused;
  };
  const std::vector<Case> cases = {
      {{"0.26"}, 3, 3, false}, {{"0.24"}, 3, 2, false}, {{"25.5"}, 3, 255, false},
      {{"0"}, 3, 0, false},    {{"30", "1"}, 3, 10, true},
  };
  for (const Case& c : cases) {
    Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = c.typed;
    std::int16_t width = 7;
    EXPECT_EQ(ask_line_width(&width), c.result) << c.typed[0];
    EXPECT_EQ(width, c.width) << c.typed[0];
    const std::vector<std::string> lines = shown();
    EXPECT_EQ(!lines.empty() && lines[0] == said(12686), c.refused) << c.typed[0];
  }
}

TEST_F(ValuePromptsTest, LengthAbsoluteOrAsAFactorOfTheOldValue) {
  struct Case {
    int absolute;
    double old;
    std::vector<std::string> typed;
    double value;
    int absolute_after;
  };
  const std::vector<Case> cases = {
      {1, 5, {"7"}, 7, 1},
      {0, 3, {"2"}, 6, 0},
      // no old value to multiply: the factor is taken as a length, negated.
      {0, 0, {"2"}, -2, 0},
      {1, 5, {"relative", "2"}, 10, 0},
      {0, 5, {"absolute", "2"}, 2, 1},
      // an empty answer keeps the value.
      {1, 5, {""}, 5, 1},
  };
  for (const Case& c : cases) {
    Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = c.typed;
    ask_length_state.absolute = c.absolute;
    double value = c.old;
    EXPECT_EQ(ask_length_or_factor(&value, 0), 3) << c.typed[0];
    EXPECT_DOUBLE_EQ(value, c.value) << c.typed[0];
    EXPECT_EQ(ask_length_state.absolute, c.absolute_after) << c.typed[0];
  }
}

TEST_F(ValuePromptsTest, ColourIndexRefusesSpecialColoursUnlessAllowed) {
  struct Case {
    const char* typed;
    int allow_special;
    int result, colour;
    bool refused;
  };
  const Case cases[] = {
      {"5", 0, 3, 5, false},
      // refused; without a user to ask again the question ends.
      {"240", 0, 0, 1, true},
      {"240", 1, 3, 242, false},
      {"-1", 1, 3, 242, false},
      // nothing typed: the chooser.
      {"", 0, 2, 1, false},
  };
  for (const Case& c : cases) {
    Feed feed(std::initializer_list<std::string>{});
    on_line(c.typed);
    int colour = 1;
    EXPECT_EQ(ask_colour_index(&colour, c.allow_special), c.result) << c.typed;
    EXPECT_EQ(colour, c.colour) << c.typed;
    const std::vector<std::string> lines = shown();
    EXPECT_EQ(!lines.empty() && lines[0] == said(12517), c.refused) << c.typed;
  }
}

int g_pick_current = -1;
int pick_second(int current, int* chosen) {
  g_pick_current = current;
  *chosen = 2;
  return 1;
}

TEST_F(ValuePromptsTest, LineTypeOutsideTheTableIsContinuousAndEmptyOpensThePicker) {
  {
    // No line type table: every index is the continuous line.
    Feed feed(std::initializer_list<std::string>{});
    on_line("4");
    std::int16_t type = 1;
    EXPECT_EQ(ask_line_type_index(&type), 3);
    EXPECT_EQ(type, 0);
  }
  {
    Feed feed(std::initializer_list<std::string>{});
    on_line("");
    std::int16_t type = 1;
    EXPECT_EQ(ask_line_type_index(&type), 0) << "no picker: as if cancelled";
    EXPECT_EQ(type, 1);
    value_prompt_seams.line_type_pick = &pick_second;
  }
  {
    Feed feed(std::initializer_list<std::string>{});
    on_line("");
    std::int16_t type = 1;
    EXPECT_EQ(ask_line_type_index(&type), 3);
    EXPECT_EQ(g_pick_current, 1);
    EXPECT_EQ(type, 2);
  }
}

TEST_F(ValuePromptsTest, ViewNumberRefusesAViewOutsideTheLayout) {
  for (VIEW_REC& v : views_state.view_array) v.flags = 0;
  views_state.view_array[0].flags = VIEW_MEMBER;
  views_state.view_array[2].flags = VIEW_MEMBER;
  Feed feed{"5", "2", "3"};
  std::int16_t view = 0;
  EXPECT_EQ(ask_view_number(nullptr, nullptr, "Вид", &view, 0), 3);
  EXPECT_EQ(view, 2);
  const std::vector<std::string> lines = shown();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], said(12512));
  EXPECT_EQ(lines[1], said(12513));
}


struct LiveCall {
  int x;
  double value;
};
std::vector<LiveCall> g_live;
int live_keep(int x, int, double value, void* user) {
  g_live.push_back({x, value});
  return *static_cast<int*>(user);
}

TEST_F(ValuePromptsTest, TheSliderCallsTheLiveCallbackAndOffersItsValue) {
  set_view_rect(0, 500);
  // Sets the range, the step and the flags as the question does, then
  // draws as the request would on mouse moves while it waits.
  struct Case {
    int flags;
    int live_result;
    int drawn;  // what the drawing answers
  };
  for (const Case c : {Case{ASK_RANGE_NO_BAR, 1, 1}, Case{ASK_RANGE_NO_BAR, 0, 0},
                       Case{ASK_RANGE_NO_BAR | ASK_RANGE_LIVE_LAST, 7, 7}}) {
    g_live.clear();
    int live_result = c.live_result;
    int drawn = -1;
    struct Probe {
      static int line(const char*, const std::int32_t*, const std::int32_t*, const char*, ReqLineFn, int) {
        g_probe_drawn = ask_slider_draw(130, 10);
        return REQ_END;
      }
    };
    auto saved = macro_seams.read_line;
    macro_seams.read_line = &Probe::line;
    double value = 0;
    ask_number_in_range(c.flags | ASK_RANGE_DEFAULT_NUMBER, nullptr, nullptr, "x", 0, 100, 5, &live_keep,
                        &live_result, &value);
    macro_seams.read_line = saved;
    drawn = g_probe_drawn;
    ASSERT_EQ(g_live.size(), 1u) << c.flags;
    EXPECT_EQ(g_live[0].x, 130);
    // (130 - 10) / 480 of the range, to the step: 25.
    EXPECT_EQ(g_live[0].value, 25);
    EXPECT_EQ(drawn, c.drawn) << c.flags;
  }
}

}  // namespace

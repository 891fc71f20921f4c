// "obget" over typed answers and clicks: the pick prompt from the macro's
// text (cut, or the mode's default when empty) with the tooltip switches
// cleared, a quick click on no side handing over to the side prompt, the
// picked side's item and kind in the two variables, a profile's end nearer
// the pick, and the answers that are no variable ending the command before
// anything is picked.
#include "furniture/panels/obget_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "furniture/elements/profile_desc.h"
#include "furniture/panels/lcmove_command.h"
#include "furniture/panels/side_pick.h"
#include "furniture/tests/module_vocabulary.h"
#include "furniture/tests/side_prompt_fixture.h"
#include "geom/curves/contour.h"
#include "input/click/click_latch.h"
#include "input/pick.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/panel/pnl_codes.h"

namespace obget_command_test {

using macro_test::Feed;
using macro_test::g_prompts;

std::string field(int id, int n) { return txt_res_field(id, n); }

// The fed lines, where "<click>" is a click at g_click_at (the panel's
// front side at first), given as the view would give it.
// The input layer's pick flag when the last line was asked for.
D_POINT g_click_at{0, 0, 0};
int g_pick_running = -1;
int click_or_line(const char* prompt, const std::int32_t* options, const std::int32_t* ints, const char* shown,
                  ReqLineFn f, int mode) {
  g_pick_running = inp_pick_state.inp_pick_running;
  if (macro_test::g_feed.empty() || macro_test::g_feed.front() != "<click>")
    return macro_test::fed_line(prompt, options, ints, shown, f, mode);
  macro_test::g_feed.erase(macro_test::g_feed.begin());
  g_prompts.push_back(prompt);
  std::int16_t sx = 0, sy = 0;
  view_project_point(&g_click_at, &sx, &sy);
  inp_click_set(sx, sy, 0);
  cmd_line.line[0] = 0;
  cmd_line.pc = 0;
  return 3;
}

// Feed with clicks.
class FeedClicks : public Feed {
 public:
  explicit FeedClicks(const std::vector<std::string>& lines) : Feed({}) {
    macro_test::g_feed = lines;
    macro_seams.read_line = &click_or_line;
  }
};

// The command over a real scene and views; answers typed, clicks given at
// world points.
class ObGetTest : public furn_test::SidePromptTest {
 protected:
  void SetUp() override {
    SidePromptTest::SetUp();
    if (HasFatalFailure()) return;
    furn_test::register_module_keywords();
    if (HasFatalFailure()) return;
    panel_side_switches = PANEL_SIDE_SWITCHES{};
    for (const char* v : {"v1=-1", "v2=-1"}) macro_test::value_text(v);
  }
  void TearDown() override {
    g_click_at = {0, 0, 0};
    panel_side_switches = PANEL_SIDE_SWITCHES{};
    SidePromptTest::TearDown();
  }
  // The fixture's panel group in the scene, named p.
  ENT_HEADER* panel() {
    ENT_HEADER* g = panel_group();
    group_ = nullptr;  // the scene's now
    return named(g, "p");
  }
  // The fixture's straight profile in the scene, named pr.
  ENT_HEADER* profile() {
    ENT_HEADER* g = profile_group();
    group_ = nullptr;  // the scene's now
    return named(g, "pr");
  }
  static D_POINT view_of(const D_POINT& world) {
    D_POINT v{};
    view_world_to_view(&world, &v);
    return v;
  }
  static bool asked(const std::string& prompt) {
    return std::any_of(g_prompts.begin(), g_prompts.end(),
                       [&](const std::string& p) { return p.rfind(prompt, 0) == 0; });
  }
  // The side code SideHitForMacro gives at a world point.
  static std::int32_t side_at(ENT_HEADER* g, const D_POINT& world) {
    const D_POINT v = view_of(world);
    std::int32_t code = -1;
    EXPECT_EQ(SideHitForMacro(v.x, v.y, g, &code, 0), 1);
    return code;
  }
};

TEST_F(ObGetTest, ThePickPromptIsTheTextCutOrTheModesDefault) {
  const std::string long_text(120, 'a');
  struct Case {
    std::string answer;
    std::int32_t mode;
    std::string prompt;
  } cases[] = {
      {"", OBGET_SIDE, field(28756, 4)},
      {"", OBGET_END, field(28757, 3)},
      {"", OBGET_NICHE, ""},
      {long_text, OBGET_SIDE, std::string(79, 'a')},
      {"Kromka", OBGET_END, "Kromka"},
  };
  for (const Case& c : cases) EXPECT_EQ(ObGetPromptText(c.answer.c_str(), c.mode), c.prompt) << c.answer;
  EXPECT_FALSE(field(28756, 4).empty());
  EXPECT_FALSE(field(28757, 3).empty());

  // Through the command: the switches left on by an earlier run are off, and
  // the object pick shows the prompt.
  struct Run {
    std::string text, mode, prompt;
  } runs[] = {
      {"\"\"", "Panel", field(28756, 4)},
      {"\"" + long_text + "\"", "Profile", std::string(79, 'a')},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.mode);
    panel_side_switches.butts = panel_side_switches.end_data = 1;
    {
      Feed feed({r.text, r.mode, "v1", "v2", "<esc>"});
      EXPECT_EQ(ObGetCommand(), 0);
      EXPECT_TRUE(asked(r.prompt)) << (g_prompts.empty() ? "" : g_prompts.back());
      EXPECT_FALSE(asked(std::string(80, 'a')));
    }
    EXPECT_EQ(panel_side_switches.butts, 0);
    EXPECT_EQ(panel_side_switches.end_data, 0);
  }
}

TEST_F(ObGetTest, AQuickClickOnNoSideHandsOverToTheSidePrompt) {
  ENT_HEADER* g = panel();
  const std::int32_t front = side_at(g, {0, 0, 0});
  const D_POINT on_side = view_of({0, 0, 0}), inside = view_of({0, 30, 0});
  struct Case {
    int quick;
    const D_POINT* at;
    bool click;  // the side prompt is answered by a click on the front side
    int result;
  } cases[] = {
      {1, &on_side, false, 3},  // the quick click names the side at once
      {1, &inside, true, 3},    // it missed: the side is asked for
      {0, &on_side, true, 3},   // the interactive style always asks
      {1, nullptr, true, 3},    // a typed object has no click
      {1, &inside, false, 0},   // the side prompt's own end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.quick << (c.at == &inside ? " inside" : "") << (c.click ? " click" : ""));
    FeedClicks feed({c.click ? "<click>" : "<esc>"});
    std::int32_t code = -1;
    g_pick_running = -1;
    EXPECT_EQ(ObGetPickPart(OBGET_SIDE, g, c.quick, c.at, "Bok", &code), c.result);
    const bool prompted = c.click || c.result != 3;
    EXPECT_EQ(asked("Bok" + field(28756, 5)), prompted);
    // The side prompt runs with the pick flag up, and puts it down.
    EXPECT_EQ(g_pick_running, prompted ? 1 : -1);
    EXPECT_EQ(inp_pick_state.inp_pick_running, 0);
    if (c.result == 3) {
      EXPECT_EQ(code, front);
    }
  }
}

TEST_F(ObGetTest, APickedSideGivesItsItemAndKind) {
  ENT_HEADER* g = panel();
  const std::int32_t front = side_at(g, {0, 0, 0});
  // The panel typed (a click has no view pick here): the side is asked for
  // and clicked; the style option and a toggle before the pick change nothing
  // of what is stored.
  struct Case {
    std::vector<std::string> pick;  // the answers after the variables
  } cases[] = {
      {{"p", "<click>"}},
      {{"separately", "p", "<click>"}},
      {{"butt", "separately", "together", "p", "<click>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick.front());
    for (const char* v : {"v1=-1", "v2=-1"}) macro_test::value_text(v);
    std::vector<std::string> answers{"\"\"", "Panel", "v1", "v2"};
    answers.insert(answers.end(), c.pick.begin(), c.pick.end());
    FeedClicks feed(answers);
    EXPECT_EQ(ObGetCommand(), 3);
    EXPECT_TRUE(asked(field(28756, 4) + field(28756, 5)));
    EXPECT_EQ(macro_test::value_text("v1"), std::to_string(code_low3(front)));
    EXPECT_EQ(macro_test::value_text("v2"), std::to_string(code_high(front)));
  }
}

TEST_F(ObGetTest, AProfileEndIsTheOneNearerThePick) {
  ENT_HEADER* pr = profile();
  const D_POINT near_start = view_of({10, 0, 0}), near_end = view_of({90, 0, 0});
  struct Case {
    const D_POINT* quick;  // the view point of a quick click
    D_POINT click;         // else the end prompt's click
    int end;
  } cases[] = {{&near_start, {}, 0}, {&near_end, {}, 1}, {nullptr, {10, 0, 0}, 0}, {nullptr, {90, 0, 0}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    g_click_at = c.click;
    FeedClicks feed({"<click>"});
    std::int32_t end = -1;
    EXPECT_EQ(ObGetPickPart(OBGET_END, pr, 1, c.quick, "Tor", &end), 3);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(asked("Tor" + field(28757, 4)), c.quick == nullptr);
  }
  // Through the command: the typed profile's end, clicked, into the one variable.
  g_click_at = {90, 0, 0};
  FeedClicks feed({"\"\"", "Profile", "v1", "pr", "<click>"});
  EXPECT_EQ(ObGetCommand(), 3);
  EXPECT_EQ(macro_test::value_text("v1"), "1");
  EXPECT_EQ(macro_test::value_text("v2"), "-1");
}

TEST_F(ObGetTest, AnAnswerThatIsNoVariableEndsBeforeThePick) {
  // The niche mode ends as the measuring does, with that answer's status.
  int measured = 0;
  {
    Feed feed({"5"});
    measured = NicheMeasure();
  }
  {
    Feed feed({"\"Nisha\"", "Niche", "5"});
    EXPECT_EQ(ObGetCommand(), measured);
    EXPECT_FALSE(asked("Nisha"));  // no point was asked
  }
  // The side mode stores nothing and picks nothing.
  Feed feed({"\"\"", "Panel", "v1", "7"});
  EXPECT_EQ(ObGetCommand(), 0);
  EXPECT_FALSE(asked(field(28756, 4)));
  EXPECT_EQ(macro_test::value_text("v1"), "-1");
}

}  // namespace obget_command_test

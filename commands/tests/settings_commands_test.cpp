// The settings words typed at the command prompt: what each leaves in the
// point-input state, the snap and grid record and the decimals, the messages
// they give, and the answers they refuse.
#include "commands/construct/settings_commands.h"

#include <string>
#include <vector>

#include "commands/service.h"
#include "core/app/seams.h"
#include "input/numtext.h"
#include "input/point_state.h"
#include "macro/input_aids.h"
#include "macro/tests/macro_scene_env.h"

namespace {

using macro_test::Feed;
using macro_test::said;

int g_pages_opened = 0;
// SetUp clears only the counter, so this page number means something only once the counter shows
// that the dialog ran.
int g_last_page = 0;

class SettingsWordsTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
    // tested here before going on.
    if (HasFatalFailure()) return;
    commands_set_handlers();
    inp_point_state_reset();
    snap_grid_reset();
    num_length_decimals = 3;
    g_pages_opened = 0;
    shown();
  }
  void TearDown() override {
    app_seams.options_dialog_run = nullptr;
    settings_word_seams = {};
    snap_grid_reset();
    num_length_decimals = 3;
    MacroSceneTest::TearDown();
  }
  // Each string is one typed line and an empty string is a bare Enter. The feed must live until
  // the loop returns.
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }
  // Matches a part of a line, so text around the message does not matter; an empty list gives
  // false.
  static bool shown_text(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SettingsWordsTest, SwitchWordsSetBothCopiesOfTheirSwitch) {
  struct Case {
    std::string line;
    bool enter;  // an empty line answers the question
    std::int32_t relative_before, relative, polar_before, polar;
  };
  // In every row the switch under test ends opposite to where it began, so a word that did nothing
  // would fail, while the other switch stays 0. For "absolute switch" with relative at 1, absolute
  // stands at 0, is negated to 1, and relative becomes 0.
  const std::vector<Case> cases = {
      // absolute answered "off" turns relative input on.
      {"absolute off", false, 0, 1, 0, 0},
      {"absolute on", false, 1, 0, 0, 0},
      // the toggle negates whatever absolute stands at.
      {"absolute switch", false, 1, 0, 0, 0},
      {"absolute switch", false, 0, 1, 0, 0},
      {"relative off", false, 1, 0, 0, 0},
      // cartesian answered with Enter: on, so polar input goes off.
      {"cartesian", true, 0, 0, 1, 0},
      {"polar ,", false, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // The current value and its default start equal, so a word that wrote only one of them would
    // leave the other at the old value.
    inp_point_state.relative = inp_point_state.relative_default = c.relative_before;
    inp_point_state.polar = inp_point_state.polar_default = c.polar_before;
    if (c.enter) type({c.line, ""});
    else type({c.line});
    EXPECT_EQ(inp_point_state.relative, c.relative) << c.line;
    EXPECT_EQ(inp_point_state.relative_default, c.relative) << c.line;
    EXPECT_EQ(inp_point_state.polar, c.polar) << c.line;
    EXPECT_EQ(inp_point_state.polar_default, c.polar) << c.line;
  }
  type({"ortho on"});
  EXPECT_EQ(inp_point_state.ortho_default, 1);
  EXPECT_EQ(inp_point_state.ortho, 1);
  for (int word = 0; word < 4; ++word) {
    // The position in this array is the expected coordinate mode, from acs as 0 to gcs as 3, so
    // the order must not change.
    static const char* const kWords[] = {"acs", "vcs", "ucs", "gcs"};
    type({kWords[word]});
    EXPECT_EQ(inp_point_state.coord_mode, word);
    EXPECT_EQ(inp_point_state.coord_mode_default, word);
  }
}

TEST_F(SettingsWordsTest, SnapTakesBothStepsOrOnlyItsSwitchAndSaysWhichWay) {
  type({"snap 10 15"});
  EXPECT_EQ(macro_state.snap_grid.snap_on, 1);
  EXPECT_DOUBLE_EQ(macro_state.snap_grid.snap_step[0], 10);
  // The angle is typed in degrees but kept in radians: 15 becomes about 0.2618. The distance is
  // kept as typed.
  EXPECT_NEAR(macro_state.snap_grid.snap_step[1], 15 * M_PI / 180, 1e-12);
  EXPECT_TRUE(shown_text(shown(), said(13206)));

  // Off keeps both steps.
  type({"snap off"});
  EXPECT_EQ(macro_state.snap_grid.snap_on, 0);
  EXPECT_DOUBLE_EQ(macro_state.snap_grid.snap_step[0], 10);
  EXPECT_NEAR(macro_state.snap_grid.snap_step[1], 15 * M_PI / 180, 1e-12);
  EXPECT_TRUE(shown_text(shown(), said(13207)));

  // The angle keyword goes straight to the angular step; Enter keeps it.
  type({"snap angle 30"});
  // Snap was off after the previous line, so giving a step also switches it on again.
  EXPECT_EQ(macro_state.snap_grid.snap_on, 1);
  EXPECT_DOUBLE_EQ(macro_state.snap_grid.snap_step[0], 10);
  EXPECT_NEAR(macro_state.snap_grid.snap_step[1], 30 * M_PI / 180, 1e-12);
  // The 4 answers the distance and the empty line the angle, which therefore stays at 30 degrees.
  type({"snap 4", ""});
  EXPECT_DOUBLE_EQ(macro_state.snap_grid.snap_step[0], 4);
  EXPECT_NEAR(macro_state.snap_grid.snap_step[1], 30 * M_PI / 180, 1e-12);
}

TEST_F(SettingsWordsTest, OutOfRangeStepsAreRefusedWithTheirMessageAndChangeNothing) {
  struct Case {
    std::string line;
    int message;
  };
  // A full turn gets 13201, a negative step 13202. In "snap 10 360" the first number is acceptable
  // on its own, so the word must not store it before the second has passed.
  const std::vector<Case> cases = {
      {"snap 10 360", 13201},
      {"snap 7 360", 13201},
      {"snap 7 -5", 13202},
      {"snap 10 -5", 13202},
      {"snap -1", 13202},
      {"grid -1", 13202},
  };
  for (const Case& c : cases) {
    snap_grid_reset();
    // This has to be a copy; a reference would compare the record with itself.
    const SNAP_GRID before = macro_state.snap_grid;
    type({c.line});
    EXPECT_TRUE(shown_text(shown(), said(c.message))) << c.line;
    EXPECT_EQ(macro_state.snap_grid.snap_on, before.snap_on) << c.line;
    EXPECT_DOUBLE_EQ(macro_state.snap_grid.snap_step[0], before.snap_step[0]) << c.line;
    EXPECT_DOUBLE_EQ(macro_state.snap_grid.snap_step[1], before.snap_step[1]) << c.line;
    EXPECT_DOUBLE_EQ(macro_state.snap_grid.grid_step, before.grid_step) << c.line;
  }
}

TEST_F(SettingsWordsTest, GridTakesAStepOrASwitchAndEnterOpensTheOptionsPage) {
  int marks = 0;
  // The lambda captures nothing, so it reaches the local count through a static pointer, set anew
  // on each run of the test.
  static int* counter = nullptr;
  counter = &marks;
  settings_word_seams.display_changed = [] { ++*counter; };
  type({"grid 25"});
  EXPECT_EQ(macro_state.snap_grid.grid_on, 1);
  EXPECT_DOUBLE_EQ(macro_state.snap_grid.grid_step, 25);
  type({"grid off"});
  EXPECT_EQ(macro_state.snap_grid.grid_on, 0);
  // One display update for the new step and one for switching off.
  EXPECT_EQ(marks, 2);

  // Enter: the options dialog at its page, nothing else.
  app_seams.options_dialog_run = [](int page) {
    ++g_pages_opened;
    g_last_page = page;
    return 1;
  };
  type({"grid", ""});
  EXPECT_EQ(g_pages_opened, 1);
  EXPECT_EQ(g_last_page, 13);
  EXPECT_EQ(macro_state.snap_grid.grid_on, 0);
  EXPECT_DOUBLE_EQ(macro_state.snap_grid.grid_step, 25);
  EXPECT_EQ(marks, 2);

  // Without the dialog the word says so and still changes nothing.
  app_seams.options_dialog_run = nullptr;
  // Drops earlier messages, so that the text found below comes from this word.
  shown();
  type({"grid", ""});
  EXPECT_TRUE(shown_text(shown(), txt_load(5367)));
  EXPECT_DOUBLE_EQ(macro_state.snap_grid.grid_step, 25);
}

TEST_F(SettingsWordsTest, OsnapTakesAModeWordAsTheDefaultAndEnterOpensItsPage) {
  macro_state.osnap_default_mode = 0;
  type({"osnap none"});
  // The mode is stored as a code, and "none" is not 0; starting from 0 shows that the word really
  // wrote it.
  EXPECT_EQ(macro_state.osnap_default_mode, 17058);
  app_seams.options_dialog_run = [](int page) {
    ++g_pages_opened;
    g_last_page = page;
    return 1;
  };
  type({"osnap", ""});
  EXPECT_EQ(g_pages_opened, 1);
  EXPECT_EQ(g_last_page, 15);
  EXPECT_EQ(macro_state.osnap_default_mode, 17058);
}

TEST_F(SettingsWordsTest, PrecisionTakesZeroToFifteenDecimalsAndRefusesTheRest) {
  type({"precision 5"});
  EXPECT_EQ(num_length_decimals, 5);
  type({"precision", ""});
  // Enter keeps the 5 set before, not the 3 from SetUp.
  EXPECT_EQ(num_length_decimals, 5);
  // The nearest values outside the range on either side. Neither contains "15", so an echo of the
  // typed line could not satisfy the search for the limit below.
  for (const char* line : {"precision 16", "precision -1"}) {
    shown();
    type({line});
    EXPECT_EQ(num_length_decimals, 5) << line;
    // Kept in a variable because both the check and the failure text need the same lines.
    const std::vector<std::string> said_lines = shown();
    EXPECT_TRUE(shown_text(said_lines, "15")) << line << " " << (said_lines.empty() ? "" : said_lines[0]);
  }
  // Zero is a valid count, not a missing answer.
  type({"precision 0"});
  EXPECT_EQ(num_length_decimals, 0);
}

TEST_F(SettingsWordsTest, DimensionWordsPassToTheirDialogueOrSayItIsMissing) {
  type({"dimpar"});
  EXPECT_TRUE(shown_text(shown(), txt_load(5367)));
  // Static, so that a lambda without captures can write to it.
  static std::int32_t asked = 0;
  settings_word_seams.dim_hatch_question = [](std::int32_t number) {
    asked = number;
    return 3;
  };
  type({"hatchtype"});
  EXPECT_EQ(asked, 208);
}

}  // namespace

// The dimension and hatch setting words typed at the command prompt, what
// they leave in the drafting settings and the hatch style, the values they
// refuse, and the scale pairs and frame scales of the settings dialog.
#include "commands/construct/dim_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "commands/construct/hatch/hatch_command.h"
#include "commands/construct/settings_commands.h"
#include "commands/tests/modelling/modelling_env.h"
#include "core/app/app_state.h"
#include "core/app/seams.h"
#include "geom/kernel/mat4.h"
#include "input/point_state.h"
#include "render/views/view_coords.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "ui/prompts/value_prompts.h"

namespace {

using macro_test::said;
using modelling_test::Feed;
using modelling_test::ModellingTest;

// Runs the setting words either as typed command lines or directly through dimset_cmd with a Feed
// of answers, then compares the drafting settings and the global hatch style with what was given.
// These settings outlive a single test, so the fixture copies the globals it touches beforehand
// and puts them back at the end. Direct runs also show the result code: 3 for a finished word even
// when the old value is kept, 2 when dimtext ends without any text, 0 for a refused value. The
// dialog's scale and edit functions, the frame question and the system variable reader are called
// without the command loop.
constexpr double kPi = 3.14159265358979323846;

class DimSettingsTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    // A fatal failure inside the base SetUp only returns from that function, so without this check
    // the code below would run on a half-built environment.
    if (HasFatalFailure()) return;
    // Remembers whether the draft info was missing, so that TearDown frees it only when this
    // fixture created it.
    made_ = !drafting_state.draft_info;
    if (made_) {
      ASSERT_NE(draft_info_create(), nullptr);
    }
    // The copies are taken before dim_settings_install, so whatever it sets in these globals is
    // undone by TearDown too.
    hatch_before_ = hatch_style;
    sysvars_before_ = sysvar_neighbours;
    ucs_before_[0] = view_coords_state.ucs_pair[0], ucs_before_[1] = view_coords_state.ucs_pair[1];
    dim_settings_install();
    app_state.scene_changed = 0;
    // Reading the shown lines also empties them, so a test that compares the whole output sees
    // only its own messages.
    shown();
  }
  void TearDown() override {
    settings_word_seams = {};
    sysvar_neighbours = sysvars_before_;
    view_coords_state.ucs_pair[0] = ucs_before_[0], view_coords_state.ucs_pair[1] = ucs_before_[1];
    hatch_style = hatch_before_;
    if (made_) draft_info_free();
    ModellingTest::TearDown();
  }
  // Follows the pointer at each call, so the lambdas in the case tables read the settings as they
  // stand after the command.
  static DRAFT_SETTINGS& s() { return *drafting_state.draft_settings; }
  // The word run alone with its answers; its result.
  static int run(std::int32_t number, std::initializer_list<std::string> answers) {
    Feed feed(answers);
    return dimset_cmd(number);
  }
  // The frame question with its answers: its result, the scale into scale.
  static int frame(std::initializer_list<std::string> answers, double* scale) {
    Feed feed(answers);
    return dim_scale_from_frame(scale);
  }
  bool made_ = false;
  HATCH_STYLE hatch_before_;
  SYSVAR_NEIGHBOURS sysvars_before_;
  MAT4 ucs_before_[2];
};

TEST_F(DimSettingsTest, EachWordStoresItsValueAndMarksTheSceneChanged) {
  struct Case {
    const char* line;
    std::function<double()> stored;
    double expected;
  };
  // The lambda picks the exact field a word must reach. The format and flag words are masked with
  // 7, so bits above the low three do not disturb the comparison. hatchangle 90 is stored in
  // radians as pi / 2, and hatchunits 5 is stored as 1, not as typed.
  const Case cases[] = {
      {"dimtcoeff 0.5", [] { return s().dim_styles[3].tolerance_scale; }, 0.5},
      {"dimtprec 0.01", [] { return s().dim_styles[2].step; }, 0.01},
      {"dimgcoeff 2", [] { return s().size_factor; }, 2},
      {"dimvcoeff 0.25", [] { return s().dim_factor; }, 0.25},
      {"dimdefarrow 12", [] { return double(s().default_arrow_kind); }, 12},
      {"adimtformat 2", [] { return double(s().dim_styles[DIM_KIND_ANGULAR].format & 7); }, 2},
      {"dimlnflags 5", [] { return double(s().dim.flags & 7); }, 5},
      {"dimextin -1.5", [] { return s().dim.ext_gap; }, -1.5},
      {"dimextout 3", [] { return s().dim.ext_overshoot; }, 3},
      {"dimarrlen 4", [] { return s().dim.arrow_size; }, 4},
      {"dimarrext 0.5", [] { return s().dim.arrow_gap; }, 0.5},
      {"hatchcoeff 2.5", [] { return hatch_style.scale; }, 2.5},
      {"hatchangle 90", [] { return hatch_style.angle; }, kPi / 2},
      {"hatchunits 0", [] { return double(hatch_style.scale_mode); }, 0},
      {"hatchunits 5", [] { return double(hatch_style.scale_mode); }, 1},
      {"hatchtype 7", [] { return double(hatch_style.pattern); }, 7},
  };
  for (const Case& c : cases) {
    // Cleared for each row; otherwise the mark left by the first word would let the later rows
    // pass.
    app_state.scene_changed = 0;
    type({c.line});
    EXPECT_NEAR(c.stored(), c.expected, 1e-12) << c.line;
    EXPECT_TRUE(scene_is_changed()) << c.line;
  }
  // All four text coefficients take the one value.
  for (const DIM_TEXT_STYLE& st : s().dim_styles) EXPECT_EQ(double(st.tolerance_scale), 0.5);
  // An empty answer keeps the value and answers 3.
  EXPECT_EQ(run(206, {""}), 3);
  // 206 is the number of hatchangle, so the value kept is the 90 degrees typed in the table above.
  EXPECT_NEAR(hatch_style.angle, kPi / 2, 1e-12);
}

TEST_F(DimSettingsTest, AValueOutOfRangeIsRefusedWithItsMessageAndAnswersZero) {
  struct Case {
    std::int32_t number;
    const char* answer;
  };
  // The rows lie outside what a word accepts, on either side where there are two limits: 184 takes
  // 0.1 to 1, so both 1.5 and 0.05 are refused.
  const Case cases[] = {{184, "1.5"}, {184, "0.05"}, {185, "0"},  {182, "0"},   {183, "-2"},     {186, "256"},
                        {187, "4"},   {188, "2.5"},  {192, "0"},  {193, "-1"}, {208, "-1"}, {208, "40000"}};
  // A copy, not a reference: s() gives the live settings, which would compare equal to themselves
  // whatever the commands did.
  const DRAFT_SETTINGS before = s();
  const HATCH_STYLE hatch = hatch_style;
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.number, {c.answer}), 0) << c.number << " " << c.answer;
    EXPECT_TRUE(has(shown(), 13335)) << c.number << " " << c.answer;
  }
  // The message names the accepted values.
  EXPECT_EQ(run(184, {"1.5"}), 0);
  // Comparing with a list of one line also shows that nothing else was printed. Word 192 has only
  // a lower limit, so its message takes the other form, above 0.
  EXPECT_EQ(shown(), std::vector<std::string>{said(13335, range_words(0.1, 1))});
  EXPECT_EQ(run(192, {"-1"}), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{said(13335, range_words_above(0))});
  // Compares the text styles byte for byte, so a refused value written to any field of any of them
  // is noticed.
  EXPECT_EQ(std::memcmp(&before.dim_styles, &s().dim_styles, sizeof before.dim_styles), 0);
  EXPECT_EQ(double(before.size_factor), double(s().size_factor));
  EXPECT_EQ(double(before.dim.arrow_size), double(s().dim.arrow_size));
  EXPECT_EQ(hatch.pattern, hatch_style.pattern);
  EXPECT_FALSE(scene_is_changed());
}

TEST_F(DimSettingsTest, ArrowCodesWithTheirSignsAndThePlacementKeywords) {
  // The sign goes into a flag and the size into the kind: -3 is stored as kind 3 with
  // DIM_FLAG_OUT1 set, while 4 leaves DIM_FLAG_OUT2 clear.
  type({"dimarrows -3 4"});
  EXPECT_EQ(int(s().dim.arrow_kind[0]), 3);
  EXPECT_EQ(int(s().dim.arrow_kind[1]), 4);
  // Masking three bits and expecting one shows at the same time that the second arrow's bit and
  // the automatic bit are clear.
  EXPECT_EQ(s().dim.flags & (DIM_FLAG_OUT1 | DIM_FLAG_OUT2 | DIM_FLAG_AUTO_ARROWS), DIM_FLAG_OUT1);
  type({"dimarrows auto"});
  EXPECT_TRUE(s().dim.flags & DIM_FLAG_AUTO_ARROWS);
  EXPECT_EQ(run(180, {"300", "1"}), 0);
  EXPECT_EQ(int(s().dim.arrow_kind[0]), 3);
  // Empty answers keep both codes and end the automatic choice.
  EXPECT_EQ(run(180, {"", ""}), 3);
  EXPECT_EQ(int(s().dim.arrow_kind[1]), 4);
  EXPECT_FALSE(s().dim.flags & DIM_FLAG_AUTO_ARROWS);

  // The placement code and the automatic bit change together: right is 2 and left is 1 with the
  // bit clear, auto is 0 with it set. Typing auto between the two shows that a fixed side clears
  // the bit again.
  type({"dimtplace right"});
  EXPECT_EQ(int(s().dim.placement), 2);
  EXPECT_FALSE(s().dim.flags & DIM_FLAG_AUTO_TEXT);
  type({"dimtplace auto"});
  EXPECT_EQ(int(s().dim.placement), 0);
  EXPECT_TRUE(s().dim.flags & DIM_FLAG_AUTO_TEXT);
  type({"dimtplace left"});
  EXPECT_EQ(int(s().dim.placement), 1);
  EXPECT_FALSE(s().dim.flags & DIM_FLAG_AUTO_TEXT);
}

TEST_F(DimSettingsTest, ScalePairsRoundTripThroughTheEditCopy) {
  double a = 0, b = 0;
  // The view scale is b / a with the larger of the pair held at 1: 0.5 gives 1 and 0.5, while 4
  // gives 0.25 and 1.
  dimset_pair_of_view_scale(0.5, &a, &b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0.5);
  dimset_pair_of_view_scale(4, &a, &b);
  EXPECT_EQ(a, 0.25);
  EXPECT_EQ(b, 1);
  // Here the scale is a / b, the other way round, so 0.5 becomes 1 and 2.
  dimset_pair_of_general_scale(0.5, &a, &b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  for (double v : {0.5, 4.0}) {
    s().dim_factor = v, s().size_factor = v;
    DIMSET_EDIT e;
    dimset_fill(&e);
    app_state.scene_changed = 0;
    // Nothing was edited between fill and store, so the store answers 0 and leaves the scene
    // unmarked. The values 0.5 and 4 lie on either side of 1, where the view pair changes its
    // form, and both must come back exactly.
    EXPECT_EQ(dimset_store(e), 0) << v;
    EXPECT_EQ(double(s().dim_factor), v);
    EXPECT_EQ(double(s().size_factor), v);
    EXPECT_FALSE(scene_is_changed());
  }
  // A field taken over: an expression; empty, invalid or below its least value keeps the old one.
  DIMSET_EDIT e;
  dimset_fill(&e);
  // Field 1007 lands in values[6]. The blanks around the expression are ignored and 2*3 is stored
  // as 6.
  EXPECT_EQ(dim_field_commit(&e, 1007, " 2*3 "), 1);
  EXPECT_EQ(e.values[6], 6);
  EXPECT_TRUE(e.changed);
  for (const char* bad : {"", "x+", "0.5"}) EXPECT_EQ(dim_field_commit(&e, 1007, bad), 0) << bad;
  EXPECT_EQ(e.values[6], 6);
  EXPECT_EQ(dim_field_commit(&e, 1001, "0"), 0);
  // The refused fields did not clear the changed mark set by the accepted 6, so the store answers
  // 1 and writes the arrow size.
  EXPECT_EQ(dimset_store(e), 1);
  EXPECT_EQ(double(s().dim.arrow_size), 6);
  EXPECT_TRUE(scene_is_changed());
}

TEST_F(DimSettingsTest, FrameScalesAndTheStandardSeries) {
  double scale = 0;
  // The sheet is 297 by 210, and the larger of the two ratios wins so that the whole frame fits:
  // 594 / 297 and 420 / 210 are both 2, while for 600 by 100 the width decides.
  ASSERT_EQ(scale_from_frame_extent(594, 420, 0, &scale), 1);
  EXPECT_EQ(scale, 2);
  ASSERT_EQ(scale_from_frame_extent(600, 100, 0, &scale), 1);
  EXPECT_NEAR(scale, 600.0 / 297, 1e-12);
  EXPECT_NEAR(scale, 2.0202, 1e-4);
  // The third argument 1 rounds to the standard series. The extent's sign is ignored and the sheet
  // stands upright, so 600 / 297 = 2.0202 becomes 2.
  ASSERT_EQ(scale_from_frame_extent(-100, 600, 1, &scale), 1);
  EXPECT_EQ(scale, 2);
  EXPECT_EQ(scale_from_frame_extent(0, 0, 1, &scale), 0);
  struct Case {
    double f, rounded;
  };
  // A value halfway between two neighbours goes up: 2.25 lies between 2 and 2.5 and gives 2.5, 150
  // lies between 100 and 200 and gives 200. Beyond the end of the series the largest entry is
  // returned, 3.2e6 for 1e8.
  const Case cases[] = {{2.2, 2},    {2.25, 2.5},  {3.25, 4},   {0.5, 0.5}, {0.3, 0.25},
                        {130, 100},  {150, 200},   {1e8, 3.2e6}, {1, 1},     {87.5, 100}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(scale_round_standard(c.f), c.rounded) << c.f;
}

TEST_F(DimSettingsTest, TheFrameQuestionMeasuresInTheWorkingPlaneAndLeavesTheSheetCorner) {
  double scale = 0;
  EXPECT_EQ(frame({"0,0", "594,420"}, &scale), 3);
  EXPECT_EQ(scale, 2);
  EXPECT_EQ(frame({"0,0", "600,100"}, &scale), 3);
  EXPECT_NEAR(scale, 2.0202, 1e-4);
  // "standard" rounds; the sheet at scale 2 lies across, its far corner is the last point.
  EXPECT_EQ(frame({"10,10", "standard", "610,110"}, &scale), 3);
  EXPECT_EQ(scale, 2);
  // The point kept is the corner of the scaled sheet, 2 * 297 by 2 * 210 from 10,10, and not the
  // typed 610,110.
  EXPECT_NEAR(inp_point_state.last_point.x, 10 + 594, 1e-9);
  EXPECT_NEAR(inp_point_state.last_point.y, 10 + 420, 1e-9);
  // A frame without extent is refused; from a macro that ends the question.
  EXPECT_EQ(frame({"5,5", "5,5"}, &scale), 0);
  EXPECT_TRUE(has(shown(), 13146));

  // A working plane turned by 45 degrees: world corners 594 x 420 apart along
  // its axes, but 123 x 717 along the world's, which would give 2.41.
  MAT4 turn;
  mat4_identity(&turn);
  mat4_rotate_axis(&turn, 3, 45);
  view_coords_state.ucs_pair[1] = turn;
  // The pair holds a matrix and its inverse, so both entries have to be replaced together to
  // describe one plane.
  ASSERT_EQ(mat4_invert(&turn, &view_coords_state.ucs_pair[0]), 1);
  const double c = std::sqrt(0.5);
  // std::to_string writes six decimals, so the typed corner can be off by 0.0000005; the checks
  // below allow 1e-6 for that.
  const std::string far = std::to_string((594 - 420) * c) + "," + std::to_string((594 + 420) * c);
  EXPECT_EQ(frame({"0,0", far}, &scale), 3);
  EXPECT_NEAR(scale, 2, 1e-6);
  EXPECT_NEAR(inp_point_state.last_point.x, (594 - 420) * c, 1e-6);
  EXPECT_NEAR(inp_point_state.last_point.y, (594 + 420) * c, 1e-6);
}

TEST_F(DimSettingsTest, SystemVariablesReadTheTextCoefficientGeneralScaleAndHatchAngle) {
  type({"dimtcoeff 0.4", "dimgcoeff 5", "hatchangle 30"});
  struct Case {
    int variable;
    double value;
  } cases[] = {{71, 0.4}, {72, 5}, {75, 30}};
  // The hatch angle is stored in radians, yet variable 75 must give back the 30 degrees that were
  // typed.
  for (const Case& k : cases) {
    double v = 0;
    ASSERT_EQ(dimset_sysvar(k.variable, &v), 1) << k.variable;
    EXPECT_NEAR(v, k.value, 1e-9) << k.variable;
  }
  // Other numbers are not these settings'.
  double v = 0;
  EXPECT_EQ(dimset_sysvar(63, &v), 0);
}

TEST_F(DimSettingsTest, DimtextReplacesTheSlotsTemplateAndLeavesTheOldOneToItsOtherUsers) {
  // The answers are the slot, one quoted line and an empty answer that ends the text.
  ASSERT_EQ(run(189, {"0", "\"<>\"", ""}), 3);
  const std::int32_t old = s().templates[0];
  ASSERT_EQ(std::int32_t(s().dim_styles[0].text_template), old);
  // The slot's entry and the style's text_template name the same block but count as one use.
  ASSERT_EQ(draft_text_uses(old), 1);
  // A dimension made earlier holds the old template too.
  draft_text_use(old);
  EXPECT_EQ(run(189, {"0", "\"L=<>\"", ""}), 3);
  const std::int32_t now = s().templates[0];
  EXPECT_NE(now, old);
  EXPECT_EQ(std::int32_t(s().dim_styles[0].text_template), now);
  EXPECT_EQ(draft_text_lines(now), std::vector<std::string>{"L=<>"});
  EXPECT_EQ(draft_text_uses(now), 1);
  // The old block had two uses; replacing it gives back the one held by the settings and leaves
  // the dimension's.
  EXPECT_EQ(draft_text_uses(old), 1);
  EXPECT_EQ(draft_text_lines(old), std::vector<std::string>{"<>"});
  EXPECT_TRUE(scene_is_changed());
  draft_text_release(old);
  // Replaced again, the settings' own block is given back.
  EXPECT_EQ(run(189, {"0", "\"A<>\"", ""}), 3);
  // The settings held the only use of this block, so replacing it frees the block and its number
  // no longer leads to a list.
  EXPECT_EQ(draft_block_list(now), -1);
}

TEST_F(DimSettingsTest, DimtextTakesSeveralLinesInTheMultiLineForm) {
  struct Case {
    std::initializer_list<std::string> answers;
    int slot;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"2", "\"R<>\"", "\"2 holes\"", ""}, 2, {"R<>", "2 holes"}},
      {{"3", "\"D<>\"", "\"x\"", "done"}, 3, {"D<>", "x"}},
      // The fourth line ends the text without a further question.
      {{"1", "\"a\"", "\"b\"", "\"c\"", "\"d\""}, 1, {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(189, c.answers), 3) << c.slot;
    const std::int32_t block = s().templates[c.slot];
    EXPECT_EQ(std::int32_t(s().dim_styles[c.slot].text_template), block) << c.slot;
    EXPECT_EQ(draft_text_lines(block), c.lines) << c.slot;
    std::int32_t n = 0;
    std::uint8_t* bytes = draft_block_copy(block, &n);
    ASSERT_NE(bytes, nullptr);
    // A text of several lines is framed by the list mark at both ends, and the last line's closing
    // zero stands just before the final mark.
    EXPECT_EQ(bytes[0], DRAFT_TEXT_LIST_MARK) << c.slot;
    EXPECT_EQ(bytes[n - 1], DRAFT_TEXT_LIST_MARK) << c.slot;
    EXPECT_EQ(bytes[n - 2], 0) << c.slot;
    // draft_block_copy hands out a copy that the caller has to free.
    std::free(bytes);
  }
}

TEST_F(DimSettingsTest, DimtextEmptyAnswersAndSlotsOutOfRange) {
  const DRAFT_SETTINGS before = s();
  // An empty slot number or an empty first line leaves everything.
  EXPECT_EQ(run(189, {""}), 2);
  EXPECT_EQ(run(189, {"0", ""}), 2);
  EXPECT_EQ(run(189, {"1", "done"}), 2);
  // Four slots only: 0..3.
  for (const char* answer : {"4", "-1", "1.5"}) {
    EXPECT_EQ(run(189, {answer}), 0) << answer;
    EXPECT_EQ(shown(), std::vector<std::string>{said(13335, range_words(0, 3))}) << answer;
  }
  // This compares the block numbers held in the slots, so a text replaced by an equal one in a new
  // block would show as well.
  EXPECT_EQ(std::memcmp(before.templates, s().templates, sizeof before.templates), 0);
  EXPECT_EQ(std::memcmp(&before.dim_styles, &s().dim_styles, sizeof before.dim_styles), 0);
  EXPECT_FALSE(scene_is_changed());
}

}  // namespace

// The hatch style dialog headless: the values typed and kept proportional,
// the pattern list (empty, or with a pattern unusable at the scale), the
// keep-changes question on Escape, and the sample.
#include "ui/styles/hatch_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui_headless.h"
#include "scene/drafting/draft_info.h"
#include "testing/headless_boxes.h"
#include "ui/styles/hatch_pattern.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Patches the default block in place: the name field is cleared over its 9 bytes first so nothing
// of the old name stays behind a shorter one. A name must stay within 8 characters to keep its
// closing zero.
std::vector<std::uint8_t> pattern(const char* name, double spacing) {
  std::vector<std::uint8_t> b = hatch_pattern_default_block();
  std::memset(b.data(), 0, 9);
  std::memcpy(b.data(), name, std::strlen(name));
  std::uint64_t bits;
  std::memcpy(&bits, &spacing, sizeof bits);
  // The spacing is the fifth double of the first family, 4 * 8 = 32 bytes past the values' start
  // at 11, so bytes 43 to 50. It is stored low byte first.
  for (int i = 0; i < 8; ++i) b[11 + 32 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return b;
}

class HatchDialogTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    plat::headless_ui().set_journal_sink([this](const std::string& line) { journal_.push_back(line); });
  }
  // The sink holds a pointer to this fixture, so it is taken out before the fixture goes. The
  // drafting record exists only in tests that made one with patterns().
  void TearDown() override {
    plat::headless_ui().set_journal_sink(nullptr);
    if (drafting_state.draft_info) draft_info_free();
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
  // The loader answers an empty text when it took the script. A failed assertion leaves only this
  // helper, not the test calling it.
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  bool journal_has(const std::string& text) const {
    for (const std::string& l : journal_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // The drafting record with these patterns in list 5.
  static void patterns(const std::vector<std::vector<std::uint8_t>>& list) {
    ASSERT_NE(draft_info_create(), nullptr);
    for (const auto& p : list)
      ASSERT_NE(draft_list_add(DRAFT_LIST_HATCHES, 0, p.data(), static_cast<std::int32_t>(p.size())), 0);
    // The indexes are built once, after all the patterns are in.
    ASSERT_EQ(draft_build_indexes(), 1);
  }
  ordel_test::HeadlessBoxes boxes_;
  std::vector<std::string> journal_;
};

TEST_F(HatchDialogTest, SpacingsAndScaleStayProportional) {
  struct Case {
    int box;
    const char* text;
    double min, max, scale, angle;
    int taken;
  };
  const double tiny = 10 * geo_tolerance;
  // Every case starts from spacings 2 and 6 at scale 1. Typing 1 for the smallest spacing halves
  // it, so the largest becomes 3 and the scale 0.5; " 3*4 " is worked out to 12, twice the
  // largest. An unchanged 6 still counts as taken, and an angle leaves the other three alone.
  const Case cases[] = {
      {1004, "2", 4, 12, 2, 0, 1},
      {1002, "1", 1, 3, 0.5, 0, 1},
      {1003, " 3*4 ", 4, 12, 2, 0, 1},
      {1003, "6", 2, 6, 1, 0, 1},
      {1001, "30", 2, 6, 1, 30, 1},
      // refused: the smallest spacing would fall below 10 x the length tolerance.
      {1002, "0", 2, 6, 1, 0, 0},
      {1004, "1e-12", 2, 6, 1, 0, 0},
      // empty or no number: the old value.
      {1004, "", 2, 6, 1, 0, 0},
      {1004, "abc(", 2, 6, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // A new record for each case keeps one case's values out of the next. The angle is not set
    // here, so the cases expecting 0 also check its initial value.
    HATCH_STYLE_EDIT e;
    e.min_spacing = 2, e.max_spacing = 6, e.scale = 1;
    EXPECT_EQ(hatch_style_take(&e, c.box, c.text), c.taken) << c.text;
    EXPECT_NEAR(e.min_spacing, c.min, 1e-12) << c.text;
    EXPECT_NEAR(e.max_spacing, c.max, 1e-12) << c.text;
    EXPECT_NEAR(e.scale, c.scale, 1e-12) << c.text;
    EXPECT_EQ(e.angle, c.angle) << c.text;
    EXPECT_GT(e.min_spacing, tiny);
  }
  EXPECT_EQ(hatch_style_number(2.5), "2.5");
  EXPECT_EQ(hatch_style_number(1.0 / 3), "0.333");
}

TEST_F(HatchDialogTest, TypedValuesComeBackOnOkAndTheEmptyListCannotBeChosen) {
  // No drafting record is made, so there is no pattern to select: that step is refused and
  // journaled, and the script still goes on to the press of 1202.
  script("dialog\nset 1001 30\nset 1004 2\ncheck 1220 1\nselect 1450 0\npress 1202\n");
  double angle = 0, scale = 1;
  std::uint16_t index = 4;
  std::uint8_t flag = 0;
  ASSERT_EQ(hatch_style_dialog(&angle, &scale, &index, &flag), 3);
  // The angle is typed in degrees and handed back in radians: 30 gives pi / 6.
  EXPECT_NEAR(angle, kPi / 6, 1e-12);
  EXPECT_EQ(scale, 2);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(journal_has("step refused (control 1450)"));
}

TEST_F(HatchDialogTest, EscapeAfterAChangeAsksWhetherToKeepIt) {
  struct Case {
    const char* answer;
    int result;
    double scale;
  };
  for (const Case c : {Case{"button 0", 3, 3}, Case{"button 1", 2, 1}}) {
    // The focus leaves box 1004 after the typing and before Escape. The last line answers the
    // question: button 0 keeps scale 3 with result 3, button 1 gives result 2 and the scale stays
    // 1.
    script(std::string("dialog\nset 1004 3\nfocus 1001\nesc\n") + c.answer + "\n");
    double angle = 0, scale = 1;
    std::uint16_t index = 0;
    std::uint8_t flag = 0;
    EXPECT_EQ(hatch_style_dialog(&angle, &scale, &index, &flag), c.result) << c.answer;
    EXPECT_EQ(scale, c.scale) << c.answer;
  }
  // Unchanged, Escape closes at once.
  script("dialog\nesc\n");
  double angle = 0, scale = 1;
  std::uint16_t index = 0;
  std::uint8_t flag = 0;
  EXPECT_EQ(hatch_style_dialog(&angle, &scale, &index, &flag), 2);
}

TEST_F(HatchDialogTest, APatternUnusableAtTheScaleIsRefused) {
  // The flat pattern has spacing 0, which no scale can make usable, so index 1 is refused both as
  // a choice and as the starting pattern.
  patterns({pattern("wide", 5), pattern("flat", 0)});
  // Choosing the flat one keeps the first.
  script("dialog\nselect 1450 1\npress 1202\n");
  double angle = 0, scale = 1;
  std::uint16_t index = 7;  // beyond the list: the first
  std::uint8_t flag = 0;
  ASSERT_EQ(hatch_style_dialog(&angle, &scale, &index, &flag), 3);
  EXPECT_EQ(index, 0);
  // Asked with it, the dialog is not shown.
  index = 1;
  // No script is loaded for this call. The 0 differs from the 3 and 2 of a dialog that was shown,
  // and the caller's index is left as it was.
  EXPECT_EQ(hatch_style_dialog(&angle, &scale, &index, &flag), 0);
  EXPECT_EQ(index, 1);
}

TEST_F(HatchDialogTest, TheSampleDrawsThePatternOrSaysItIsTooDense) {
  plat::RasterSurface s(124, 124);
  const plat::UiRect r{0, 0, 124, 124};
  style_sample_paint(s, r);
  EXPECT_EQ(hatch_sample_paint(s, r, hatch_pattern_default_block(), 0, 1), 1);
  // Lines 5 apart over 70 units: a black row every 5 * 120 / 70 pixels or so.
  int black_rows = 0;
  // One column is enough because the lines are level. Those at 5, 10, up to 65 make 13, and the
  // count holds only if each is one pixel thick.
  for (int y = 2; y < 122; ++y) black_rows += s.pixel(60, y) == 0 ? 1 : 0;
  EXPECT_EQ(black_rows, 13);
  plat::RasterSurface dense(124, 124);
  // Over 70 units a spacing of 0.001 would take about 70000 lines.
  EXPECT_EQ(hatch_sample_paint(dense, r, pattern("fine", 0.001), 0, 1), 0);
}

}  // namespace

// The text command's dialogs played headless: the one-line dialog's line
// with a symbol put in at the caret, its buttons' answers and a style taken
// on the way; its sample fitted into the control with even margins; the
// anchor dialog starting on the point it is given.
#include "ui/dialogs/text_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/raster.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

Step txt_step(Step::Kind kind, int id = 0, std::string text = {}) {
  Step s;
  s.kind = kind, s.id = id, s.text = std::move(text);
  return s;
}

class TextDialogsTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
  }
  void TearDown() override {
    draft_info_free();
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
  static TXTSTRING_RUN run_of(const char* line) {
    TXTSTRING_RUN run;
    std::snprintf(run.line, sizeof run.line, "%s", line);
    run.style = drafting_state.draft_info->text_style;
    run.font = drafting_state.draft_info->text_font;
    return run;
  }
  std::vector<std::uint8_t> font_;
};

TEST_F(TextDialogsTest, TheLineComesBackByEachButtonWithWhatWasPutIn) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int result;
    std::string line;
  };
  const Case cases[] = {
      {"OK", {txt_step(Step::SetText, 1001, "AB"), txt_step(Step::Press, 1)}, 1, "AB"},
      {"a symbol at the caret", {txt_step(Step::SetText, 1001, "AB"), txt_step(Step::Press, 1203), txt_step(Step::Press, 1)}, 1,
       "AB%%c"},
            // The line starts selected: a special text put in replaces it.
      {"a special text then the editor", {txt_step(Step::Press, 1204), txt_step(Step::Press, 1201)}, 1201, "<>"},
      {"the attribute's values", {txt_step(Step::Press, 1202)}, 1202, "CA"},
      {"cancel", {txt_step(Step::SetText, 1001, "x"), txt_step(Step::Press, 2)}, 0, "CA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TXTSTRING_RUN run = run_of("CA");
    run.insert_pick = [](int button, char* out, int size) {
      std::snprintf(out, static_cast<std::size_t>(size), "%s", button == TXTSTRING_SYMBOL ? "%%c" : "<>");
      return 1;
    };
    plat::headless_ui().push_dialog_steps(c.steps);
    EXPECT_EQ(txtstring_dialog_run(&run), c.result);
    EXPECT_EQ(std::string(run.line), c.line);
  }
  // Without choosers the buttons put nothing in; a style chosen is the run's.
  TXTSTRING_RUN run = run_of("A");
  run.style_pick = [](TEXT_STYLE* style, std::int32_t*) {
    style->height = 42;
    return 3;
  };
  plat::headless_ui().push_dialog_steps({txt_step(Step::Press, 1203), txt_step(Step::Press, 1205), txt_step(Step::Press, 1)});
  EXPECT_EQ(txtstring_dialog_run(&run), 1);
  EXPECT_STREQ(run.line, "A");
  EXPECT_EQ(+run.style.height, 42);
}

TEST_F(TextDialogsTest, TheSampleFillsTheControlLessItsMargins) {
  // A wide text and a tall one: each reaches the margins on one axis and is centred on the other.
  struct Case {
    const char* text;
    bool wide;
  };
  const Case cases[] = {{"AAAA", true}, {"\x01" "A\0A\0A\0A\0\x01", false}};
  const plat::UiRect rect{10, 10, 210, 110};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wide ? "wide" : "tall");
    plat::RasterSurface surface(220, 120);
    const TEXT_STYLE style = drafting_state.draft_info->text_style;
    ASSERT_GT(txtstring_sample_paint(surface, rect, c.text, &style, drafting_state.draft_info->text_font), 0);
    int lo_x = 1000, lo_y = 1000, hi_x = -1, hi_y = -1;
    for (int y = 0; y < surface.height(); ++y)
      for (int x = 0; x < surface.width(); ++x)
        if (surface.pixel(x, y) != 0xFFFFFF) {
          lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x);
          lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
        }
    // 5 % of 200 by 100: 10 and 5 pixels on each side, one pixel for rounding.
    const int margin_x = c.wide ? 10 : (200 - (hi_x - lo_x)) / 2, margin_y = c.wide ? (100 - (hi_y - lo_y)) / 2 : 5;
    EXPECT_NEAR(lo_x - rect.left, margin_x, 1.5);
    EXPECT_NEAR(rect.right - hi_x, margin_x, 1.5);
    EXPECT_NEAR(lo_y - rect.top, margin_y, 1.5);
    EXPECT_NEAR(rect.bottom - hi_y, margin_y, 1.5);
  }
  plat::RasterSurface surface(50, 50);
  const TEXT_STYLE style = drafting_state.draft_info->text_style;
  EXPECT_EQ(txtstring_sample_paint(surface, {0, 0, 50, 50}, "", &style, drafting_state.draft_info->text_font), 0);
  EXPECT_EQ(txtstring_sample_paint(surface, {0, 0, 50, 50}, "A", &style, 0), 0);
}

TEST_F(TextDialogsTest, TheAnchorDialogStartsOnItsPoint) {
  struct Case {
    int anchor;
    std::vector<Step> steps;
    int result, after;
  };
  const Case cases[] = {{6, {txt_step(Step::Press, 1)}, 3, 6},
                        {6, {txt_step(Step::Press, 1209), txt_step(Step::Press, 1)}, 3, 8},
                        {0, {txt_step(Step::Press, 1203), txt_step(Step::Press, 2)}, 0, 0}};
  for (const Case& c : cases) {
    int anchor = c.anchor;
    plat::headless_ui().push_dialog_steps(c.steps);
    EXPECT_EQ(txtsnap_dialog_run(&anchor), c.result) << c.anchor;
    EXPECT_EQ(anchor, c.after) << c.anchor;
  }
}

}  // namespace

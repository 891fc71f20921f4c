// The graphic style dialog of a dimension headless: values typed and refused,
// the line mode box with its extra mode, the line and arrowhead switches, the
// keep-changes question on Escape, and the sample of the dimension.
#include "ui/styles/dim_style_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "geom/kernel/mat4.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui_headless.h"
#include "scene/drafting/draft_info.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "testing/headless_boxes.h"

namespace {

// Each test starts from the same record, dim_, and hands a copy of it to the code it tests, so one
// run's results never reach the next. The line numbers in the scripts are control ids: 1202 ends
// the dialog with 3, 1203 with 2.
class DimGraphicDialogTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    // A fatal failure in the base class only returns from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    draft_test::draft_setup(draft_test::test_font());
    if (HasFatalFailure()) return;
    std::memset(&dim_, 0, sizeof dim_);
    dim_.style = drafting_state.draft_settings->dim_styles[0];
    dim_.d = drafting_state.draft_settings->dim;
    MAT4 identity;
    mat4_identity(&identity);
    dim_.frame = identity;
    // ends[0] stays at zero from the memset, so the ends lie 100 apart along x. With a length
    // factor of 1 this gives the sample of 100 that the text dialog test expects.
    dim_.ends[1] = {100, 0, 0};
    dim_.objects[0] = {0, -10, 0};
    dim_.objects[1] = {100, -10, 0};
    dim_.length_factor = 1.0;
    // The length 3 counts the closing zero byte after "<>".
    dim_.style.text_template = draft_set_block(DRAFT_LIST_TEXTS, "<>", 3);
    dim_.style.font = drafting_state.draft_info->dim_font;
    // These fields overwrite what came from the settings, so that the expected numbers below do
    // not depend on the defaults.
    dim_.d.arrow_size = 3;
    dim_.d.ext_gap = 2;
    dim_.d.flags = 0;
    dim_.d.placement = 0;
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped early, so the drafting data may not exist yet.
    if (drafting_state.draft_info) draft_info_free();
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
  static void script(const std::string& text) {
    // The loader answers with an empty string when it accepts the script. The ASSERT leaves only
    // this helper, so the calling test goes on after a failure.
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  ordel_test::HeadlessBoxes boxes_;
  DIM_REC dim_{};
};

TEST_F(DimGraphicDialogTest, BoxesKeepTheOldValueBelowTheirLeast) {
  const struct {
    int box;
    const char* text;
    int taken;
    double value;
  } cases[] = {
      {1001, "0.5", 0, 3},   // an arrow below 1 is refused
      {1001, " 1 ", 1, 1},   {1001, "2*3", 1, 6}, {1001, "", 0, 3}, {1001, "abc", 0, 3},
      {1003, "0", 1, 0},     // 0 is allowed for the extension values
      {1004, "-0.1", 0, 2},  {1004, "0", 1, 0},   {1002, "4.5", 1, 4.5},
  };
  for (const auto& c : cases) {
    DIM_GRAPHIC_EDIT e;
    e.dim = dim_;
    e.dim.d.ext_overshoot = 1.5;
    e.dim.d.arrow_gap = 1;
    // In box order from 1001 to 1004. The four values differ, so a number stored in the wrong
    // field shows up.
    const double before[4] = {3, 1, 1.5, 2};
    EXPECT_EQ(dim_graphic_take(&e, c.box, c.text), c.taken) << c.box << " " << c.text;
    const double after[4] = {e.dim.d.arrow_size, e.dim.d.arrow_gap, e.dim.d.ext_overshoot, e.dim.d.ext_gap};
    // Only the field at index box - 1001 may change: "0" in box 1003 turns index 2 from 1.5 to 0
    // and leaves 3, 1 and 2 alone.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(after[i], i == c.box - 1001 ? c.value : before[i]) << c.box << " " << c.text << " box " << 1001 + i;
    EXPECT_EQ(e.modified != 0, c.taken && c.value != before[c.box - 1001]) << c.text;
  }
  EXPECT_EQ(dim_graphic_number(2.5), "2.5");
}

TEST_F(DimGraphicDialogTest, TheLineModeBoxShowsAnExtraModeAsAFifthItem) {
  DIM_GRAPHIC_EDIT e;
  e.dim = dim_;
  // While the automatic flag is clear the item is the placement plus one, so placement 0 shows as
  // item 1. Item 0 is the automatic mode.
  EXPECT_EQ(dim_graphic_mode_item(e), 1);
  dim_graphic_choose_mode(&e, 2);
  EXPECT_EQ(e.dim.d.placement, 1);
  dim_graphic_choose_mode(&e, 0);
  EXPECT_EQ(dim_graphic_mode_item(e), 0);
  EXPECT_TRUE(e.dim.d.flags & DIM_FLAG_AUTO_TEXT);
  EXPECT_EQ(e.dim.d.placement, 1);  // kept under the automatic mode
  // Through the dialog: mode 4 shows item 4; item 2 stores mode 1, item 4 gives 4 back.
  dim_.d.placement = 4;
  script("dialog\nselect 1450 2\npress 1202\n");
  DIM_REC d = dim_;
  EXPECT_EQ(dim_graphic_style_dialog(&d), 3);
  EXPECT_EQ(d.d.placement, 1);
  // Passing through item 2 first shows that the extra item still knows its mode 4 after another
  // mode was chosen.
  script("dialog\nselect 1450 2\nselect 1450 4\npress 1202\n");
  d = dim_;
  EXPECT_EQ(dim_graphic_style_dialog(&d), 3);
  EXPECT_EQ(d.d.placement, 4);
  EXPECT_FALSE(d.d.flags & DIM_FLAG_AUTO_TEXT);
}

TEST_F(DimGraphicDialogTest, TypedValuesAndSwitchesComeBackOnOkOnly) {
  // 0.5 is refused and leaves the arrow at 3, while 2 and 0 are taken. The flags start at 0, and
  // clearing boxes 1223 and 1225 sets bits 0x1 and 0x4, so a set bit means a part is switched off.
  script(
      "dialog\nset 1001 0.5\nset 1002 2\nset 1003 0\nfocus 1004\n"
      "check 1223 0\ncheck 1225 0\ncheck 1220 1\npress 1202\n");
  DIM_REC d = dim_;
  ASSERT_EQ(dim_graphic_style_dialog(&d), 3);
  EXPECT_EQ(+d.d.arrow_size, 3);
  EXPECT_EQ(+d.d.arrow_gap, 2);
  EXPECT_EQ(+d.d.ext_overshoot, 0);
  EXPECT_EQ(d.d.flags & 0x7, 0x1 | 0x4);
  EXPECT_TRUE(d.d.flags & DIM_FLAG_AUTO_ARROWS);
  // 1203 ends without storing, whatever was typed.
  script("dialog\nset 1001 9\nfocus 1002\ncheck 1224 0\npress 1203\n");
  // d still holds the results of the first run, so it is filled again from dim_.
  d = dim_;
  EXPECT_EQ(dim_graphic_style_dialog(&d), 2);
  EXPECT_EQ(+d.d.arrow_size, 3);
  EXPECT_EQ(+d.d.flags, 0);
}

TEST_F(DimGraphicDialogTest, EscapeAfterAChangeAsksWhetherToKeepIt) {
  // The line after "esc" answers the question: button 0 keeps the 7 and ends like OK, button 1
  // drops it and the arrow stays 3.
  for (const auto& [answer, result, size] : {std::tuple{"button 0", 3, 7.0}, std::tuple{"button 1", 2, 3.0}}) {
    script(std::string("dialog\nset 1001 7\nfocus 1002\nesc\n") + answer + "\n");
    DIM_REC d = dim_;
    EXPECT_EQ(dim_graphic_style_dialog(&d), result) << answer;
    EXPECT_EQ(+d.d.arrow_size, size) << answer;
  }
  // With nothing changed no question comes up, so the script holds no answer for one.
  script("dialog\nesc\n");
  DIM_REC d = dim_;
  EXPECT_EQ(dim_graphic_style_dialog(&d), 2);
}

// The text style button closes the dialog, runs the text dialog on the
// dimension's kind and text group, and opens the graphic dialog again.
TEST_F(DimGraphicDialogTest, TheTextStyleButtonRunsTheTextDialogBetween) {
  // Static because a lambda stored as a plain function pointer cannot capture. It is cleared since
  // it outlives a repeated run of the test.
  static std::vector<int> kinds;
  kinds.clear();
  dim_style_dialog_seams.text_dialog = [](int kind, double sample, DIM_TEXT_STYLE* group) {
    kinds.push_back(kind);
    EXPECT_NEAR(sample, 100, 1e-9);
    group->step = 0.5;
    return 3;
  };
  // The second "dialog" answers the reopened graphic dialog. The 4 typed before 1201 must survive
  // the trip through the text dialog, next to the step of 0.5 set there.
  script("dialog\nset 1001 4\npress 1201\ndialog\npress 1202\n");
  DIM_REC d = dim_;
  EXPECT_EQ(dim_graphic_style_dialog(&d), 3);
  EXPECT_EQ(kinds, std::vector<int>{0});
  EXPECT_EQ(+d.style.step, 0.5);
  EXPECT_EQ(+d.d.arrow_size, 4);
  // TearDown leaves this seam alone, so the test has to empty it itself.
  dim_style_dialog_seams = DIM_STYLE_DIALOG_SEAMS{};
}

}  // namespace

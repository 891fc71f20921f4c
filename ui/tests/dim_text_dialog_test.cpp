// The text style dialog of a dimension headless: the template's lines, the
// rounding step typed or refused, style mode's kinds kept apart, the current
// style changed only when asked, the keep-changes question on Escape, and the
// codes typed by the symbol picker.
#include "ui/styles/dim_text_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "testing/headless_boxes.h"
#include "ui/styles/dim_style_dialog.h"
#include "ui/styles/draft_codes.h"
#include "ui/styles/item_pictures.h"

namespace {

class DimTextDialogTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    draft_test::draft_setup(draft_test::test_font());
  }
  void TearDown() override {
    draft_code_seams = DRAFT_CODE_SEAMS{};
    dim_style_dialog_seams = DIM_STYLE_DIALOG_SEAMS{};
    if (drafting_state.draft_info) draft_info_free();
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  static std::vector<std::string> lines_of(std::int32_t block) { return draft_text_lines(block); }
  static DIM_TEXT_STYLE current(int kind) { return drafting_state.draft_settings->dim_styles[kind]; }
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(DimTextDialogTest, TheTemplateKeepsItsLinesAndLeavesOutTrailingEmptyOnes) {
  struct Case {
    std::vector<std::string> lines;
    std::string bytes;
  };
  const Case cases[] = {
      {{"<>", "", "", ""}, std::string("\x01<>\0\x01", 5)},
      {{"L=<>", "+0.1", "-0.1", ""}, std::string("\x01L=<>\0+0.1\0-0.1\0\x01", 17)},
      {{"", "", "", ""}, std::string("\x01\0\x01", 3)},
      {{"", "", "", "x"}, std::string("\x01\0\0\0x\0\x01", 7)},
  };
  for (const Case& c : cases) {
    const std::string lines[4] = {c.lines[0], c.lines[1], c.lines[2], c.lines[3]};
    const std::string bytes = dim_text_template_bytes(lines);
    EXPECT_EQ(bytes, c.bytes) << c.lines[0];
    const std::int32_t block = draft_set_block(DRAFT_LIST_TEXTS, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    std::string back[4];
    dim_text_template_lines(block, back);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i], c.lines[i]) << c.lines[0] << " " << i;
  }
}

TEST_F(DimTextDialogTest, TheRoundingStepRefusesWhatIsNoPositiveStep) {
  const struct {
    const char* text;
    int taken;
    double step;
  } cases[] = {{"0.5", 1, 0.5}, {" 2/4 ", 1, 0.5}, {"0", 0, 0.1}, {"1e-7", 0, 0.1},
               {"-1", 0, 0.1},  {"abc", 0, 0.1},   {"", 0, 0.1},  {"0.000001", 1, 0.000001}};
  for (const auto& c : cases) {
    DIM_TEXT_EDIT e;
    e.group.step = 0.1;
    EXPECT_EQ(dim_text_take_step(&e, c.text), c.taken) << c.text;
    EXPECT_DOUBLE_EQ(+e.group.step, c.step) << c.text;
    EXPECT_EQ(e.modified, c.taken) << c.text;
  }
  EXPECT_EQ(dim_text_step_text(0.01), "0.010000");
}

// Style mode: lines typed for the linear kind survive a visit to the radius
// kind, and OK writes the four groups into the current style.
TEST_F(DimTextDialogTest, StyleModeKeepsEachKindsLines) {
  const std::int32_t radius_before = current(2).text_template;
  script("dialog\nset 1001 L=<>\nset 1002 +0.1\nselect 1452 2\nselect 1452 0\nselect 1450 0\npress 1202\n");
  EXPECT_EQ(dim_text_style_dialog(DIM_TEXT_STYLE_MODE, 0, nullptr), 3);
  EXPECT_EQ(lines_of(current(0).text_template), (std::vector<std::string>{"L=<>", "+0.1"}));
  EXPECT_EQ(drafting_state.draft_settings->templates[0], current(0).text_template);
  EXPECT_EQ(+current(0).step, 10.0);
  // The radius kind was shown and left as it was.
  EXPECT_EQ(current(2).text_template, radius_before);
  EXPECT_EQ(lines_of(current(2).text_template), (std::vector<std::string>{"R<>"}));
}

// Single mode: the dimension's group changes; the current style's group of
// its kind only with 1220 checked.
TEST_F(DimTextDialogTest, OnlyTheCheckedBoxChangesTheCurrentStyle) {
  for (const int checked : {0, 1}) {
    const std::int32_t style_before = current(2).text_template;
    DIM_TEXT_STYLE group = current(2);
    script("dialog\nset 1001 R=<>\ncheck 1220 " + std::to_string(checked) + "\npress 1202\n");
    EXPECT_EQ(dim_text_style_dialog(2, 12.5, &group), 3);
    EXPECT_EQ(lines_of(group.text_template), (std::vector<std::string>{"R=<>"}));
    if (checked) {
      EXPECT_EQ(current(2).text_template, group.text_template);
    } else {
      EXPECT_EQ(current(2).text_template, style_before);
    }
  }
  // Cancel leaves the group.
  DIM_TEXT_STYLE group = current(0);
  const std::int32_t before = group.text_template;
  script("dialog\nset 1001 x\npress 1203\n");
  EXPECT_EQ(dim_text_style_dialog(0, 1, &group), 2);
  EXPECT_EQ(group.text_template, before);
}

TEST_F(DimTextDialogTest, EscapeAfterAChangeAsksWhetherToKeepIt) {
  for (const auto& [answer, result, text] :
       {std::tuple{"button 0", 3, "A<>"}, std::tuple{"button 1", 2, "<>"}}) {
    DIM_TEXT_STYLE group = current(0);
    script(std::string("dialog\nset 1001 A<>\nfocus 1002\nesc\n") + answer + "\n");
    EXPECT_EQ(dim_text_style_dialog(0, 5, &group), result) << answer;
    EXPECT_EQ(lines_of(group.text_template), (std::vector<std::string>{text})) << answer;
  }
  DIM_TEXT_STYLE group = current(0);
  script("dialog\nesc\n");
  EXPECT_EQ(dim_text_style_dialog(0, 5, &group), 2);
}

// A symbol picked goes in at the caret of the line edited last (the one
// with the focus last), line 1 by default; the graphic dialog's text button reaches this dialog.
TEST_F(DimTextDialogTest, CodesGoInAtTheCaretOfTheLastLine) {
  DIM_TEXT_EDIT e;
  e.lines[0] = "<>";
  dim_text_insert_code(&e, "%%c");
  EXPECT_EQ(e.lines[0], "%%c<>");
  EXPECT_EQ(e.caret_start, 3);
  e.caret_edit = 1002, e.caret_start = 1, e.caret_end = 1;
  e.lines[1] = "+1";
  dim_text_insert_code(&e, "%%p");
  EXPECT_EQ(e.lines[1], "+%%p1");

  item_pictures_install();
  dim_text_dialog_install();
  script("dialog\nset 1001 <>\nfocus 1002\npress 1204\ndialog\nselect 1300 0\npress 1\ndialog\npress 1202\n");
  DIM_TEXT_STYLE group = current(0);
  EXPECT_EQ(dim_style_dialog_seams.text_dialog(0, 10, &group), 3);
  EXPECT_EQ(lines_of(group.text_template), (std::vector<std::string>{"<>", "%%d"}));
}

}  // namespace

// The text report and the text prompt through their entry functions on the
// headless host: a long report saved whole under the proposed name, a save
// that fails reported, the buttons kept centred without the second, and the
// prompt's text and label colours.
#include "ui/dialogs/report_prompt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

// Fills only the kind and the control id, so press(201) is a press of control 201 with the step's
// other members left at their defaults.
Step press(int id) {
  Step s;
  s.kind = Step::Press, s.id = id;
  return s;
}

// Each test swaps process-wide dialog seams and the template finder. gtest builds a new fixture
// per test, so the saved copy and the temporary folder belong to one test alone.
class ReportPromptTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    // The copy comes before report_prompt_install(), otherwise TearDown would put the installed
    // entries back instead of the earlier ones.
    saved_ = dlg_entry_seams;
    report_prompt_install();
  }
  void TearDown() override {
    dlg_entry_seams = saved_;
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
  DLG_ENTRY_SEAMS saved_{};
  // File names are appended to dir_.str() with no separator between them, so the string has to end
  // in one.
  ordel_test::TempFolder dir_{"report_save"};
};

TEST_F(ReportPromptTest, ALongReportIsSavedWholeUnderItsTitle) {
  std::vector<std::string> lines;
  for (int i = 0; i < 5000; ++i) lines.push_back("line " + std::to_string(i) + "\twith a tab");
  const std::string out = dir_.str() + "report.txt";
  // The file choice is queued before the dialog runs, because run and answers happen inside one
  // blocking call: control 201 takes the path and control 1 then ends the dialog with 1.
  plat::headless_ui().push_file_choices({out});
  plat::headless_ui().push_dialog_steps({press(201), press(1)});
  EXPECT_EQ(RunStackedListDialog("Итоги", &lines, "", "<<hide>>"), 1);
  // Binary mode keeps the line ends as they were written, so the comparison with report_text()
  // covers them too.
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), report_text(lines));
  ASSERT_FALSE(plat::headless_ui().file_choices().empty());
  const auto& shown = plat::headless_ui().file_choices().back();
  EXPECT_TRUE(shown.save);
  EXPECT_EQ(shown.initial, report_save_proposal("Итоги"));
  EXPECT_NE(shown.initial.find("Итоги.txt"), std::string::npos);

  // A file that cannot be made is reported and the report stays open.
  static std::vector<std::string> said;
  // The list is static so that the captureless lambda below can reach it, which means it outlives
  // the test body and is emptied before use.
  said.clear();
  const MSG_SEAMS saved_msg = msg_seams;
  const auto saved_mute = msg_state.msg_mute;
  msg_state.msg_mute = 0;
  msg_seams.msg_window_add_line = [](const char* text, int) { said.emplace_back(text); };
  // Nothing creates missing/dir inside the temporary folder, so opening the file for writing
  // fails.
  plat::headless_ui().push_file_choices({dir_.str() + "missing/dir/r.txt"});
  // The second press shows that the dialog outlived the failed save: control 2 still has a dialog
  // to close, and the result is its 0.
  plat::headless_ui().push_dialog_steps({press(201), press(2)});
  EXPECT_EQ(RunStackedListDialog("Итоги", &lines, "", ""), 0);
  msg_seams = saved_msg;
  msg_state.msg_mute = saved_mute;
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("r.txt"), std::string::npos) << said[0];
}

// Does all its work while the dialog is being initialised: lays the buttons out, copies their
// rectangles to the caller's vector and ends the dialog with 1, so the modal run needs no scripted
// steps.
std::intptr_t buttons_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t, void* context) {
  if (message != plat::WM_INITDIALOG) return 0;
  report_buttons(d, "Готово", "<<hide>>");
  auto* out = static_cast<std::vector<plat::UiRect>*>(context);
  // Id 0 stands for the dialog itself, so rects holds control 201, control 1 and then the whole
  // dialog.
  for (int id : {201, 1, 0}) out->push_back(d.rect(id));
  EXPECT_FALSE(d.visible(2));
  EXPECT_EQ(d.text(1), "Готово");
  d.end(1);
  return 1;
}

TEST_F(ReportPromptTest, WithoutTheSecondButtonThePairStaysCentred) {
  std::vector<plat::UiRect> rects;
  ASSERT_EQ(plat::tmpl_host().run_modal(nullptr, "#10017", &buttons_proc, &rects, 0), 1);
  ASSERT_EQ(rects.size(), 3u);
  const int centre = (rects[2].left + rects[2].right) / 2;
  const int pair = (rects[0].left + rects[1].right) / 2;
  // Both centres are integer halves and lose a fraction, so one pixel of difference is allowed:
  // edges 100 and 201 give 150, not 150.5.
  EXPECT_LE(std::abs(pair - centre), 1);
}

TEST_F(ReportPromptTest, TheReportKeepsItsSizeAndPlaceAndStretchesItsTextBox) {
  // A placement left in the options would change the opening size, and the first dialog here must
  // open at the template's.
  opt_clear();
  plat::TmplHost& host = plat::tmpl_host();
  const std::vector<std::string> lines{"one", "two"};
  REPORT_DIALOG first;
  first.lines = &lines;
  plat::TmplDialog* d = host.create_modeless(nullptr, "#10017", &report_dialog_proc, &first, 0);
  ASSERT_NE(d, nullptr);
  const plat::UiRect client = d->rect(0), edit = d->rect(101), ok = d->rect(1);
  // The added 200 and 100 must reach the text box's right and bottom edges in full, while a
  // centred button moves by half the width, 100, and the full height.
  const int w = client.right + 200, h = client.bottom + 100;
  d->move(0, {0, 0, w, h});
  EXPECT_EQ(d->rect(101).right, edit.right + 200);
  EXPECT_EQ(d->rect(101).bottom, edit.bottom + 100);
  EXPECT_EQ(d->rect(101).left, edit.left);
  EXPECT_EQ(d->rect(1).left, ok.left + 100);  // the buttons stay at the bottom centre
  EXPECT_EQ(d->rect(1).top, ok.top + 100);
  host.destroy_modeless(d);
  std::string kept;
  opt_get_string(&kept, "Alternative.Info", "");
  EXPECT_FALSE(kept.empty());

  // A fresh record carries nothing over from the first dialog, so the size can only come from the
  // stored option.
  REPORT_DIALOG again;
  again.lines = &lines;
  d = host.create_modeless(nullptr, "#10017", &report_dialog_proc, &again, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->rect(0).right, w);
  EXPECT_EQ(d->rect(0).bottom, h);
  EXPECT_EQ(d->rect(101).right, edit.right + 200);
  host.destroy_modeless(d);

  // A stored size below the template's opens at the template's.
  opt_set_text("Alternative.Info", "0,1,10,10,20,20");
  REPORT_DIALOG small;
  small.lines = &lines;
  d = host.create_modeless(nullptr, "#10017", &report_dialog_proc, &small, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->rect(0).right, client.right);
  EXPECT_EQ(d->rect(0).bottom, client.bottom);
  host.destroy_modeless(d);
  opt_clear();
}

TEST_F(ReportPromptTest, ThePromptGivesAnyTextOnOkOnly) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    int result;
    const char* text;
  } cases[] = {
      {"a new text", {Step{Step::SetText, 101, 0, "новое"}, press(1)}, 1, "новое"},
      {"the empty text", {Step{Step::SetText, 101, 0, ""}, press(1)}, 1, ""},
      {"cancel keeps the text", {Step{Step::SetText, 101, 0, "x"}, press(2)}, 0, "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plat::headless_ui().push_dialog_steps(c.steps);
    // The buffer is refilled for each case, since the cancel case passes only if "old" is still
    // there afterwards.
    char text[256] = "old";
    EXPECT_EQ(RunGetSmbdDialog("Папка", "Имя папки:", text, 300), c.result);
    EXPECT_STREQ(text, c.text);
  }
}

// An index above the palette part is cut to its last entry, 300 becoming 239, while a negative one
// turns the gradient off; 0 is still a valid index.
TEST_F(ReportPromptTest, LabelColoursAreLimitedToThePalette) {
  const PROMPT_LABEL_COLOURS high = prompt_label_colours(300);
  EXPECT_TRUE(high.gradient);
  EXPECT_EQ(high.index, 239);
  EXPECT_EQ(high.from, 0x00FFFFFFu);
  EXPECT_EQ(high.text, 0u);
  const PROMPT_LABEL_COLOURS none = prompt_label_colours(-1);
  EXPECT_FALSE(none.gradient);
  EXPECT_EQ(none.text, 0u);
  EXPECT_EQ(prompt_label_colours(0).index, 0);
}

}  // namespace

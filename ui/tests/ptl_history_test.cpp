// The prototype library history dialog through its entry function: a path
// chosen, browse asked, OK refused while nothing is chosen, and the names of
// libraries that cannot be read.
#include "ui/dialogs/ptl_history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "platform/files/paths.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

class PtlHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    plat::headless_ui().clear_scripts();
    plat::headless_ui().set_echo_to_stderr(false);
    seams_ = dlg_entry_seams;
    ptl_history_dialog_install();
  }
  void TearDown() override {
    dlg_entry_seams = seams_;
    ptl_history_seams = {};
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
  }
  DLG_ENTRY_SEAMS seams_{};
};

TEST_F(PtlHistory, AnswersTheChosenPathBrowseOrCancel) {
  std::vector<std::string> files = {"/p/kitchen.ptl", "/p/hall.ptl"};
  std::vector<std::string> empty;
  struct Case {
    std::vector<std::string>* list;
    const char* steps;
    int answer;
    const char* out;
  };
  const Case cases[] = {
      {&files, "dialog\nselect 601 1\npress 1\n", 1, "/p/hall.ptl"},
      {&files, "dialog\npress 201\n", 2, "old"},
      // OK without a choice leaves the dialog open: only Cancel or browse end it.
      {&files, "dialog\npress 1\nesc\n", 0, "old"},
      {&empty, "dialog\npress 1\nesc\n", 0, "old"},
      {&empty, "dialog\npress 1\npress 201\n", 2, "old"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(c.steps).empty());
    char out[256] = "old";
    EXPECT_EQ(RunPtlHistoryDialog(out, c.list, 1), c.answer) << c.steps;
    EXPECT_STREQ(out, c.out) << c.steps;
  }
}

TEST_F(PtlHistory, ALibraryWhoseNameCannotBeReadIsListedAsAQuestionMark) {
  EXPECT_EQ(ptl_history_line(1, "/p/a.ptl"), "? -- /p/a.ptl");
  ptl_history_seams.name_of = [](int kind, const std::string& path, std::string* name) {
    if (kind != 0 || path != "/p/db") return false;
    *name = "Kitchens";
    return true;
  };
  EXPECT_EQ(ptl_history_line(0, "/p/db"), "Kitchens -- /p/db");
  EXPECT_EQ(ptl_history_line(1, "/p/db"), "? -- /p/db");
}

}  // namespace

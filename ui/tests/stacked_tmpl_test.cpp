// A stacked dialog on the headless template host played by the answer script
// through its tree: the notification order, the pages' values, Esc inside a
// page, and a dialog whose template is missing.
#include "ui/dialogs/stacked_tmpl.h"

#include <gtest/gtest.h>

#include "platform/ui/ui_headless.h"
#include "ui/tests/stacked_scenario.h"

namespace {

class StackedTmplTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::tmpl_set_finder(stacked_scenario::find_form);
    plat::headless_ui().clear_scripts();
    plat::headless_ui().set_echo_to_stderr(false);
    stacked_scenario::log().clear();
  }
  void TearDown() override {
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
  }
};

TEST_F(StackedTmplTest, TheTreeAndThePagesArePlayedByTheScript) {
  ASSERT_TRUE(plat::headless_ui().load_answer_script(stacked_scenario::kSteps).empty());
  stacked_scenario::LogDialog dialog;
  EXPECT_EQ(dialog.DoModal(), plat::IDOK);
  EXPECT_EQ(stacked_scenario::log(), stacked_scenario::kExpected);
  EXPECT_EQ(dialog.values, stacked_scenario::kValues);
  EXPECT_TRUE(dialog.m_Pages.empty());
  EXPECT_EQ(dialog.window(), nullptr);
}

TEST_F(StackedTmplTest, EscInAPageCancelsTheDialogAndAMissingTemplateGivesMinusOne) {
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nkey 9101 Esc\nset 9101 late\n").empty());
  stacked_scenario::LogDialog dialog;
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  EXPECT_TRUE(dialog.values.empty());
  EXPECT_EQ(stacked_scenario::log().back(), "9003 destroy");

  plat::tmpl_set_finder(nullptr);
  stacked_scenario::log().clear();
  stacked_scenario::LogDialog missing;
  EXPECT_EQ(missing.DoModal(), plat::TMPL_MISSING);
  EXPECT_TRUE(stacked_scenario::log().empty());
}

}  // namespace

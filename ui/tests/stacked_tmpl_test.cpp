// A stacked dialog on the headless template host played by the answer script
// through its tree: the notification order, the pages' values, the shown page
// in the dialog's picture, Esc inside a page, and a dialog whose template is
// missing.
#include "ui/dialogs/stacked_tmpl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/ui/ui_headless.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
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

TEST_F(StackedTmplTest, ThePictureShowsTheShownPageInTheFrameArea) {
  const ordel_test::TempFolder folder("stacked_grab");
  const std::string path = folder.str() + "/dialog.png";
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nselect 701 2\ngrab " + path + "\nesc\n").empty());
  stacked_scenario::LogDialog dialog;
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ordel_test::Picture picture;
  ASSERT_TRUE(ordel_test::picture_from_png_bytes(bytes, picture));
  ASSERT_EQ(picture.width, 420);
  const auto rgb = [&picture](int x, int y) {
    const std::uint8_t* p = &picture.rgba[(std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 4];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  EXPECT_EQ(rgb(185, 22), 0xFFFFFF);  // the edit of page 9003, at the frame's corner plus its own place
  EXPECT_EQ(rgb(400, 100), 0xF0F0F0);  // the dialog's face beside the page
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

// The arrangement pictures headless, answered by scripts: clicks on the
// pictures, OK and Cancel, and what each picture draws.
#include "ui/dialogs/scheme_dlg.h"

#include <gtest/gtest.h>

#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "platform/files/paths.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"

namespace scheme_dlg_test {

class SchemeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
  }
  void TearDown() override {
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(SchemeDialogTest, ClicksAndButtonsChooseTheScheme) {
  const struct {
    const char* steps;
    std::int32_t start, chosen;
  } cases[] = {
      {"dialog\nclick 473 right\npress 2\n", 5, 2},      // a right click ends at once
      {"dialog\nclick 473 left\npress 1\n", 5, 2},       // a left click frames, OK takes it
      {"dialog\nclick 473 left\nclick 480 left\npress 2\n", 5, 5},  // Cancel keeps the start
      {"dialog\nclick 471 left\nesc\n", 7, 7},           // so does Esc
      {"dialog\n", 9, 9},                                // Enter keeps what shows
  };
  for (const auto& c : cases) {
    script(c.steps);
    std::int32_t state = c.start;
    EXPECT_EQ(scheme_dialog_run(&state), 3);
    EXPECT_EQ(state, c.chosen) << c.steps;
  }
}

TEST_F(SchemeDialogTest, EachPictureIsItsFrameAndItsDividers) {
  int count = 0;
  const SCHEME_LINE* one = scheme_lines(0, &count);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(one[0].x1, 5);
  const SCHEME_LINE* four = scheme_lines(9, &count);
  ASSERT_EQ(count, 6);
  EXPECT_EQ(four[5].y1, 95);  // the vertical divider of the four views
  EXPECT_EQ(scheme_lines(2, &count)[4].x1, 50);
  EXPECT_EQ(scheme_lines(10, &count), nullptr);
  EXPECT_EQ(count, 0);
}

}  // namespace scheme_dlg_test

// Property sheets on Qt widgets, offscreen, answered by the scripts of the
// headless tests: a tab click asks the shown page first, and a page that
// refuses to be left keeps its tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "ui/tests/tmplsheet_fixture.h"

namespace {

TEST(TmplSheetQt, APageThatRefusesToBeLeftKeepsItsTab) {
  char name[] = "t";
  char* argv[] = {name, nullptr};
  ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  plat::tmpl_set_finder(&sheet_test::find_form);
  std::vector<std::string> log;
  sheet_test::Page a(901, log), b(902, log);
  uitmpl::TmplSheet sheet("Sheet", 0);
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  ASSERT_TRUE(plat::headless_ui()
                  .load_answer_script("dialog\nset 101 stay\nselect 12320 1\nset 101 ok\nselect 12320 1\npress 1\n")
                  .empty());
  EXPECT_EQ(sheet.DoModal(), plat::IDOK);
  EXPECT_EQ(log, (std::vector<std::string>{"901 made", "901 shown", "901 left", "901 left", "902 made", "902 shown",
                                           "902 left", "901 applied", "902 applied"}));
  plat::tmpl_set_finder(nullptr);
  plat::headless_ui().clear_scripts();
  plat::qtui::ui_stop_qt();
}

}  // namespace

// Property sheets on the headless template host: pages made when first
// shown, a page that refuses to be left keeping its tab, OK applying every
// page made so far, Apply following SetModified, Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/headless_boxes.h"
#include "ui/tests/tmplsheet_fixture.h"

namespace {

using sheet_test::Page;
using sheet_test::find_form;

class TmplSheetTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::tmpl_set_finder(&find_form); }
  void TearDown() override { plat::tmpl_set_finder(nullptr); }
  int Run(const char* steps, int start = 0) {
    EXPECT_TRUE(boxes_.ui().load_answer_script(steps).empty()) << steps;
    uitmpl::TmplSheet sheet("Sheet", start);
    for (Page* p : {&a_, &b_, &c_}) sheet.AddPage(p);
    const int code = sheet.DoModal();
    active_ = sheet.GetActiveIndex();
    return code;
  }

  ordel_test::HeadlessBoxes boxes_;
  std::vector<std::string> log_;
  Page a_{901, log_}, b_{902, log_}, c_{903, log_};
  int active_ = -2;
};

TEST_F(TmplSheetTest, PagesAreMadeWhenFirstShownAndOkAppliesTheMadeOnes) {
  ASSERT_EQ(Run("dialog\nselect 12320 2\npress 1\n"), plat::IDOK);
  EXPECT_EQ(log_, (std::vector<std::string>{"901 made", "901 shown", "901 left", "903 made", "903 shown", "903 left",
                                            "901 applied", "903 applied"}));
}

TEST_F(TmplSheetTest, APageThatRefusesToBeLeftKeepsItsTab) {
  ASSERT_EQ(Run("dialog\nset 101 stay\nselect 12320 1\npress 1\nset 101 ok\nselect 12320 1\npress 2\n"), plat::IDCANCEL);
  EXPECT_EQ(log_, (std::vector<std::string>{"901 made", "901 shown", "901 left", "901 left", "901 left", "902 made",
                                            "902 shown", "901 cancelled", "902 cancelled"}));
}

TEST_F(TmplSheetTest, APageRefusingItsApplyKeepsTheSheetOpenOnIt) {
  // The start page is held to the last page; 901 refuses, the sheet shows it again.
  ASSERT_EQ(Run("dialog\nselect 12320 0\nset 101 refuse\nselect 12320 2\npress 1\npress 2\n", 7), plat::IDCANCEL);
  EXPECT_EQ(log_, (std::vector<std::string>{"903 made", "903 shown", "903 left", "901 made", "901 shown", "901 left",
                                            "903 shown", "903 left", "901 applied", "901 shown", "901 cancelled",
                                            "903 cancelled"}));
  EXPECT_EQ(active_, -1);  // the sheet is gone
}

TEST_F(TmplSheetTest, ApplyFollowsTheChangedMarkAndKeepsTheSheetOpen) {
  boxes_.ui().reset_record();
  ASSERT_EQ(Run("dialog\npress 12321\nset 101 x\npress 12321\npress 12321\nenter\n"), plat::IDOK);
  // The first and the last Apply find the button disabled: refused steps.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), std::string("901 applied")), 2);
}

}  // namespace

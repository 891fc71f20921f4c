// The cutting export's variant dialog answered headless: the second entry,
// the first (preselected) and Esc; the order number dialog likewise.
#include <gtest/gtest.h>

#include <string>

#include "core/msg/tmpl_lookup.h"
#include "furniture/panels/cut2_services.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"

namespace {

class Cut2VariantTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
  }
  // The script and the template finder are set outside the fixture object, so they are taken back
  // here before the base class tears down its part.
  void TearDown() override {
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
};

// Entry 101 is preselected and gives 3, entry 102 gives 2. Checking 102 and then 101 gives 3
// again, so the last choice counts. Esc and button 2 both give 0, even with 102 checked.
TEST_F(Cut2VariantTest, AnswersByEntry) {
  struct Case {
    const char* steps;
    int result;
  } const cases[] = {
      {"check 102 1\npress 1\n", 2},
      {"press 1\n", 3},
      {"check 102 1\ncheck 101 1\npress 1\n", 3},
      {"esc\n", 0},
      {"check 102 1\npress 2\n", 0},
  };
  for (const Case& c : cases) {
    plat::headless_ui().load_answer_script(std::string("dialog\n") + c.steps);
    EXPECT_EQ(CutExportVariant(), c.result) << c.steps;
  }
}

TEST_F(Cut2VariantTest, OrderNumberKeepsNineCharacters) {
  struct Case {
    const char* steps;
    int result;
    const char* order;
  } const cases[] = {
      {"set 101 123456789012\npress 1\n", 3, "123456789"},
      {"set 101 A-17\npress 1\n", 3, "A-17"},
      {"set 101 other\npress 2\n", 2, "A-17"},  // the second button leaves the order as it was
      {"esc\n", 2, "A-17"},
  };
  // The buffer is shared by the cases on purpose: the "A-17" of the second case must survive the
  // cancelled dialogs after it. Twelve bytes hold the nine characters kept and the closing zero.
  char order[12] = "1";
  for (const Case& c : cases) {
    plat::headless_ui().load_answer_script(std::string("dialog\n") + c.steps);
    EXPECT_EQ(AskCuttingOrderNumber(order), c.result) << c.steps;
    EXPECT_STREQ(order, c.order) << c.steps;
  }
}

}  // namespace

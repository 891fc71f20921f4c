// The cutting export's variant dialog answered headless: the second entry,
// the first (preselected) and Esc.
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
  void TearDown() override {
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
};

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

}  // namespace

/*
 * Runs the prsetup command through the macro command loop with typed lines, then loads the direct
 * set to see which paper size was stored, and checks that the keyword marks follow the settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/settings/opt.h"
#include "exchange/print/print_run.h"
#include "frame/commands/cmdreg.h"
#include "macro/tests/macro_test_env.h"

namespace print_setup_cases {

class PrintSetup : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it is tested for here.
    if (HasFatalFailure()) return;
    cmd_set_handler(2022, cmd_prsetup);
  }
  void TearDown() override {
    opt_clear();
    MacroTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    macro_test::Feed feed(lines);
    mac_cmd_loop();
  }
  static PRINT_SETTINGS stored() {
    PRINT_SETTINGS s;
    print_settings_load(PRINT_SET_DIRECT, &s);
    return s;
  }
  // Bit 0 of the state is the mark; an unknown id counts as unmarked.
  static bool checked(std::int32_t id) { return keyword_find(id) && (keyword_find(id)->state & 1); }
};

TEST_F(PrintSetup, OptionsSetTheDirectSettingsAndTheirMarks) {
  PRINT_SETTINGS s = print_settings_defaults(PRINT_SET_DIRECT);
  s.paper_size = 8;
  prsetup_show_checks(s);
  EXPECT_TRUE(checked(17904));
  EXPECT_FALSE(checked(17905));
  s.paper_size = 9;
  prsetup_show_checks(s);
  EXPECT_FALSE(checked(17904));
  EXPECT_TRUE(checked(17905));

  type({"prsetup", "a3", ""});
  EXPECT_EQ(stored().paper_size, 8);
  type({"prsetup", "a4", ""});
  EXPECT_EQ(stored().paper_size, 9);
  EXPECT_FALSE(checked(17905)) << "the marks are cleared at the end";
}

}  // namespace print_setup_cases

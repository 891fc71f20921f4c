// The service commands quit and setname through the command loop, and the
// expression command's error hook.
#include <string>

#include "commands/service.h"
#include "commands/statements.h"
#include "macro/tests/macro_test_env.h"

namespace {

using macro_test::Feed;
using macro_test::MacroTest;

// Command lines are fed to mac_cmd_loop and their effect is read back from macro variables, the
// shown messages and the lines left in the feed; the error hook is called directly. The fixture's
// number gives -1 when a variable yields no number, which keeps that apart from a stored 0.
class ServiceTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    commands_set_handlers();
  }
  double number(const char* name) {
    double x = 0;
    return mac_get_number(mac_lookup_var(name, 1, 0), &x) ? x : -1;
  }
};

TEST_F(ServiceTest, QuitEndsTheLoopAndLeavesTheRestUnread) {
  Feed feed{"x=1", "quit;", "x=2"};
  mac_cmd_loop();
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(number("x"), 1);
  // Only "x=2" is left in the feed.
  EXPECT_EQ(macro_test::g_feed.size(), 1u);
}

TEST_F(ServiceTest, SetnameNamesTheVariableOfTheNextResult) {
  Feed feed{"setname x", "#y"};
  mac_cmd_loop();
  EXPECT_TRUE(shown().empty());
  // #y came last: the next result goes to y, then the output variable is cleared.
  const double seven = 7, eight = 8;
  ASSERT_TRUE(mac_store_output_value(MAC_NUMBER, &seven));
  // The 8 finds no output variable and must not overwrite the 7 in y.
  ASSERT_TRUE(mac_store_output_value(MAC_NUMBER, &eight));
  EXPECT_EQ(number("y"), 7);
  EXPECT_EQ(number("x"), 0);
  Feed bad{"setname 1+1"};
  mac_cmd_loop();
  EXPECT_EQ(shown(), (std::vector<std::string>{macro_test::said(13047)}));
}

TEST_F(ServiceTest, TheExpressionErrorHookKeepsTheFirstError) {
  char buffer[256] = "";
  expression_error_buffer(buffer);
  mac_set_error(MAC_ERR_COUNT_ARG, "poly");
  expression_error_hook(nullptr);
  EXPECT_EQ(std::string(buffer), std::string(txt_load(13035)) + ":poly");
  EXPECT_EQ(app_state.mac_error_code, 0);
  EXPECT_STREQ(app_state.mac_error_detail, "");
  // The buffer still holds the first error, so this one is not written; emptying buffer[0] lets
  // the next in.
  mac_set_error(MAC_ERR_DIV_ZERO, nullptr);
  expression_error_hook(nullptr);
  EXPECT_EQ(std::string(buffer), std::string(txt_load(13035)) + ":poly");
  buffer[0] = '\0';
  expression_error_hook("own text");
  EXPECT_STREQ(buffer, "own text");
  buffer[0] = '\0';
  mac_set_error(MAC_ERR_NONE, nullptr);
  expression_error_hook(nullptr);
  EXPECT_STREQ(buffer, "");
  constexpr int kCodeWithoutText = 33;
  mac_set_error(kCodeWithoutText, nullptr);
  expression_error_hook(nullptr);
  EXPECT_STREQ(buffer, txt_load(13064));
  // The hook must not keep a pointer to this local array after the test returns.
  expression_error_buffer(nullptr);
}

}  // namespace

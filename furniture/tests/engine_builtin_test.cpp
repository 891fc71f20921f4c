// OBEngine over the interpreter's arrays: what it passes to the engine slot,
// what it writes back, and what it refuses.
#include <cstring>
#include <string>

#include "furniture/catalogue/bridge.h"
#include "furniture/catalogue/catmem.h"
#include "furniture/catalogue/engine_builtin.h"
#include "macro/tests/macro_test_env.h"

namespace {

class EngineBuiltinTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    OBdbFunc = catmem_table();
  }
  void TearDown() override {
    OBdbFunc = OBDB_FUNCS{};
    MacroTest::TearDown();
  }
  void run(const std::string& statement) {
    mac_interp.pc = statement.c_str();
    int form = 0;
    ASSERT_TRUE(mac_eval(&form)) << statement;
    mac_pop();
  }
  // OBEngine(command, n, t): its value as text, "<fail>" when it failed.
  std::string engine(double command) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", command);
    return engine(std::string(text));
  }
  std::string engine(const std::string& command) {
    char text[32];
    mac_interp.pc = command.c_str();
    int form = 0;
    if (!mac_eval(&form)) return "<eval>";
    MAC_REF args[3] = {mac_pop(), mac_lookup_array("n", 1), mac_lookup_array("t", 1)};
    const MAC_REF r = ob_engine_builtin(1246, 3, args);
    if (!r) return "<fail>";
    double x = 0;
    mac_get_number(r, &x);
    std::snprintf(text, sizeof text, "%g", x);
    return text;
  }
  std::string value(const std::string& expression) { return macro_test::value_text(expression); }
};

TEST_F(EngineBuiltinTest, AnswersAreWrittenBackOnlyAfterASuccess) {
  ASSERT_TRUE(mac_define_array("n", 3, 0));
  ASSERT_TRUE(mac_define_array("t", 1, 0));
  run("n[1]=30");
  run("n[2]=12");
  run("n[3]=0");
  run("t[1]=\"?\"");
  EXPECT_EQ(engine(2), "0");
  EXPECT_EQ(value("n[3]"), "18");
  EXPECT_EQ(value("t[1]"), "Разность");

  run("n[1]=19.5");
  EXPECT_EQ(engine(1), "-111");
  EXPECT_EQ(value("n[3]"), "18");  // kept
  EXPECT_EQ(value("t[1]"), "Разность");

  OBdbFunc.pEngine = nullptr;
  EXPECT_EQ(engine(2), "-1");
  EXPECT_EQ(value("n[1]"), "19.5");
}

// A command number that is no 32-bit integer is refused, never converted.
TEST_F(EngineBuiltinTest, CommandsBeyondIntegersAreRefused) {
  ASSERT_TRUE(mac_define_array("n", 3, 0));
  ASSERT_TRUE(mac_define_array("t", 1, 0));
  run("t[1]=\"?\"");
  EXPECT_EQ(engine("4000000000"), "<fail>");
  EXPECT_EQ(engine("-4000000000"), "<fail>");
  EXPECT_EQ(engine("2.7"), "0");  // the whole part: the difference
}

TEST_F(EngineBuiltinTest, EveryElementGoesAndOtherTypesAreRefused) {
  ASSERT_TRUE(mac_define_array("n", 2, 0));
  ASSERT_TRUE(mac_define_array("t", 1, 0));
  run("n[1]=30");
  run("n[2]=12");
  EXPECT_EQ(engine(2), "<fail>");  // t[1] holds the number 0 an array starts with
  run("t[1]=\"?\"");
  EXPECT_EQ(engine(2), "-12");  // two numbers reach the engine
  run("n[2]=\"x\"");
  EXPECT_EQ(engine(2), "<fail>");
  EXPECT_EQ(value("t[1]"), "?");
}

}  // namespace

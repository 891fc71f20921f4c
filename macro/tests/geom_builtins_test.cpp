// The geometry built-ins: vectors, coordinate modes, object geometry, the
// fillet, grid shares, body tests and the arc approximation of paths.
#include <gtest/gtest.h>

#include <string>

#include "macro/geom_builtins.h"
#include "macro/tests/macro_test_env.h"

namespace {

using macro_test::value_text;

class GeomVectorTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    mac_geom_builtins_install();
    for (const char* name : {"a", "b", "o"}) ASSERT_TRUE(mac_define_array(name, 3, 0));
    ASSERT_TRUE(mac_define_array("two", 2, 0));
  }
  // Sets an array's three elements.
  static void put(const char* name, double x, double y, double z) {
    char text[160];
    std::snprintf(text, sizeof text, "%s[1]=%.17g", name, x);
    ASSERT_NE(value_text(text).rfind("<error", 0), 0u);
    std::snprintf(text, sizeof text, "%s[2]=%.17g", name, y);
    ASSERT_NE(value_text(text).rfind("<error", 0), 0u);
    std::snprintf(text, sizeof text, "%s[3]=%.17g", name, z);
    ASSERT_NE(value_text(text).rfind("<error", 0), 0u);
  }
  static std::string triple(const char* name) {
    const std::string n = name;
    return value_text(n + "[1]") + " " + value_text(n + "[2]") + " " + value_text(n + "[3]");
  }
};

TEST_F(GeomVectorTest, ArithmeticOfThreeElementArrays) {
  put("a", 1, 2, 3);
  put("b", 4, -5, 6);
  const struct {
    const char* expression;
    const char* value;
    const char* out;  // o afterwards, null: not looked at
  } cases[] = {
      {"addv(a,b,o)", "1", "5 -3 9"},
      {"subv(a,b,o)", "1", "-3 7 -3"},
      {"vectorv(a,b,o)", "1", "27 6 -13"},
      {"scalarv(a,b)", "12", nullptr},
      {"pntdist(a,a)", "0", nullptr},
      {"addv(a,two,o)", "<error 29>", nullptr},  // a point needs three elements
      {"scalarv(a,1)", "<error 8>", nullptr},
  };
  for (const auto& k : cases) {
    put("o", 0, 0, 0);
    EXPECT_EQ(value_text(k.expression), k.value) << k.expression;
    if (k.out) {
      EXPECT_EQ(triple("o"), k.out) << k.expression;
    }
  }
  // The output may be an input.
  EXPECT_EQ(value_text("addv(a,a,a)"), "1");
  EXPECT_EQ(triple("a"), "2 4 6");
}

TEST_F(GeomVectorTest, NormalisingInPlace) {
  put("a", 3, 0, 4);
  EXPECT_EQ(value_text("normalv(a)"), "1");
  EXPECT_EQ(triple("a"), "0.6 0 0.8");
  put("a", 0, 0, 0);
  EXPECT_EQ(value_text("normalv(a)"), "0");
  EXPECT_EQ(triple("a"), "0 0 0");
  put("a", 1e-306, 0, 0);  // too short for a direction: set to zero
  EXPECT_EQ(value_text("normalv(a)"), "0");
  EXPECT_EQ(triple("a"), "0 0 0");
}

}  // namespace

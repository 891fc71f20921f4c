// CalcBay: layouts written back into the argument variables, and the checks
// that refuse a layout before anything is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "macro/calc_bay.h"
#include "macro/value.h"
#include "macro/tests/macro_test_env.h"

namespace {

using macro_test::said;
using macro_test::value_text;

class CalcBayTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    mac_calc_bay_install();
  }
  // Elements (kind, value, position): the variables v1, p1, ... are set to
  // value and position (-1 for the position of kinds 1 and 3), then the call
  // runs; its value, then "sizes@positions" of every element.
  static std::string bay(int mode, double total, const std::vector<std::vector<double>>& elements,
                         int extra_arguments = 0) {
    std::string call = "CalcBay(" + std::to_string(mode) + "," + num(total) + "," +
                       std::to_string(elements.size());
    for (std::size_t k = 0; k < elements.size(); ++k) {
      const std::string v = "v" + std::to_string(k + 1), p = "p" + std::to_string(k + 1);
      value_text(v + "=" + num(elements[k][1]));
      value_text(p + "=" + num(elements[k].size() > 2 ? elements[k][2] : -1));
      call += "," + num(elements[k][0]) + "," + v + "," + p;
    }
    for (int k = 0; k < extra_arguments; ++k) call += ",0";
    std::string out = value_text(call + ")") + ":";
    for (std::size_t k = 0; k < elements.size(); ++k)
      out += " " + value_text("v" + std::to_string(k + 1)) + "@" + value_text("p" + std::to_string(k + 1));
    return out;
  }
  static std::string num(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
  }
  static std::string text(int id, int element, double a, double b) {
    char t[256];
    std::snprintf(t, sizeof t, txt_load(id), element, a, b);
    return t;
  }
};

TEST_F(CalcBayTest, LayoutsFromEitherEnd) {
  const struct {
    int mode;
    std::vector<std::vector<double>> elements;
    const char* result;
  } cases[] = {
      {0, {{1, 200}, {3, 1}, {3, 3}}, "1: 200@0 200@200 600@400"},
      {1, {{1, 200}, {3, 1}, {3, 3}}, "1: 200@800 200@600 600@0"},
      {0, {{3, 1}, {2, 100, 300}, {3, 1}}, "1: 300@0 100@300 600@400"},
      {1, {{3, 1}, {2, 100, 300}, {3, 1}}, "1: 600@400 100@300 300@0"},
      // A gap after a fixed element before an anchor is not checked, and what
      // follows the anchor starts where the anchor ends, never over it.
      {0, {{2, 100, 0}, {1, 100}, {2, 100, 300}, {3, 1}}, "1: 100@0 100@100 100@300 600@400"},
      {0, {{1, 100}, {2, 100, 300}, {1, 600}}, "1: 100@0 100@300 600@400"},
      {1, {{1, 100}, {2, 100, 600}, {1, 600}}, "1: 100@900 100@600 600@0"},
  };
  for (const auto& c : cases) EXPECT_EQ(bay(c.mode, 1000, c.elements), c.result) << c.result;
}

TEST_F(CalcBayTest, RefusedLayoutsWriteNothing) {
  shown();
  // An anchor right after another that leaves a gap with nothing to stretch.
  EXPECT_EQ(bay(0, 1000, {{2, 100, 0}, {2, 100, 300}}), "0: 100@0 100@300");
  EXPECT_EQ(shown(), std::vector<std::string>{text(5948, 2, 100, 300)});
  // Fixed elements longer than the room before the anchor, and a stretched
  // element left with less than 36.
  EXPECT_EQ(bay(0, 1000, {{1, 600}, {3, 1}, {2, 100, 300}}), "0: 600@-1 1@-1 100@300");
  EXPECT_EQ(shown(), std::vector<std::string>{text(5948, 1, -300, 0)});
  EXPECT_EQ(bay(0, 1000, {{1, 280}, {3, 1}, {2, 100, 300}}), "0: 280@-1 1@-1 100@300");
  EXPECT_EQ(shown(), std::vector<std::string>{text(5948, 2, 20, 36)});
  // Not closing at the end.
  EXPECT_EQ(bay(0, 1000, {{2, 100, 0}}).substr(0, 2), "0:");
}

// A member that cannot take its value fails the call before anything is
// written: the elements before it keep what they held.
TEST_F(CalcBayTest, AMemberThatCannotBeWrittenWritesNone) {
  value_text("v1=200");
  value_text("p1=-1");
  value_text("v2=1");
  const double numbers[] = {0, 1000, 2, 1, 3};
  MAC_REF refs[5];
  for (int k = 0; k < 5; ++k) refs[k] = mac_number_result(numbers[k]);
  // No variable lies behind this reference.
  const MAC_REF nowhere = (100000 + 1) * 8 + MAC_KIND_GLOBAL;
  MAC_REF args[] = {refs[0], refs[1], refs[2], refs[3], mac_lookup_var("v1", 0, 0), mac_lookup_var("p1", 0, 0),
                    refs[4], mac_lookup_var("v2", 0, 0), nowhere};
  EXPECT_EQ(calc_bay_builtin(473, 9, args), 0);
  EXPECT_EQ(value_text("v1"), "200");
  EXPECT_EQ(value_text("p1"), "-1");
  EXPECT_EQ(value_text("v2"), "1");
}

TEST_F(CalcBayTest, BadInputFailsTheCall) {
  shown();
  EXPECT_EQ(bay(0, 1000, {{1, 35}, {3, 1}}), "<error 0>: 35@-1 1@-1");
  EXPECT_EQ(shown(), std::vector<std::string>{text(5949, 1, 35, 36)});
  EXPECT_EQ(bay(0, 1000, {{1, 200}, {3, 1}}, 2), "<error 0>: 200@-1 1@-1");  // n 2 with eight arguments
  EXPECT_EQ(shown(), std::vector<std::string>{said(13044, "CalcBay")});
  EXPECT_EQ(bay(0, 1000, {{4, 200}, {3, 1}}), "<error 0>: 200@-1 1@-1");
  EXPECT_EQ(shown(), std::vector<std::string>{said(5947, "4")});
  EXPECT_EQ(bay(0, 1000, {{2, 100, 950}, {3, 1}}), "<error 0>: 100@950 1@-1");
  EXPECT_EQ(shown(), std::vector<std::string>{text(5951, 1, 950, 900)});
  EXPECT_EQ(bay(0, 1000, {{3, 0}, {3, 1}}), "<error 0>: 0@-1 1@-1");
  char weight[256];
  std::snprintf(weight, sizeof weight, txt_load(5950), 1, 0.0);
  EXPECT_EQ(shown(), std::vector<std::string>{weight});
  EXPECT_EQ(value_text("CalcBay(0,1000,0,1,2,3)"), "<error 0>");
  EXPECT_EQ(shown(), std::vector<std::string>{said(5946)});
}

}  // namespace

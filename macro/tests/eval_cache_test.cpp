// Expressions met again run from their kept parse: whatever the text, the
// answer, the form, the error, where pc and the end stop, and what the
// expression assigned are those of parsing it from its text.
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "macro/tests/macro_test_env.h"

namespace {

using macro_test::MacroTest;

// What one evaluation gave and left behind.
struct Outcome {
  int ok = 0;
  int form = -1;
  int error = 0;
  std::string detail;
  long pc = 0, end = 0;
  std::string value;      // tag and data of the result
  std::string variables;  // the values of x, y, s and the elements of v afterwards

  bool operator==(const Outcome&) const = default;
};

std::string describe(const Outcome& o) {
  return "ok " + std::to_string(o.ok) + " form " + std::to_string(o.form) + " error " + std::to_string(o.error) +
         " '" + o.detail + "' pc " + std::to_string(o.pc) + " end " + std::to_string(o.end) + " value [" + o.value +
         "] variables [" + o.variables + "]";
}

class EvalCacheTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(mac_define_array("v", 5, 0));
    ASSERT_TRUE(mac_define_array("m", 2, 3));
  }

  // The same variables before every evaluation, set by parsing.
  static void set_variables() {
    for (const char* text : {"x=3", "y=0", "s=\"ab\"", "v[1]=1", "v[2]=2", "v[3]=0", "v[4]=4", "v[5]=5",
                             "m[2,3]=6"}) {
      mac_interp.pc = text;
      int form = 0;
      ASSERT_TRUE(mac_eval_parsed(&form)) << text;
    }
  }

  static std::string data_of(MAC_REF ref) {
    std::uint8_t tag = 0;
    std::int32_t size = 0;
    char data[512] = {};
    if (!mac_peek(ref, &tag, &size, data, sizeof data)) return "unreadable";
    return std::to_string(tag) + ":" + std::string(data, static_cast<std::size_t>(std::min<std::int32_t>(size, 512)));
  }

  static std::string variables() {
    std::string out;
    for (const char* name : {"x", "y", "s", "z"}) {
      const MAC_REF ref = mac_lookup_var(name, 1, 0);
      out += std::string(name) + "=" + (ref ? data_of(ref) : "none") + ";";
    }
    for (int i = 1; i <= 5; ++i) {
      MAC_ARRAY a{};
      std::uint8_t tag = 0;
      std::int32_t size = 0;
      const MAC_REF v = mac_lookup_var("v", 1, 0);
      if (v && mac_peek(v, &tag, &size, &a, sizeof a)) out += data_of(mac_array_elem_ptr(a, i, 0)) + ";";
    }
    return out;
  }

  static Outcome run(const std::string& text, bool parsed) {
    set_variables();
    Outcome o;
    mac_interp.pc = text.c_str();
    mac_interp.expression_end = nullptr;
    o.ok = parsed ? mac_eval_parsed(&o.form) : mac_eval(&o.form);
    o.error = app_state.mac_error_code;
    o.detail = app_state.mac_error_detail;
    o.pc = mac_interp.pc - text.c_str();
    o.end = mac_interp.expression_end ? mac_interp.expression_end - text.c_str() : -1;
    if (o.ok) o.value = data_of(mac_pop());
    if (!o.ok) o.form = -1;
    o.variables = variables();
    return o;
  }

  // Parsed, then three times through the cache: met first, parsed and kept, kept.
  static void expect_same(const std::string& text) {
    const Outcome expected = run(text, true);
    for (int pass = 0; pass < 3; ++pass) {
      const Outcome got = run(text, false);
      ASSERT_EQ(got, expected) << "'" << text << "' pass " << pass << "\n  cached: " << describe(got)
                               << "\n  parsed: " << describe(expected);
    }
  }
};

TEST_F(EvalCacheTest, KeptParsesAnswerAsParsingOnTheEdgeCases) {
  const char* const cases[] = {
      // Values, precedence, forms.
      "1+2*3", "-x", "!x", "+x", "(x+1)*2", "2-3-4", "=x+1", "x=", "y=x=5", "=y=2", "y=x=", "x==3", "s+2", "2*s",
      "\"a\\\"b\"", "s<\"b\"", ".5+1e3", "12.34.5",
      // Where the expression ends: blanks, commas, semicolons, the end.
      "x+1 rest", "x,y", "x;y", "x=1,2", "abs(x) 7", "",
      // iif: the branch taken, the one skipped, nested, errors.
      "iif(x>2,10,1/0)", "iif(y,1/0,20)", "iif(x,iif(y,1,2),3)", "iif(0,iif(1,2),7)", "iif(1,2)", "iif(s,1,2)",
      "iif(1,y=4,y=5)+y", "iif(x,1,2", "iif(,1,2)", "iif(0.5,1/0,3)", "iif(-1.5,2,1/0)", "iif(1,v,2)",
      "iif(0,1,v)", "iif(0,v,2)",
      // Calls and arrays.
      "abs(-x)", "pow(2,x)+len(s)", "ABS(1)+Abs(2)", "nosuch(1)", "abs()", "abs(1,)", "abs(1,2)", "v[2]+m[2,3]",
      "v[x]=9", "v[6]", "v[1,1]", "m[2]", "w[1]", "v=1", "y=v", "v[v[2]]", "sqrt(-1)", "1/0",
      // Names unset, too long, bad characters; texts open or too long.
      "z+1", "z", "abcdefghijklmn", "x+\"abc", "2&3", ")", "2+", "x y", "#", "x=)",
  };
  for (const char* text : cases) expect_same(text);
  expect_same("\"" + std::string(256, 'a') + "\"");
  expect_same("s+253");
}

// Random expressions of the language's operands, operators, calls and iif, some of them broken.
TEST_F(EvalCacheTest, KeptParsesAnswerAsParsingOnRandomTexts) {
  std::mt19937 random(87);
  const std::vector<std::string> operands = {"x", "y", "z", "s", "1", "0", "2.5", "\"t\"", "v[2]", "m[1,2]", "v[x]",
                                             "abs(-1)", "len(s)", "pow(x,2)", "(x)", "-x", "!y"};
  const std::vector<std::string> operators = {"+", "-", "*", "/", "==", "!=", "<", ">", "<=", ">=", "&&", "||"};
  auto pick = [&random](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  std::function<std::string(int)> expression = [&](int depth) -> std::string {
    const unsigned kind = depth > 3 ? 0 : random() % 6;
    switch (kind) {
      case 1: return expression(depth + 1) + pick(operators) + expression(depth + 1);
      case 2: return "iif(" + expression(depth + 1) + "," + expression(depth + 1) + "," + expression(depth + 1) + ")";
      case 3: return "(" + expression(depth + 1) + ")";
      case 4: return "y=" + expression(depth + 1);
      default: return pick(operands);
    }
  };
  for (int k = 0; k < 600; ++k) {
    std::string text = expression(0);
    // A third of them broken: a character dropped, doubled or put in.
    if (k % 3 == 0 && !text.empty()) {
      const std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text.erase(at, 1); break;
        case 1: text.insert(at, 1, text[at]); break;
        default: text.insert(at, 1, ",;) ="[random() % 6]); break;
      }
    }
    expect_same(text);
    if (HasFatalFailure()) return;
  }
}

// What ends an expression is part of what a kept parse was made under, also
// for a text met again where it lay.
TEST_F(EvalCacheTest, AnExpressionKeptUnderOneTerminatorIsParsedAgainUnderAnother) {
  const auto standard = mac_interp.is_terminator;
  const std::string text = "x+1 2";
  for (int pass = 0; pass < 3; ++pass) {
    mac_interp.is_terminator = standard;
    expect_same(text);
    mac_interp.is_terminator = nullptr;
    expect_same(text);
  }
  // The same text at another address, kept under the first terminator, is
  // parsed again once the other terminator has remade their shared parse.
  const std::string other = text;
  mac_interp.is_terminator = standard;
  expect_same(text);
  expect_same(other);
  mac_interp.is_terminator = nullptr;
  expect_same(text);
  mac_interp.is_terminator = standard;
  expect_same(other);
  mac_interp.is_terminator = standard;
}

// A built-in found by name is found again once its index is made anew.
TEST_F(EvalCacheTest, KeptCallsFollowTheBuiltInIndex) {
  expect_same("abs(-x)+len(s)");
  ASSERT_TRUE(mac_builtin_sort_index());
  expect_same("abs(-x)+len(s)");
  mac_builtins_free();
  expect_same("abs(-x)+len(s)");
}

}  // namespace

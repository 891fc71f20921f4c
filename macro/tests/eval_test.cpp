// The evaluator: results and forms of whole expressions, where an expression
// ends, iif, calls and indexing, and the bottom-up check parser.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/text/typedval.h"
#include "macro/tests/macro_test_env.h"
#include "platform/gridkit/db/adoseams.h"
#include "platform/text/numfmt.h"

namespace {

using macro_test::MacroTest;

// Feeds expression texts to the macro interpreter and compares the popped value, the form, the
// stopping place or the error code with literal expectations. The fixture's helpers point
// mac_interp.pc at the text, call mac_eval and turn the outcome into something comparable; other
// tests call the typed, check-parser and grid entry points directly. Variables and arrays live in
// the interpreter, so within a test an expression may read what an earlier one assigned, and the
// order of such cases matters. Flags such as check_only and bracket_mode are shared in the same
// way and have to be put back before an ordinary evaluation follows.
class EvalTest : public MacroTest {
 protected:
  // The expression's value as a number; NaN with the error code on failure.
  double number(const char* text, int* form = nullptr) {
    mac_interp.pc = text;
    int f = 0;
    // Failure shows as -1e300, a number that none of the cases expects, so a comparison fails
    // without a separate success check. The same number stands for a result that cannot be read as
    // a number.
    if (!mac_eval(&f)) return -1e300;
    if (form) *form = f;
    double x = 0;
    return mac_get_number(mac_pop(), &x) ? x : -1e300;
  }
  std::string text(const char* expression) {
    mac_interp.pc = expression;
    int f = 0;
    char out[256] = "";
    // The pop is reached only after a successful evaluation, since a failed one has no result to
    // take. Failures become text with their code, so one string comparison covers both outcomes.
    if (!mac_eval(&f) || !mac_get_string_arg(mac_pop(), out))
      return "<error " + std::to_string(app_state.mac_error_code) + ">";
    return out;
  }
  int error(const char* text) {
    mac_interp.pc = text;
    int f = 0;
    const int ok = mac_eval(&f);
    return ok ? 0 : app_state.mac_error_code;
  }
};

TEST_F(EvalTest, ArithmeticFollowsPrecedence) {
  // The rows run in order on shared variables: a=2 leaves the 2 that a--a reads as 2-(-2), giving
  // 4. Equal operators group from the left, so 2-3-4 is (2-3)-4 = -5; grouping from the right
  // would give 3.
  const struct {
    const char* text;
    double value;
  } cases[] = {{"2+3*4", 14}, {"(2+3)*4", 20}, {"-2*3", -6}, {"!0", 1}, {"1<2&&2<3", 1}, {"7/2", 3.5},
               {"2-3-4", -5}, {"a=2", 2},   {"a--a", 4},  {"!1||0", 0}, {"3>=3", 1}, {"\"ab\"<\"b\"", 1},
               {"1e3+.5", 1000.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(number(c.text), c.value) << c.text;
}

// Number texts of every shape the lexer reads give what the C library's
// conversion gives, to the last bit.
TEST_F(EvalTest, NumberTextsReadAsTheCLibraryReadsThem) {
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(5);
  std::vector<std::string> texts = {"0.1", "0.37", ".5", "1.", "123456789012345.", "0.000000000000001",
                                    "99999999999999.9", "1234567890123456.5", "0.30000000000000004", "7",
                                    "123456789", "1.5e3", "2.5E-2", "12.34.5"};
  for (int k = 0; k < 4000; ++k) {
    std::string t;
    // Up to 9 digits before the point and up to 17 after it go beyond what a double can hold
    // exactly, which puts the rounding to the test. Either side may be empty, but a lone point is
    // dropped below.
    const int whole = static_cast<int>(random() % 10), fraction = static_cast<int>(random() % 18);
    for (int i = 0; i < whole; ++i) t += static_cast<char>('0' + random() % 10);
    t += '.';
    for (int i = 0; i < fraction; ++i) t += static_cast<char>('0' + random() % 10);
    if (whole + fraction > 0) texts.push_back(t);
  }
  for (const std::string& t : texts) {
    // The operator makes the lexer find the number's end inside a longer text, and adding 0 leaves
    // the value as it was read.
    const std::string expression = t + "+0";
    const char* number_end = t.c_str();
    const double expected = plat::c_strtod(t.c_str(), const_cast<char**>(&number_end));
    if (*number_end) continue;  // not one number ("12.34.5")
    // Exact equality is meant here; EXPECT_DOUBLE_EQ would let a difference of a few last bits
    // pass.
    ASSERT_EQ(number(expression.c_str()), expected) << t;
  }
  // The loop skips this text because the C conversion stops at the second point. The evaluator
  // must refuse it whole, not answer 12.34.
  EXPECT_EQ(error("12.34.5"), MAC_ERR_SYNTAX);
}

TEST_F(EvalTest, FormsTellAssignmentsNamesAndShows) {
  int form = -1;
  // Assignment groups from the right, so both b and a become 3; the following lines read them.
  EXPECT_DOUBLE_EQ(number("a=b=3", &form), 3);
  EXPECT_EQ(form, MAC_FORM_ASSIGN);
  EXPECT_DOUBLE_EQ(number("b", &form), 3);
  EXPECT_EQ(form, MAC_FORM_PLAIN);
  // With nothing after the sign, the variable's present value is the answer and it stays assigned:
  // the next expression still gets 3*2 = 6.
  EXPECT_DOUBLE_EQ(number("a=", &form), 3);
  EXPECT_EQ(form, MAC_FORM_NAMED);
  EXPECT_DOUBLE_EQ(number("=a*2", &form), 6);
  EXPECT_EQ(form, MAC_FORM_SHOW);
}

TEST_F(EvalTest, ABlankEndsAnExpression) {
  // The offset goes in as the place to start and comes back as the place where the expression
  // ended. It therefore has to be set to 0 again before the second text.
  std::int16_t at = 0;
  MAC_ANSWER_HEAD head{};
  std::int32_t size = 0;
  double x = 0;
  const char* line = "1 + 2";
  ASSERT_TRUE(mac_eval_typed(line, &at, 0, 0, &head, &size, &x, sizeof x));
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_STREQ(line + at, " + 2");
  EXPECT_EQ(error("1<"), 3);  // "1< =2": the blank leaves < without its right operand
  at = 0;
  const char* list = "3,4";
  ASSERT_TRUE(mac_eval_typed(list, &at, 0, 0, &head, &size, &x, sizeof x));
  EXPECT_STREQ(list + at, ",4");
}

// A condition or value stored as text is one expression: blanks beside its
// operators do not end it early, and one that still reads only in part fails.
TEST_F(EvalTest, AStoredExpressionIsReadWhole) {
  ASSERT_DOUBLE_EQ(number("w=1500"), 1500);
  // Kind 5 is a numeric answer and 6 a text. With w at 1500, the third row compares 1000 >= 1000
  // before joining with 1, and the fourth gives 1501*2 = 3002. Blanks inside quotes are kept,
  // while two operands with only a blank between them are refused.
  const struct {
    const char* source;
    int kind;  // 0: refused
    double value;
    const char* text;
  } cases[] = {{"W > 1000", 5, 1, ""},           {" W>2000 ", 5, 0, ""},        {"w - 500 >= 1000 && 1", 5, 1, ""},
               {"( w + 1 ) * 2", 5, 3002, ""},    {"\"a  b\" + \" c\"", 6, 0, "a  b c"},
               {"1 2", 0, 0, ""},                {"w 1", 0, 0, ""}};
  for (const auto& c : cases) {
    double value = -1;
    std::string text, message;
    EXPECT_EQ(value_from_text_typed(&value, text, c.source, 0, nullptr, &message), c.kind) << c.source;
    if (c.kind == 5) {
      EXPECT_EQ(value, c.value) << c.source;
    }
    if (c.kind == 6) {
      EXPECT_EQ(text, c.text) << c.source;
    }
    if (!c.kind) {
      EXPECT_FALSE(message.empty()) << c.source;
    }
    // A refusal is told through the message alone; the interpreter's error code must be clear
    // afterwards, also for the refused rows.
    EXPECT_EQ(app_state.mac_error_code, MAC_ERR_NONE) << c.source;
  }
}

TEST_F(EvalTest, IifComputesOnlyTheChosenArgument) {
  EXPECT_DOUBLE_EQ(number("iif(1,5,1/0)"), 5);
  EXPECT_DOUBLE_EQ(number("iif(0,1/0,6)"), 6);
  // The skipped argument is itself an iif with commas and a division by zero. Its commas must not
  // be taken for those of the outer call, or 7 would not be found as the third argument.
  EXPECT_DOUBLE_EQ(number("iif(0,iif(1,1/0,2),7)"), 7);
  EXPECT_EQ(error("iif(1,2)"), 16);
  EXPECT_STREQ(app_state.mac_error_detail, "iif");
  EXPECT_EQ(error("iif(\"x\",1,2)"), 8);
  // The detail shows the place of the bad argument within the call, here the condition.
  EXPECT_STREQ(app_state.mac_error_detail, "iif(Error,,)");
}

TEST_F(EvalTest, ErrorsOfTheExpressionText) {
  // An empty place between commas or before the bracket is a syntax error, 3, whereas abs() is
  // well formed but short of an argument, 16.
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"abs(1,)", 3},   {"abs(1,,2)", 3},   {"nosuch(1)", 15}, {"\"abc", 20},     {"abcdefghijklm", 5},
      {"1/0", 13},      {"undefined1+1", 12}, {")", 3},        {"2+", 3},         {"sqrt(-1)", 17},
      {"pow(-8,1/3)", 18}, {"ln(0)", 14},   {"2&3", 3},        {"x[1]", 22},      {"abs()", 16},
  };
  for (const auto& c : cases) EXPECT_EQ(error(c.text), c.code) << c.text;
  // Run again because the loop has evaluated other failing texts since, and the detail checked
  // next has to belong to this one.
  EXPECT_EQ(error("nosuch(1)"), 15);
  EXPECT_STREQ(app_state.mac_error_detail, "nosuch");
  // The two lengths sit on either side of the limit: 255 characters are accepted and 256 refused.
  const std::string long_string = "\"" + std::string(256, 'a') + "\"";
  EXPECT_EQ(error(long_string.c_str()), 21);
  const std::string fits = "\"" + std::string(255, 'a') + "\"";
  EXPECT_EQ(error(fits.c_str()), 0);
}

TEST_F(EvalTest, StringOperatorsPadCutAndRepeat) {
  // The side of the number decides which end of the text changes. After the text it pads or cuts
  // the right end, before it the left; cutting more than there is gives an empty text.
  EXPECT_EQ(text("\"ab\"+2"), "ab  ");
  EXPECT_EQ(text("2*\"ab\""), "abab");
  EXPECT_EQ(text("\"abc\"-1"), "ab");
  EXPECT_EQ(text("\"abc\"-5"), "");
  EXPECT_EQ(text("2+\"abc\""), "  abc");
  EXPECT_EQ(text("-1+\"abc\""), "bc");
  EXPECT_EQ(text("\"ab\"*0"), "");
  EXPECT_EQ(text("\"a\\\"b\\tc\""), "a\"b\tc");
  // A repetition reaching 256 characters is refused before it is written.
  EXPECT_EQ(text("\"ab\"*128"), "<error 21>");
  // Padding meets the same limit as repetition: 2+254 makes 256 characters, just as 2*128 does
  // above.
  EXPECT_EQ(text("\"ab\"+254"), "<error 21>");
  EXPECT_EQ(error("\"a\"-\"b\""), 8);
}

TEST_F(EvalTest, MathBuiltinsAndTheirErrors) {
  EXPECT_DOUBLE_EQ(number("pi()"), 3.141592653589793);
  EXPECT_DOUBLE_EQ(number("pow(-2,3)"), -8);
  EXPECT_NEAR(number("log(8,2)"), 3, 1e-12);
  EXPECT_NEAR(number("grad(pi())"), 180, 1e-12);
  EXPECT_NEAR(number("radian(90)"), 3.141592653589793 / 2, 1e-12);
  EXPECT_EQ(error("asin(2)"), 2);
  // The second argument is the base. The logarithm of base 1 is 0, so this fails with the same
  // code as 1/0.
  EXPECT_EQ(error("log(2,1)"), 13);
  EXPECT_EQ(error("tan(\"x\")"), 8);
  EXPECT_DOUBLE_EQ(number("SIN(0)+Sin(0)+sin(0)"), 0);
  // A built-in must match by its whole name; the beginning of sin is not enough.
  EXPECT_EQ(error("si(0)"), 15);
}

TEST_F(EvalTest, ArraysIndexByOneOrTwoIndices) {
  ASSERT_TRUE(mac_define_array("a", 3, 4));
  // A second size of 0 makes an array of one dimension, which then takes exactly one index.
  ASSERT_TRUE(mac_define_array("v", 5, 0));
  EXPECT_DOUBLE_EQ(number("a[2,3]=7"), 7);
  EXPECT_DOUBLE_EQ(number("a[2,3]+v[5]"), 7);
  // A wrong number of indices gives 23 and an index beyond the size 29. A whole array used as a
  // value or as the target of an assignment gives 28.
  EXPECT_EQ(error("a[2]"), 23);
  EXPECT_EQ(error("a[4,1]"), 29);
  EXPECT_EQ(error("v[6]"), 29);
  EXPECT_EQ(error("v[1,1]"), 23);
  EXPECT_EQ(error("v=1"), 28);
  EXPECT_EQ(error("b=v"), 28);
  // poly(2, 2, A) with A = 1, 2, 3: 1 + 2x + 3x^2.
  ASSERT_TRUE(mac_define_array("c", 3, 0));
  number("c[1]=1");
  number("c[2]=2");
  number("c[3]=3");
  // At x = 2 the sum is 1 + 4 + 12 = 17.
  EXPECT_DOUBLE_EQ(number("poly(2,2,c)"), 17);
  EXPECT_EQ(error("poly(2,30,c)"), 7);
}

TEST_F(EvalTest, ArrayDefinitionItems) {
  std::int16_t at = 0;
  ASSERT_TRUE(mac_define_array_at("m[2,3] rest", &at));
  // The offset stops just behind the closing bracket: m[2,3] is six characters long, and the rest
  // is left for the caller.
  EXPECT_EQ(at, 6);
  EXPECT_DOUBLE_EQ(number("m[2,3]=4"), 4);
  at = 0;
  EXPECT_FALSE(mac_define_array_at("k[1,2,3]", &at));
  EXPECT_EQ(app_state.mac_error_code, 23);
  at = 0;
  EXPECT_FALSE(mac_define_array_at("k[40000]", &at));
  EXPECT_EQ(app_state.mac_error_code, 26);
  at = 0;
  EXPECT_FALSE(mac_define_array_at("k", &at));
  EXPECT_EQ(app_state.mac_error_code, 3);
}

TEST_F(EvalTest, CheckParserCollectsNamesAndComputesNothing) {
  MAC_REF refs[8];
  int count = 0;
  // val of an unset y would fail if it were called.
  ASSERT_TRUE(mac_collect_refs("x+val(y)", 8, refs, &count)) << app_state.mac_error_code;
  // Only the variables are counted, in the order of the text; the name of the called function is
  // not among them.
  ASSERT_EQ(count, 2);
  MAC_VAR var;
  int kind = 0;
  EXPECT_EQ(mac_find_var_record("x", &var, &kind), refs[0]);
  EXPECT_EQ(mac_find_var_record("y", &var, &kind), refs[1]);
  // Collecting must leave check-only mode off, or later evaluations would compute nothing.
  EXPECT_EQ(mac_interp.check_only, 0);
  count = 0;
  // Although no function is called, its name is still looked up, so an unknown one is refused.
  EXPECT_FALSE(mac_collect_refs("x+nosuch(y)", 8, refs, &count));
  EXPECT_EQ(app_state.mac_error_code, 15);
  count = 0;
  EXPECT_FALSE(mac_collect_refs("x=1", 8, refs, &count));
  EXPECT_EQ(app_state.mac_error_code, 27);
  count = 0;
  // The evaluator accepts a second sign here, as a--a shows in the precedence test; the check
  // parser does not.
  EXPECT_FALSE(mac_collect_refs("a--b", 8, refs, &count));
  EXPECT_EQ(app_state.mac_error_code, 3);
  count = 0;
  // Three names do not fit into the two places offered, which must end in an error and not in a
  // write past them.
  EXPECT_FALSE(mac_collect_refs("a+b+c", 2, refs, &count));
  EXPECT_EQ(app_state.mac_error_code, 4);
  count = 0;
  // No array s is defined in this test, so failing on it is accepted too. Another error code would
  // mean that the operators or brackets before it were misread.
  EXPECT_TRUE(mac_collect_refs("(p<q)&&!r||s[1]", 8, refs, &count) ||
              app_state.mac_error_code == MAC_ERR_UNKNOWN_ARRAY);
}

TEST_F(EvalTest, CheckParserAgreesWithTheEvaluatorOnShapes) {
  // With nothing computed, the names below need no values. The loops use EXPECT, which does not
  // leave the test, so the flag is reset after them even when a case fails.
  mac_interp.check_only = 1;
  const char* good[] = {"1+2*3", "-a", "(a+b)*c", "max(1,2,3)", "pi()", "a<=b", "a!=b&&c==d", "!a", "abs(-a)*2"};
  for (const char* text : good) {
    mac_interp.pc = text;
    int form = -1;
    EXPECT_TRUE(mac_parse_check(&form)) << text << " error " << app_state.mac_error_code;
    EXPECT_EQ(form, MAC_FORM_PLAIN) << text;
  }
  const char* bad[] = {"1+", "(1", "1)", "++a", "a!!b", "*a", "a-+b", "1 2"};
  for (const char* text : bad) {
    mac_interp.pc = text;
    int form = -1;
    // The parser may succeed on the beginning of a text, as with a blank between two operands. A
    // case therefore counts as refused unless it both parses and reaches the end.
    EXPECT_FALSE(mac_parse_check(&form) && *mac_eval_end() == '\0') << text;
  }
  mac_interp.check_only = 0;
  // Without check-only mode it computes as the evaluator does.
  mac_interp.pc = "2+3*4";
  int form = -1;
  ASSERT_TRUE(mac_parse_check(&form));
  double x = 0;
  EXPECT_TRUE(mac_get_number(mac_pop(), &x));
  EXPECT_DOUBLE_EQ(x, 14);
}

// Computing, the check parser gives forms and values: where each operator
// binds, '=' after the variable or element just before it (a constant there
// is out of place), and bracketed lists in bracket mode.
TEST_F(EvalTest, CheckParserComputesFormsAndValues) {
  ASSERT_TRUE(mac_define_array("v", 3, 0));
  // Rows build on each other: the first sets a and b to 3, and v[2]=a+1 stores the 4 used by
  // v[2]*-b+1, which is 4*(-3)+1 = -11. In bracket mode the list [a,b,1] pops its last item, 1;
  // the same kind of list is a syntax error when the mode is off.
  const struct {
    const char* text;
    int bracket_mode;
    int error;  // 0: parsed, with the form and value
    int form;
    double value;
  } cases[] = {
      {"a=b=3", 0, 0, MAC_FORM_ASSIGN, 3},
      {"a=", 0, 0, MAC_FORM_NAMED, 3},
      {"=a*2", 0, 0, MAC_FORM_SHOW, 6},
      {"v[2]=a+1", 0, 0, MAC_FORM_ASSIGN, 4},
      {"v[2]*-b+1", 0, 0, MAC_FORM_PLAIN, -11},
      {"-(-(a))-1", 0, 0, MAC_FORM_PLAIN, 2},
      {"2*3+4*5<=26&&!0||0", 0, 0, MAC_FORM_PLAIN, 1},
      {"max(a,v[2],1)-pi()*0", 0, 0, MAC_FORM_PLAIN, 4},
      {"[a]", 1, 0, MAC_FORM_PLAIN, 3},
      {"[a,b,1]", 1, 0, MAC_FORM_BRACKET, 1},
      {"[a,b]", 0, 3, 0, 0},
      {"3=a", 0, 3, 0, 0},
      {"a+b=1", 0, 3, 0, 0},
      {"v=1", 0, 28, 0, 0},
      {"a--b", 0, 3, 0, 0},
      {"!!a", 0, 3, 0, 0},
      {"a=-", 0, 3, 0, 0},
  };
  for (const auto& c : cases) {
    mac_interp.bracket_mode = static_cast<std::uint8_t>(c.bracket_mode);
    mac_interp.pc = c.text;
    int form = -1;
    const int ok = mac_parse_check(&form);
    // Cleared straight after the parse, before the ASSERT below can leave the test with the mode
    // still on.
    mac_interp.bracket_mode = 0;
    if (c.error) {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_EQ(app_state.mac_error_code, c.error) << c.text;
      // A refused text has no result, so nothing may be popped for it.
      continue;
    }
    ASSERT_TRUE(ok) << c.text << " error " << app_state.mac_error_code;
    EXPECT_EQ(form, c.form) << c.text;
    double x = 0;
    EXPECT_TRUE(mac_get_number(mac_pop(), &x)) << c.text;
    EXPECT_DOUBLE_EQ(x, c.value) << c.text;
  }
}

TEST_F(EvalTest, DeepNestingIsRefusedNotOverflowed) {
  // The brackets balance, so the depth alone can be the reason for the refusal.
  const std::string deep = std::string(1000, '(') + "1" + std::string(1000, ')');
  EXPECT_EQ(error(deep.c_str()), 4);
}

}  // namespace

namespace {

// What the database grids reach of the interpreter: formulas and assignments
// evaluated quietly, and the variables they made dropped again.
TEST_F(EvalTest, TheDatabaseGridsEvaluateThroughTheirSeams) {
  const gridkit::db::AdoGridSeams& s = gridkit::db::adogrid_seams;
  // The seams are checked before use, because calling one that is not set would crash the test
  // program.
  ASSERT_TRUE(s.evaluate && s.note_levels && s.unwind_levels && s.text);
  plat::Variant v;
  ASSERT_EQ(s.evaluate("=2+3", &v), 1);
  EXPECT_EQ(v.vt(), plat::VT_R8);
  EXPECT_EQ(v.real(), 5.0);
  ASSERT_EQ(s.evaluate("\"ab\"", &v), 1);
  EXPECT_EQ(v.vt(), plat::VT_BSTR);
  std::int32_t levels[5] = {};
  // Noted before gridq exists, so that unwinding to these levels drops it. Between the two calls
  // the variable outlives single evaluations, which is why the second one can read the 4.
  s.note_levels(levels);
  ASSERT_EQ(s.evaluate("gridq=4", &v), 1);
  ASSERT_EQ(s.evaluate("=gridq*2", &v), 1);
  EXPECT_EQ(v.real(), 8.0);
  s.unwind_levels(levels);
  EXPECT_EQ(s.evaluate("=gridq", &v), 0);
  // An equals sign with no expression after it is a failure as well, and like the one before it
  // leaves no error code behind.
  EXPECT_EQ(s.evaluate("=", &v), 0);
  EXPECT_EQ(app_state.mac_error_code, 0);  // a failure is the cell's, never reported later
  char text[64] = "";
  EXPECT_GT(s.text(4913, text, sizeof text), 0);
  EXPECT_NE(text[0], '\0');
}

}  // namespace

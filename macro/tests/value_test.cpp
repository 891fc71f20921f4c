// Values and the interpreter's state: inline and long data, identifiers,
// variables and scopes, arrays, temporaries and the value stack, the output
// variable, named values, and the reclaiming of old long data.
#include <cmath>
#include <cstring>
#include <string>

#include "core/text/resfield.h"
#include "macro/ops.h"
#include "macro/tests/macro_test_env.h"

namespace {

using macro_test::MacroTest;

// Tests the interpreter's storage mostly through its own functions, below the level of the
// built-ins. Values are named by references: var() looks up a variable, results live in
// temporaries, and evaluated expressions leave theirs on the value stack for mac_pop. Failures are
// reported through app_state.mac_error_code, so tests read it straight after the failing call.
// Many tests depend on the exact numbers of slots, temporaries and free entries, and call
// mac_reset_expression where they need a fresh start.
class ValueTest : public MacroTest {
 protected:
  MAC_REF var(const char* name) { return mac_lookup_var(name, 0, 0); }
  // A failed read becomes a text with its error code, so that a comparison in a test shows the
  // cause.
  std::string text_of(MAC_REF ref) {
    char out[256] = "";
    return mac_get_string_arg(ref, out) ? out : "<error " + std::to_string(app_state.mac_error_code) + ">";
  }
  void eval(const char* text) {
    mac_interp.pc = text;
    int form = 0;
    // The assertion returns only from this helper, so the calling test goes on after a failure.
    // Expressions meant to fail call mac_eval themselves.
    ASSERT_TRUE(mac_eval(&form)) << text << " error " << app_state.mac_error_code;
  }
};

TEST_F(ValueTest, TenCharactersGoToTheStreamNineStayInline) {
  const MAC_REF nine = var("nine"), ten = var("ten");
  ASSERT_TRUE(mac_store_value(nine, MAC_STRING, "123456789"));
  ASSERT_TRUE(mac_store_value(ten, MAC_STRING, "1234567890"));
  // The size includes the closing zero: nine characters take 10 bytes and ten take 11.
  EXPECT_EQ(mac_slot(nine)->size, 10);
  EXPECT_EQ(mac_slot(ten)->size, 11);
  EXPECT_EQ(text_of(nine), "123456789");
  EXPECT_EQ(text_of(ten), "1234567890");
  // A long value rewritten in place keeps reading right, shorter or not.
  ASSERT_TRUE(mac_store_value(ten, MAC_STRING, "abcdefghijk"));
  ASSERT_TRUE(mac_store_value(ten, MAC_STRING, "abcdefghijkl"));
  EXPECT_EQ(text_of(ten), "abcdefghijkl");
  // From long back to short: the value must be read from its new place, not from the old long
  // data.
  ASSERT_TRUE(mac_store_value(ten, MAC_STRING, "short"));
  EXPECT_EQ(text_of(ten), "short");
}

TEST_F(ValueTest, IdentifiersAreCheckedAndFolded) {
  const struct {
    const char* name;
    int length;
    int error;
    const char* folded;
  } cases[] = {{"abcdefghijkl", 12, 0, "abcdefghijkl"}, {"abcdefghijklm", 0, 5, nullptr},
               {"1abc", 0, 3, nullptr},                 {"Total$_2", 8, 0, "total$_2"},
               {"a-b", 0, 3, nullptr},                   {"\xC8\xEC\xFF", 3, 0, "\xE8\xEC\xFF"},
               {"\xA8\xEB\xEA\xE0", 0, 3, nullptr}};  // a Cyrillic name; a name starting with Ё
  for (const auto& c : cases) {
    char name[64];
    // The check folds the name to lower case in place, so it needs a writable copy.
    std::strcpy(name, c.name);
    // Clears the code of the case before, which would otherwise be taken for this one's.
    mac_set_error(MAC_ERR_NONE, nullptr);
    EXPECT_EQ(mac_check_identifier(name, 1), c.length) << c.name;
    EXPECT_EQ(app_state.mac_error_code, c.error) << c.name;
    if (c.folded) {
      EXPECT_STREQ(name, c.folded);
    }
  }
}

TEST_F(ValueTest, AVariableOnlyMentionedCannotBeRead) {
  const MAC_REF ref = var("Mentioned");
  double x = 0;
  EXPECT_FALSE(mac_get_number(ref, &x));
  EXPECT_EQ(app_state.mac_error_code, 12);
  EXPECT_STREQ(app_state.mac_error_detail, "mentioned");
  // Names are folded before the search, so another spelling gives the same reference and no second
  // variable.
  EXPECT_EQ(var("MENTIONED"), ref);
  const MAC_REF nothing = mac_set_result(MAC_VOID, nullptr);
  EXPECT_FALSE(mac_get_number(nothing, &x));
  EXPECT_EQ(app_state.mac_error_code, 30);
}

// The core names attribute values' variables: defined first, a value later, kept when defined again.
TEST_F(ValueTest, TheCoreDefinesAndAssignsVariablesByName) {
  ASSERT_TRUE(app_seams.mac_define_var("$Density"));
  double x = 0;
  // Defining makes the name known but gives no value, so reading fails just as for a variable only
  // mentioned.
  EXPECT_FALSE(mac_get_number(var("$density"), &x));
  EXPECT_EQ(app_state.mac_error_code, 12);
  const double density = 1000;
  ASSERT_TRUE(app_seams.mac_assign_var("$Density", MAC_NUMBER, &density));
  // Defining it again in other letters must find the same variable and leave the 1000 alone.
  ASSERT_TRUE(app_seams.mac_define_var("$DENSITY"));
  ASSERT_TRUE(mac_get_number(var("$Density"), &x));
  EXPECT_EQ(x, 1000);
}

TEST_F(ValueTest, ArrayElementsByOneOrTwoIndices) {
  // Three by four gives 12 elements. A single index runs over all of them from 1, so 12 is the
  // last and equals (3,4), while 13 fails with error 29. With two indices each is held to its own
  // size.
  MAC_ARRAY a{0, 3, 4};
  EXPECT_NE(mac_array_elem_ptr(a, 12, 0), 0);
  EXPECT_EQ(mac_array_elem_ptr(a, 13, 0), 0);
  EXPECT_EQ(app_state.mac_error_code, 29);
  EXPECT_EQ(mac_array_elem_ptr(a, 3, 4), mac_array_elem_ptr(a, 12, 0));
  EXPECT_EQ(mac_array_elem_ptr(a, 4, 1), 0);
  EXPECT_EQ(mac_array_elem_ptr(a, 1, 5), 0);
  MAC_ARRAY v{0, 5, 0};
  // A reference is the slot number times 8 plus the kind in the low bits. Element 2 of the array
  // at base 0 is slot 2, giving 16 plus the kind.
  EXPECT_EQ(mac_array_elem_ptr(v, 2, 0), (0 + 1 + 1) * 8 + MAC_KIND_GLOBAL_ELEM);
  EXPECT_EQ(mac_array_elem_ptr(v, 2, 1), 0);
  EXPECT_EQ(app_state.mac_error_code, 23);
  // A local array keeps its base as the complement, so the negative ~7 means local base 7; element
  // 1 is slot 8.
  MAC_ARRAY local{~7, 5, 0};
  EXPECT_EQ(mac_array_elem_ptr(local, 1, 0), (7 + 1) * 8 + MAC_KIND_LOCAL_ELEM);
}

TEST_F(ValueTest, ArrayDefinitionsLimitsAndRepeats) {
  EXPECT_EQ(mac_define_array("big", 65535, 0), 0);
  EXPECT_EQ(app_state.mac_error_code, 26);
  // The limit holds for the product of the sizes: 256 * 256 is 65536, though each size alone is
  // small.
  EXPECT_EQ(mac_define_array("big", 256, 256), 0);
  EXPECT_EQ(app_state.mac_error_code, 26);
  EXPECT_EQ(mac_define_array("bad", 0, 0), 0);
  EXPECT_EQ(app_state.mac_error_code, 23);
  const MAC_REF first = mac_define_array("g", 4, 0);
  ASSERT_NE(first, 0);
  eval("g[2]=5");
  // A second definition returns the existing array and ignores the new sizes. The 5 stored before
  // it must still be there.
  EXPECT_EQ(mac_define_array("g", 9, 9), first);
  eval("=g[2]");
  double x = 0;
  ASSERT_TRUE(mac_get_number(mac_pop(), &x));
  EXPECT_DOUBLE_EQ(x, 5);
  ASSERT_TRUE(mac_store_value(var("taken"), MAC_NUMBER, &x));
  // The name already holds a number, so it cannot become an array: error 24.
  EXPECT_EQ(mac_define_array("taken", 2, 0), 0);
  EXPECT_EQ(app_state.mac_error_code, 24);
}

TEST_F(ValueTest, TemporariesAndTheValueStackHaveLimits) {
  mac_reset_expression();
  const double one = 1;
  for (int i = 0; i < MAC_TEMP_COUNT; ++i) ASSERT_NE(mac_set_result(MAC_NUMBER, &one), 0) << i;
  EXPECT_EQ(mac_set_result(MAC_NUMBER, &one), 0);
  EXPECT_EQ(app_state.mac_error_code, 4);
  // Reading a temporary releases it for the next result.
  double x = 0;
  // 8 * 5 is the reference of temporary 5. All temporaries are in use, so the next result can only
  // take the one just released.
  ASSERT_TRUE(mac_get_number(8 * 5, &x));
  EXPECT_EQ(mac_set_result(MAC_NUMBER, &one), 8 * 5);
  mac_reset_expression();
  // Pushing does not use up a reference, so the same one can fill the whole stack.
  for (int i = 0; i < MAC_STACK_LIMIT; ++i) ASSERT_TRUE(mac_push(8));
  EXPECT_FALSE(mac_push(8));
  EXPECT_EQ(app_state.mac_error_code, 4);
  mac_reset_expression();
  EXPECT_EQ(mac_pop(), 0);
  EXPECT_EQ(app_state.mac_error_code, 11);
}

// Two numbers, from temporaries or variables, combine as the C++ operators
// do (division by zero refused), and the temporaries go back: a long chain
// of them does not run out.
TEST_F(ValueTest, TwoNumbersCombineAsTheirOperatorsDo) {
  // The two zeros, the huge and the tiny values bring out signs of zero, overflow to infinity and
  // underflow, where a shortcut could differ from the C++ operators.
  const double values[] = {0.0, -0.0, 1.0, -2.5, 3.0, 1e300, -1e-300, 0.1, 7.0};
  const struct {
    int op;
    double (*expected)(double, double);
  } ops[] = {
      {MAC_OP_MUL, [](double a, double b) { return a * b; }},
      {MAC_OP_DIV, [](double a, double b) { return a / b; }},
      {MAC_OP_ADD, [](double a, double b) { return a + b; }},
      {MAC_OP_SUB, [](double a, double b) { return a - b; }},
      {MAC_OP_EQ, [](double a, double b) { return a == b ? 1.0 : 0.0; }},
      {MAC_OP_NE, [](double a, double b) { return a != b ? 1.0 : 0.0; }},
      {MAC_OP_LT, [](double a, double b) { return a < b ? 1.0 : 0.0; }},
      {MAC_OP_GT, [](double a, double b) { return a > b ? 1.0 : 0.0; }},
      {MAC_OP_LE, [](double a, double b) { return a <= b ? 1.0 : 0.0; }},
      {MAC_OP_GE, [](double a, double b) { return a >= b ? 1.0 : 0.0; }},
      {MAC_OP_AND, [](double a, double b) { return a != 0 && b != 0 ? 1.0 : 0.0; }},
      {MAC_OP_OR, [](double a, double b) { return a != 0 || b != 0 ? 1.0 : 0.0; }},
  };
  const MAC_REF left_var = var("l"), right_var = var("r");
  for (const auto& o : ops) {
    for (double a : values) {
      for (double b : values) {
        for (const bool temporaries : {true, false}) {
          mac_reset_expression();
          ASSERT_TRUE(mac_store_value(left_var, MAC_NUMBER, &a));
          ASSERT_TRUE(mac_store_value(right_var, MAC_NUMBER, &b));
          const MAC_REF left = temporaries ? mac_number_result(a) : left_var;
          const MAC_REF right = temporaries ? mac_number_result(b) : right_var;
          const MAC_REF result = mac_apply_operator(o.op, left, right);
          double x = 0;
          // -0.0 equals 0 as well, so both zeros are refused as divisors.
          if (o.op == MAC_OP_DIV && b == 0) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(app_state.mac_error_code, MAC_ERR_DIV_ZERO);
            continue;
          }
          ASSERT_TRUE(result && mac_get_number(result, &x)) << o.op << " " << a << " " << b;
          const double want = o.expected(a, b);
          // Compared byte by byte because == takes 0.0 and -0.0 as equal: -2.5 * 0.0 must give
          // -0.0. No NaN can arise, as division by zero is refused.
          EXPECT_EQ(std::memcmp(&x, &want, sizeof x), 0) << o.op << " " << a << " " << b;
          // The operator must have released both operands, and mac_get_number the result.
          EXPECT_EQ(mac_interp.temp_count - mac_interp.temp_free_count, 0) << "a temporary was kept";
        }
      }
    }
  }
  std::string chain = "1";
  // Twice as many additions as there are temporaries: if one were kept per step, the chain would
  // fail halfway with error 4.
  for (int i = 0; i < 2 * MAC_TEMP_COUNT; ++i) chain += "+1";
  eval(chain.c_str());
  double sum = 0;
  ASSERT_TRUE(mac_get_number(mac_pop(), &sum));
  EXPECT_EQ(sum, 2 * MAC_TEMP_COUNT + 1);
}

TEST_F(ValueTest, AnOutputArrayTakesThreeResultsThenLetsGo) {
  const MAC_REF out = mac_define_array("out", 3, 0);
  ASSERT_TRUE(mac_set_output_target(out));
  for (double x : {1.0, 2.0, 3.0}) ASSERT_TRUE(mac_store_output_value(MAC_NUMBER, &x));
  // The third result fills the array and clears the target, so the fourth call succeeds without
  // storing anything.
  EXPECT_EQ(mac_interp.out_target, 0);
  const double four = 4;
  EXPECT_TRUE(mac_store_output_value(MAC_NUMBER, &four));  // nothing to do
  // The weights prove the order: 1 + 20 + 300 is 321, while reversed elements would give 123.
  eval("=out[1]+out[2]*10+out[3]*100");
  double x = 0;
  ASSERT_TRUE(mac_get_number(mac_pop(), &x));
  EXPECT_DOUBLE_EQ(x, 321);
  // A scalar target starts at 0 and takes one result.
  const MAC_REF one = var("single");
  ASSERT_TRUE(mac_set_output_target(one));
  ASSERT_TRUE(mac_get_number(one, &x));
  EXPECT_DOUBLE_EQ(x, 0);
  ASSERT_TRUE(mac_store_output_value(MAC_STRING, "done"));
  EXPECT_EQ(text_of(one), "done");
  // A temporary cannot be an output target: error 19.
  EXPECT_FALSE(mac_set_output_target(mac_set_result(MAC_NUMBER, &x)));
  EXPECT_EQ(app_state.mac_error_code, 19);
}

TEST_F(ValueTest, ScopesMarkAndReleaseOnce) {
  mac_mark_value_stack();
  const MAC_REF local = var("inner");
  EXPECT_EQ(mac_ref_kind(local), MAC_KIND_LOCAL);
  // Scopes do not nest. The second mark only shows a message, and the first scope stays open.
  mac_mark_value_stack();
  EXPECT_EQ(shown(), (std::vector<std::string>{macro_test::said(13004, txt_res_field(5825, 0))}));
  EXPECT_EQ(mac_define_array("arr", 2, 0), 0);
  EXPECT_EQ(app_state.mac_error_code, 11);
  // One release ends the scope despite two marks, so "inner" is now looked up as a global. A
  // further release has nothing to close and is reported with the other field of the text.
  mac_release_value_stack();
  EXPECT_EQ(mac_ref_kind(var("inner")), MAC_KIND_GLOBAL);
  mac_release_value_stack();
  EXPECT_EQ(shown(), (std::vector<std::string>{macro_test::said(13004, txt_res_field(5825, 1))}));
}

TEST_F(ValueTest, NamedValuesReuseFreeSlots) {
  const int a = mac_named_find("Alpha", 0);
  ASSERT_TRUE(mac_named_set(a, MAC_STRING, "a long named text"));
  EXPECT_EQ(mac_interp.named_changed, 1);
  // With 0 as second argument an unknown name gets a slot; with 1 it is only searched for, so
  // "gamma" gives 0 and takes none.
  const int b = mac_named_find("beta", 0);
  EXPECT_NE(b, a);
  EXPECT_EQ(mac_named_find("ALPHA", 1), a);
  EXPECT_EQ(mac_named_find("gamma", 1), 0);
  std::uint8_t tag = 0;
  std::int32_t size = 0;
  char data[256];
  ASSERT_TRUE(mac_named_get(a, &tag, &size, data));
  EXPECT_STREQ(data, "a long named text");
  // beta never got a value: its slot is free and the next new name takes it.
  EXPECT_FALSE(mac_named_get(b, &tag, &size, data));
  EXPECT_EQ(app_state.mac_error_code, 11);
  // Taking b again shows that a slot counts as used only once it has a value. An index returned by
  // mac_named_find should therefore be given its value before another new name is asked for.
  EXPECT_EQ(mac_named_find("delta", 0), b);
  EXPECT_FALSE(mac_named_set(99, MAC_NUMBER, data));
  EXPECT_EQ(app_state.mac_error_code, 28);
  mac_named_clear();
  EXPECT_EQ(mac_named_find("alpha", 1), 0);
  EXPECT_EQ(mac_interp.named_changed, 0);
}

TEST_F(ValueTest, RetaggingForgetsObjectReferences) {
  const std::int32_t object = 42, other = 7;
  ASSERT_TRUE(mac_store_value(var("o1"), MAC_OBJECT, &object));
  ASSERT_TRUE(mac_store_value(var("o2"), MAC_OBJECT, &other));
  int changed = 0;
  // Only values holding this object change their tag: o1 with 42 does, o2 with 7 does not. The
  // object number stays in the value, which lets the later call turn o1 back into an object.
  ASSERT_TRUE(mac_retag_values(MAC_OBJECT, 1, &object, &changed));
  EXPECT_EQ(changed, 1);
  std::uint8_t tag = 0;
  ASSERT_TRUE(mac_get_type_tag(var("o1"), &tag));
  EXPECT_EQ(tag, 1);
  ASSERT_TRUE(mac_get_type_tag(var("o2"), &tag));
  EXPECT_EQ(tag, MAC_OBJECT);
  ASSERT_TRUE(mac_retag_values(MAC_OBJECT, MAC_OBJECT, &object, &changed));  // it came back
  ASSERT_TRUE(mac_get_type_tag(var("o1"), &tag));
  EXPECT_EQ(tag, MAC_OBJECT);
}

TEST_F(ValueTest, HostRecordsActAsTheirFirstByte) {
  const std::uint8_t record[10] = {7, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_TRUE(mac_store_value(var("rec"), MAC_RECORD, record));
  // The first byte is 7, so the sum is 8; the other nine bytes play no part.
  eval("=rec+1");
  double x = 0;
  ASSERT_TRUE(mac_get_number(mac_pop(), &x));
  EXPECT_DOUBLE_EQ(x, 8);
  mac_interp.pc = "rec/\"a\"";
  int form = 0;
  EXPECT_FALSE(mac_eval(&form));
  EXPECT_EQ(app_state.mac_error_code, 8);
}

TEST_F(ValueTest, ByteValuesCombineAsNumbersAndRefuseTexts) {
  const std::uint8_t high[10] = {200};
  const std::uint8_t low[10] = {3};
  ASSERT_TRUE(mac_store_value(var("hi"), MAC_RECORD, high));
  ASSERT_TRUE(mac_store_value(var("lo"), MAC_RECORD, low));
  struct Case {
    const char* expression;
    double value;  // NaN: fails with error 8
  };
  const double fails = std::nan("");
  // Bytes count as unsigned and the arithmetic is done on numbers: 200 + 1 is 201, and -3 does not
  // wrap round to a byte.
  const Case cases[] = {
      {"=hi+1", 201}, {"=1+hi", 201}, {"=hi-lo", 197}, {"=-lo", -3}, {"=hi>lo", 1},
      {"=hi+\"a\"", fails}, {"=\"a\"+hi", fails}, {"=hi*\"ab\"", fails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    mac_interp.pc = c.expression;
    int form = 0;
    const int ok = mac_eval(&form);
    // NaN marks the failing cases and must be tested with isnan, as it is not equal even to
    // itself.
    if (std::isnan(c.value)) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(app_state.mac_error_code, 8);
      // Clears what the failed expression left behind before the next case.
      mac_reset_expression();
      continue;
    }
    ASSERT_TRUE(ok);
    double x = 0;
    ASSERT_TRUE(mac_get_number(mac_pop(), &x));
    EXPECT_DOUBLE_EQ(x, c.value);
  }
}

TEST_F(ValueTest, OldLongDataIsReclaimed) {
  // A million assignments of 200-character texts of changing length stay
  // within a fixed bound in both heaps.
  std::string line = "s=\"" + std::string(200, 'x') + "\"";
  for (int i = 0; i < 1000000; ++i) {
    // The text starts at index 3, after s=", so the changes fall on indices 3 to 9, inside the
    // quotes.
    line[3 + i % 7] = static_cast<char>('a' + i % 26);
    mac_interp.pc = line.c_str();
    int form = 0;
    ASSERT_TRUE(mac_eval(&form));
    if (i % 3 == 0) {
      // Stores of 150 to 199 characters in between mix the sizes, so freed pieces do not simply
      // fit the next text.
      ASSERT_TRUE(mac_store_value(var(i % 2 ? "t" : "u"), MAC_STRING, std::string(150 + i % 50, 'y').c_str()));
    }
  }
  for (int heap : {0, 1}) {
    const MAC_HEAP_STATS s = mac_heap_stats(heap);
    // The assignments to s alone pass about 200 MB through the interpreter, so staying under 256
    // KB is possible only if old data is reclaimed.
    EXPECT_LT(s.written, 256 * 1024) << heap;
    EXPECT_LE(s.chunks, 40) << heap;
  }
  EXPECT_EQ(text_of(var("s")).size(), 200u);
  // The survivor must be the last text assigned, not an older one whose space was used again.
  EXPECT_EQ(text_of(var("s")).substr(0, 3), std::string(line.substr(3, 3)));
}

}  // namespace

/*
 * Checks how typed values, evaluation failures, database errors and variants become text, with a
 * small parser in place of the macro interpreter. SetUp puts eval_typed and eval_number into
 * app_seams and clears the error code and detail in app_state; the functions under test reach the
 * parser through those seams and word its failures from that shared state. Expected texts are
 * mostly read from the language library by resource id, so the tests do not fix the wording
 * itself. A message either comes back through a string argument or is shown, and then lines()
 * returns what the capture took.
 */
#include "core/text/typedval.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/tests/capture.h"
#include "core/tests/test_env.h"
#include "core/text/resfield.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace {

using test_capture::lines;

// A stand-in for the macro interpreter: numbers, products of numbers ("2*3")
// and quoted texts ('abc'); anything else is error 12 with the offending text
// (at most 12 characters) as its detail, text after an expression error 3.
bool parse(const std::string& s, int* tag, double* number, std::string* text) {
  if (!s.empty() && s[0] == '\'') {
    // The text runs to the next quote, with no escapes: 'abc' has its end at 4 and yields the 3
    // characters from 1. An unclosed quote fails without setting a code.
    const std::size_t end = s.find('\'', 1);
    if (end == std::string::npos) return false;
    *tag = 6;
    *text = s.substr(1, end - 1);
    if (end + 1 != s.size()) return app_state.mac_error_code = 3, false;
    return true;
  }
  double product = 1;
  const char* p = s.c_str();
  // Each round multiplies in one factor, so "2*3" goes 1, 2, 6. strtod skips leading blanks but
  // stops at a later one, which makes "1 2" text after an expression.
  for (;;) {
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    if (end == p) {
      app_state.mac_error_code = 12;
      // The detail starts at the factor that failed, not at the start of the source: "2*w1"
      // reports "w1".
      std::snprintf(app_state.mac_error_detail, MAC_ERROR_DETAIL_SIZE, "%s", p);
      return false;
    }
    product *= x;
    if (*end == '*') {
      p = end + 1;
      continue;
    }
    // Only the code is set here. A detail written by an earlier error 12 stays, and one test below
    // relies on that.
    if (*end != '\0') return app_state.mac_error_code = 3, false;
    break;
  }
  *tag = 5;
  *number = product;
  return true;
}

// On success the position moves to the end of the text, since parse accepts nothing less than all
// of it. On failure position and out stay as they were.
int eval_typed(const char* text, int* position, int* tag, double* number, char* out, int size) {
  std::string t;
  if (!parse(text + *position, tag, number, &t)) return 0;
  // For a number t is still empty, so out becomes ""; the number's wording has to come from the
  // caller.
  std::snprintf(out, static_cast<std::size_t>(size), "%s", t.c_str());
  *position += static_cast<int>(std::strlen(text + *position));
  return 1;
}

int eval_number(const char* text, double* value, int) {
  int tag = 0;
  std::string t;
  if (!parse(text, &tag, value, &t)) return 0;
  // A quoted text parses well but is no number; it gets its own code, 30, and value is not
  // written.
  if (tag != 5) return app_state.mac_error_code = 30, 0;
  return 1;
}

std::string field(int id, int n) { return txt_res_field(id, n); }

class TypedValueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    app_seams.mac_eval_typed_arg = &eval_typed;
    app_seams.mac_eval_number_arg = &eval_number;
    app_state.mac_error_code = 0;
    app_state.mac_error_detail[0] = '\0';
  }
  // The seams are global. Clearing them here, even after a failed assertion, keeps one test's
  // stubs and lambdas out of the next.
  void TearDown() override {
    app_seams.mac_eval_typed_arg = nullptr;
    app_seams.mac_eval_number_arg = nullptr;
    app_state.mac_error_code = 0;
    app_state.mac_error_detail[0] = '\0';
    app_seams.frame_document_area = nullptr;
  }
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
  test_capture::Capture capture_;
};

TEST_F(TypedValueTest, ValuesWordedByUnit) {
  std::string out = "x";
  value_format_by_unit(out, 0, 1, 2);
  EXPECT_EQ(out, "");
  // Unit 14 has no wording of its own and falls back to field 0, while 13 below still uses its own
  // field.
  value_format_by_unit(out, 14, 1, 2);
  EXPECT_EQ(out, field(13984, 0));
  value_format_by_unit(out, 4, 1, 2);
  EXPECT_EQ(out, field(13984, 4));
  // Values carry at most three decimals without trailing zeros: 2.1254 becomes 2.125 and 1.5 stays
  // 1.5.
  value_format_by_unit(out, 7, 1.5, 2.1254);
  EXPECT_EQ(out, plat::c_format(field(13984, 7).c_str(), "1.5", "2.125"));
  value_format_by_unit(out, 13, 10, 0);
  EXPECT_EQ(out, plat::c_format(field(13984, 13).c_str(), "10"));

  // Static, because a lambda turned into a plain function pointer cannot capture a local.
  static int area = 0;
  app_seams.frame_document_area = []() -> void* { return &area; };
  msg_value_range(9, 3, 0);
  ASSERT_EQ(capture_.boxes().count(), 1u);
  EXPECT_EQ(capture_.boxes().shown()[0].caption, field(13984, 0));
  EXPECT_EQ(capture_.boxes().shown()[0].text, plat::c_format(field(13984, 9).c_str(), "3"));
  EXPECT_EQ(capture_.boxes().shown()[0].type & plat::MB_ICONMASK, unsigned{plat::MB_ICONINFORMATION});
}

TEST_F(TypedValueTest, TypedSourcesGiveTheWantedType) {
  double number = -1;
  std::string text, message;
  EXPECT_EQ(value_from_text_typed(&number, text, "2*3", 5, nullptr, &message), 5);
  EXPECT_EQ(number, 6);
  EXPECT_EQ(text, "6");
  // Wanted type 0 accepts either kind; the result tells which was found, 5 for a number and 6 for
  // a text.
  EXPECT_EQ(value_from_text_typed(&number, text, "2.5", 0, nullptr, &message), 5);
  EXPECT_EQ(value_from_text_typed(&number, text, "'Дуб'", 6, nullptr, &message), 6);
  EXPECT_EQ(text, "Дуб");
  // A text also resets the number, which was 2.5 after the call before.
  EXPECT_EQ(number, 0);
  EXPECT_TRUE(message.empty());

  const std::string format = txt_load(5850);
  EXPECT_EQ(value_from_text_typed(&number, text, "'abc'", 5, nullptr, &message), 0);
  // The first argument is the type found, here 6 where 5 was wanted, and the text appears without
  // its quotes.
  EXPECT_EQ(message, plat::c_format(format.c_str(), 6, "abc", field(5851, 1).c_str()));
  EXPECT_EQ(value_from_text_typed(&number, text, "4", 6, nullptr, &message), 0);
  EXPECT_EQ(message, plat::c_format(format.c_str(), 5, "4", field(5851, 0).c_str()));
  EXPECT_TRUE(lines().empty());  // words given back are not shown
}

TEST_F(TypedValueTest, EvaluationErrorsAreWordedAndReset) {
  double number = 0;
  std::string text, message;
  EXPECT_EQ(value_from_text_typed(&number, text, "w1", 5, "Ширина", &message), 0);
  // The text id is 13028 plus the error code: 12 gives 13040, 3 gives 13031 and 30 gives 13058.
  // The detail follows after a colon.
  EXPECT_EQ(message, std::string(txt_load_or_unknown(13040)->text) + ":w1");
  EXPECT_EQ(app_state.mac_error_code, 0);

  // Shown: the words, then the expression's heading, the source and the name.
  EXPECT_EQ(value_from_text_typed(&number, text, "1 2", 5, "Ширина", nullptr), 0);
  // The ":w1" is left from the first call: wording reset the code but not the detail, and error 3
  // writes none.
  const std::vector<std::string> expected = {std::string(txt_load_or_unknown(13031)->text) + ":w1",
                                             field(5807, 0), "1 2", "Ширина"};
  EXPECT_EQ(lines(), expected);
  // A code without a text of its own gives the stand-in text.
  app_seams.mac_eval_typed_arg = [](const char*, int*, int*, double*, char*, int) {
    // Code 33 leads to 13061, which has no text.
    return app_state.mac_error_code = 33, 0;
  };
  app_state.mac_error_detail[0] = '\0';
  EXPECT_EQ(value_from_text_typed(&number, text, "x", 5, nullptr, &message), 0);
  EXPECT_EQ(message, txt_load_or_unknown(TXT_ID_MISSING)->text);
  // Without any interpreter nothing can be evaluated, and nothing is worded.
  app_seams.mac_eval_typed_arg = nullptr;
  message = "kept";
  EXPECT_EQ(value_from_text_typed(&number, text, "1", 5, nullptr, &message), 0);
  EXPECT_EQ(message, "kept");
}

TEST_F(TypedValueTest, WindowTextsAreEvaluated) {
  int window = 0;
  // Blanks, the no-break A0 included, are dropped before evaluation; otherwise "1 000" would fail
  // at the blank. The integer cuts towards zero, -12.9 to -12, and is 0 for 3e10, which 32 bits
  // cannot hold.
  struct Case {
    const char* text;
    int ok;
    double value;
    std::int32_t integer;
  } cases[] = {{"12.9", 1, 12.9, 12},   {"-12.9", 1, -12.9, -12}, {"1 000", 1, 1000, 1000},
               {"2\xA0" "500", 1, 2500, 2500}, {"3e10", 1, 3e10, 0}, {"abc", 0, 0, 0}};
  for (const Case& c : cases) {
    ui().window_set_text(&window, c.text);
    double value = -1;
    // Starting at -1 shows that the 0 expected for "3e10" and "abc" was really written.
    std::int32_t integer = -1;
    EXPECT_EQ(wnd_eval_double(&window, &value, nullptr), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    wnd_eval_int(&window, &integer, nullptr);
    EXPECT_EQ(integer, c.integer) << c.text;
  }
  std::string message;
  // The "abc" case left code 12 and its detail behind, and that detail would be added to the next
  // message.
  app_state.mac_error_code = 0;
  app_state.mac_error_detail[0] = '\0';
  ui().window_set_text(&window, "'t'");
  EXPECT_EQ(wnd_eval_double(&window, nullptr, &message), 0);
  EXPECT_EQ(message, std::string(txt_load(13058)));
  EXPECT_EQ(app_state.mac_error_code, 30);  // not reset here
  app_state.mac_error_code = 0;
  // A failure with code 0 has no error text, so the message is the heading and the source without
  // blanks. The 30 left above must be cleared first.
  app_seams.mac_eval_number_arg = [](const char*, double*, int) { return 0; };
  ui().window_set_text(&window, "7 +");
  EXPECT_EQ(wnd_eval_double(&window, nullptr, &message), 0);
  EXPECT_EQ(message, field(5807, 0) + "7+");
  EXPECT_TRUE(lines().empty());
}

TEST_F(TypedValueTest, DatabaseErrorsAreWordedByKind) {
  std::string out;
  // The suffix names the table. It follows kinds 1, 4 and 12, and is left out when the name is
  // null.
  const std::string suffix = plat::c_format(field(13963, 0).c_str(), "T");
  const int length = db_error_report(&out, 1, "T", "SELECT 1");
  EXPECT_EQ(length, static_cast<int>(out.size()));
  EXPECT_EQ(out, plat::c_format(field(13963, 1).c_str(), "SELECT 1") + suffix);
  db_error_report(&out, 4, "T", nullptr);
  EXPECT_EQ(out, field(13963, 4) + suffix);
  db_error_report(&out, 7, nullptr, nullptr);
  EXPECT_EQ(out, plat::c_format(field(13963, 7).c_str(), "?"));
  db_error_report(&out, 12, "T", "x");
  EXPECT_EQ(out, suffix);
  // Kinds 10 and 11 put the name inside their own text, so no suffix follows; a null name becomes
  // "?".
  db_error_report(&out, 10, nullptr, "x");
  EXPECT_EQ(out, plat::c_format(field(13963, 10).c_str(), "?"));
  db_error_report(&out, 11, "T", "x");
  EXPECT_EQ(out, plat::c_format(field(13963, 11).c_str(), "T", "x"));
  EXPECT_TRUE(lines().empty());
  // Without a string to fill, the words are shown instead.
  db_error_report(nullptr, 2, nullptr, nullptr);
  EXPECT_EQ(lines(), std::vector<std::string>{field(13963, 2)});
}

TEST_F(TypedValueTest, VariantsAsText) {
  std::string out = "x";
  EXPECT_EQ(variant_to_text(out, plat::Variant()), "");
  EXPECT_EQ(variant_to_text(out, plat::Variant::from_utf8(plat::cp1251_to_utf8("Шкаф"))), "Шкаф");
  EXPECT_TRUE(lines().empty());
  // An integer variant is not converted: the result is empty and a message gives its type number,
  // 3.
  EXPECT_EQ(variant_to_text(out, plat::Variant::from_i4(5)), "");
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_NE(lines()[0].find(plat::c_format(std::string(txt_load(5891)).c_str(), 3)), std::string::npos);

  EXPECT_GT(path_join_cs(out, 0, "/a/b", "c.txt"), 0);
  EXPECT_EQ(out, "/a/b/c.txt");
  // A second part that starts with a slash replaces the folder instead of being joined to it.
  path_join_cs(out, 0, "/a", "/x/y");
  EXPECT_EQ(out, "/x/y");
}

}  // namespace

// The text and number built-ins, case by case.
#include <string>

#include "macro/tests/macro_test_env.h"

namespace {

using macro_test::MacroTest;

// Evaluates macro expressions that call the text and number built-ins and compares the results as
// text. Most cases sit in one table; arrays, random numbers and the current folder have tests of
// their own because they need set-up or have no fixed result.
class TextBuiltinsTest : public MacroTest {
 protected:
  // The value as text: strings as they are, numbers formatted, errors as "<error n>".
  std::string value(const std::string& expression) { return macro_test::value_text(expression); }
};

TEST_F(TextBuiltinsTest, TextsAndNumbers) {
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"len(\"\")", "0"},
      {"len(\"abc\")", "3"},
      {"left(\"abc\",5)", "abc"},
      {"left(\"abc\",-1)", ""},
      {"right(\"abc\",2)", "bc"},
      {"trim(\"  ab  \")", "  ab"},
      {"rtrim(\"  ab  \")", "  ab"},
      {"ltrim(\"  ab  \")", "ab  "},
      {"upper(\"ab\xE0\xFF\xB8\")", "AB\xC0\xDF\xB8"},  // ё stays
      {"lower(\"AB\xC0\xDF\xA8\")", "ab\xE0\xFF\xA8"},
      {"isupper(\"\xC0x\")", "1"},
      {"isupper(\"\xA8x\")", "0"},
      {"islower(\"a\")", "1"},
      {"islower(\"\")", "0"},
      {"val(\" 12.5 \")", "12.5"},
      {"val(\"12a\")", "<error 0>"},
      {"val(\"\")", "<error 0>"},
      {"min(3,1,2)", "1"},
      {"max(3,1,2)", "3"},
      {"int(-2.7)", "-2"},
      {"int(2.7)", "2"},
      {"str(2.5)", "2.5"},
      {"str(2.5,8)", "   2.5  "},  // a field of that width, trailing zeros trimmed
      {"str(2.5,8,2)", "    2.50"},
      {"str(\"t\")", "t"},
      {"str(1,2,3,4)", "<error 16>"},
      {"getfiletitle(\"/a/b/c.txt\")", "c.txt"},
      {"getfilepath(\"/a/b/c.txt\")", "/a/b/"},
      {"getfilepath(\"\\\\a\\\\b\\\\..\\\\c.txt\")", "/a/"},
      {"min(\"a\")", "<error 8>"},
  };
  for (const auto& c : cases) EXPECT_EQ(value(c.expression), c.value) << c.expression;
  // Belongs to the last row, min("a"), so that row has to stay last in the table.
  EXPECT_STREQ(app_state.mac_error_detail, "Min");
}

TEST_F(TextBuiltinsTest, MinAndMaxOverPartOfAnArray) {
  ASSERT_TRUE(mac_define_array("a", 3, 0));
  value("a[1]=4");
  value("a[2]=9");
  value("a[3]=2");
  // The second argument is the first index and the range is cut at the array's end: from 2 to 5
  // leaves 9 and 2. Starting at 3 leaves only 2.
  EXPECT_EQ(value("max(a,2,5)"), "9");
  EXPECT_EQ(value("min(a,2,5)"), "2");
  EXPECT_EQ(value("min(a)"), "2");
  EXPECT_EQ(value("max(a,3)"), "2");
}

TEST_F(TextBuiltinsTest, RandomStaysBetweenItsEnds) {
  value("randomize()");
  for (int i = 0; i < 200; ++i) {
    // The ends are passed in falling order, and the result must still lie from 1 to 5.
    const double x = std::stod(value("random(5,1)"));
    EXPECT_GE(x, 1);
    EXPECT_LE(x, 5);
  }
}

TEST_F(TextBuiltinsTest, AFileNameWithoutAFolderTakesTheCurrentOne) {
  const std::string path = value("getfilepath(\"x.mac\")");
  // Stops here on an empty path, since front() and back() need a character.
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(path.back(), '/');
  EXPECT_EQ(value("getfiletitle(\"x.mac\")"), "x.mac");
}

}  // namespace

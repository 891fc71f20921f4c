#include "vbs_fixture.h"

namespace {

using plat::Variant;
using vbs_test::VbsTest;

// Expression -> its text and TypeName, VBScript's coercions end to end.
TEST_F(VbsTest, ExpressionsTakeVBScriptsValuesAndTypes) {
  struct Case {
    const char* expression;
    const char* value;
    const char* type;
  } cases[] = {
      {"\"2\" * \"3\"", "6", "Double"},
      {"\"2\" + \"3\"", "23", "String"},
      {"2 + \"3\"", "5", "Double"},
      {"32767 + 1", "32768", "Long"},
      {"2147483647 + 1", "2147483648", "Double"},
      {"CInt(2.5)", "2", "Integer"},
      {"CInt(3.5)", "4", "Integer"},
      {"CLng(-2.5)", "-2", "Long"},
      {"CByte(255)", "255", "Byte"},
      {"-7 \\ 2", "-3", "Integer"},
      {"-7 Mod 2", "-1", "Integer"},
      {"7.5 Mod 2", "0", "Long"},
      {"7 / 2", "3.5", "Double"},
      {"4 / 2", "2", "Double"},
      {"2 ^ 10", "1024", "Double"},
      {"-2 ^ 2", "-4", "Double"},
      {"2 ^ -1", "0.5", "Double"},
      {"Null + 1", "", "Null"},
      {"\"a\" & Null", "a", "String"},
      {"Null & Null", "", "Null"},
      {"\"a\" & True", "aTrue", "String"},
      {"1 & 2", "12", "String"},
      {"CStr(0.1)", "0.1", "String"},
      {"CStr(1E+20)", "1E+20", "String"},
      {"CStr(1/3)", "0.333333333333333", "String"},
      {"&HFFFF", "-1", "Integer"},
      {"&H10000", "65536", "Long"},
      {"&O17", "15", "Integer"},
      {"40000", "40000", "Long"},
      {"1.5", "1.5", "Double"},
      {"True + True", "-2", "Integer"},
      {"Empty + 1", "1", "Integer"},
      {"Not 0", "-1", "Integer"},
      {"Not True", "False", "Boolean"},
      {"12 And 10", "8", "Integer"},
      {"True Or Null", "True", "Boolean"},
      {"False And Null", "False", "Boolean"},
      {"1 < 2", "True", "Boolean"},
      {"\"abc\" < \"abd\"", "True", "Boolean"},
      {"Null = Null", "", "Null"},
      {"Int(-2.5)", "-3", "Double"},
      {"Fix(-2.5)", "-2", "Double"},
      {"Round(2.5)", "2", "Double"},
      {"Round(1.2345, 2)", "1.23", "Double"},
      {"Abs(-32768)", "32768", "Long"},
      {"CCur(1.23456)", "1.2346", "Currency"},
      {"CSng(1.5)", "1.5", "Single"},
      {"#1/31/2000#", "31.01.2000", "Date"},
      {"#1/31/2000 13:05:00#", "31.01.2000 13:05:00", "Date"},
      {"CDate(\"31.12.1999\") + 1", "01.01.2000", "Date"},
      {"DateSerial(2000, 13, 1)", "01.01.2001", "Date"},
      {"DateAdd(\"m\", 1, #1/31/2000#)", "29.02.2000", "Date"},
      {"DateDiff(\"d\", #1/1/2000#, #3/1/2000#)", "60", "Long"},
      {"Weekday(#1/1/2000#)", "7", "Integer"},
      {"Year(#12/31/1999#) & \"/\" & Month(#12/31/1999#) & \"/\" & Day(#12/31/1999#)", "1999/12/31", "String"},
      {"Len(\"abc\")", "3", "Long"},
      {"Len(Null)", "", "Null"},
      {"Mid(\"abcdef\", 2, 3)", "bcd", "String"},
      {"Left(\"abc\", 5) & Right(\"abc\", 2)", "abcbc", "String"},
      {"InStr(\"abcabc\", \"c\")", "3", "Long"},
      {"InStr(4, \"abcabc\", \"c\")", "6", "Long"},
      {"InStr(1, \"ABC\", \"b\", 1)", "2", "Long"},
      {"InStrRev(\"abcabc\", \"b\")", "5", "Long"},
      {"Replace(\"a-b-c\", \"-\", \"+\")", "a+b+c", "String"},
      {"Replace(\"a-b-c\", \"-\", \"+\", 3)", "b+c", "String"},
      {"UCase(\"abc\") & LCase(\"DEF\")", "ABCdef", "String"},
      {"Trim(\"  x  \") & \"|\" & LTrim(\" y\") & RTrim(\"z \")", "x|yz", "String"},
      {"StrComp(\"a\", \"B\")", "1", "Integer"},
      {"StrComp(\"a\", \"B\", vbTextCompare)", "-1", "Integer"},
      {"Join(Split(\"a,b,,c\", \",\"), \"|\")", "a|b||c", "String"},
      {"UBound(Split(\"\"))", "-1", "Long"},
      {"UBound(Array(1, 2, 3))", "2", "Long"},
      {"Join(Filter(Array(\"ab\", \"cd\", \"ab2\"), \"ab\"), \",\")", "ab,ab2", "String"},
      {"String(3, \"x\") & Space(2) & \"|\"", "xxx  |", "String"},
      {"StrReverse(\"abc\")", "cba", "String"},
      {"Chr(65) & ChrW(1078) & Asc(\"A\") & AscW(\"B\")", "A\xe6" "6566", "String"},
      {"Hex(255) & \" \" & Hex(-1) & \" \" & Oct(8)", "FF FFFF 10", "String"},
      {"Sgn(-3)", "-1", "Integer"},
      {"Sqr(16)", "4", "Double"},
      {"RGB(1, 2, 3)", "197121", "Long"},
      {"IsNumeric(\"1.5\") And Not IsNumeric(\"x\") And IsNumeric(Empty)", "True", "Boolean"},
      {"IsDate(\"31.12.1999\") And Not IsDate(\"x\")", "True", "Boolean"},
      {"IsEmpty(Empty) And IsNull(Null) And IsArray(Array()) And Not IsObject(1)", "True", "Boolean"},
      {"VarType(\"x\") & \",\" & VarType(Array())", "8,8204", "String"},
      {"TypeName(Nothing)", "Nothing", "String"},
      {"GetLocale()", "1049", "Long"},
      {"FormatNumber(1234.5, 2, -1, 0, -1)", "1,234.50", "String"},
      {"FormatNumber(0.5, 1, 0)", ".5", "String"},
      {"FormatPercent(0.256, 1)", "25.6%", "String"},
      {"FormatDateTime(#1/2/2003 4:05:06#, vbShortDate)", "02.01.2003", "String"},
      {"ScriptEngine()", "VBScript", "String"},
      {"vbCrLf = Chr(13) & Chr(10)", "True", "Boolean"},
      {"[my name]", "", "Empty"},
      {"Eval(\"1 + 2 * 3\")", "7", "Integer"},
      {"UCase(\"\xe0\xe1\xe2\") = \"\xc0\xc1\xc2\"", "True", "Boolean"},
      {"StrComp(\"\xe0\", \"\xc0\", 1)", "0", "Integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(text(eval(c.expression)), c.value);
    EXPECT_EQ(text(eval(std::string("TypeName(") + c.expression + ")")), c.type);
  }
  EXPECT_TRUE(site_.errors.empty()) << site_.errors[0].description;
}

TEST_F(VbsTest, ALiteralDecidesHowANumberMeetsAText) {
  ASSERT_TRUE(engine_->parse("v = \"100\" : w = 1000\r\n"
                             "a = (v > w) : b = (v > 1000) : c = (w = \"1000\") : d = (\"10\" < 9)\r\n"));
  EXPECT_EQ(text(global("a")), "True");   // two values: the number is less
  EXPECT_EQ(text(global("b")), "False");  // a literal: the text reads as a number
  EXPECT_EQ(text(global("c")), "True");
  EXPECT_EQ(text(global("d")), "False");
}

}  // namespace

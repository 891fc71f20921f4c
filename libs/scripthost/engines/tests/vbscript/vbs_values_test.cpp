/*
 * Checks what VBScript expressions yield: their value as text, their type, and the error when an
 * argument cannot be used. Most cases are rows of an expression with its expected answer,
 * evaluated one after another on the fixture's engine. Dates get a test of their own because their
 * numbers behave differently before day zero. The expected dates are written day first and
 * GetLocale gives 1049, so the tables hold only while the engine works with that locale.
 */
#include <limits>

#include "vbs_fixture.h"

namespace {

using plat::Variant;
using vbs_test::VbsTest;

// Expression -> its text and TypeName, VBScript's coercions end to end.
TEST_F(VbsTest, ExpressionsTakeVBScriptsValuesAndTypes) {
  // Some rows traced. CInt rounds a half to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  // Mod rounds its operands first: 7.5 becomes 8, and 8 Mod 2 is 0. The power binds tighter than
  // the minus, so -2 ^ 2 is -4. RGB(1, 2, 3) is 1 + 2 * 256 + 3 * 65536 = 197121. In the Chr row
  // the expected text is split after the byte escape, because the digits 6566 would otherwise be
  // read as part of the escape.
  struct Case {
    const char* expression;
    const char* value;
    // Needed beside the value because Null and Empty both have an empty text, and 2 reads the same
    // as an Integer or a Double.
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
    // The expression is evaluated a second time inside TypeName, so a row must not change anything
    // that its own second reading depends on.
    EXPECT_EQ(text(eval(std::string("TypeName(") + c.expression + ")")), c.type);
  }
  EXPECT_TRUE(site_.errors.empty()) << site_.errors[0].description;
}

// Dates around 30.12.1899: the parts, the weekday, CStr and the day and hour
// arithmetic agree, the time counting forward from its day also before day 0
// and a time rounding to midnight (past 23:59:59.5) on the next day.
TEST_F(VbsTest, DatesAroundDayZeroAndHalfSecondsAgreeWithTheirText) {
  // The whole part of a date names the day and the fraction counts forward from it, also when the
  // number is negative. So -1.25 is one day before 30.12.1899 at a quarter of the day, 29.12.1899
  // 6:00, and not 18:00 of the day before. In the fourth row 23:59:59.6 on 31.12.1899 rounds to
  // midnight and so belongs to 01.01.1900. The last row has no following day to round to, so its
  // time stays at 23:59:59.
  struct Case {
    const char* date;   // an expression for CDate
    const char* parts;  // Year-Month-Day Hour:Minute:Second Weekday
    // Left empty where the text of the date is not checked.
    const char* shown;  // CStr
  } cases[] = {
      {"0.5", "1899-12-30 12:0:0 7", "12:00:00"},
      {"-1.25", "1899-12-29 6:0:0 6", "29.12.1899 6:00:00"},
      {"-2.75", "1899-12-28 18:0:0 5", "28.12.1899 18:00:00"},
      {"1 + 86399.6 / 86400", "1900-1-1 0:0:0 2", "01.01.1900"},
      {"-1 - 86399.6 / 86400", "1899-12-30 0:0:0 7", "0:00:00"},
      {"2 + 86399.4 / 86400", "1900-1-1 23:59:59 2", "01.01.1900 23:59:59"},
      {"2958465 + 86399.6 / 86400", "9999-12-31 23:59:59 6", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    // The parts are read from one variable by separate functions, so the joined text shows whether
    // they agree on the day when the time rounds over midnight.
    ASSERT_TRUE(engine_->parse(std::string("d = CDate(") + c.date + ")\r\n"
                               "p = Year(d) & \"-\" & Month(d) & \"-\" & Day(d) & \" \" & Hour(d) & \":\" & "
                               "Minute(d) & \":\" & Second(d) & \" \" & Weekday(d)\r\n"));
    EXPECT_EQ(text(global("p")), c.parts);
    if (*c.shown) {
      EXPECT_EQ(text(eval(std::string("CStr(CDate(") + c.date + "))")), c.shown);
    }
  }
  // Differences must go by the moments that the numbers stand for. From -1.25 to 0.25 the numbers
  // are 1.5 apart, which would be 36 hours, but the moments are 6:00 on 29.12. and 6:00 on 30.12.,
  // so the answer is 24. In the same way -1.25 to 1.25 is 2 days, from 29.12. to 31.12. The 363 is
  // the place of 29 December in a year of 365 days.
  struct Sum {
    const char* expression;
    const char* value;
  } sums[] = {
      {"CStr(DateAdd(\"h\", 1, CDate(-1 - 23.5 / 24)))", "0:30:00"},  // 29.12 23:30 + 1 h
      {"CStr(DateAdd(\"d\", 2, CDate(-1.25)))", "31.12.1899 6:00:00"},
      {"CStr(DateAdd(\"n\", -60, CDate(0.5 / 24)))", "29.12.1899 23:30:00"},
      {"DateDiff(\"h\", CDate(-1.25), CDate(0.25))", "24"},
      {"DateDiff(\"d\", CDate(-1.25), CDate(1.25))", "2"},
      {"DateDiff(\"s\", CDate(-1 - 86399 / 86400), CDate(0))", "1"},
      {"DatePart(\"y\", CDate(-1.25))", "363"},
      {"CStr(DateValue(CDate(1 + 86399.6 / 86400)))", "01.01.1900"},
      {"CStr(TimeValue(CDate(-1 - 86399.6 / 86400)))", "0:00:00"},
  };
  for (const Sum& c : sums) EXPECT_EQ(text(eval(c.expression)), c.value) << c.expression;
  EXPECT_TRUE(site_.errors.empty()) << site_.errors[0].description;
}

// A date argument that is no number (NaN from a host) is refused, not read.
TEST_F(VbsTest, ANaNDateIsRefused) {
  // The value comes in from the host as an argument, so the date functions are wrapped in script
  // functions that can be called from outside. One of them reads a part and the other does
  // arithmetic.
  ASSERT_TRUE(engine_->parse("Function Y(d)\r\nY = Year(d)\r\nEnd Function\r\n"
                             "Function W(d)\r\nW = DateAdd(\"d\", 1, d)\r\nEnd Function\r\n"));
  for (const char* f : {"Y", "W"}) {
    site_.errors.clear();
    plat::Variant r;
    // The call itself must fail, and the site must also get one report with error 5, the number
    // for an invalid argument.
    EXPECT_TRUE(FAILED(call(f, {Variant::from_r8(std::numeric_limits<double>::quiet_NaN())}, &r))) << f;
    ASSERT_EQ(site_.errors.size(), 1u) << f;
    EXPECT_EQ(site_.errors[0].code, 5) << f;
  }
}

// Between two variables a number always counts as less than a text, so 100 as a text is greater
// than 1000. When one side is a literal, the text is read as a number instead and 100 > 1000 is
// false. The last expression shows the difference as well: as texts 10 would come before 9, but as
// numbers 10 < 9 is false.
TEST_F(VbsTest, ALiteralDecidesHowANumberMeetsAText) {
  ASSERT_TRUE(engine_->parse("v = \"100\" : w = 1000\r\n"
                             "a = (v > w) : b = (v > 1000) : c = (w = \"1000\") : d = (\"10\" < 9)\r\n"));
  EXPECT_EQ(text(global("a")), "True");   // two values: the number is less
  EXPECT_EQ(text(global("b")), "False");  // a literal: the text reads as a number
  EXPECT_EQ(text(global("c")), "True");
  EXPECT_EQ(text(global("d")), "False");
}

}  // namespace

/*
 * Checks Jet's functions, operators, pattern matching and text collation by evaluating them in
 * SQL, and the date conversions and parsers behind them by calling them from C++. In the SQL tests
 * the whole answer, rows and errors alike, comes back from JetDb as one string and must equal the
 * expected one: columns are joined by '|', rows by a newline. db.run takes Jet SQL and translates
 * it first, while db.run_sqlite hands its text to SQLite as it stands. The date tests need no
 * database and compare OLE day numbers exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/tests/jetsql/memory_db.h"

namespace {

using jet_test::JetDb;
using jet_test::s8;

// A Jet expression and what SELECT gives for it (texts quoted, reals with a
// '.', "error: ..." for a run-time error).
struct Eval {
  std::u8string_view expr, result;
};

// GoogleTest builds a new fixture object for each test, so a table made in one test belongs to
// that test's own JetDb object.
class JetFunctions : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, so a failed registration shows up once and not as a
  // failure of every expression.
  void SetUp() override { ASSERT_TRUE(db.registered()); }
  void expect(std::initializer_list<Eval> cases) {
    // Each entry runs as one SELECT whose comma-separated expressions become the columns of one
    // row. An error replaces the whole row, so an expression that must fail needs an entry of its
    // own. EXPECT lets the remaining entries run after a mismatch.
    for (const Eval& e : cases) EXPECT_EQ(db.run("SELECT " + s8(e.expr)), s8(e.result)) << s8(e.expr);
  }
  JetDb db;
};

// These are complete answers of db.run, prefix included, because expect compares for equality and
// not for a part of the text.
constexpr const char8_t* kInvalidCall = u8"error: Invalid procedure call or argument";
constexpr const char8_t* kInvalidNull = u8"error: Invalid use of Null";
constexpr const char8_t* kTypeMismatch = u8"error: Type mismatch";
constexpr const char8_t* kOverflow = u8"error: Overflow";

// Lengths and positions count characters, not UTF-8 bytes, and positions start at 1: Len('абв') is
// 3, Mid('abc', 0) is an error, yet Mid('abc', 5) past the end is ''. A Null text gives Null, but
// a Null position, as in Mid('abc', Null), is an error.
TEST_F(JetFunctions, Texts) {
  // Chr and Asc use the Windows-1251 code page: 192 is 'А', and '中', which it lacks, gives 63, the
  // question mark. String reduces its code modulo 256, so 321 becomes 65 and 'A', while Chr
  // refuses 256. Replace returns the text only from its start position: 'abcabc' from 3 is 'cabc',
  // hence 'caXc'. Comparison ignores case unless the compare argument is 0.
  expect({
      {u8"Len('абв'), Len(Null), Len(123), Len(1.5), Len('')", u8"3|NULL|3|3|0"},
      {u8"Mid('абвгд', 2, 3), Mid('abc', 2), Mid('abc', 5), Mid(Null, 1), Mid('abc', 2, 0)", u8"'бвг'|'bc'|''|NULL|''"},
      {u8"Mid('abc', 0)", kInvalidCall},
      {u8"Mid('abc', 1, -1)", kInvalidCall},
      {u8"Mid('abc', Null)", kInvalidNull},
      {u8"Left('абв', 2), Right('абв', 2), Right('a', 5), Left(Null, 1), Left$('xy', 0)", u8"'аб'|'бв'|'a'|NULL|''"},
      {u8"Left('a', -1)", kInvalidCall},
      {u8"InStr('абвБ', 'б'), InStr(3, 'абвБ', 'Б'), InStr(1, 'aB', 'b', 0), InStr(1, 'aB', 'b', 1)", u8"2|4|0|2"},
      {u8"InStr('abc', ''), InStr('', 'a'), InStr(Null, 'a'), InStr(4, 'abc', 'c'), InStr('ab', 'abc')", u8"1|0|NULL|0|0"},
      {u8"InStr(0, 'a', 'a')", kInvalidCall},
      {u8"InStr(1, 'a', 'a', 3)", kInvalidCall},
      {u8"UCase('ёлка Tree ґ'), LCase('ЁЛКА Ґ'), UCase(Null), UCase('straße')", u8"'ЁЛКА TREE Ґ'|'ёлка ґ'|NULL|'STRAßE'"},
      {u8"Trim('  a b  '), LTrim('  a '), RTrim(' a  '), Trim(Chr(9) & 'a '), Trim(Null)", u8"'a b'|'a '|' a'|'\ta'|NULL"},
      {u8"Space(3), String(3, 'xy'), String(2, 65), String(2, 'ё'), String(2, 321), String(Null, 'a')",
       u8"'   '|'xxx'|'AA'|'ёё'|'AA'|NULL"},
      {u8"Space(-1)", kInvalidCall},
      {u8"Chr(192), Chr(65), Chr(185), Asc('Ёж'), Asc('A'), Asc('中')", u8"'А'|'A'|'№'|168|65|63"},
      {u8"Chr(256)", kInvalidCall},
      {u8"Asc('')", kInvalidCall},
      {u8"Asc(Null)", kInvalidNull},
      {u8"StrComp('abc', 'ABC'), StrComp('abc', 'ABC', 0), StrComp('а', 'Б'), StrComp('b', 'a'), StrComp(Null, 'a')",
       u8"0|1|-1|1|NULL"},
      {u8"Replace('ааБа', 'б', 'в'), Replace('abcabc', 'b', 'X', 3), Replace('aaa', 'a', 'b', 1, 2)",
       u8"'аава'|'caXc'|'bba'"},
      {u8"Replace('aAa', 'a', '', 1, -1, 0), Replace('abc', '', 'x'), Replace('abc', 'b', 'x', 9), Replace(Null, 'a', 'b')",
       u8"'A'|'abc'|''|NULL"},
      {u8"Replace('abc', 'b', 'x', 0)", kInvalidCall},
      {u8"Nz(Null), Nz(Null, 5), Nz(3, 5), Nz('', 'x'), IsNull(Null), IsNull(0)", u8"''|5|3|''|-1|0"},
      // IIf evaluates only the branch it returns.
      {u8"IIf(Null, 1, 2), IIf(1 > 0, 'a', 1 \\ 0), IIf('', 1, 2)", u8"2|'a'|2"},
  });
}

// Val skips spaces and stops at the first character that cannot continue a number, so '  12
// 34.5abc' is 1234.5 and '1,5' is 1.0. The C-conversions need the whole text to be valid, which
// makes CLng('1,5') a type mismatch. They also refuse Null, where most text functions pass it on.
TEST_F(JetFunctions, Conversions) {
  // CLng and CInt round halves to even and check the range after rounding: 2.5 gives 2, 3.5 gives
  // 4, and 32767.4 still fits as 32767. CSng goes through a float, which is why 0.1 comes back as
  // 0.10000000149011612. True is -1. Dates come back as day numbers, with the time as a fraction:
  // 18:00 is 0.75.
  expect({
      {u8"Val('  12 34.5abc'), Val('1e3'), Val('-1.5e-1x'), Val('&HFF'), Val('&O17'), Val('abc'), Val('.5'), Val(12)",
       u8"1234.5|1000.0|-0.15|255.0|15.0|0.0|0.5|12.0"},
      {u8"Val('1,5'), Val('2e'), Val(' - 3')", u8"1.0|2.0|-3.0"},
      {u8"Val(Null)", kInvalidNull},
      {u8"CStr(1.5), CStr(1e20), CStr(0.1 + 0.2), CStr(10), CStr('x'), CStr(-0.0001)", u8"'1.5'|'1E+20'|'0.3'|'10'|'x'|'-0.0001'"},
      {u8"CStr(Null)", kInvalidNull},
      {u8"CLng(2.5), CLng(3.5), CLng(-2.5), CLng(' 12 '), CInt(32767.4), CInt('-7.5')", u8"2|4|-2|12|32767|-8"},
      {u8"CLng('x')", kTypeMismatch},
      {u8"CLng('1,5')", kTypeMismatch},
      {u8"CLng(3000000000)", kOverflow},
      {u8"CInt(40000)", kOverflow},
      {u8"CLng(Null)", kInvalidNull},
      {u8"CDbl('1.25'), CDbl(2), CSng(0.1), CBool(5), CBool('False'), CBool(' true '), CBool(0)",
       u8"1.25|2.0|0.10000000149011612|-1|0|-1|0"},
      {u8"CBool('x')", kTypeMismatch},
      {u8"CSng(1e300)", kOverflow},
      {u8"CDate('31.12.1999'), CDate('1999-12-31 12:00'), CDate(2.5), CDate('18:00')", u8"36525.0|36525.5|2.5|0.75"},
      {u8"CDate('x')", kTypeMismatch},
      {u8"CDate(1e10)", kOverflow},
  });
}

// Int goes down and Fix goes towards zero, so -2.5 gives -3.0 and -2.0. An integer argument stays
// an integer (7), while a real or a numeric text gives a real (3.0).
TEST_F(JetFunctions, Numbers) {
  expect({
      {u8"Int(-2.5), Int(2.5), Int(7), Int('3.7'), Fix(-2.5), Fix(2.5), Int(Null)", u8"-3.0|2.0|7|3.0|-2.0|2.0|NULL"},
      {u8"Sgn(-3), Sgn(0), Sgn(0.5), Abs(-2), Abs(-2.5), Abs(Null)", u8"-1|0|1|2|2.5|NULL"},
      // Half to even on the scaled double: 1.005 * 100 is just below 100.5.
      {u8"Round(2.5), Round(3.5), Round(-2.5), Round(0.375, 2), Round(0.125, 2), Round(1.005, 2), Round(5), Round(Null)",
       u8"2.0|4.0|-2.0|0.38|0.12|1.0|5|NULL"},
      {u8"Round(1.5, -1)", kInvalidCall},
      {u8"Int('abc')", kTypeMismatch},
      {u8"2 ^ 0.5, (-2) ^ 3, 2 ^ Null", u8"1.4142135623730951|-8.0|NULL"},
      {u8"(-8) ^ (1 / 3)", kInvalidCall},
      {u8"7.5 Mod 2, -7.5 \\ 2, 5 Mod -3, 7 Mod Null", u8"0|-4|2|NULL"},
      {u8"5 Mod 0", u8"error: Division by zero"},
  });
}

// The whole part of a date number is the day and the fraction is the time: 36525.75 is 31 December
// 1999, 18:00. The accepted days run from -657434 (1 January 100) to 2958465 (31 December 9999),
// so 3000000 overflows.
TEST_F(JetFunctions, DateParts) {
  // Weekday numbers days from 1, starting at Sunday unless told otherwise. 31 December 1999 was a
  // Friday: 6 counted from Sunday, 5 from Monday. A first day of 0 means the system's setting,
  // which is expected to be Monday here, and 8 is out of range.
  expect({
      {u8"Year(36525.75), Month(36525.75), Day(36525.75), Hour(36525.75), Minute(#12:34:56#), Second(#12:34:56#)",
       u8"1999|12|31|18|34|56"},
      {u8"Year('31.12.1999'), Day(#12/29/1899 6:00#), Hour(#12/29/1899 6:00#), Year(Null), Month(-657434)",
       u8"1999|29|6|NULL|1"},
      {u8"Year('x')", kTypeMismatch},
      {u8"Year(3000000)", kOverflow},
      {u8"Weekday(#12/31/1999#), Weekday(#12/31/1999#, 2), Weekday(#12/31/1999#, 0), Weekday(#1/2/2000#), Weekday(-1)",
       u8"6|5|5|1|6"},
      {u8"Weekday(1, 8)", kInvalidCall},
  });
}

// Adding months, quarters or years keeps the day where it exists and otherwise takes the last day
// of the target month: 31 January 2000 plus a month is 29 February. A fractional count loses its
// fraction, so 1.9 days add one day.
TEST_F(JetFunctions, DateArithmetic) {
  // DateDiff counts the boundaries crossed, not the time elapsed: 23:59 to 0:01 the next day is
  // one day. 'ww' counts first-days-of-week passed, while 'w' counts full seven-day spans, hence 2
  // and 1 for the same eight days. DateSerial carries out-of-range parts over: month -1 of 2000 is
  // November 1999, and its day 31 is 1 December. Year 99 is read as 1999.
  expect({
      {u8"Format(DateAdd('m', 1, #1/31/2000#), 'yyyy-mm-dd'), Format(DateAdd('yyyy', 1, #2/29/2000#), 'yyyy-mm-dd'), "
       u8"Format(DateAdd('q', -1, #5/31/2000#), 'yyyy-mm-dd')",
       u8"'2000-02-29'|'2001-02-28'|'2000-02-29'"},
      {u8"Format(DateAdd('h', 25, #12/31/1999 23:00#), 'yyyy-mm-dd hh:nn'), Format(DateAdd('ww', 2, #1/1/2000#), "
       u8"'yyyy-mm-dd'), Format(DateAdd('d', 1.9, #1/1/2000#), 'yyyy-mm-dd')",
       u8"'2000-01-02 00:00'|'2000-01-15'|'2000-01-02'"},
      // Before 30.12.1899 the whole part counts back and the time still forward.
      {u8"DateAdd('h', -12, #12/30/1899 6:00#), Format(DateAdd('n', 30, #12/29/1899 23:45#), 'yyyy-mm-dd hh:nn'), "
       u8"DateAdd('s', 1, Null)",
       u8"-1.75|'1899-12-30 00:15'|NULL"},
      {u8"DateAdd('x', 1, #1/1/2000#)", kInvalidCall},
      {u8"DateAdd('yyyy', 9000, #1/1/2000#)", kInvalidCall},
      {u8"DateAdd(Null, 1, #1/1/2000#)", kInvalidNull},
      {u8"DateDiff('d', #12/31/1999 23:59#, #1/1/2000 0:01#), DateDiff('h', #10:59#, #11:00#), "
       u8"DateDiff('n', #11:00#, #10:59:30#), DateDiff('s', #1/1/2000#, #1/1/2000 0:01:05#)",
       u8"1|1|-1|65"},
      {u8"DateDiff('yyyy', #12/31/1999#, #1/1/2000#), DateDiff('q', #3/31/2000#, #4/1/2000#), "
       u8"DateDiff('m', #1/31/2000#, #3/1/2000#), DateDiff('d', #1/2/2000#, #1/1/2000#), DateDiff('y', Null, 1)",
       u8"1|1|2|-1|NULL"},
      // 1.1.2000 was a Saturday: two Sundays and one Monday follow it up to the 9th.
      {u8"DateDiff('ww', #1/1/2000#, #1/9/2000#), DateDiff('ww', #1/1/2000#, #1/9/2000#, 2), "
       u8"DateDiff('w', #1/1/2000#, #1/9/2000#), DateDiff('w', #1/9/2000#, #1/1/2000#)",
       u8"2|1|1|-1"},
      {u8"DateSerial(2000, 1, 1), Format(DateSerial(2000, 13, 1), 'yyyy-mm-dd'), Format(DateSerial(99, 1, 0), "
       u8"'yyyy-mm-dd'), Format(DateSerial(2000, 3, 0), 'yyyy-mm-dd'), Format(DateSerial(2000, -1, 31), 'yyyy-mm-dd')",
       u8"36526.0|'2001-01-01'|'1998-12-31'|'2000-02-29'|'1999-12-01'"},
      {u8"DateSerial(10000, 1, 1)", kInvalidCall},
      {u8"DateSerial(Null, 1, 1)", kInvalidNull},
  });
}

// The clock moves between runs, so relations between the three functions are checked and not fixed
// values.
TEST_F(JetFunctions, NowDateAndTimeAgree) {
  // The tolerance of 0.0001 day is 8.64 seconds, which leaves room for the clock to advance
  // between the calls. A true comparison prints as -1.
  expect({{u8"Date() = Int(Date()), Time() >= 0 AND Time() < 1, Abs(Now() - Date() - Time()) < 0.0001", u8"-1|-1|-1"}});
  const std::string year = db.run("SELECT Year(Now())");
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // Local time is the reference, so a Now() that gave UTC would differ around New Year. tm_year
  // counts from 1900.
  localtime_r(&now, &tm);
  EXPECT_EQ(year, std::to_string(tm.tm_year + 1900));
}

// Numbers use a decimal comma and a no-break space between thousands. Halves round away from zero,
// unlike in Round: Format(2.5, '0') is '3' where Round(2.5) is 2. A negative value that rounds to
// zero loses its sign, so -0.001 gives '0,00'.
TEST_F(JetFunctions, FormatWritesAsARussianSystem) {
  // Sections separated by semicolons serve positive, negative and zero values, and a negative
  // section supplies its own sign: -5 with '0;(0)' is '(5)'. In date formats mm means minutes
  // after an hour and months elsewhere. 'General Date' leaves out a midnight time, and for a value
  // below one day it writes only the time. In 'q y', 3 February 2000 is quarter 1, day 34.
  expect({
      {u8"Format(1234.5, 'Standard'), Format(0.125, '0.00'), Format(2.5, '0'), Format(1234567, '#,##0')",
       u8"'1\u00A0234,50'|'0,13'|'3'|'1\u00A0234\u00A0567'"},
      {u8"Format(0.256, 'Percent'), Format(3, 'Fixed'), Format(-5, '0.0'), Format(-0.001, '0.00'), Format(9.995, '0.00')",
       u8"'25,60%'|'3,00'|'-5,0'|'0,00'|'10,00'"},
      {u8"Format(5, '0.00\" руб.\"'), Format(-5, '0;(0)'), Format(0, '0;(0);\"нет\"'), Format(0.5, '#.##'), Format(1.5)",
       u8"'5,00 руб.'|'(5)'|'нет'|',5'|'1,5'"},
      {u8"Format('abc', '0.00'), Format(Null, '0'), Format('12.5', '0.0'), Format(12345.678, 'General Number')",
       u8"'abc'|NULL|'12,5'|'12345,678'"},
      {u8"Format(#12/31/1999 18:05:09#, 'dd.mm.yyyy'), Format(#12/31/1999 18:05:09#, 'yyyy-mm-dd'), "
       u8"Format(#12/31/1999 18:05:09#, 'hh:nn:ss'), Format(#12/31/1999 18:05:09#, 'Short Date')",
       u8"'31.12.1999'|'1999-12-31'|'18:05:09'|'31.12.1999'"},
      {u8"Format(#12/31/1999 18:05:09#, 'Long Date'), Format(#12/31/1999 18:05:09#, 'General Date'), "
       u8"Format(#1/2/2000 9:05#, 'Long Time'), Format(#1/2/2000 9:05#, 'Short Time')",
       u8"'31 декабря 1999 г.'|'31.12.1999 18:05:09'|'9:05:00'|'09:05'"},
      {u8"Format(#12/31/1999 18:05#, 'mmmm yyyy'), Format(#12/31/1999#, 'dddd, d mmm'), Format(#18:05#, 'h:mm AM/PM'), "
       u8"Format(#18:05#, 'hh:mm'), Format(#12/31/1999#, 'd/m/yy'), Format('31.12.1999', 'yyyy-mm-dd')",
       u8"'декабрь 1999'|'пятница, 31 дек'|'6:05 PM'|'18:05'|'31.12.99'|'1999-12-31'"},
      {u8"Format(#1/2/2000#, 'General Date'), Format(0.75, 'General Date'), Format(#2/3/2000#, 'q y')",
       u8"'02.01.2000'|'18:00:00'|'1 34'"},
      {u8"Format(1234.5, 'Currency'), Format(-5, 'currency'), Format(0, 'Currency'), Format(0.125, 'Currency')",
       u8"'1\u00A0234,50р.'|'-5,00р.'|'0,00р.'|'0,13р.'"},
  });
}

// A negative number is written as 16 bits if it fits and as 32 bits otherwise: -1 is FFFF, but
// -32769 is FFFF7FFF. Fractions are rounded to whole numbers first.
TEST_F(JetFunctions, HexOctAndMath) {
  // CCur rounds to four decimals, halves away from zero, but the result is still a binary double:
  // 0.1 + 0.2 does not equal 0.3, so that comparison gives 0. The Atn and Log results are rounded
  // to ten digits so that a difference in the last bits does not matter.
  expect({
      {u8"Hex(255), Hex(-1), Hex(-32769), Hex(65536), Hex(2.5), Hex('10'), Hex(Null)",
       u8"'FF'|'FFFF'|'FFFF7FFF'|'10000'|'2'|'A'|NULL"},
      {u8"Oct(8), Oct(-1), Oct(0)", u8"'10'|'177777'|'0'"},
      {u8"Hex('x')", kTypeMismatch},
      {u8"Hex(3000000000)", kOverflow},
      {u8"Sqr(2.25), Sqr(0), Log(1), Exp(0), Cos(0), Sin(0), Tan(0), Atn(0), Sqr(Null)",
       u8"1.5|0.0|0.0|1.0|1.0|0.0|0.0|0.0|NULL"},
      {u8"Round(Atn(1) * 4, 10), Round(Log(Exp(2)), 10)", u8"3.1415926536|2.0"},
      {u8"Sqr(-1)", kInvalidCall},
      {u8"Log(0)", kInvalidCall},
      {u8"Exp(1000)", kOverflow},
      {u8"CCur(0.12345), CCur('2.5'), CCur(-0.00005), CCur(0.1) + CCur(0.2) = 0.3", u8"0.1235|2.5|-1e-04|0"},
      {u8"CCur(Null)", kInvalidNull},
      {u8"CCur('x')", kTypeMismatch},
      {u8"CCur(1e20)", kOverflow},
  });
}

// Under the full-week rule (3) with Sunday first, week 1 of 2000 starts on 2 January, so 31
// December falls 364 days later in week 53. 1 January 2000 comes before that week and still
// belongs to week 52 of 1999.
TEST_F(JetFunctions, DatePartAndTimeSerial) {
  // TimeSerial carries its parts over: 25 hours less 15 minutes is 24:45, one day and 45 minutes,
  // shown as 1899-12-31 00:45.
  expect({
      {u8"DatePart('yyyy', #12/31/1999 18:05:09#), DatePart('q', #12/31/1999#), DatePart('m', #12/31/1999#), "
       u8"DatePart('y', #12/31/1999#), DatePart('d', #12/31/1999#), DatePart('w', #12/31/1999#), "
       u8"DatePart('h', #12/31/1999 18:05:09#), DatePart('n', #18:05:09#), DatePart('s', #18:05:09#)",
       u8"1999|4|12|365|31|6|18|5|9"},
      // Weeks from Sunday, the first one holding 1 January; from Monday, the
      // first one of four days (the system's rule on a Russian system).
      {u8"DatePart('ww', #12/31/1999#), DatePart('ww', #1/1/2000#), DatePart('ww', #1/2/2000#), "
       u8"DatePart('w', #12/31/1999#, 2), DatePart('ww', #1/1/2000#, 2, 2), DatePart('ww', #1/3/2000#, 0, 0), "
       u8"DatePart('ww', #12/31/2000#, 1, 3), DatePart('ww', #1/1/2000#, 1, 3), DatePart('d', Null)",
       u8"53|1|2|5|52|1|53|52|NULL"},
      {u8"DatePart('x', #1/1/2000#)", kInvalidCall},
      {u8"DatePart('ww', #1/1/2000#, 1, 4)", kInvalidCall},
      {u8"Format(TimeSerial(12, 30, 15), 'hh:nn:ss'), Format(TimeSerial(25, -15, 0), 'yyyy-mm-dd hh:nn'), "
       u8"Format(TimeSerial(0, -1, 0), 'hh:nn'), TimeSerial(6, 0, 0)",
       u8"'12:30:15'|'1899-12-31 00:45'|'23:59'|0.25"},
      {u8"TimeSerial(Null, 0, 0)", kInvalidNull},
      {u8"#1/1/100#, #12/31/9999#, Year(#1/1/100#)", u8"-657434.0|2958465.0|100"},
  });
}

TEST_F(JetFunctions, AggregatesOfJet) {
  // A statement that returns no rows and succeeds gives an empty string, so "" stands for success
  // here.
  ASSERT_EQ(db.run("CREATE TABLE v (g LONG, x DOUBLE)"), "");
  // Without its Null, group 1 holds 2, 4, 4, 4, 5, 5, 7, 9: the mean is 5 and the squared
  // deviations add up to 32. VarP is 32 / 8 = 4 and Var is 32 / 7 = 4.571428571428571. Counting
  // the Null row would change both.
  for (const char* row : {"1, NULL", "1, 2", "1, 4", "1, 4", "1, 4", "1, 5", "1, 5", "1, 7", "1, 9", "2, 3"})
    ASSERT_EQ(db.run(std::string("INSERT INTO v VALUES (") + row + ")"), "");
  // First and Last take the value of the first and last row even if it is Null, so First(x) of
  // group 1 is NULL. They follow insertion order here, so the order of the INSERTs matters. With a
  // single value the sample forms would divide by zero and give Null, while the population forms
  // give 0.
  EXPECT_EQ(db.run("SELECT g, First(x), Last(x), StDev(x), StDevP(x), Var(x), VarP(x) FROM v GROUP BY g ORDER BY g"),
            "1|NULL|9.0|2.138089935299395|2.0|4.571428571428571|4.0\n"
            "2|3.0|3.0|NULL|0.0|NULL|0.0");
  // Without GROUP BY an empty selection still yields one row, with Null for First and StDev and 0
  // for Count.
  EXPECT_EQ(db.run("SELECT First(x), StDev(x), Count(*) FROM v WHERE g = 3"), "NULL|NULL|0");
  // The four rows with x above 4 all have g = 1, so equal values give a deviation of exactly 0.0
  // and not Null.
  EXPECT_EQ(db.run("SELECT StDev(g) FROM v WHERE x > 4"), "0.0");
}

// Not is a bitwise complement: Not 5 is -6, so 5 + Not 5 is -1. It binds more loosely than a
// comparison to its right, so 1 = NOT 0 = 0 reads as 1 = NOT (0 = 0), that is 1 = 0, which is
// false.
TEST_F(JetFunctions, NotStandsWhereAnOperandStands) {
  // Jet's Not of 0 is -1: 1 = Not 0 is false, -1 = Not 0 true.
  expect({{u8"1 = NOT 0, -1 = NOT 0, 1 = NOT 0 = 0, NOT 0, 5 + NOT 5", u8"0|-1|0|-1|-1"}});
}

// Only Jet's functions reach SQLite: any other name is refused when the
// statement is translated, and the FTS3 tokenizer, which hands out and takes
// C pointers, is off even for SQL that reaches SQLite another way (a view).
TEST_F(JetFunctions, OnlyJetFunctionsAreCalled) {
  // A known name with the wrong number of arguments is refused like an unknown one: Len() has
  // none, and Max(1, 2) would be SQLite's scalar max, which is not Jet's aggregate.
  for (const std::u8string_view refused :
       {u8"fts3_tokenizer('simple')", u8"sqlite_version()", u8"load_extension('x')", u8"Max(1, 2)", u8"Len()",
        u8"printf('%s', 1)", u8"Sqrt(4)"}) {
    const std::string got = db.run("SELECT " + s8(refused));
    // Finding the text at position 0 proves that the translator refused the call; an error raised
    // later by SQLite would start differently.
    EXPECT_EQ(got.find("translate: undefined function '"), 0u) << s8(refused) << ": " << got;
  }
  // The same names pass when called in Jet's form, so the refusals above do not block Max or Len
  // as such.
  EXPECT_EQ(db.run("SELECT Max(1), Count(*), IIf(1, 2, 3), Left$('ab', 1), Sum(1), Nz(Null, 1)"), "1|1|2|'a'|1|1");
  // run_sqlite goes round the translator, so only the switch inside SQLite can stop these. The
  // first call would read a tokenizer pointer and the second, with an eight-byte blob, would set
  // one.
  for (const char* raw : {"SELECT fts3_tokenizer('simple')", "SELECT fts3_tokenizer('simple', x'0000000000000000')"})
    EXPECT_EQ(db.run_sqlite(raw), "error: the function is switched off") << raw;
}

// Both the * ? # and the % _ wildcards work in one pattern, and # matches one digit. Brackets hold
// a set, a range or, after !, the characters to exclude, and they make a wildcard literal: 'a[*]'
// matches 'a*' but not 'ab'.
TEST_F(JetFunctions, LikeFoldsCaseAndTakesBothWildcardSets) {
  struct LikeCase {
    std::u8string_view text, pattern;
    const char* result;
  };
  // 'ё' lies outside [а-я] because its code point comes after 'я', although case is folded inside
  // a range. An empty [] matches no character, so '[]a' matches 'a'. The long run of a's against
  // many stars can never match its final c, and it makes a matcher that retries every star do a
  // great deal of work.
  for (const LikeCase& c : {
           LikeCase{u8"АБВГ", u8"абв*", "-1"},  LikeCase{u8"abc", u8"a?c", "-1"},    LikeCase{u8"aXc", u8"a_c", "-1"},
           LikeCase{u8"abc", u8"a%", "-1"},     LikeCase{u8"5x", u8"#x", "-1"},      LikeCase{u8"x", u8"#", "0"},
           LikeCase{u8"Bx", u8"[a-c]x", "-1"},  LikeCase{u8"dx", u8"[!a-c]x", "-1"}, LikeCase{u8"ax", u8"[!a-c]x", "0"},
           LikeCase{u8"a*", u8"a[*]", "-1"},    LikeCase{u8"ab", u8"a[*]", "0"},     LikeCase{u8"100%", u8"100[%]", "-1"},
           LikeCase{u8"1000", u8"100[%]", "0"}, LikeCase{u8"_", u8"[_]", "-1"},      LikeCase{u8"a", u8"[_]", "0"},
           LikeCase{u8"a?", u8"a[?]", "-1"},    LikeCase{u8"ЁЛКА", u8"*ё*", "-1"},   LikeCase{u8"Ж", u8"[а-я]", "-1"},
           LikeCase{u8"ё", u8"[а-я]", "0"},     LikeCase{u8"", u8"", "-1"},          LikeCase{u8"ab", u8"a", "0"},
           LikeCase{u8"xaxbx", u8"*a*b", "0"},  LikeCase{u8"xaxb", u8"*a*b", "-1"},  LikeCase{u8"a", u8"[]a", "-1"},
           LikeCase{u8"A", u8"a*", "-1"},       LikeCase{u8"[x", u8"[[]x", "-1"},    LikeCase{u8"a-", u8"a[-]", "-1"},
           LikeCase{u8"aaaaaaaaaaaaaaaaaaaaaaaab", u8"*a*a*a*a*a*a*c", "0"},
       }) {
    // Text and pattern are pasted between single quotes, so a new case must not contain an
    // apostrophe.
    EXPECT_EQ(db.run("SELECT '" + s8(c.text) + "' LIKE '" + s8(c.pattern) + "'"), c.result)
        << s8(c.text) << " LIKE " << s8(c.pattern);
  }
  // The character after the ESCAPE character stands for itself: in '%!%%' the middle % is literal
  // and the outer two are wildcards. A Null on either side gives Null.
  expect({
      {u8"'a*' LIKE 'a!*' ESCAPE '!', 'ab' LIKE 'a!*' ESCAPE '!', 'a%b' LIKE '%!%%' ESCAPE '!', Null LIKE 'a', 'a' LIKE Null",
       u8"-1|0|-1|NULL|NULL"},
      {u8"'a' LIKE '[a'", u8"error: Invalid pattern string"},
      {u8"'a' LIKE 'a' ESCAPE 'xy'", u8"error: ESCAPE expression must be a single character"},
  });
  // The pattern is one character over 50000, SQLite's default limit for LIKE patterns, and must be
  // refused and not matched.
  EXPECT_NE(db.run("SELECT 'a' LIKE '" + std::string(50001, 'a') + "'").find("too complex"), std::string::npos);
}

TEST_F(JetFunctions, JetTextCollation) {
  struct Pair {
    std::u8string_view a, b;
    int order;
  };
  // Case is folded for Latin, Russian and 'ґ', and 'ё' sorts between 'е' and 'ж', which plain
  // code-point order would not do. 'ä' and 'Ä' stay different, since other letters are not folded.
  // Latin sorts before Cyrillic.
  for (const Pair& p : {Pair{u8"ё", u8"Ё", 0}, Pair{u8"е", u8"ё", -1}, Pair{u8"ё", u8"ж", -1}, Pair{u8"Ёж", u8"ёЖ", 0},
                        Pair{u8"abc", u8"ABD", -1}, Pair{u8"a", u8"A", 0}, Pair{u8"Я", u8"а", 1}, Pair{u8"z", u8"а", -1},
                        Pair{u8"ab", u8"a", 1}, Pair{u8"", u8"a", -1}, Pair{u8"Ґ", u8"ґ", 0}, Pair{u8"ä", u8"Ä", 1},
                        Pair{u8"aЖ", u8"Aж", 0}, Pair{u8"Z", u8"a", 1}}) {
    // Each pair is also compared the other way round with the sign reversed. A collation that is
    // not symmetric would corrupt the order of an index.
    for (int swap = 0; swap < 2; ++swap) {
      const std::string x = s8(swap ? p.b : p.a), y = s8(swap ? p.a : p.b);
      // Equality is tested before less-than, so the three outcomes 0, -1 and 1 come from the
      // collation alone. COLLATE after the right operand governs the whole comparison.
      const std::string got = db.run_sqlite("SELECT CASE WHEN '" + x + "' = '" + y + "' COLLATE JETTEXT THEN 0 WHEN '" + x +
                                            "' < '" + y + "' COLLATE JETTEXT THEN -1 ELSE 1 END");
      EXPECT_EQ(got, std::to_string(swap ? -p.order : p.order)) << x << " ? " << y;
    }
  }
  // Malformed bytes never equal one another.
  EXPECT_EQ(db.run_sqlite("SELECT CAST(x'FF' AS TEXT) = CAST(x'FE' AS TEXT) COLLATE JETTEXT"), "0");
}

TEST_F(JetFunctions, UsableInIndexesAndChecks) {
  EXPECT_EQ(db.run_sqlite("CREATE TABLE q (x TEXT COLLATE JETTEXT CHECK (len(x) < 5))"), "");
  // SQLite accepts an index on an expression only if its functions are registered as
  // deterministic, so this fails if ucase loses that flag.
  EXPECT_EQ(db.run_sqlite("CREATE INDEX qi ON q (ucase(x))"), "");
  EXPECT_EQ(db.run_sqlite("INSERT INTO q VALUES ('abc')"), "");
  // Six characters break the rule len(x) < 5, which shows that the CHECK really calls the function
  // on insert. Only "CHECK" is searched for, so the rest of SQLite's message may vary.
  EXPECT_NE(db.run_sqlite("INSERT INTO q VALUES ('abcdef')").find("CHECK"), std::string::npos);
}

TEST(JetDates, CivilDatesAndOleNumbers) {
  // secs is the time as seconds since midnight, and ole is the day number that must result, bit
  // for bit.
  struct Known {
    int y, m, d, secs;
    double ole;
  };
  // Below zero the fraction still counts forward from midnight: 29 December 1899 at 6:00 (21600 s)
  // is day -1 with 0.25 of a day, written -1.25 and not -0.75.
  for (const Known& k : {Known{1999, 12, 31, 0, 36525.0}, Known{1899, 12, 30, 0, 0.0}, Known{100, 1, 1, 0, -657434.0},
                         Known{1899, 12, 29, 21600, -1.25}, Known{1900, 1, 1, 43200, 2.5},
                         Known{9999, 12, 31, 86399, 2958465.0 + 86399.0 / 86400.0}}) {
    double ole = 0;
    ASSERT_TRUE(dbx::jet_ole_from_civil(k.y, k.m, k.d, k.secs, ole)) << k.y << "-" << k.m << "-" << k.d;
    EXPECT_EQ(ole, k.ole);
    int y, m, d, s;
    ASSERT_TRUE(dbx::jet_ole_to_civil(k.ole, y, m, d, s));
    // Packing year, month and day into one number checks all three at once: 31 December 1999
    // becomes 19991231.
    EXPECT_EQ(y * 10000 + m * 100 + d, k.y * 10000 + k.m * 100 + k.d);
    EXPECT_EQ(s, k.secs);
  }
  double ole;
  // Impossible dates are refused, not carried over as DateSerial does. 1900 is not a leap year,
  // year 99 is not read as 1999, and the seconds must stay below 86400.
  EXPECT_FALSE(dbx::jet_ole_from_civil(2000, 2, 30, 0, ole));
  EXPECT_FALSE(dbx::jet_ole_from_civil(1900, 2, 29, 0, ole));
  EXPECT_FALSE(dbx::jet_ole_from_civil(99, 12, 31, 0, ole));
  EXPECT_FALSE(dbx::jet_ole_from_civil(10000, 1, 1, 0, ole));
  EXPECT_FALSE(dbx::jet_ole_from_civil(2000, 1, 1, 86400, ole));
  int y, m, d, s;
  // These are the first whole days beyond each end of the range. NaN needs its own case because
  // every ordered comparison with it is false, so a plain range check can let it through.
  EXPECT_FALSE(dbx::jet_ole_to_civil(2958466.0, y, m, d, s));
  EXPECT_FALSE(dbx::jet_ole_to_civil(-657435.0, y, m, d, s));
  EXPECT_FALSE(dbx::jet_ole_to_civil(std::numeric_limits<double>::quiet_NaN(), y, m, d, s));
  ASSERT_TRUE(dbx::jet_ole_to_civil(-0.5, y, m, d, s));  // the same moment as 0.5
  // The whole part of -0.5 is 0, so the day is 30 December 1899, and the half day is 43200
  // seconds.
  EXPECT_EQ(d * 100000 + s, 30 * 100000 + 43200);
  // The value lies about 0.0000086 seconds before midnight. Rounding to whole seconds gives 86400,
  // which must carry into the next day, 1 January 1900, with 0 seconds.
  ASSERT_TRUE(dbx::jet_ole_to_civil(1.9999999999, y, m, d, s));  // rounds to the next midnight
  EXPECT_EQ(d * 100000 + s, 1 * 100000 + 0);
}

// Walks every day of the supported range and compares each with the one before, so an error at any
// month, leap-year or century boundary is found. ASSERT stops at the first bad day; otherwise one
// mistake could be reported millions of times.
TEST(JetDates, EveryDayFollowsTheDayBefore) {
  int py, pm, pd, s;
  ASSERT_TRUE(dbx::jet_ole_to_civil(-657434.0, py, pm, pd, s));
  // The steps are exact because whole numbers of this size have an exact double form, so no error
  // builds up over the loop.
  for (double day = -657433.0; day <= 2958465.0; day += 1.0) {
    int y, m, d;
    ASSERT_TRUE(dbx::jet_ole_to_civil(day, y, m, d, s)) << day;
    const bool next_in_month = y == py && m == pm && d == pd + 1;
    const bool next_month = d == 1 && ((y == py && m == pm + 1) || (y == py + 1 && m == 1 && pm == 12));
    ASSERT_TRUE(next_in_month || next_month) << day << ": " << y << "-" << m << "-" << d;
    // On the first of a month, pd still holds the last day of the month before, which must equal
    // that month's length. The leap rule is worked out here separately from the code under test.
    if (d == 1) {
      const bool leap = (py % 4 == 0 && py % 100 != 0) || py % 400 == 0;
      static constexpr int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      ASSERT_EQ(pd, kLength[pm - 1] + (pm == 2 && leap ? 1 : 0)) << py << "-" << pm;
    }
    // The way back must give the same number, so the two conversions are inverse for every whole
    // day.
    double back = 0;
    ASSERT_TRUE(dbx::jet_ole_from_civil(y, m, d, 0, back));
    ASSERT_EQ(back, day);
    py = y, pm = m, pd = d;
  }
}

// day_first decides only how slashed dates are read: '1/2/2000' is 2 January or 1 February. Dotted
// dates put the day first and year-first dates are recognised even with the flag off. There is no
// fallback to the other order, so '13/1/2000' is refused when the month comes first.
TEST(JetDates, ParsesDateTexts) {
  struct Text {
    const char* text;
    bool day_first;
    int y, m, d, secs;  // y = 0: not a date
  };
  for (const Text& t : {
           // Two-digit years split at 30: 29 is 2029 and 30 is 1930, while three digits are taken
           // as written. A time alone falls on day 0, 30 December 1899. 12:00 AM is 0 seconds and
           // 12:30 pm is 45000, so 12 does not have another 12 hours added.
           Text{"12/31/1999", false, 1999, 12, 31, 0},      Text{"31/12/1999", true, 1999, 12, 31, 0},
           Text{"31.12.99", false, 1999, 12, 31, 0},        Text{"1/2/2000", false, 2000, 1, 2, 0},
           Text{"1/2/2000", true, 2000, 2, 1, 0},           Text{" 1999-12-31T12:00:00 ", false, 1999, 12, 31, 43200},
           Text{"2000/02/29 23:59:59", false, 2000, 2, 29, 86399}, Text{"10:30 PM", false, 1899, 12, 30, 81000},
           Text{"12:00 AM", false, 1899, 12, 30, 0},        Text{"12:30 pm", false, 1899, 12, 30, 45000},
           Text{"1/1/29", false, 2029, 1, 1, 0},            Text{"1/1/30", false, 1930, 1, 1, 0},
           Text{"2000-02-30", false, 0, 0, 0, 0},           Text{"13/1/2000", false, 0, 0, 0, 0},
           Text{"24:00", false, 0, 0, 0, 0},                Text{"10:60", false, 0, 0, 0, 0},
           Text{"13:00 PM", false, 0, 0, 0, 0},             Text{"", false, 0, 0, 0, 0},
           Text{"abc", false, 0, 0, 0, 0},                  Text{"1/1/2000 x", false, 0, 0, 0, 0},
           Text{"1.1", false, 0, 0, 0, 0},                  Text{"1/1/100", false, 100, 1, 1, 0},
           Text{"12/31/999", false, 999, 12, 31, 0},        Text{"1/1/99999", false, 0, 0, 0, 0},
       }) {
    double got = 0, want = 0;
    const bool ok = dbx::jet_parse_date(t.text, t.day_first, got);
    EXPECT_EQ(ok, t.y != 0) << t.text;
    // The number is compared only if a date was both expected and read. For refused texts the
    // fields are zeros, which jet_ole_from_civil could not convert.
    if (ok && t.y != 0) {
      ASSERT_TRUE(dbx::jet_ole_from_civil(t.y, t.m, t.d, t.secs, want));
      EXPECT_EQ(got, want) << t.text;
    }
  }
}

// What a Date/Time field takes from a text: CDate's reading, day first, with
// times written without leading zeros as the upgrade runner writes them.
TEST(JetDates, TextsAsCDateReadsThem) {
  struct Text {
    const char* text;
    int y, m, d, secs;  // y = 0: no date
  };
  // A plain number is taken as a day number: '45721.5' is noon on 5 March 2025. '1e10' is a number
  // too, but outside the range, so it is refused. A colon with nothing after it makes the whole
  // text invalid, not just the time.
  for (const Text& t : {
           Text{"5.3.2025 9:7", 2025, 3, 5, 9 * 3600 + 7 * 60}, Text{"5/3/2025 9:07:5", 2025, 3, 5, 32825},
           Text{"9:7", 1899, 12, 30, 32820},                      Text{"45721", 2025, 3, 5, 0},
           Text{"45721.5", 2025, 3, 5, 43200},                    Text{"Индексы", 0, 0, 0, 0},
           Text{"", 0, 0, 0, 0},                                  Text{"1e10", 0, 0, 0, 0},
           Text{"9:7:", 0, 0, 0, 0},                              Text{"5.3.2025 9:", 0, 0, 0, 0},
       }) {
    double got = 0, want = 0;
    const bool ok = dbx::jet_cdate_text(t.text, got);
    EXPECT_EQ(ok, t.y != 0) << t.text;
    if (ok && t.y != 0) {
      ASSERT_TRUE(dbx::jet_ole_from_civil(t.y, t.m, t.d, t.secs, want));
      EXPECT_EQ(got, want) << t.text;
    }
  }
}

// Numbers and Null pass through unchanged, so 45721 stays an integer, while a text becomes a real
// day number: 9:07 is 32820 / 86400 = 0.37986111.
TEST_F(JetFunctions, DateTimeFieldValues) {
  expect({
      {u8"jet_datetime('5.3.2025 9:7'), jet_datetime(45721), jet_datetime(2.5), jet_datetime(Null)",
       u8"45721.37986111111|45721|2.5|NULL"},
      {u8"jet_datetime('Индексы')", u8"error: Data type mismatch in criteria expression."},
  });
  // The statement is stepped by hand because the result code matters here, and db.run gives only
  // text.
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.handle(), "SELECT jet_datetime(x'00')", -1, &st, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_step(st), SQLITE_MISMATCH);  // the library reports it as a value of the wrong type
  // Finalizing also after the failed step matters, because sqlite3_close refuses to close a
  // connection that still has open statements.
  sqlite3_finalize(st);
}

}  // namespace

/*
 * Checks the conversions between civil dates and OLE dates, doubles whose whole part counts days
 * from 30.12.1899 and whose fraction is the time of day. The fraction runs forward even when the
 * number is negative, so such doubles cannot simply be added to; the linear day count is tested as
 * the form in which they can. Conversions with a range check must refuse dates outside the years
 * 100 to 9999, while the bare day arithmetic accepts months, days and years beyond any calendar
 * range. Most tests go both ways, so that an error in one direction is not hidden by the other.
 */
#include "platform/types/calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using plat::CivilDate;
using plat::DayEnd;
using plat::OleDayTime;

// Joins the fields into one text, so that a single comparison covers them all and a failure shows
// the whole date.
std::string civil_text(int y, int m, int d, int s) {
  return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d) + " +" + std::to_string(s) + "s";
}

// Both ways between civil dates with a time and OLE dates, exactly.
TEST(Calendar, CivilDatesAndOleDates) {
  struct Known {
    int y, m, d, seconds;
    double ole;
  };
  // For -1.25 the whole part gives day -1, 29.12.1899, and the fraction 0.25 gives 21600 seconds,
  // 6:00 in the morning. The last two rows are the final second at either end of the range.
  const Known known[] = {
      {1899, 12, 30, 0, 0.0},
      {1899, 12, 31, 0, 1.0},
      {1900, 1, 1, 43200, 2.5},
      {1900, 2, 28, 0, 60.0},  // 1900 has no 29 February
      {1900, 3, 1, 0, 61.0},
      {1970, 1, 1, 0, 25569.0},
      {1999, 12, 31, 0, 36525.0},
      {2000, 2, 29, 0, 36585.0},  // a century that is a leap year
      {2000, 3, 1, 64800, 36586.75},
      {2024, 2, 29, 0, 45351.0},
      {2100, 3, 1, 0, 73110.0},
      // Before day 0 the whole part counts back and the time still forward.
      {1899, 12, 29, 21600, -1.25},
      {1899, 12, 29, 64800, -1.75},
      {1899, 12, 30, 43200, 0.5},
      {1800, 3, 1, 43200, -36463.5},
      {1600, 2, 29, 0, -109512.0},
      {100, 1, 1, 0, -657434.0},
      {100, 1, 1, 86399, -657434.0 - 86399.0 / 86400.0},
      {9999, 12, 31, 86399, 2958465.0 + 86399.0 / 86400.0},
  };
  for (const Known& k : known) {
    const std::string at = civil_text(k.y, k.m, k.d, k.seconds);
    // NaN equals nothing, so a call that reports success without writing its result fails the
    // comparison.
    double ole = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(plat::ole_from_civil(k.y, k.m, k.d, k.seconds, ole)) << at;
    EXPECT_EQ(ole, k.ole) << at;
    // The start values are no valid date or time, so fields left unwritten show up in the text.
    int y = 0, m = 0, d = 0, s = -1;
    ASSERT_TRUE(plat::civil_from_ole(k.ole, y, m, d, s)) << at;
    EXPECT_EQ(civil_text(y, m, d, s), at);
  }
}

TEST(Calendar, OutsideTheDatesAVariantHolds) {
  struct Civil {
    int y, m, d, seconds;
  };
  for (const Civil& c : {Civil{99, 12, 31, 0}, Civil{10000, 1, 1, 0}, Civil{2023, 2, 29, 0}, Civil{2024, 2, 30, 0},
                         Civil{1900, 2, 29, 0}, Civil{2024, 0, 1, 0}, Civil{2024, 13, 1, 0}, Civil{2024, 1, 0, 0},
                         Civil{2024, 1, 1, -1}, Civil{2024, 1, 1, 86400}}) {
    // A refused date must leave the output as it was, which the 7.0 makes visible.
    double ole = 7.0;
    EXPECT_FALSE(plat::ole_from_civil(c.y, c.m, c.d, c.seconds, ole)) << civil_text(c.y, c.m, c.d, c.seconds);
    EXPECT_EQ(ole, 7.0);
  }
  const double inf = std::numeric_limits<double>::infinity();
  // 2958465.999999999 lies within the last day, but its time rounds up to 86400 seconds, which is
  // midnight of day 2958466 and out of range.
  for (double ole : {-657435.0, 2958466.0, 2958465.999999999, std::numeric_limits<double>::quiet_NaN(), inf, -inf,
                     1e300}) {
    // The fives are markers: a refusal must not touch either field.
    OleDayTime t{5, 5};
    EXPECT_FALSE(plat::ole_day_time_in_range(ole, t)) << ole;
    EXPECT_EQ(t.day, 5) << ole;
    EXPECT_EQ(t.seconds, 5) << ole;
    int y = 1, m = 1, d = 1, s = 1;
    EXPECT_FALSE(plat::civil_from_ole(ole, y, m, d, s)) << ole;
  }
  OleDayTime t{};
  ASSERT_TRUE(plat::ole_day_time_in_range(-657434.99999, t));  // the last moments of 01.01.0100
  EXPECT_EQ(t.day, -657434);
  // 0.99999 of a day is 86399.136 seconds, which rounds down and so stays within the day.
  EXPECT_EQ(t.seconds, 86399);
}

// The rounding to the second, and the two ways a day can end.
TEST(Calendar, TimeOfDayRoundsToTheSecond) {
  struct Case {
    double ole;
    DayEnd end;
    std::int64_t day;
    std::int32_t seconds;
  };
  // A time that rounds up to 86400 seconds either moves on to midnight of the next day or is held
  // at 86399. The step to the next day is by calendar: from -2 it goes to -1, and from
  // -0.9999999999, which is still day 0, it goes to 1.
  const Case cases[] = {
      {1.0 + 0.4 / 86400, DayEnd::next_day, 1, 0},
      {1.0 + 0.6 / 86400, DayEnd::next_day, 1, 1},
      {-1.0 - 0.6 / 86400, DayEnd::next_day, -1, 1},  // forward from midnight before day 0 too
      {-1.5, DayEnd::next_day, -1, 43200},
      {-0.5, DayEnd::next_day, 0, 43200},  // -0.5 and 0.5 are the same moment
      {1.9999999999, DayEnd::next_day, 2, 0},
      {1.9999999999, DayEnd::last_second, 1, 86399},
      {-0.9999999999, DayEnd::next_day, 1, 0},
      {-0.9999999999, DayEnd::last_second, 0, 86399},
      {-2.9999999999, DayEnd::next_day, -1, 0},  // 28.12.1899 ends in 29.12.1899
      {-2.9999999999, DayEnd::last_second, -2, 86399},
  };
  for (const Case& c : cases) {
    const OleDayTime t = plat::ole_day_time(c.ole, c.end);
    EXPECT_EQ(t.day, c.day) << c.ole;
    EXPECT_EQ(t.seconds, c.seconds) << c.ole;
  }
}

// The straight count of days runs on through day 0 and back.
TEST(Calendar, LinearDaysCountStraightThroughDayZero) {
  struct Case {
    double ole, linear;
  };
  // The linear value is the day number plus the time, both counted forward: -1.25 is day -1 plus
  // 0.25, so -0.75, and -2.75 is -2 plus 0.75, so -1.25.
  const Case cases[] = {
      {1.25, 1.25}, {0.5, 0.5}, {-0.5, 0.5},  // 30.12.1899 12:00 either way
      {-1.25, -0.75}, {-1.0, -1.0}, {-2.75, -1.25}, {-657434.5, -657433.5},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(plat::ole_to_linear_days(c.ole), c.linear) << c.ole;
    const double back = plat::ole_from_linear_days(c.linear);
    EXPECT_DOUBLE_EQ(plat::ole_to_linear_days(back), c.linear) << c.ole;
    // Both 0.5 and -0.5 map to linear 0.5, so the way back can return just one of them and -0.5 is
    // left out here.
    if (c.ole != -0.5) {
      EXPECT_DOUBLE_EQ(back, c.ole);
    }
  }
  // An hour on from 29.12.1899 23:30 is 30.12.1899 0:30.
  EXPECT_NEAR(plat::ole_from_linear_days(plat::ole_to_linear_days(-1.0 - 23.5 / 24) + 1.0 / 24), 0.5 / 24, 1e-9);
}

// The day arithmetic takes any numbers: months and days carry over, and years
// before 100 (a dBase date may say year 0) and before 1 count on.
TEST(Calendar, DaysCarryAndGoBeyondTheRange) {
  struct Carry {
    std::int64_t y, m, d;
    CivilDate is;
  };
  // Month 0 is December of the year before, so month -11 is January and month -12 is December one
  // year further back. Day 0 is the last day of the previous month: day 0 of March 2024 gives 29
  // February, and day -365 of January 2024 lies 365 days before 31.12.2023.
  for (const Carry& c : {Carry{2024, 13, 1, {2025, 1, 1}}, Carry{2024, 0, 31, {2023, 12, 31}},
                         Carry{2024, -11, 1, {2023, 1, 1}}, Carry{2024, -12, 1, {2022, 12, 1}},
                         Carry{2024, 3, 0, {2024, 2, 29}}, Carry{2023, 3, 0, {2023, 2, 28}},
                         Carry{2024, 1, 366, {2024, 12, 31}}, Carry{2024, 1, -365, {2022, 12, 31}},
                         Carry{1900, 2, 29, {1900, 3, 1}}}) {
    const std::int64_t day = plat::ole_day_from_civil(c.y, c.m, c.d);
    // Both sides use the same function, so this proves just that the carried and the plain date
    // agree; the conversion back below checks the date itself.
    EXPECT_EQ(day, plat::ole_day_from_civil(c.is.year, c.is.month, c.is.day)) << c.y << "-" << c.m << "-" << c.d;
    const CivilDate back = plat::civil_from_ole_day(day);
    EXPECT_EQ(civil_text(back.year, back.month, back.day, 0), civil_text(c.is.year, c.is.month, c.is.day, 0));
  }
  struct Far {
    CivilDate date;
    std::int64_t day;
  };
  // Year 0 exists and is a leap year: 29 February is day -693900 and 1 March the next number,
  // -693899.
  for (const Far& f : {Far{{1, 1, 1}, -693593}, Far{{0, 3, 1}, -693899}, Far{{0, 2, 29}, -693900},
                       Far{{0, 1, 1}, -693959}, Far{{-1, 12, 31}, -693960}, Far{{10000, 1, 1}, 2958466}}) {
    EXPECT_EQ(plat::ole_day_from_civil(f.date.year, f.date.month, f.date.day), f.day);
    const CivilDate back = plat::civil_from_ole_day(f.day);
    EXPECT_EQ(civil_text(back.year, back.month, back.day, 0), civil_text(f.date.year, f.date.month, f.date.day, 0));
  }
}

TEST(Calendar, DaysAMonthHas) {
  struct Date {
    std::int64_t y;
    int m, d;
    bool valid;
  };
  // The leap rule of the Gregorian calendar also holds for years below 1: -4 is a leap year, and
  // -100, a century not divisible by 400, is not.
  for (const Date& c : {Date{2024, 2, 29, true}, Date{2024, 2, 30, false}, Date{2023, 2, 29, false},
                        Date{1900, 2, 29, false}, Date{2000, 2, 29, true}, Date{0, 2, 29, true}, Date{-4, 2, 29, true},
                        Date{-100, 2, 29, false}, Date{2024, 4, 30, true}, Date{2024, 4, 31, false},
                        Date{2024, 12, 31, true}, Date{2024, 1, 0, false}, Date{2024, 0, 1, false},
                        Date{2024, 13, 1, false}}) {
    EXPECT_EQ(plat::civil_date_valid(c.y, c.m, c.d), c.valid) << c.y << "-" << c.m << "-" << c.d;
  }
}

// Every day of the range follows the day before, and its number goes back to it.
TEST(Calendar, EveryDayFollowsTheDayBefore) {
  // Starts one day before the range, so that the first day has a predecessor to be compared with.
  CivilDate prev = plat::civil_from_ole_day(plat::kOleFirstDay - 1);
  ASSERT_EQ(civil_text(prev.year, prev.month, prev.day, 0), civil_text(99, 12, 31, 0));
  for (std::int64_t day = plat::kOleFirstDay; day <= plat::kOleLastDay; ++day) {
    const CivilDate c = plat::civil_from_ole_day(day);
    // A day may follow the previous one within its month, or be the 1st after the month's last
    // day; December to January also raises the year.
    const bool next_in_month = c.year == prev.year && c.month == prev.month && c.day == prev.day + 1;
    const bool next_month = c.day == 1 && prev.day == plat::days_in_month(prev.year, prev.month) &&
                            ((c.year == prev.year && c.month == prev.month + 1) ||
                             (c.year == prev.year + 1 && c.month == 1 && prev.month == 12));
    // Stops at the first break, since the loop runs over more than 3.6 million days and one error
    // would otherwise repeat itself.
    ASSERT_TRUE(next_in_month || next_month) << day;
    ASSERT_EQ(plat::ole_day_from_civil(c.year, c.month, c.day), day);
    prev = c;
  }
}

}  // namespace

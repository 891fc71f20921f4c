/*
 * Converts between civil dates, running day numbers and OLE dates. Civil dates become day numbers
 * and back by integer arithmetic alone; the OLE functions then join a day number with a time of
 * day or split them again. The work is in the sign: before day 0 the fraction is subtracted from
 * the whole part, so each function that joins or splits treats negative days apart. The
 * range-checked functions at the end wrap the unchecked ones.
 */
#include "platform/types/calendar.h"

#include <cmath>

namespace plat {

// The day arithmetic counts in 400-year eras that start on 1 March, so that
// February's leap day falls at the end of a counted year; day 0 of era 0 is
// 01.03.0000, 693899 days before 30.12.1899.
constexpr std::int64_t kOleDayOfEraStart = -693899;
constexpr std::int64_t kDaysPerEra = 146097;

bool leap_year(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(std::int64_t year, int month) {
  if (month == 2) return leap_year(year) ? 29 : 28;
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

bool civil_date_valid(std::int64_t year, int month, int day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}

std::int64_t ole_day_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  std::int64_t y = year + (month - 1) / 12;
  std::int64_t m = (month - 1) % 12;  // 0 = January
  // C++ remainders keep the sign of the dividend: month 0 of 2024 gives m = -1, which becomes 11
  // (December) of 2023.
  if (m < 0) m += 12, --y;
  if (m < 2) --y;  // January and February end the year that began in March
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;
  // (153 * n + 2) / 5 is the number of days before the n-th month after March: 0 for March, 31 for
  // April, 61 for May.
  const std::int64_t day_of_year = (153 * (m < 2 ? m + 10 : m - 2) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * kDaysPerEra + day_of_era + kOleDayOfEraStart;
}

CivilDate civil_from_ole_day(std::int64_t day) {
  const std::int64_t z = day - kOleDayOfEraStart;
  // Division truncates towards zero, so negative values are shifted first to round down: z = -1
  // belongs to era -1, not 0.
  const std::int64_t era = (z >= 0 ? z : z - (kDaysPerEra - 1)) / kDaysPerEra;
  const std::int64_t day_of_era = z - era * kDaysPerEra;
  // Takes out the leap days passed so far, so that dividing by 365 is exact. The era's last day,
  // 146096, becomes 145999 and gives year 399, not 400.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / (kDaysPerEra - 1)) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  CivilDate c;
  c.day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  c.month = static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  c.year = static_cast<int>(year_of_era + era * 400 + (c.month <= 2 ? 1 : 0));
  return c;
}

double ole_from_day_time(std::int64_t day, double seconds) {
  const double time = seconds / 86400.0;
  const auto whole = static_cast<double>(day);
  return day < 0 ? whole - time : whole + time;
}

double ole_to_linear_days(double ole) {
  const double whole = std::trunc(ole);
  return whole + std::fabs(ole - whole);
}

double ole_from_linear_days(double days) {
  const double day = std::floor(days);
  const double time = days - day;
  // -0.75 has floor -1 and time 0.25, which gives -1.25.
  return day < 0 ? day - time : day + time;
}

OleDayTime ole_day_time(double ole, DayEnd end) {
  const double whole = std::trunc(ole);
  OleDayTime t{static_cast<std::int64_t>(whole), 0};
  std::int64_t seconds = std::llround(std::fabs(ole - whole) * 86400.0);
  if (seconds >= 86400) {
    if (end == DayEnd::next_day)
      seconds = 0, ++t.day;
    else
      seconds = 86399;
  }
  t.seconds = static_cast<std::int32_t>(seconds);
  return t;
}

bool ole_day_time_in_range(double ole, OleDayTime& out) {
  // Checked before the day is made an integer, so that NaN and huge values stay out.
  if (!(ole > static_cast<double>(kOleFirstDay - 1) && ole < static_cast<double>(kOleLastDay + 1))) return false;
  const OleDayTime t = ole_day_time(ole, DayEnd::next_day);
  // Rounding can carry the last half second of 31.12.9999 into the next day, so the day is checked
  // again.
  if (t.day > kOleLastDay) return false;
  out = t;
  return true;
}

bool ole_from_civil(int year, int month, int day, int seconds, double& ole) {
  if (year < 100 || year > 9999 || !civil_date_valid(year, month, day) || seconds < 0 || seconds >= 86400) return false;
  ole = ole_from_day_time(ole_day_from_civil(year, month, day), seconds);
  return true;
}

bool civil_from_ole(double ole, int& year, int& month, int& day, int& seconds) {
  OleDayTime t;
  if (!ole_day_time_in_range(ole, t)) return false;
  const CivilDate c = civil_from_ole_day(t.day);
  year = c.year, month = c.month, day = c.day;
  seconds = t.seconds;
  return true;
}

}  // namespace plat

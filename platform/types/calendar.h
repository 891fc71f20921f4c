// The calendar under OLE Automation dates (VT_DATE), which the scripts, the
// database library and the dBase tables all count in: the proleptic Gregorian
// calendar, days numbered from 30.12.1899 (day 0). An OLE date's whole part is
// its day; the magnitude of its fraction is the time of day, counting forward
// from that day's midnight also before day 0 (-1.25 is 29.12.1899 6:00).
//
// The day arithmetic has no failures: any numbers name some day. The checked
// pair at the end answers false outside what a VT_DATE holds (01.01.0100
// 0:00:00 to 31.12.9999 23:59:59, NaN is outside) and then leaves its outputs
// unchanged.
#pragma once

#include <cstdint>

namespace plat {

inline constexpr std::int64_t kOleFirstDay = -657434;  // 01.01.0100
inline constexpr std::int64_t kOleLastDay = 2958465;   // 31.12.9999
inline constexpr std::int64_t kOleDay1970 = 25569;     // 01.01.1970, where Unix time starts

struct CivilDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};

// A day and its time of day in whole seconds (0..86399).
struct OleDayTime {
  std::int64_t day;
  std::int32_t seconds;
};

bool leap_year(std::int64_t year);
int days_in_month(std::int64_t year, int month);  // month 1..12
// A day the calendar has (month 1..12, day within the month), in any year.
bool civil_date_valid(std::int64_t year, int month, int day);

// The day number of a civil date. Months outside 1..12 carry into the years
// and days outside the month into the months around it (month 0 is December
// of the year before, day 0 the last day of the month before).
std::int64_t ole_day_from_civil(std::int64_t year, std::int64_t month, std::int64_t day);
CivilDate civil_from_ole_day(std::int64_t day);

// A day and a time of day in seconds (0 <= seconds < 86400) as an OLE date.
double ole_from_day_time(std::int64_t day, double seconds);

// An OLE date as a straight count of days, its time of day always adding to
// its day (-1.25, 29.12.1899 6:00, is -0.75), and back: for arithmetic on
// times across day 0 and for clocks that count straight (Unix, JavaScript).
double ole_to_linear_days(double ole);
double ole_from_linear_days(double days);

// What a time that rounds up to 86400 seconds becomes: the next day's
// midnight, or the last second of its own day.
enum class DayEnd : std::uint8_t { next_day, last_second };

// An OLE date's day and time of day, the time rounded to the second (half
// away from zero). The date must be finite and its day fit 64 bits.
OleDayTime ole_day_time(double ole, DayEnd end);
// The same for a date a VT_DATE holds (a time rounding past 31.12.9999 is
// outside); false for any other.
bool ole_day_time_in_range(double ole, OleDayTime& out);

// A civil date and time of day (seconds 0..86399) as an OLE date, and back
// with the time rounded to the second; false outside a VT_DATE's dates and
// for a day its month does not have.
bool ole_from_civil(int year, int month, int day, int seconds, double& ole);
bool civil_from_ole(double ole, int& year, int& month, int& day, int& seconds);

}  // namespace plat

/*
 * Reads a date, a time or both in one left-to-right pass over a cursor that two small lambdas
 * share: one skips blanks, the other takes a run of digits. The date is tried first; if no
 * separator follows the first number, the cursor goes back and the same digits are read as an
 * hour. The caller's date is written only on success.
 */
#include "engines/vbscript/vbs_date_literal.h"

#include <cstdint>

#include "platform/types/calendar.h"

namespace scripteng::vbs {

bool parse_date_literal(std::string_view s, double& date) {
  std::size_t i = 0;
  auto blanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  auto num = [&](int& out) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      v = v * 10 + (s[i] - '0');
      // Tested at each digit, so a long run of digits is refused before v can overflow.
      if (v > 100000) return false;
      ++i;
    }
    out = static_cast<int>(v);
    return true;
  };
  blanks();
  std::int64_t day = 0;
  int seconds = 0;
  bool have_date = false;
  const std::size_t start = i;
  int a, b, c;
  if (num(a) && i < s.size() && (s[i] == '/' || s[i] == '-')) {
    const char sep = s[i++];
    if (!num(b) || i >= s.size() || s[i] != sep) return false;
    ++i;
    if (!num(c)) return false;
    int y, m, d;
    // Only a first number above 31 makes a dashed date year-first: 1999-12-30 is y-m-d, 12-30-1999
    // is m-d-y.
    if (sep == '-' && a > 31) y = a, m = b, d = c;
    else m = a, d = b, y = c;
    // Two-digit years turn at 30: 29 gives 2029, 30 gives 1930.
    if (y < 100) y += y < 30 ? 2000 : 1900;
    // A day past its month's end (2/30) rolls into the next month; only 32 and on are refused.
    if (m < 1 || m > 12 || d < 1 || d > 31 || y > 9999) return false;
    day = plat::ole_day_from_civil(y, m, d);
    have_date = true;
    blanks();
  } else {
    i = start;
  }
  if (i < s.size()) {
    int h, mi = 0, sec = 0;
    if (!num(h)) return false;
    if (i < s.size() && s[i] == ':') {
      ++i;
      if (!num(mi)) return false;
      if (i < s.size() && s[i] == ':') {
        ++i;
        if (!num(sec)) return false;
      }
    } else {
      blanks();
      if (i >= s.size()) return false;  // a bare number is no time
    }
    blanks();
    if (i + 1 < s.size() && (s[i + 1] == 'M' || s[i + 1] == 'm')) {
      const char ap = s[i];
      if (ap == 'P' || ap == 'p') {
        // 12 PM stays 12 and 12 AM becomes 0; 6:30 PM gives hour 18, so 66600 seconds.
        if (h < 12) h += 12;
      } else if (ap == 'A' || ap == 'a') {
        if (h == 12) h = 0;
      } else {
        return false;
      }
      i += 2;
      blanks();
    }
    if (h > 23 || mi > 59 || sec > 59) return false;
    seconds = h * 3600 + mi * 60 + sec;
  } else if (!have_date) {
    return false;
  }
  if (i != s.size()) return false;
  date = plat::ole_from_day_time(day, seconds);
  return true;
}

}  // namespace scripteng::vbs

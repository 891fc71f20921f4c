/*
 * Turns times into texts with the help of the language's text table, either as one worded line or
 * as digits whose order and separators the table gives. time_format picks between the two forms,
 * and filetime_format reaches it after converting to Unix seconds. Broken-down times are in the
 * local zone, and each formatter writes to the caller's buffer and returns that pointer.
 */
#include "core/app/app_time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/msg/txt.h"
#include "platform/text/numfmt.h"

char* time_format_long_at(const char* prefix, char* out, std::time_t when) {
  constexpr std::size_t kOut = 260;
  std::tm tm;
  // std::time reports failure as -1, so that value counts as no time. The prefix is left out of
  // the "?" text too.
  if (when == static_cast<std::time_t>(-1) || !localtime_r(&when, &tm)) {
    std::snprintf(out, kOut, "?");
    return out;
  }
  char format[128], month[64], weekday[64];
  txt_lang_string(4283, format, sizeof format);
  // Months count from 0 and weekdays from Sunday as 0, so March is text 4138 and Sunday text 4148.
  txt_lang_string(4136 + tm.tm_mon, month, sizeof month);
  txt_lang_string(4148 + tm.tm_wday, weekday, sizeof weekday);
  // A prefix that fills the buffer leaves no room for the date.
  const std::size_t used = std::min(prefix ? std::strlen(prefix) : 0, kOut - 1);
  std::memcpy(out, prefix ? prefix : "", used);
  out[used] = '\0';
  plat::c_snprintf(out + used, kOut - used, format, tm.tm_mday, month, tm.tm_year + 1900, weekday, tm.tm_hour,
                   tm.tm_min);
  return out;
}

char* time_format_long(const char* prefix, char* out) { return time_format_long_at(prefix, out, std::time(nullptr)); }

char* date_format_digits(int day, int month, int year, char* out) {
  char sep[16];
  txt_lang_string(4159, sep, sizeof sep);
  std::string text;
  // With the letters D, M, Y and "." as separator, 5 March 2024 becomes "05.03.2024". An unknown
  // letter gives an empty field, but its separator is still added.
  for (int id = 4162; id <= 4164; ++id) {
    char order[16];
    txt_lang_string(id, order, sizeof order);
    char field[16];
    switch (order[0]) {
      case 'D': plat::c_snprintf(field, sizeof field, "%02d", day); break;
      case 'M': plat::c_snprintf(field, sizeof field, "%02d", month); break;
      case 'Y': plat::c_snprintf(field, sizeof field, "%04d", year); break;
      default: field[0] = '\0'; break;
    }
    if (id > 4162) text += sep;
    text += field;
  }
  std::snprintf(out, 32, "%s", text.c_str());
  return out;
}

char* time_format_digits(int hour, int minute, int second, char* out) {
  char sep_text[16];
  const char sep = txt_lang_string(4160, sep_text, sizeof sep_text) > 0 ? sep_text[0] : ':';
  if (second < 0)
    plat::c_snprintf(out, 32, "%02d%c%02d", hour, sep, minute);
  else
    plat::c_snprintf(out, 32, "%02d%c%02d%c%02d", hour, sep, minute, sep, second);
  return out;
}

std::time_t sys_time_now() { return std::time(nullptr); }

char* time_format(const char* prefix, char* out, std::time_t when, int digits) {
  if (!digits) return time_format_long_at(prefix, out, when);
  std::tm tm;
  if (!localtime_r(&when, &tm)) {
    std::snprintf(out, 260, "?");
    return out;
  }
  char date[32], time[32];
  // tm counts months from 0 and years from 1900; the digit formatter takes both as people write
  // them.
  date_format_digits(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, date);
  time_format_digits(tm.tm_hour, tm.tm_min, tm.tm_sec, time);
  std::snprintf(out, 260, "%s%s %s", prefix ? prefix : "", date, time);
  return out;
}

char* filetime_format(const char* prefix, char* out, std::uint64_t file_time, int digits) {
  // Seconds between 1601-01-01 and 1970-01-01.
  constexpr std::int64_t kEpochDelta = 11644473600LL;
  // 116444736000000000 steps divide to 11644473600 seconds and so give 0, the start of 1970.
  // Fractions of a second are dropped, and the signed cast lets earlier times come out negative.
  const auto when = static_cast<std::time_t>(static_cast<std::int64_t>(file_time / 10000000u) - kEpochDelta);
  return time_format(prefix, out, when, digits);
}

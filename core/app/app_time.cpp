#include "core/app/app_time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/msg/txt.h"
#include "platform/text/numfmt.h"

char* time_format_long_at(const char* prefix, char* out, std::time_t when) {
  constexpr std::size_t kOut = 260;
  std::tm tm;
  if (when == static_cast<std::time_t>(-1) || !localtime_r(&when, &tm)) {
    std::snprintf(out, kOut, "?");
    return out;
  }
  char format[128], month[64], weekday[64];
  txt_lang_string(4283, format, sizeof format);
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

#include "macro/object_builtins.h"

#include "macro/builtins.h"

std::time_t (*mac_clock_now)() = nullptr;

void sysarr_date_values(const std::tm* local, double out[8]) {
  static const double kFallback[8] = {22, 1, 2009, 4, 0, 0, 0, 0};
  if (!local) {
    for (int i = 0; i < 8; ++i) out[i] = kFallback[i];
    return;
  }
  out[0] = local->tm_mday;
  out[1] = local->tm_mon + 1;
  out[2] = local->tm_year + 1900;
  out[3] = local->tm_wday == 0 ? 7 : local->tm_wday;
  out[4] = local->tm_hour;
  out[5] = local->tm_min;
  out[6] = local->tm_sec;
  out[7] = local->tm_yday + 1;
}

int object_builtin(int code, int count, void* arguments) { return mac_builtin_not_yet(code, count, arguments); }

void mac_object_builtins_install() {}

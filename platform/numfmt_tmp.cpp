// Stand-in until the locale-independent number text lands; the process runs in the "C" locale meanwhile.
#include "platform/numfmt.h"

#include <cstdio>
#include <cstdlib>

namespace plat {

int c_vsnprintf(char* buf, std::size_t size, const char* fmt, std::va_list args) {
  return std::vsnprintf(buf, size, fmt, args);
}

int c_snprintf(char* buf, std::size_t size, const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  int n = c_vsnprintf(buf, size, fmt, args);
  va_end(args);
  return n;
}

double c_strtod(const char* text, char** end) { return std::strtod(text, end); }

}  // namespace plat

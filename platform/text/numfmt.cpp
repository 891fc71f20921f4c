#include "platform/text/numfmt.h"

#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace plat {
namespace {

// The "C" locale object, made once. glibc hands out its built-in object for
// "C", so this cannot fail short of a broken C library; if it ever did, every
// number written would be in doubt, hence the abort rather than a fallback.
locale_t c_locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr)) {
      std::fputs("numfmt: cannot create the C locale\n", stderr);
      std::abort();
    }
    return l;
  }();
  return loc;
}

// Switches the calling thread to the "C" locale for the lifetime of the object.
// uselocale is per thread, so other threads keep their locale meanwhile.
class CLocaleScope {
 public:
  CLocaleScope() : previous_(uselocale(c_locale())) {}
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

std::uint32_t g_rand15_seed = 1;

}  // namespace

int c_vsnprintf(char* buf, std::size_t size, const char* fmt, std::va_list args) {
  CLocaleScope scope;
  return std::vsnprintf(buf, size, fmt, args);
}

int c_snprintf(char* buf, std::size_t size, const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  const int n = c_vsnprintf(buf, size, fmt, args);
  va_end(args);
  return n;
}

// The whole formatted text; empty when the format itself fails (an encoding error).
std::string c_format(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  std::va_list again;
  va_copy(again, args);
  char small[256];
  const int n = c_vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  std::string out;
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    out.resize(static_cast<std::size_t>(n));
    c_vsnprintf(out.data(), out.size() + 1, fmt, again);
  }
  va_end(again);
  return out;
}

double c_strtod(const char* text, char** end) {
  return strtod_l(text, end, c_locale());
}

double c_atof(const char* text) {
  return c_strtod(text, nullptr);
}

void rand15_seed(std::uint32_t seed) {
  g_rand15_seed = seed;
}

// The classic linear congruential step of the C runtime the original ran on.
int rand15() {
  g_rand15_seed = g_rand15_seed * 214013u + 2531011u;
  return static_cast<int>((g_rand15_seed >> 16) & 0x7FFFu);
}

namespace {
NumberLocale& the_number_locale() {
  static NumberLocale locale;
  return locale;
}
}  // namespace

const NumberLocale& number_locale() { return the_number_locale(); }
void set_number_locale(const NumberLocale& locale) { the_number_locale() = locale; }

}  // namespace plat


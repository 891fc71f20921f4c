/*
 * Reads numbers from text and writes them into fields of at most 23 characters. Parsing checks the
 * spelling itself and leaves only the conversion to the platform's strtod, so the accepted syntax
 * is decided here. Formatting tries the fixed form first, then an exponent form with fewer and
 * fewer mantissa decimals, and fills the field with stars when neither fits.
 */
#include "core/text/numbers/numtext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/numfmt.h"

namespace {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* skip_blanks(const char* p) { return text_skip_blanks(p); }

inline void set_error(std::int16_t* error, int code) {
  if (error) *error = static_cast<std::int16_t>(code);
}

void fill(char* out, char c, int n) {
  std::memset(out, c, n);
  out[n] = '\0';
}

// Fixed form of text_format_number, cleaned up; false when it does not fit in n.
bool format_fixed(double x, int n, int decimals, int no_pad, int trim, char* out) {
  char buf[64];
  int len;
  // Rounding can carry into one more integer digit (99.96 -> 100.0); the carried
  // decimals are zeros, so one fewer keeps the value and the width.
  for (;; --decimals) {
    // The width pads on the left, so the text has at least n characters and passing the test means
    // exactly n. With n 4 and one decimal, 99.96 gives "100.0", five characters, and the next turn
    // " 100".
    len = plat::c_snprintf(buf, sizeof buf, "%*.*f", n, decimals, x);
    if (len <= n) break;
    if (decimals == 0) return false;
  }
  int end = len;
  // Without a point the zeros belong to the integer, and trimming would turn 100 into 1.
  if (trim && std::strchr(buf, '.')) {
    while (buf[end - 1] == '0') --end;
    if (buf[end - 1] == '.') --end;
  }
  if (no_pad) {
    buf[end] = '\0';
  } else {
    // Trimmed characters become blanks on the right, so the field stays n wide.
    std::memset(buf + end, ' ', len - end);
  }
  char* sig = buf;
  while (*sig == ' ') ++sig;
  char* start = no_pad ? sig : buf;
  if (text_is_negative_zero(sig)) {
    if (no_pad)
      ++start;
    else
      *sig = ' ';
  }
  std::strcpy(out, start);
  return true;
}

// 1.500000E+003 -> 1.5E3: the mantissa without trailing zeros or point and
// without the sign of a zero; the exponent without '+', leading zeros, or at all when 0.
void normalise_exponent(char* s) {
  char* e = std::strpbrk(s, "eE");
  if (!e) return;
  const char mark = *e;
  const char* exp = e + 1;
  const bool negative = *exp == '-';
  if (*exp == '+' || *exp == '-') ++exp;
  while (*exp == '0') ++exp;
  char* o = e;
  if (std::memchr(s, '.', e - s)) {
    while (o[-1] == '0') --o;
    if (o[-1] == '.') --o;
  }
  if (o - s == 2 && s[0] == '-' && s[1] == '0') {
    s[0] = '0';
    o = s + 1;
  }
  // Writing stays behind the exponent digits still to be moved.
  if (*exp) {
    *o++ = mark;
    if (negative) *o++ = '-';
    std::memmove(o, exp, std::strlen(exp) + 1);
  } else {
    *o = '\0';
  }
}

}  // namespace

bool text_is_negative_zero(const char* text) {
  const char* p = text_skip_blanks(text);
  if (*p++ != '-') return false;
  bool digit = false, point = false;
  for (; *p && !is_blank(*p); ++p) {
    if (*p == '0') {
      digit = true;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit && !*text_skip_blanks(p);
}

const char* text_skip_blanks(const char* text) {
  while (is_blank(*text)) ++text;
  return text;
}

// Leading blanks are not skipped, and an exponent mark without digits fails the whole text: "2e"
// gives null, not 2.
const char* text_parse_number(const char* text, double* out, int allow_d) {
  if (!text) return nullptr;
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  bool nonzero = false;
  bool point = false;
  for (;; ++p) {
    if (is_digit(*p)) {
      ++digits;
      nonzero |= *p != '0';
    } else if (*p == '.') {
      if (point) return nullptr;
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return nullptr;
  const char* mark = nullptr;
  if (*p == 'e' || *p == 'E' || (allow_d && (*p == 'd' || *p == 'D'))) {
    mark = p++;
    if (*p == '+' || *p == '-') ++p;
    if (!is_digit(*p)) return nullptr;
    while (is_digit(*p)) ++p;
  }
  // A copy of the span alone: the conversion would otherwise take more than we
  // accept (hexadecimal, "inf") and knows no 'D' exponent.
  std::string span(text, p);
  if (mark) span[mark - text] = 'e';
  double value = plat::c_strtod(span.c_str(), nullptr);
  // The flag tells a real zero from underflow: "0e5" has only zeros in its mantissa and is
  // accepted, while "1e-400" converts to 0 despite a nonzero digit and fails.
  if ((value == 0 && nonzero) || std::isinf(value)) return nullptr;
  *out = value;
  return p;
}

int text_parse_number_only(const char* text, double* out, std::int16_t* error) {
  const char* p = skip_blanks(text ? text : "");
  if (!*p) {
    set_error(error, 0);
    return 0;
  }
  double value;
  const char* end = text_parse_number(p, &value, 0);
  if (!end || *skip_blanks(end)) {
    set_error(error, 1);
    return 0;
  }
  *out = value;
  return 1;
}

char* text_format_number(double x, int width, int decimals, int no_pad, int trim, int upper_e, char* out) {
  int n = width;
  if (n <= 0) {
    n = TEXT_NUMBER_WIDTH;
    no_pad = 1;
  } else if (n > TEXT_NUMBER_WIDTH) {
    n = TEXT_NUMBER_WIDTH;
  }
  int a = decimals;
  bool forced = a < 0;
  // Negative decimals ask for the exponent form with that many mantissa decimals: -3 gives 3.
  // Testing against -16 first keeps the smallest int from being negated.
  if (forced) a = a < -16 ? 16 : -a;
  if (a > 16) a = 16;
  if (!std::isfinite(x)) {
    fill(out, '*', n);
    return out;
  }

  bool whole = x == std::trunc(x);
  // Room left for digits beside the point and the minus sign. For -12.5 in 8 characters f is 6, so
  // two integer digits leave at most 4 decimals.
  int f = n - (whole && trim ? 0 : 1) - (x < 0 ? 1 : 0);
  double ax = std::fabs(x);
  int h = ax == 0 ? 0 : static_cast<int>(std::trunc(std::log10(ax)));
  int m = 1 + (std::abs(h) > 10) + (std::abs(h) > 100);

  if (!forced) {
    int p = std::max(h, 0) + 1;
    if (p <= f && format_fixed(x, n, std::min(a, f - p), no_pad, trim, out)) return out;
  }
  char buf[64];
  // Beside its k decimals the text needs a leading digit, the mark, an exponent sign and m
  // exponent digits. This is only a starting point; k drops until the text fits. For 1.23456e20
  // with width 8, 3 decimals, upper_e and no trimming, f is 7, m is 2 and k starts at 2, giving
  // "1.23E20". With 0 decimals the loop makes no turn, and a number too wide for the fixed form
  // becomes stars.
  for (int k = std::min(a, f - m - 3); k > 0; --k) {
    plat::c_snprintf(buf, sizeof buf, upper_e ? "%-.*E" : "%-.*e", k, x);
    normalise_exponent(buf);
    int len = static_cast<int>(std::strlen(buf));
    if (len > n) continue;
    std::memcpy(out, buf, len);
    if (!no_pad) {
      std::memset(out + len, ' ', n - len);
      len = n;
    }
    out[len] = '\0';
    return out;
  }
  fill(out, '*', n);
  return out;
}

char* text_format_number_trim(double value, int width, int decimals, int no_pad, int upper_e, char* out) {
  return text_format_number(value, width, decimals, no_pad, 1, upper_e, out);
}

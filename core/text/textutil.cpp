#include "core/text/textutil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

unsigned char txt_char_classes[256];

namespace {

unsigned char g_lower[256];
unsigned char g_upper[256];

// Paired by position; Ё and ё are left out on purpose.
constexpr char kCyrUpper[] = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
constexpr char kCyrLower[] = "абвгдежзийклмнопрстуфхцчшщъыьэюя";
static_assert(sizeof(kCyrUpper) == 33 && sizeof(kCyrLower) == 33,
              "the library must be compiled with -fexec-charset=CP1251");

inline unsigned char byte(int c) { return static_cast<unsigned char>(c); }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

inline void set_error(std::int16_t* error, int code) {
  if (error) *error = static_cast<std::int16_t>(code);
}

void fill(char* out, char c, int n) {
  std::memset(out, c, n);
  out[n] = '\0';
}

// A whole number of at most limit in magnitude.
int parse_whole(const char* text, double limit, double* value, std::int16_t* error) {
  if (!text_parse_number_only(text, value, error)) return 0;
  if (*value != std::trunc(*value)) {
    set_error(error, 2);
    return 0;
  }
  if (std::fabs(*value) > limit) {
    set_error(error, 3);
    return 0;
  }
  return 1;
}

// Fixed form of text_format_number, cleaned up; false when it does not fit in n.
bool format_fixed(double x, int n, int decimals, int no_pad, int trim, char* out) {
  char buf[64];
  int len;
  // Rounding can carry into one more integer digit (99.96 -> 100.0); the carried
  // decimals are zeros, so one fewer keeps the value and the width.
  for (;; --decimals) {
    len = plat::c_snprintf(buf, sizeof buf, "%*.*f", n, decimals, x);
    if (len <= n) break;
    if (decimals == 0) return false;
  }
  int end = len;
  if (trim && std::strchr(buf, '.')) {
    while (buf[end - 1] == '0') --end;
    if (buf[end - 1] == '.') --end;
  }
  if (no_pad) {
    buf[end] = '\0';
  } else {
    std::memset(buf + end, ' ', len - end);
  }
  char* sig = buf;
  while (*sig == ' ') ++sig;
  char* start = no_pad ? sig : buf;
  if (sig[0] == '-' && sig[1] == '0' && (sig[2] == '\0' || sig[2] == ' ')) {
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

void text_init_tables() {
  for (int c = 0; c < 256; ++c) {
    g_lower[c] = g_upper[c] = static_cast<unsigned char>(c);
    txt_char_classes[c] = 0;
  }
  for (int c = 'A'; c <= 'Z'; ++c) {
    g_lower[c] = static_cast<unsigned char>(c - 'A' + 'a');
    g_upper[c - 'A' + 'a'] = static_cast<unsigned char>(c);
  }
  for (int i = 0; i < 32; ++i) {
    g_lower[byte(kCyrUpper[i])] = byte(kCyrLower[i]);
    g_upper[byte(kCyrLower[i])] = byte(kCyrUpper[i]);
  }
  for (int c = 0; c < 256; ++c)
    if (g_lower[c] != g_upper[c]) txt_char_classes[c] = 1;
  for (int c = '0'; c <= '9'; ++c) txt_char_classes[c] = 2;
  txt_char_classes[byte('_')] = 1;
  txt_char_classes[byte('$')] = 1;
}

int text_to_lower(int c) { return g_lower[byte(c)]; }
int text_to_upper(int c) { return g_upper[byte(c)]; }
int text_is_upper(int c) { return g_lower[byte(c)] != byte(c); }
int text_is_lower(int c) { return g_upper[byte(c)] != byte(c); }
int text_is_letter(int c) { return g_lower[byte(c)] != g_upper[byte(c)]; }

int text_is_letter_or(int c, const char* extra) {
  return text_is_letter(c) || (extra && byte(c) && std::strchr(extra, byte(c)));
}

int text_is_word_char(int c, const char* extra) {
  return txt_char_classes[byte(c)] == 2 || text_is_letter_or(c, extra);
}

int text_cmp_nocase(const char* a, const char* b) {
  if (!a) return -1;
  if (!b) return 1;
  for (;; ++a, ++b) {
    unsigned char fa = g_lower[byte(*a)];
    unsigned char fb = g_lower[byte(*b)];
    if (fa != fb || fa == 0)
      return static_cast<signed char>(fa) - static_cast<signed char>(fb);
  }
}

int text_copy_term(char* out, const char* text, int n) {
  if (n <= 0) return 0;
  std::size_t len = text ? strnlen(text, n - 1) : 0;
  if (len) std::memcpy(out, text, len);
  out[len] = '\0';
  return static_cast<int>(len) + 1;
}

void text_trim(char* text) {
  if (!text) return;
  const char* s = skip_blanks(text);
  std::size_t len = std::strlen(s);
  while (len && is_blank(s[len - 1])) --len;
  std::memmove(text, s, len);
  text[len] = '\0';
}

char* text_trim_copy(char* text, char* out, int n, const char* ends) {
  if (!out) out = text;
  if (!out) return nullptr;
  const char* s = text ? skip_blanks(text) : "";
  std::size_t len = strnlen(s, std::max(n, 0));
  std::memmove(out, s, len);
  while (len && is_blank(out[len - 1])) --len;
  if (ends && ends[0] && static_cast<int>(len) < n && (len == 0 || !std::strchr(ends, out[len - 1])))
    out[len++] = ends[0];
  out[len] = '\0';
  return out;
}

void text_quote(const char* text, char* out) {
  int used = 3;  // both quotes and the terminator
  char* o = out;
  *o++ = '"';
  for (const char* p = text; p && *p; ++p) {
    bool escape = *p == '"' || *p == '\\';
    used += escape ? 2 : 1;
    if (used > TEXT_QUOTE_SIZE) break;
    if (escape) *o++ = '\\';
    *o++ = *p;
  }
  *o++ = '"';
  *o = '\0';
}

void text_unquote_buf(const char* text, char* out) {
  const char* p = text ? text : "";
  if (*p == '"') ++p;
  char* o = out;
  for (; *p; ++p) {
    if (*p == '\\' && (p[1] == '\\' || p[1] == '"')) {
      *o++ = *++p;
    } else if (*p == '"' && p[1] == '\0') {
      break;
    } else {
      *o++ = *p;
    }
  }
  *o = '\0';
}

void text_866_to_1251(const char* text, char* out, int n) {
  if (n >= 0) plat::cp866_to_1251_buf(text, out, static_cast<std::size_t>(n));
}

void text_1251_to_866(const char* text, char* out, int n) {
  if (n >= 0) plat::cp1251_to_866_buf(text, out, static_cast<std::size_t>(n));
}

void text_justify(const char* text, char* out, int width, int drop_indent) {
  if (width <= 0) {
    *out = '\0';
    return;
  }
  fill(out, ' ', width);
  if (!text) return;
  const char* s = text;
  while (*s == ' ') ++s;
  const char* e = s + std::strlen(s);
  while (e > s && e[-1] == ' ') --e;
  int indent = drop_indent ? 0 : static_cast<int>(s - text);
  int len = static_cast<int>(e - s);
  if (len == 0 || indent >= width) return;
  int w = width - indent;
  char* o = out + indent;

  int gaps = 0;
  for (const char* p = s; p < e; ++p)
    if (*p == ' ' && p[-1] != ' ') ++gaps;
  if (len >= w || gaps == 0) {
    std::memcpy(o, s, std::min(len, w));
    return;
  }
  int extra = w - len;
  int gap = 0;
  for (const char* p = s; p < e;) {
    if (*p != ' ') {
      *o++ = *p++;
      continue;
    }
    while (*p == ' ') *o++ = *p++;
    ++gap;
    // The field is blank already: moving on leaves the added blanks.
    o += extra / gaps + (gap > gaps - extra % gaps ? 1 : 0);
  }
}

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

int text_parse_int(const char* text, std::int32_t* out, std::int16_t* error) {
  *out = 0;
  return text_parse_int_to(text, out, error);
}

int text_parse_int_to(const char* text, std::int32_t* out, std::int16_t* error) {
  double value;
  if (!parse_whole(text, 2147483647.0, &value, error)) return 0;
  *out = static_cast<std::int32_t>(value);
  return 1;
}

int text_parse_short(const char* text, std::int16_t* out, std::int16_t* error) {
  double value;
  *out = 0;
  if (!parse_whole(text, 32767.0, &value, error)) return 0;
  *out = static_cast<std::int16_t>(value);
  return 1;
}

int rgb_from_text(const char* text, std::int32_t* colour, std::int16_t* error) {
  const char* p = skip_blanks(text ? text : "");
  if (!*p) {
    set_error(error, 0);
    return 0;
  }
  std::uint32_t rgb = 0;
  for (int i = 0; *p; ++i) {
    double value;
    const char* end = i < 3 ? text_parse_number(p, &value, 0) : nullptr;
    if (!end || (*end && !is_blank(*end))) {
      set_error(error, 1);
      return 0;
    }
    if (value != std::trunc(value)) {
      set_error(error, 2);
      return 0;
    }
    if (value < 0 || value > 255) {
      set_error(error, 3);
      return 0;
    }
    rgb |= static_cast<std::uint32_t>(value) << (8 * i);
    p = skip_blanks(end);
  }
  *colour = static_cast<std::int32_t>(rgb);
  return 1;
}

char* rgb_to_text(std::uint32_t colour, char* out) {
  plat::c_snprintf(out, 12, "%u %u %u", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return out;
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
  if (forced) a = a < -16 ? 16 : -a;
  if (a > 16) a = 16;
  if (!std::isfinite(x)) {
    fill(out, '*', n);
    return out;
  }

  bool whole = x == std::trunc(x);
  int f = n - (whole && trim ? 0 : 1) - (x < 0 ? 1 : 0);
  double ax = std::fabs(x);
  int h = ax == 0 ? 0 : static_cast<int>(std::trunc(std::log10(ax)));
  int m = 1 + (std::abs(h) > 10) + (std::abs(h) > 100);

  if (!forced) {
    int p = std::max(h, 0) + 1;
    if (p <= f && format_fixed(x, n, std::min(a, f - p), no_pad, trim, out)) return out;
  }
  char buf[64];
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

int txt_expand_tabs(char* dst, const char* src, int width, int dst_size) {
  if (!dst || dst_size <= 0) return 0;
  if (width != 0) width = std::clamp(width, 1, 64);
  int cap = dst_size - 1;
  int len = 0;
  for (const char* p = src; p && *p && len < cap; ++p) {
    if (*p != '\t' || width == 0) {
      dst[len++] = *p;
      continue;
    }
    int stop = std::min((len / width + 1) * width, cap);
    while (len < stop) dst[len++] = ' ';
  }
  dst[len] = '\0';
  return len;
}

/*
 * Classifies, folds, trims, quotes, converts and parses byte texts. text_init_tables fills the
 * case and class tables that the letter tests and text_cmp_nocase read, so it has to run before
 * them; until then the tables are all zero and any two non-null texts compare equal. The code page
 * tables are separate and build themselves on first use. The whole-number parsers share
 * parse_whole, which checks form, then wholeness, then range, and reports the first failure
 * through an error pointer that may be null.
 */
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
// 32 one-byte letters and the terminator make 33; in UTF-8 each letter takes two bytes, and
// pairing by index would break.
static_assert(sizeof(kCyrUpper) == 33 && sizeof(kCyrLower) == 33,
              "the library must be compiled with -fexec-charset=CP1251");

inline unsigned char byte(int c) { return static_cast<unsigned char>(c); }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline const char* skip_blanks(const char* p) { return text_skip_blanks(p); }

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



}  // namespace

void text_init_tables() {
  for (int c = 0; c < 256; ++c) {
    // Every byte starts as its own counterpart, so one not paired below keeps its case and counts
    // as no letter.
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
  // Runs after both alphabets are paired, as a letter is a byte whose two forms differ.
  for (int c = 0; c < 256; ++c)
    if (g_lower[c] != g_upper[c]) txt_char_classes[c] = 1;
  for (int c = '0'; c <= '9'; ++c) txt_char_classes[c] = 2;
  // '_' and '$' share the letters' class here but have no case pair, so text_is_letter refuses
  // them and text_is_word_char takes them only when extra names them.
  txt_char_classes[byte('_')] = 1;
  txt_char_classes[byte('$')] = 1;
}

int text_to_lower(int c) { return g_lower[byte(c)]; }
int text_to_upper(int c) { return g_upper[byte(c)]; }
int text_is_upper(int c) { return g_lower[byte(c)] != byte(c); }
int text_is_lower(int c) { return g_upper[byte(c)] != byte(c); }
int text_is_letter(int c) { return g_lower[byte(c)] != g_upper[byte(c)]; }

int text_is_letter_or(int c, const char* extra) {
  // The zero byte is ruled out first, since strchr would find the terminator of extra.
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
    // The count runs ahead of the writing: from 3, 253 plain characters reach the limit of 256 and
    // the next one stops the loop.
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
    // A backslash is dropped only before another backslash or a quote; elsewhere it is kept.
    // Writing never overtakes reading, which lets out be text.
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

namespace {

// Code page 866 and back, one to one: the letters (and Ё, ё) and the other
// characters both pages have go by their meaning, the rest of the upper half
// in order onto the places left free, so every byte comes back.
struct DosTables {
  unsigned char to866[256], from866[256];
  DosTables() {
    bool taken[256] = {};
    bool done[256] = {};
    for (int c = 0; c < 256; ++c) to866[c] = static_cast<unsigned char>(c), from866[c] = static_cast<unsigned char>(c);
    for (int c = 0x80; c < 0x100; ++c) {
      const unsigned char m = plat::cp1251_to_866(static_cast<unsigned char>(c));
      // Skipped for now: bytes with no place in the upper half, or whose place an earlier byte
      // holds. The second pass gives them the places left over, in ascending order.
      if (m < 0x80 || taken[m]) continue;
      to866[c] = m, taken[m] = true, done[c] = true;
    }
    int free_place = 0x80;
    for (int c = 0x80; c < 0x100; ++c) {
      if (done[c]) continue;
      while (taken[free_place]) ++free_place;
      to866[c] = static_cast<unsigned char>(free_place);
      taken[free_place] = true;
    }
    // to866 uses each value once, so inverting it fills from866 completely.
    for (int c = 0; c < 256; ++c) from866[to866[c]] = static_cast<unsigned char>(c);
  }
};

const DosTables& dos_tables() {
  static const DosTables tables;
  return tables;
}

void convert_bytes(const unsigned char* table, const char* text, char* out, int n) {
  if (n < 0 || !text || !out) return;
  // With n = 0 the loop runs through the terminator, which maps to itself; with n above 0 it
  // converts exactly n bytes and does not stop at a zero byte.
  for (int i = 0; n == 0 ? true : i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out[i] = static_cast<char>(table[c]);
    if (n == 0 && c == 0) break;
  }
}

}  // namespace

void text_866_to_1251(const char* text, char* out, int n) { convert_bytes(dos_tables().from866, text, out, n); }

void text_1251_to_866(const char* text, char* out, int n) { convert_bytes(dos_tables().to866, text, out, n); }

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
  // A text too long is cut; a single word has no gap to stretch and stays at the left.
  if (len >= w || gaps == 0) {
    std::memcpy(o, s, std::min(len, w));
    return;
  }
  // Added blanks are shared evenly and the remainder goes to the last gaps: "a b c" in width 10
  // has 5 extra over 2 gaps, so 2 are added to the first and 3 to the second.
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
    // The first number lands in the low byte: 255 128 0 gives 0x000080FF. Numbers left out at the
    // end stay 0.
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



int txt_expand_tabs(char* dst, const char* src, int width, int dst_size) {
  if (!dst || dst_size <= 0) return 0;
  if (width != 0) width = std::clamp(width, 1, 64);
  int cap = dst_size - 1;
  int len = 0;
  int line = 0;  // where the current line starts: each line has its own stops
  for (const char* p = src; p && *p && len < cap; ++p) {
    if (*p != '\t' || width == 0) {
      dst[len++] = *p;
      if (*p == '\n') line = len;
      continue;
    }
    // The next stop lies past len even when len is on one: with width 8, column 2 goes to 8 and
    // column 8 to 16, so a tab adds at least one blank unless cap cuts it.
    int stop = std::min(line + ((len - line) / width + 1) * width, cap);
    while (len < stop) dst[len++] = ' ';
  }
  dst[len] = '\0';
  return len;
}

std::string text_format_strings(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    // A '%' at the very end reads as conversion '\0' and, like an unknown one or a "%s" without an
    // argument, gives the format back; arguments left over do the same after the loop.
    const char conversion = i + 1 < format.size() ? format[i + 1] : '\0';
    ++i;
    if (conversion == '%') {
      out += '%';
    } else if (conversion == 's' && arg != args.end()) {
      out += *arg++;
    } else {
      return std::string(format);
    }
  }
  return arg == args.end() ? out : std::string(format);
}

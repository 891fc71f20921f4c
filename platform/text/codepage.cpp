#include "platform/text/codepage.h"

#include <array>
#include <cstring>

namespace plat {
namespace {

using HighHalf = std::array<char16_t, 128>;

// Unicode of bytes 0x80..0xFF. Windows-1251 leaves 0x98 unassigned; it stands
// for the control character U+0098, as in Windows' own conversion, so that
// every byte survives a round trip.
constexpr HighHalf kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

constexpr HighHalf kCp866 = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

constexpr char32_t code_point(const HighHalf& high, unsigned char c) {
  return c < 0x80 ? c : high[c - 0x80];
}

// The byte of a code point in a code page, or -1.
constexpr int byte_of(const HighHalf& high, char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp == 0xFFFD) return -1;
  for (int i = 0; i < 128; ++i)
    if (high[i] == cp) return 0x80 + i;
  return -1;
}

using ByteTable = std::array<unsigned char, 256>;

// Byte to byte through Unicode; '?' where the target has no such character.
constexpr ByteTable cross_table(const HighHalf& from, const HighHalf& to) {
  ByteTable t{};
  for (int c = 0; c < 256; ++c) {
    const int b = byte_of(to, code_point(from, static_cast<unsigned char>(c)));
    t[c] = static_cast<unsigned char>(b < 0 ? '?' : b);
  }
  return t;
}

// Lower case of each Windows-1251 byte, found through Unicode: the code page's
// capitals are ASCII, U+0400..U+042F and U+0490.
constexpr ByteTable lower_table(const HighHalf& high) {
  ByteTable t{};
  for (int c = 0; c < 256; ++c) {
    char32_t cp = code_point(high, static_cast<unsigned char>(c));
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0x0410 && cp <= 0x042F)) cp += 0x20;
    else if (cp >= 0x0400 && cp <= 0x040F) cp += 0x50;
    else if (cp == 0x0490) cp = 0x0491;
    const int b = byte_of(high, cp);
    t[c] = static_cast<unsigned char>(b < 0 ? c : b);
  }
  return t;
}

// The inverse of a lower-case table: each lower-case letter back to its capital.
constexpr ByteTable upper_table(const ByteTable& lower) {
  ByteTable t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 0; c < 256; ++c)
    if (lower[c] != c) t[lower[c]] = static_cast<unsigned char>(c);
  return t;
}

// Windows-1251 bytes of U+0400..U+04FF (0 where the code page has none): the only
// block outside ASCII that holds letters of the code page.
using CyrillicBytes = std::array<unsigned char, 256>;
constexpr CyrillicBytes cyrillic_bytes(const HighHalf& high) {
  CyrillicBytes t{};
  for (int i = 0; i < 128; ++i)
    if (high[i] >= 0x0400 && high[i] <= 0x04FF) t[high[i] - 0x0400] = static_cast<unsigned char>(0x80 + i);
  return t;
}

constexpr ByteTable k1251To866 = cross_table(kCp1251, kCp866);
constexpr ByteTable k1251Lower = lower_table(kCp1251);
constexpr ByteTable k1251Upper = upper_table(k1251Lower);
constexpr CyrillicBytes k1251Cyrillic = cyrillic_bytes(kCp1251);

// A code point through one of the case tables.
char32_t case_code_point(const ByteTable& table, char32_t cp) {
  if (cp < 0x80) return table[cp];
  if (cp < 0x0400 || cp > 0x04FF) return cp;
  const unsigned char b = k1251Cyrillic[cp - 0x0400];
  return b == 0 ? cp : code_point(kCp1251, table[b]);
}
constexpr ByteTable k866To1251 = cross_table(kCp866, kCp1251);

// What next_utf8 gives for a malformed sequence: no code point.
constexpr char32_t kMalformed = 0x110000;

// Decodes one UTF-8 sequence at text[i] and advances i past it. A malformed
// sequence gives kMalformed once for its longest beginning that could still have
// been completed (Unicode's "maximal subpart"): a lead byte and the continuation
// bytes it allows; a byte that begins no sequence is one by itself.
char32_t next_utf8(std::string_view text, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i++]);
  if (b0 < 0x80) return b0;
  int extra;
  char32_t cp;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range: no overlong form, surrogate or value past U+10FFFF
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return kMalformed;
  }
  for (int k = 0; k < extra; ++k, low = 0x80, high = 0xBF) {
    if (i == text.size()) return kMalformed;
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < low || b > high) return kMalformed;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void append_utf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// Decodes one UTF-16 unit or surrogate pair at text[i]; unpaired surrogates give U+FFFD.
char32_t next_utf16(std::u16string_view text, std::size_t& i) {
  const char16_t u = text[i++];
  if (u >= 0xD800 && u <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
    return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i++] - 0xDC00);
  if (u >= 0xD800 && u <= 0xDFFF) return 0xFFFD;
  return u;
}

// The conversions below copy ASCII as it stands, the most of what database
// fields and names hold, and convert only the rest character by character.
std::string single_to_utf8(const HighHalf& high, std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x80)
      out += c;
    else
      append_utf8(out, code_point(high, static_cast<unsigned char>(c)));
  }
  return out;
}

std::u16string single_to_utf16(const HighHalf& high, std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out += static_cast<char16_t>(code_point(high, static_cast<unsigned char>(c)));
  return out;
}

char single_byte(const HighHalf& high, char32_t cp, char replacement) {
  const int b = cp == kMalformed ? -1 : byte_of(high, cp);
  return b < 0 ? replacement : static_cast<char>(b);
}

std::string utf8_to_single(const HighHalf& high, std::string_view text, char replacement) {
  std::string out(text.size(), '\0');  // a character takes one byte or more
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80)
      out[n++] = text[i++];
    else
      out[n++] = single_byte(high, next_utf8(text, i), replacement);
  }
  out.resize(n);
  return out;
}

std::string utf16_to_single(const HighHalf& high, std::u16string_view text, char replacement) {
  std::string out(text.size(), '\0');  // a character takes one unit or two
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < 0x80)
      out[n++] = static_cast<char>(text[i++]);
    else
      out[n++] = single_byte(high, next_utf16(text, i), replacement);
  }
  out.resize(n);
  return out;
}

void convert_buf(const ByteTable& table, const char* src, char* out, std::size_t n) {
  const bool to_nul = n == 0;
  if (to_nul) n = std::strlen(src);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(table[static_cast<unsigned char>(src[i])]);
  if (to_nul) out[n] = '\0';
}

}  // namespace

unsigned char cp1251_to_866(unsigned char c) { return k1251To866[c]; }
unsigned char cp866_to_1251(unsigned char c) { return k866To1251[c]; }
void cp1251_to_866_buf(const char* src, char* out, std::size_t n) { convert_buf(k1251To866, src, out, n); }
void cp866_to_1251_buf(const char* src, char* out, std::size_t n) { convert_buf(k866To1251, src, out, n); }

std::string cp1251_to_utf8(std::string_view text) { return single_to_utf8(kCp1251, text); }
std::string utf8_to_cp1251(std::string_view text, char replacement) {
  return utf8_to_single(kCp1251, text, replacement);
}
std::u16string cp1251_to_utf16(std::string_view text) { return single_to_utf16(kCp1251, text); }
std::string utf16_to_cp1251(std::u16string_view text, char replacement) {
  return utf16_to_single(kCp1251, text, replacement);
}

std::string cp866_to_utf8(std::string_view text) { return single_to_utf8(kCp866, text); }
std::string utf8_to_cp866(std::string_view text, char replacement) {
  return utf8_to_single(kCp866, text, replacement);
}
std::u16string cp866_to_utf16(std::string_view text) { return single_to_utf16(kCp866, text); }
std::string utf16_to_cp866(std::u16string_view text, char replacement) {
  return utf16_to_single(kCp866, text, replacement);
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out += static_cast<char16_t>(text[i++]);
      continue;
    }
    const char32_t cp = next_utf8(text, i);
    append_utf16(out, cp == kMalformed ? 0xFFFD : cp);
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < 0x80)
      out += static_cast<char>(text[i++]);
    else
      append_utf8(out, next_utf16(text, i));
  }
  return out;
}

char32_t cp1251_code_point(unsigned char c) { return code_point(kCp1251, c); }

unsigned char cp1251_to_lower(unsigned char c) { return k1251Lower[c]; }
unsigned char cp1251_to_upper(unsigned char c) { return k1251Upper[c]; }

char32_t cp1251_lower_code_point(char32_t cp) { return case_code_point(k1251Lower, cp); }
char32_t cp1251_upper_code_point(char32_t cp) { return case_code_point(k1251Upper, cp); }

char32_t utf8_next(std::string_view text, std::size_t& i) {
  const char32_t cp = next_utf8(text, i);
  return cp == kMalformed ? 0xFFFD : cp;
}
void utf8_append(std::string& out, char32_t cp) { append_utf8(out, cp); }

bool cp1251_equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (k1251Lower[static_cast<unsigned char>(a[i])] != k1251Lower[static_cast<unsigned char>(b[i])]) return false;
  return true;
}

}  // namespace plat

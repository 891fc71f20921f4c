// Code-page conversion at the program's boundaries.
// Inside the program texts are single-byte Windows-1251; dBase text fields are
// DOS 866; the file system, Qt and the terminal speak UTF-8 / UTF-16.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Single bytes between the two Cyrillic code pages. Bytes with no counterpart
// map to themselves below 0x80 and to '?' above.
unsigned char cp1251_to_866(unsigned char c);
unsigned char cp866_to_1251(unsigned char c);

// n bytes from src to out (may be the same buffer); n = 0 converts up to the NUL
// and terminates out.
void cp1251_to_866_buf(const char* src, char* out, std::size_t n);
void cp866_to_1251_buf(const char* src, char* out, std::size_t n);

// Single-byte code page <-> Unicode. Characters the code page lacks become
// `replacement`; malformed UTF-8 sequences count as one unmappable character each
// (a sequence: a lead byte with the continuation bytes it allows, cut short by a
// byte it does not or by the end of the text; or one byte that begins none).
std::string cp1251_to_utf8(std::string_view text);
std::string utf8_to_cp1251(std::string_view text, char replacement = '?');
std::u16string cp1251_to_utf16(std::string_view text);
std::string utf16_to_cp1251(std::u16string_view text, char replacement = '?');

std::string cp866_to_utf8(std::string_view text);
std::string utf8_to_cp866(std::string_view text, char replacement = '?');
std::u16string cp866_to_utf16(std::string_view text);
std::string utf16_to_cp866(std::u16string_view text, char replacement = '?');

// UTF-8 <-> UTF-16; each malformed sequence (as above) or unpaired surrogate becomes one U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

// The Unicode code point of a Windows-1251 byte. The one unassigned byte, 0x98,
// is the control character U+0098, so that every byte survives a round trip.
char32_t cp1251_code_point(unsigned char c);

// Letter case in Windows-1251 as Unicode defines it for the code page's letters:
// Latin A-Z, Cyrillic А-Я and Ё, and the other Cyrillic capitals (Ў, Є, Ї, І, Ґ, Ђ...).
// Other bytes are returned unchanged.
unsigned char cp1251_to_lower(unsigned char c);
unsigned char cp1251_to_upper(unsigned char c);
// Two Windows-1251 texts equal without regard to letter case.
bool cp1251_equal_nocase(std::string_view a, std::string_view b);

// The same case tables applied to a Unicode code point (for UTF-8 texts such as a
// database's); code points outside Windows-1251 are returned unchanged.
char32_t cp1251_lower_code_point(char32_t cp);
char32_t cp1251_upper_code_point(char32_t cp);

// One code point of a UTF-8 text at text[i], advancing i; a malformed sequence
// (as above) gives U+FFFD and is passed whole. And the UTF-8 bytes of a code point.
char32_t utf8_next(std::string_view text, std::size_t& i);
void utf8_append(std::string& out, char32_t cp);

}  // namespace plat

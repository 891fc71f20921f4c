// The core's small text routines over Windows-1251 texts: case and character
// classes with the Cyrillic letters, comparison without regard to case, trimming,
// bounded copies, quoting, code page 866 conversion, and numbers in fixed-width fields.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/text/numbers/numtext.h"

// Room text_quote needs, terminator included.
constexpr int TEXT_QUOTE_SIZE = 256;

// Builds the case and character-class tables; called once at entry, before any comparison.
void text_init_tables();
extern unsigned char txt_char_classes[256];  // 2 digits, 1 letters and '_' '$', 0 other

// Bytes (a plain char may be passed as it is); results are 0..255. Ё and ё are
// not letters and keep their case.
int text_to_lower(int c);
int text_to_upper(int c);
int text_is_upper(int c);
int text_is_lower(int c);
int text_is_letter(int c);
int text_is_letter_or(int c, const char* extra);  // extra may be null
int text_is_word_char(int c, const char* extra);  // digit, letter or one of extra

// Difference of the first differing case-folded bytes as signed chars, so
// Cyrillic sorts before ASCII; a null a gives -1, a null b 1.
int text_cmp_nocase(const char* a, const char* b);
// At most n - 1 characters and the terminator; the length + 1, 0 for n <= 0.
int text_copy_term(char* out, const char* text, int n);
void text_trim(char* text);
// Trimmed copy of at most n characters (out holds n + 1; null out: in place);
// appends ends[0] when there is room and the text does not already end with one of ends.
char* text_trim_copy(char* text, char* out, int n, const char* ends);
// out holds TEXT_QUOTE_SIZE bytes; what does not fit is dropped, never half an escape.
void text_quote(const char* text, char* out);
void text_unquote_buf(const char* text, char* out);  // out may be text
// n bytes (n = 0: the whole text, terminated); out may be text.
void text_866_to_1251(const char* text, char* out, int n);
void text_1251_to_866(const char* text, char* out, int n);
// out becomes exactly width characters (out holds width + 1; width <= 0 gives "").
void text_justify(const char* text, char* out, int width, int drop_indent);

// Error codes of the parsers below (written only on failure; error may be
// null): those of text_parse_number_only, 2 not whole, 3 out of range.
// Writes 0 to out on failure.
int text_parse_int(const char* text, std::int32_t* out, std::int16_t* error);
// Leaves out alone on failure.
int text_parse_int_to(const char* text, std::int32_t* out, std::int16_t* error);
// Writes 0 to out on failure.
int text_parse_short(const char* text, std::int16_t* out, std::int16_t* error);
// "r g b" to 0x00BBGGRR; colour written only on success.
int rgb_from_text(const char* text, std::int32_t* colour, std::int16_t* error);
char* rgb_to_text(std::uint32_t colour, char* out);  // out holds 12

// Tabs replaced by blanks up to the next multiple of width (0: plain copy; else
// clamped to 1..64); at most dst_size - 1 characters; returns the new length.
int txt_expand_tabs(char* dst, const char* src, int width, int dst_size);

// A language text formatted with texts: each "%s" takes the next argument and
// "%%" gives '%'. A text with any other conversion, or with not as many "%s"
// as arguments, comes back as it stands (a language text is never handed to
// printf as its format).
std::string text_format_strings(std::string_view format, std::initializer_list<std::string_view> args);

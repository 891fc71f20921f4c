// The core's small text routines over Windows-1251 texts: case and character
// classes with the Cyrillic letters, comparison without regard to case, trimming,
// bounded copies, quoting, code page 866 conversion, and numbers in fixed-width fields.
#pragma once

#include <cstdint>

// Builds the case and character-class tables; called once at entry, before any comparison.
void text_init_tables();
extern unsigned char txt_char_classes[256];  // 2 digits, 1 letters and '_' '$', 0 other

int text_to_lower(int c);
int text_to_upper(int c);
int text_is_upper(int c);
int text_is_lower(int c);
int text_is_letter(int c);
int text_is_letter_or(int c, const char* extra);
int text_is_word_char(int c, const char* extra);

int text_cmp_nocase(const char* a, const char* b);
int text_copy_term(char* out, const char* text, int n);
void text_trim(char* text);
char* text_trim_copy(char* text, char* out, int n, const char* ends);
void text_quote(const char* text, char* out);
void text_unquote_buf(const char* text, char* out);
void text_866_to_1251(const char* text, char* out, int n);
void text_1251_to_866(const char* text, char* out, int n);
void text_justify(const char* text, char* out, int width, int drop_indent);

const char* text_parse_number(const char* text, double* out, int allow_d);
int text_parse_number_only(const char* text, double* out, std::int16_t* error);
int text_parse_int(const char* text, std::int32_t* out, std::int16_t* error);
int text_parse_int_to(const char* text, std::int32_t* out, std::int16_t* error);
int text_parse_short(const char* text, std::int16_t* out, std::int16_t* error);
int rgb_from_text(const char* text, std::int32_t* colour, std::int16_t* error);
char* rgb_to_text(std::uint32_t colour, char* out);
char* text_format_number(double value, int width, int decimals, int no_pad, int trim, int upper_e, char* out);
char* text_format_number_trim(double value, int width, int decimals, int no_pad, int upper_e, char* out);

// Tabs replaced by blanks up to the next multiple of width (0: plain copy; else
// clamped to 1..64); at most dst_size - 1 characters; returns the new length.
int txt_expand_tabs(char* dst, const char* src, int width, int dst_size);

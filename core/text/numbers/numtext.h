// Numbers in fixed-width text fields: parsing a number from a text and
// formatting one into a field of a given width and decimals. A library of its
// own, so that the dBase record code outside the core formats numbers by the
// same rule.
#pragma once

#include <cstdint>

// Widest field text_format_number writes, and the room it needs with the terminator.
constexpr int TEXT_NUMBER_WIDTH = 23;
constexpr int TEXT_NUMBER_SIZE = TEXT_NUMBER_WIDTH + 1;

// The first character that is not a blank or a tab.
const char* text_skip_blanks(const char* text);
// The position after the number, or null (out untouched). Overflow and
// underflow fail.
const char* text_parse_number(const char* text, double* out, int allow_d);
// Error codes (written only on failure; error may be null): 0 empty text,
// 1 not a number or something after it.
int text_parse_number_only(const char* text, double* out, std::int16_t* error);
// A fixed-form number that rounded to zero from below ("-0", "  -0.000"): no
// reader should see its sign, so the formatters drop it.
bool text_is_negative_zero(const char* text);
// At most TEXT_NUMBER_WIDTH characters (out holds TEXT_NUMBER_SIZE); never wider
// than a width of 1..23. Infinities and NaN give a field of '*'. A fixed-form
// zero never keeps a minus sign ("-0.000" is written "0.000").
char* text_format_number(double value, int width, int decimals, int no_pad, int trim, int upper_e, char* out);
char* text_format_number_trim(double value, int width, int decimals, int no_pad, int upper_e, char* out);

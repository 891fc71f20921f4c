// The texts of numbers and angles as the prompts show them, through the
// core's number formatter in the C locale. Buffers hold TEXT_NUMBER_SIZE bytes.
#pragma once

#include <cstdint>

#include "core/text/textutil.h"

// Decimals of lengths (3 at start; the options set them).
extern std::int16_t num_length_decimals;

// Width 10, the length decimals, the caller's style (1: no padding), trimmed.
char* num_text_default(double x, int style, char* buffer);
// The width and decimals given, padded, trimmed.
char* num_text(double x, int width, int decimals, char* buffer);
// As wide as needed, the length decimals, trimmed: 2.5 gives "2.5", 1/3 "0.333".
char* num_text_auto(double x, char* buffer);
// As wide as needed, the angle decimals, trailing zeros kept: 90 gives "90.000".
char* angle_text(double x, char* buffer);
// Degrees, minutes and seconds, then the decimal degrees in parentheses:
// "  90\xB0 (90)", "  12\xB0 30'15\" (12.504)" (code page 1251). The
// degrees are right-aligned in four characters; minutes appear unless
// minutes and seconds are both 0, seconds unless they show as 0; seconds
// that show as 60 carry into the minutes and on, and 360 shows as 0. At most
// size bytes with the terminator.
char* angle_text_dms(double degrees, int size, char* out);
// Two blanks, six asterisks, two blanks: where no number can be given.
char* num_text_unknown(char* buffer);

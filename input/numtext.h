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
// Two blanks, six asterisks, two blanks: where no number can be given.
char* num_text_unknown(char* buffer);

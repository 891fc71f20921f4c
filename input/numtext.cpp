#include "input/numtext.h"

#include <cstring>

std::int16_t num_length_decimals = 3;

namespace {
std::int16_t num_angle_decimals = 3;  // decimals of angles
}  // namespace

char* num_text_default(double x, int style, char* buffer) {
  return text_format_number(x, 10, num_length_decimals, style, 1, 0, buffer);
}

char* num_text(double x, int width, int decimals, char* buffer) {
  return text_format_number(x, width, decimals, 0, 1, 0, buffer);
}

char* num_text_auto(double x, char* buffer) { return text_format_number(x, -1, num_length_decimals, 1, 1, 0, buffer); }

char* angle_text(double x, char* buffer) { return text_format_number(x, -1, num_angle_decimals, 1, 0, 0, buffer); }

char* num_text_unknown(char* buffer) {
  std::memcpy(buffer, "  ******  ", 11);
  return buffer;
}

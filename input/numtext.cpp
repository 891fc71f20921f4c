/*
 * Turns numbers and angles into prompt texts by calling text_format_number with set choices of
 * width, decimals and style. Lengths read num_length_decimals at each call, so a change shows in
 * the next text. The degree form is put together in a string and then copied out within the given
 * size.
 */
#include "input/numtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

char* angle_text_dms(double degrees, int size, char* out) {
  if (size <= 0) return out;
  // Brings the angle into one turn: fmod keeps the sign, so -30 stays -30 here and becomes 330
  // below.
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360;
  int d = static_cast<int>(std::floor(a));
  const double minutes = (a - d) * 60;
  int m = static_cast<int>(std::floor(minutes));
  char s[TEXT_NUMBER_SIZE];
  num_text_default((minutes - m) * 60, 1, s);
  // The seconds are read back from their rounded text, so the carry follows what would be shown:
  // with three decimals 59.9996 reads as 60, and 12 degrees 29 minutes becomes 12 degrees 30
  // minutes.
  double shown = std::strtod(s, nullptr);
  if (shown >= 60) {
    shown = 0;
    num_text_default(0, 1, s);
    if (++m == 60) m = 0, ++d;
  }
  if (d >= 360) d -= 360;
  char part[64];
  std::snprintf(part, sizeof part, "%4d\xB0", d);
  std::string text = part;
  if (m != 0 || shown != 0) {
    std::snprintf(part, sizeof part, "%2d'", m);
    text += part;
  }
  if (shown != 0) text += std::string(s) + '"';
  char decimal[TEXT_NUMBER_SIZE];
  // The decimal degrees round as angle_text does.
  text_format_number(std::fabs(a - 360) < 1e-6 ? 0 : a, -1, num_angle_decimals, 1, 1, 0, decimal);
  text += " (";
  text += decimal;
  text += ")";
  std::snprintf(out, static_cast<std::size_t>(size), "%s", text.c_str());
  return out;
}

char* num_text_unknown(char* buffer) {
  // Ten characters and the terminator.
  std::memcpy(buffer, "  ******  ", 11);
  return buffer;
}

// Numbers as text in the C locale, whatever locale the process runs under
// (a Russian locale would write decimal commas into files), and the 15-bit
// pseudo-random generator that the program's arithmetic expects.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// snprintf / vsnprintf under the "C" locale. Same results as the C library's.
int c_snprintf(char* buf, std::size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int c_vsnprintf(char* buf, std::size_t size, const char* fmt, std::va_list args);
std::string c_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// strtod / atof under the "C" locale.
double c_strtod(const char* text, char** end);
double c_atof(const char* text);

// The 15-bit generator: values 0..32767, the same sequence for the same seed;
// the initial seed is 1. Process-wide state, main thread only.
void rand15_seed(std::uint32_t seed);
int rand15();
constexpr int kRand15Max = 32767;

// The user's conventions for numbers typed and shown on screen (never in
// files). Headless the defaults below hold; the Qt backend fills the record
// from the system locale at its start. Characters are Windows-1251.
struct NumberLocale {
  std::string decimal = ".";        // the number decimal separator
  std::string money_decimal = ".";  // the currency one
  std::string group;                // the group separator; empty: no grouping
  int grouping = 3;                 // digits a group
  std::string negative_sign = "-";
  // Where a negative number's sign goes: 0 "(1.1)", 1 "-1.1", 2 "- 1.1",
  // 3 "1.1-", 4 "1.1 -"; the currency one in the same numbering, its 0, 4,
  // 14 and 15 using parentheses.
  int negative_number = 1;
  int negative_currency = 1;
  int money_digits = 2;             // decimals of a currency amount
  int leading_zero = 1;             // 0: ".5" rather than "0.5"
  std::string native_digits = "0123456789";
};
const NumberLocale& number_locale();
void set_number_locale(const NumberLocale& locale);

}  // namespace plat

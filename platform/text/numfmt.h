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

}  // namespace plat

// Date and time texts in the language's words.
#pragma once

#include <cstdint>
#include <ctime>

// prefix (may be null), then text 4283 used as a format with (day of month,
// month name, year, weekday name, hour, minute); "?" when the local time cannot
// be had. out holds at least 260 bytes. Returns out.
char* time_format_long(const char* prefix, char* out);
// The same for a given time.
char* time_format_long_at(const char* prefix, char* out, std::time_t when);

// Day, month and year as digits ("%02d", "%02d", "%04d") in the order of the
// first letters of texts 4162..4164 ('D', 'M', 'Y'), separated by text 4159.
// out holds at least 32 bytes. Returns out.
char* date_format_digits(int day, int month, int year, char* out);
// "%02d:%02d:%02d" with the first character of text 4160 as separator; a
// negative second gives hours and minutes only. out holds at least 32 bytes.
char* time_format_digits(int hour, int minute, int second, char* out);
// The current time in seconds.
std::time_t sys_time_now();
// prefix, then the date and time of `when`: with digits, date digits, a blank
// and time digits; else as time_format_long. out holds 260. Returns out.
char* time_format(const char* prefix, char* out, std::time_t when, int digits);
// The same for a file time (100-nanosecond steps since 1601-01-01 UTC).
char* filetime_format(const char* prefix, char* out, std::uint64_t file_time, int digits);

// Date and time texts in the language's words.
#pragma once

#include <ctime>

// prefix (may be null), then text 4283 used as a format with (day of month,
// month name, year, weekday name, hour, minute); "?" when the local time cannot
// be had. out holds at least 260 bytes. Returns out.
char* time_format_long(const char* prefix, char* out);
// The same for a given time.
char* time_format_long_at(const char* prefix, char* out, std::time_t when);

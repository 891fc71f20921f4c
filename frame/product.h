// Product information, the program's title and the build line.
#pragma once

// Product texts by kind; the furniture module's hook answers first. The answer
// is written into `out` (at least 260 bytes); numeric kinds write their bytes.
// Returns the hook's nonzero result, or 1.
int app_product_info(int kind, char* out);

// The program's title (product kind 0), in a buffer of its own.
const char* app_window_title();

// Fills version, date line and build line from a build date "Mmm dd yyyy"
// against the version date of kind 2. Buffers of 260 bytes.
void app_format_build_date(const char* build_date, char* version, char* date_line, char* build_line);

// Help file paths, the title line and the build line of the application record. 1.
int app_init_help();

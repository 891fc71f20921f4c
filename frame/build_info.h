// The program's version with its build number, the build line and the title line.
#pragma once

// Fills version, date line and build line from a build date "Mmm dd yyyy"
// against the version date of kind 2. Buffers of 260 bytes.
void app_format_build_date(const char* build_date, char* version, char* date_line, char* build_line);
// The version's major and minor numbers and the build number as the last
// app_format_build_date made them (zeros before).
void app_version_numbers(int* major, int* minor, long* build);

// Help file paths, the title line and the build line of the application
// record, and the program's icon. 1.
int app_init_help();

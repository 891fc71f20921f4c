// The application record's thin-line threshold alone, for the drawing code
// whose units cannot include the whole record (its font record's name is
// taken there by the drawing layer's own).
#pragma once

#include <cstdint>

// Width classes above it are drawn wide; 0 before the record exists.
std::uint8_t app_thin_line_threshold();
// Sets it; nothing before the record exists.
void app_set_thin_line_threshold(std::uint8_t value);

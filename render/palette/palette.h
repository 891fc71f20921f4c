// The program's 256-entry colour palette: every colour is an index byte.
// Entries are stored as blue, green, red, 0 (a bitmap colour table).
#pragma once

#include <cstdint>

extern std::uint8_t pal_entries[256][4];
// The 16 base colours (0x00BBGGRR), entry 0 black; the kit's standard colours.
extern std::uint32_t pal_base_colours[16];

// Entries 0..15 from the base colours, 16..231 from the hue table, 232..239 greys.
void pal_init();
void pal_set_entry(int index, std::uint32_t rgb);
std::uint32_t pal_rgb_of_index(int index);
// 0..15 from the base colour table, the others from the entries.
std::uint32_t pal_index_to_rgb_impl(int index);
// Fills pal_index_to_rgb of the core's seams.
void pal_install_seam();

inline std::uint8_t pal_red(std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb); }
inline std::uint8_t pal_green(std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb >> 8); }
inline std::uint8_t pal_blue(std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb >> 16); }

// The program's 256-entry colour palette: every colour is an index byte.
// Entries are stored as blue, green, red, 0 (a bitmap colour table).
#pragma once

#include <cstdint>

#include "platform/ui/pens.h"

// The 16 base colours (0x00BBGGRR), entry 0 black; the kit's standard colours.
inline constexpr std::uint32_t pal_base_colours[16] = {
    plat::kit_colours[0],  plat::kit_colours[1],  plat::kit_colours[2],  plat::kit_colours[3],
    plat::kit_colours[4],  plat::kit_colours[5],  plat::kit_colours[6],  plat::kit_colours[7],
    plat::kit_colours[8],  plat::kit_colours[9],  plat::kit_colours[10], plat::kit_colours[11],
    plat::kit_colours[12], plat::kit_colours[13], plat::kit_colours[14], plat::kit_colours[15]};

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

// The index 0..239 nearest to a colour (squared distance; the lowest wins ties).
int pal_nearest_index(std::uint32_t rgb);
// A colour to write over the given one: for greys black or white (15), else
// the nearest to the inverted colour (never the index itself).
int pal_contrast_index(int index);

// Pens and brushes of an index: the kit's stock ones for 0..15, else new ones
// the caller releases by the rule of the function that made them.
plat::Pen pal_pen_for_index(int index, int* must_delete);
plat::Pen pal_get_pen(int index, int width);
plat::Brush pal_get_brush(int index);
// Releases what pal_get_pen made (above 15 or wider than 0); stock ones stay.
void pal_release_gdi(const plat::Pen& pen, int index, int width);
// Releases brushes and width-0 pens made above 15.
void pal_release_pen(const plat::Pen& pen, int index);
void pal_release_pen(const plat::Brush& brush, int index);

// The colours derived from the settings and the system, as palette entries
// (0x00BBGGRR): background, foreground, and the two blinking pairs.
struct PAL_DERIVED {
  std::uint32_t background, foreground;
  std::uint32_t blink[4];  // first1, second1, first2, second2
};

// The palette's entries and the derived colours.
struct PAL_STATE {
  std::uint8_t pal_entries[256][4] = {};
  PAL_DERIVED derived{};
  // Entries 245 and 246 (the views' backgrounds) follow the colour settings
  // once the user has chosen one; until then they stay black.
  bool view_backgrounds_chosen = false;
};
extern PAL_STATE pal_state;

// Caches the background and foreground; entries 248..251 and 247 from the
// backend's system colours, 242 black; with_blink also the blink colours.
// Once the views' backgrounds were chosen, also entries 245 (the current
// view's background colour) and 246 (the other views').
void pal_update_gdi_colors(int with_blink);
// A background colour was chosen: entries 245 and 246 follow the settings from now on.
void pal_view_backgrounds_chosen();

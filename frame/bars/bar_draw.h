// Small drawing routines the frame's bars share on a 2D surface: lines,
// three-dimensional edges and embossed (disabled) texts.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

namespace bars {

// System colours (Windows indexes) through the backend.
std::uint32_t sys_colour(int index);
enum : int {
  SYS_MENU = 4, SYS_MENUTEXT = 7, SYS_HIGHLIGHT = 13, SYS_HIGHLIGHTTEXT = 14, SYS_BTNTEXT = 18,
};
// A line of a width (pixels across), both ends included.
void line(plat::Surface2D* s, int x0, int y0, int x1, int y1, std::uint32_t colour, int width = 1);
// A one-pixel edge just inside the rectangle: sunken (shadow top and left) or raised.
void edge(plat::Surface2D* s, const plat::UiRect& r, bool sunken);
// A text in one line at (x, y); disabled ones embossed: highlight one pixel
// down and right, then shadow in place.
void text(plat::Surface2D* s, int x, int y, const char* text, std::uint32_t colour, bool disabled);

// Little-endian 32-bit fields of the panels' settings blocks.
void put_i32(std::uint8_t* out, std::int32_t value);
std::int32_t get_i32(const std::uint8_t* in);

}  // namespace bars

// Pens and brushes of the 2D interface: plain values (colour, width, style,
// whether stock). Making and deleting are counted per process so that the
// rules of who releases what can be checked; deleting a stock object does
// nothing but is counted apart.
#pragma once

#include <cstdint>

namespace plat {

enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5 };

struct Pen {
  std::uint32_t color = 0;  // 0x00BBGGRR
  int width = 0;            // 0: one pixel whatever the scale
  int style = PS_SOLID;
  bool stock = false;
};

struct Brush {
  std::uint32_t color = 0;
  bool stock = false;
};

// The kit's 16 standard colours, black first; one stock pen of width 1 and one
// stock brush each.
inline constexpr std::uint32_t kit_colours[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                                  0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                  0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
Pen stock_pen(int index);
Brush stock_brush(int index);

Pen pen_create(std::uint32_t color, int width, int style = PS_SOLID);
Brush brush_create(std::uint32_t color);
void pen_delete(const Pen& pen);
void brush_delete(const Brush& brush);

struct GdiCounts {
  int pens_made, pens_deleted, brushes_made, brushes_deleted, stock_deleted;
};
GdiCounts gdi_counts();

}  // namespace plat

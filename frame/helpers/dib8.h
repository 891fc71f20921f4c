// An 8-bit off-screen picture that a window blits in whole or in part: the
// tool panels draw into it by colour index and copy it to their window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/ui.h"

// The picture's header as the bitmap routines know it: 40 bytes, a negative
// height for rows top first, one plane, 8 bits, no compression, 256 colours.
struct DIB8_HEADER {
  std::uint32_t size = 40;
  std::int32_t width = 0, height = 0;
  std::uint16_t planes = 1, bit_count = 8;
  std::uint32_t compression = 0, size_image = 0;
  std::int32_t x_per_meter = 0, y_per_meter = 0;
  std::uint32_t colours_used = 256, colours_important = 0;
};

struct DIB8 {
  plat::WindowHandle window = nullptr;
  DIB8_HEADER header;
  std::uint32_t colours[256] = {};  // 0x00BBGGRR, from the program's palette
  std::vector<std::uint8_t> pixels;  // row_width bytes a row, top first
  std::int32_t row_width = 0;        // the width rounded up to a multiple of 8
  std::int32_t width = 0, height = 0;
  std::int32_t alloc_width = 0, alloc_height = 0;
  std::size_t size = 0;              // row_width * height
};

// A picture the size of the screen (screen_sized) or of the window's client
// area; null when the size is empty.
DIB8* dib_create(plat::WindowHandle window, int screen_sized);
// A new size; the buffer is reallocated only when it must grow. 0 for a
// negative size.
int dib_resize(DIB8* dib, int width, int height);
void dib_free(DIB8* dib);
void dib_clear(DIB8* dib, std::uint8_t colour);
// Copies the whole picture to its window's client area.
void toolpanel_blit(DIB8* dib);
// Copies the inclusive rectangle (left, top, right, bottom) to the same place
// of the window, cut to the picture.
void dib_blit_rect(DIB8* dib, const std::int16_t rect[4]);

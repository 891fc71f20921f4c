// The shared image list: pictures of 16 by 15 pixels with a mask, which every
// panel, menu and tab control draws from by index. It exists from the first
// image added until the panel store is reset.
#pragma once

#include <cstdint>

#include "core/text/helpers.h"

constexpr int IMAGE_WIDTH = 16;
constexpr int IMAGE_HEIGHT = 15;

// Adds the pictures of a strip (side by side, as many as its width holds);
// the colour of the strip's top-left pixel is transparent. The index of the
// first, and their number in *count; -1 when the strip holds no picture.
std::int32_t image_list_add_strip(const PICTURE& strip, std::int32_t* count);
// The number of pictures; 0 before the first.
std::int32_t image_list_count();
// A picture's pixel (0x00BBGGRR) and whether the mask shows it; false outside.
bool image_list_pixel(std::int32_t index, int x, int y, std::uint32_t* colour, bool* shown);
void image_list_destroy();
// Draws picture `image` with its top-left corner at (x, y): its masked pixels
// left out; disabled, its shown pixels grey (the form toolbars and tabs take).
void image_list_draw(int image, plat::Surface2D& surface, int x, int y, bool disabled, void* context);

// A software picture of a view: its display list replayed into an 8-bit
// bitmap of the picture's size over the view's background (the view's window
// fitted to the picture as the OpenGL picture fits it), then turned into RGB
// through the palette.
#pragma once

#include <cstdint>
#include <vector>

// width x height pixels (above 2048 a side fitted, aspect kept) showing the
// view's window; rgb gets 0x00BBGGRR rows from the top. 0 for a view
// outside 0..3 or a size of no pixels.
int view_picture_soft_draw(int view, int width, int height, std::vector<std::uint32_t>& rgb, int* out_width,
                           int* out_height);

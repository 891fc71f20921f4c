// Screen rectangles of 16-bit coordinates (left, top, right, bottom, all
// inclusive; y grows downwards). A rectangle with right < left or bottom <
// top is empty; right == left is one pixel wide.
#pragma once

#include "render/raster/raster.h"

void rect16_set(int x0, int y0, int x1, int y1, RECT16* out);
void rect16_inflate(RECT16* r, int margin);
// Moves r so that its corner (left, top) is (x, y), keeping its size.
void rect16_move_to(int x, int y, RECT16* r);
// Centres inner in outer, keeping its size (halves truncated towards zero);
// the new bottom.
int rect16_center_in(const RECT16* outer, RECT16* inner);
// 1 when (x, y) lies in r, its border included.
int rect16_contains(int x, int y, const RECT16* r);
// b := a ∩ b: 0 empty, 1 b lay inside a (unchanged), -1 b was cut.
int rect16_clip(const RECT16* a, RECT16* b);

// The size of a text in a font as the screen shows it. Texts are Windows-1251.
#pragma once

#include "platform/ui/ui.h"

// Measures text in font (the dialog font when null): 1, or 0 when there is
// neither (width and height then 0).
int text_extent_in_font(const char* text, plat::FontHandle font, int* width, int* height);

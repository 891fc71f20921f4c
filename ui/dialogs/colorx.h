// The colour-index chooser (template "ColorX"): the 240 palette colours as
// cells, rows of 8 (0..15), 12 (16..231) and 8 (232..239), and a cancel
// button "-". A cell clicked chooses its index at once.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

// Runs the chooser owned by the window, its focus on the current index; 1
// with the chosen index stored, 0 when cancelled or when the template is
// missing (the index unchanged). The chooser's cells are controls 1000 +
// index, so the answer script picks colour 33 with "press 1033".
int PickColorIndex(plat::WindowHandle owner, std::uint8_t* index);

// Fills the colour pair dialog's chooser slot, which the options pages' colour
// buttons use too.
void colour_chooser_install();

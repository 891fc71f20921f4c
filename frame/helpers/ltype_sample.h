// A short sample of a line type of the drawing's table, as the layer and
// colour dialogs show it in a cell or a static control.
#pragma once

#include "platform/ui/ui.h"

// Fills the rectangle with palette colour back_index and draws the line type
// across its middle with a one-pixel pen of palette colour pen_index. The
// pattern is scaled so that about four periods fill the sample, a zero dash
// being one pixel; a type the table does not hold, or one too fine for the
// sample, is drawn solid.
void line_type_sample_draw(plat::Surface2D& surface, const plat::UiRect& rect, int pen_index, int back_index,
                           int line_type);

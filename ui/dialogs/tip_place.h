// Where the small floating message windows of the dialog kit go beside their
// edit: the tip of a tip edit and the message of a masked edit. The text
// rectangle is measured in the parent's font (text width + overhang + 2,
// text height + descent + 2); the window lies 3 pixels left of it and 1 above,
// 3 wider than the text. Toolkit-free.
#pragma once

#include "platform/ui/ui.h"

struct TIP_PLACE {
  plat::UiRect text;    // the text rectangle (screen)
  plat::UiRect window;  // the window's rectangle (screen)
};

// The tip edit's codes: 0 above (and any other value), 1 left, 2 below, 3
// right (two horizontal gaps away).
TIP_PLACE tip_place_edit_tip(const plat::UiRect& edit, int width, int height, int placement, int cx_gap,
                             int cy_gap);
// The masked edit's bits, tested in this order: 1 below, 8 right, 2
// left, otherwise above.
TIP_PLACE tip_place_mask_info(const plat::UiRect& edit, int width, int height, int placement, int cx_gap,
                              int cy_gap);

// Whether a list item gets a tooltip: mode 0 never, 1 when its text does not
// fit (text width at least the item's width - 4), any other mode always; an
// empty text never.
bool list_tip_wanted(int mode, bool empty_text, int text_width, int item_width);

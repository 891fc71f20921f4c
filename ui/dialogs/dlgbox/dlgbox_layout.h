// Layout of the run-time parameter dialog: every item measured from its texts
// in the dialog font (the digit "9" is the unit), columns stacked, button rows
// centred, closing buttons made from option ids, and a made control brought
// in line with its item. Rectangles are 16-bit dialog pixels.
//
// Calling order: fill the items, dlgbox_init_range for the buttons,
// dlgbox_layout, dlgbox_stack_column for the values, dlgbox_place_range for
// the buttons below, then dlgbox_run.
#pragma once

#include <cstdint>

#include "ui/dialogs/dlgbox/dlgbox.h"


// Measuring (the digit, text extents, bitmap widths) and the bounds are in
// dlgbox.h.

// Measures every item and sets its rectangle to (0, 0, width, height).
void dlgbox_layout(DLGBOX_HEADER* dialog);
// Stacks items first..last in one column from (x, y), gap apart; the y below
// the last plus the gap. Mode 0 left, 1 centred, 2 right-aligned, 3 left with
// each field at the dialog's right edge; other modes change nothing.
int dlgbox_stack_column(DLGBOX_HEADER* dialog, int mode, int x, int y, int gap, int first, int last);
// Items first..last side by side at y, gap apart, centred in the dialog's
// width; a row wider than the rest moves every item right and starts at 5.
void dlgbox_place_range(DLGBOX_HEADER* dialog, int y, int gap, int first, int last);
// count items from first become closing push buttons captioned by the
// keywords option_ids[k]; the item at default_index (absolute, -1 none) is the
// default button.
void dlgbox_init_range(DLGBOX_ITEM* items, int first, int count, const std::int32_t* option_ids, int default_index);
// The running dialog's control of the item shows the item's state.
void dlgbox_update_control(DLGBOX_ITEM* item);

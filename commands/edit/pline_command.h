// The command pline: a new PolyLine drawn with the contour editor of the
// panel domains (edit_seams), and the arc previews that editor draws with.
#pragma once

#include "geom/kernel/elem_data.h"

// The editor's result; 0 when it cannot run.
int cmd_pline();
// The arc that the element mode of edit_work makes with the cursor (world
// coordinates), in the drawing plane with the normal (0, 0, 1): 1 with the
// arc in *arc and edit_work.arc, 0 when none can be made. Draws the rubber
// lines of the mode.
int pline_preview_arc(const D_POINT* cursor, ARC_DATA* arc);
// The contour editor's preview at the cursor (view pixels).
int pline_preview(int x, int y);
void pline_set_handlers();

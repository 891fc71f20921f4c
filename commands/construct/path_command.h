// The command word path (1002): open curves that meet end to end joined into
// one Path. The user picks the first curve; the chain then grows by itself,
// asking only where several curves continue from its end (a step back
// returns to the last such choice), and stops when it closes or runs out.
// The Path is built from the curves themselves or from copies of them, in
// one undo step. An option of the first prompt explodes a PolyLine into one
// Path of Lines and Arcs per contour instead, each piece carrying its tag in
// "$PolyAttr". Results: 3 done, 0 abandoned (every curve back in the scene as
// it was), other prompt results as they came.
#pragma once

#include "geom/kernel/vec.h"

struct ENT_HEADER;

int cmd_path();
// Turns the first curve when its end lies nearer the pick point than its
// start, seen in the current view; 1 when it was turned (null: never).
int path_orient_by_pick(ENT_HEADER* first, const D_POINT* pick);
int path_explode_polyline();
void path_command_set_handlers();

// Arcs set up from picked points in the work plane, and the items of Frame
// objects shown as rubber bands.
#pragma once

#include "geom/kernel/elem_data.h"
#include "geom/model/o_model.h"

// mode 0: the point becomes the centre; 1: the start point (the normal
// becomes the work-plane axis and the radius the distance from the centre);
// 2: the end point, moved onto the circle, and the sweep (turned the other
// way when the normal faces away from the current view's eye). A text id:
// 13001 done, 12546 the point is off the arc's plane, 12537 no radius, 12538
// the end point at the centre.
int arc_set_by_point(int mode, const D_POINT* point, ARC_DATA* arc);
// Every Frame object's Line and Arc items of the tree, each through the
// Frame's matrix, as rubber-band segments and arcs. 1, 0 when a Frame's items
// cannot be read.
int frame_preview_items(ENT_HEADER* object);

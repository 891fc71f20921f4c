// extrusion (1004) moves a planar section along a straight vector, given as
// a height along the section's normal or by two points; revolve (1005) turns
// a planar profile about an axis in its plane. Each builds one Group of
// bodies inside one undo step.
#pragma once

int cmd_extrusion();
int cmd_revolve();

void sweep_extrude_set_handlers();

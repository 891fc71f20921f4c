// Construction previews: a point marker, a box, a segment and an arc drawn in
// every view that shows the scene, in the temporary colour 240, while a
// request waits. Each answers 0 when the user interrupted the drawing (the
// caller ends that preview step), else whether the redraw may go on.
#pragma once

#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"

constexpr int PREVIEW_COLOUR = 240;

int draw_point_marker_preview(const D_POINT* point);
// The twelve edges of the box of two corners, each corner through the matrix when one is given.
int draw_box_preview(const D_POINT* corner1, const D_POINT* corner2, const MAT4* matrix);
int draw_line_preview(const D_POINT* a, const D_POINT* b);
// full: the whole circle of the data, whatever arc angles it holds; else the arc.
int draw_arc_preview(const MAT4* matrix, const ARC_DATA* arc, int full);

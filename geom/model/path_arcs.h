// A flat Path of many short lines turned into one in which every run of three
// or more lines on one circle is an arc, and a closed circle two half arcs.
//
// Lines join a run while each new end lies within the distance tolerance of
// the circle through the run's first point, its first joint and its current
// end, and no corner of the run is sharper than the angle limit (radians; a
// straight continuation is π). Arcs of the source end a run and are copied as
// they are. The source is not changed.
#pragma once

#include <cstdint>

#include "geom/kernel/elem_data.h"

struct ENT_HEADER;

// 1 with *made a new Path outside the scene (the source's placement, closed
// and flat bits; the arcs take the attributes of the run's first line) and
// *converted 1; 1 with *made null and *converted 0 when no run was found; 0
// when the source is no flat Path of Lines and Arcs or a circle cannot be
// fitted, nothing made.
int path_to_arcs(ENT_HEADER* source, ENT_HEADER** made, int* converted, double tolerance, double angle_limit);

// The full circle through three points (sweep 2π, starting and ending at p):
// 0 when they are collinear or the radius is below the length tolerance.
int arc_circle_3pts(ARC_DATA* out, const D_POINT* p, const D_POINT* b, const D_POINT* q);
// The angle at b between b → c and b → a, from the clamped cosine.
double corner_angle(const D_POINT* a, const D_POINT* b, const D_POINT* c);
// 1 when the 2D triangle's cross product is below the length tolerance.
int pts_collinear(const D_POINT* a, const D_POINT* b, const D_POINT* c);

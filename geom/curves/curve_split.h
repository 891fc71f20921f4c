// Cutting a line, circle or arc at a point that lies on it. The pieces are
// plain records; the caller makes the objects.
//
// The point is taken as lying on the curve; nothing projects it. A split
// fails (0, the outputs untouched) when the point meets an end within
// geo_tolerance, when it or the curve's angles are not finite, or when the
// kind is not one of line, circle and arc. Nothing allocates or reports.
#pragma once

#include "geom/kernel/elem_data.h"

// The angle of P in the circle's frame (arc_frame.h), in [0, 2π).
double curve_angle_in_frame(const CIRCLE_DATA* circle, const D_POINT* p);

// By kind (GEO_KIND_LINE, _CIRCLE, _ARC): 2 with two pieces, 1 for a circle
// (one full-turn arc in first), 0 on failure. first and second hold an
// ARC_DATA's room; their kinds are written on success (both 4 for a circle).
int curve_split_at(const D_POINT* p, int kind, const void* curve, void* first, int* first_kind, void* second,
                   int* second_kind);
// start → P and P → end; 0 when P is at either end.
int line_split_at(const D_POINT* p, const LINE_DATA* line, LINE_DATA* first, LINE_DATA* second);
// The full-turn arc of the circle that starts and ends at P.
void circle_open_at(const D_POINT* p, const CIRCLE_DATA* circle, ARC_DATA* out);
// The arc up to P and the arc from P, turning the way the arc does; their
// sweeps add up to the arc's. 0 when P is at either end.
int arc_split_at(const D_POINT* p, const ARC_DATA* arc, ARC_DATA* first, ARC_DATA* second);

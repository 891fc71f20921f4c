// The frame of a circle or arc: centre at the origin, its plane the xy plane.
//
// The world-to-local matrix translates by minus the centre and then turns the
// normal onto +z with a non-zero flag, so that the normal (0, 0, 1) gives a
// translation only: arcs built in the xy plane keep their start angles as
// polar angles in x and y, and every routine that measures arc angles works
// in this frame. A circle is read as a CIRCLE_DATA only; the arc members are
// read when is_arc is set.
#pragma once

#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"

// The frame's world-to-local and local-to-world matrices; the result of mat4_invert.
int mat4_from_frame_record(const CIRCLE_DATA* g, MAT4* to_local, MAT4* to_world);

// The element in its own frame: centre (0, 0, 0), the normal kept; an arc's
// end points moved with z set to 0 and its angles kept; a circle (is_arc 0)
// starts and ends at (radius, 0, 0) with start angle 0 and sweep 2π.
void arc_to_local(const CIRCLE_DATA* g, int is_arc, ARC_DATA* local, MAT4* to_local, MAT4* to_world);
inline void elem_plane_local(const CIRCLE_DATA* g, int is_arc, ARC_DATA* local, MAT4* to_local, MAT4* to_world) {
  arc_to_local(g, is_arc, local, to_local, to_world);
}

// arc_to_local of g, and the line (a, b, c) with unit (a, b) in which the
// plane of other cuts g's plane, in g's frame. 0 when the planes are parallel
// (the trace's normal shorter than the angle tolerance).
int arc_plane_cut_line(const CIRCLE_DATA* g, int is_arc, ARC_DATA* local, MAT4* to_local, MAT4* to_world,
                       const CIRCLE_DATA* other, double line[3]);
inline int elem_planes_trace(const CIRCLE_DATA* g, int is_arc, ARC_DATA* local, MAT4* to_local, MAT4* to_world,
                             const CIRCLE_DATA* other, double line[3]) {
  return arc_plane_cut_line(g, is_arc, local, to_local, to_world, other, line);
}

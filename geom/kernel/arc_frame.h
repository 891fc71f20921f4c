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

// An arc or circle prepared for evaluation: its data in its own frame and the
// two matrices of that frame.
struct ARC_EVAL {
  ARC_DATA local;
  MAT4 to_local;
  MAT4 to_world;
};

// Prepares the evaluation of a circle (mode 0, a full turn from (radius, 0, 0)
// of its frame) or an arc (mode 1) and answers how many pieces keep every
// chord within the chord tolerance of the curve: with radius R and tolerance c
// the step angle is π/3 when c > R/2, else 2 asin(sqrt(c (2R - c)) / R); the
// count is |sweep| / step truncated, plus 1 when that is at least 2, else 3.
// Mode 2 prepares an arc only (0). -1 for a radius below the length tolerance or a
// tolerance that is not positive.
int arc_local_matrix(ARC_EVAL* eval, const CIRCLE_DATA* data, int mode, double chord_tolerance);
// The prepared curve's start for t <= 0, its end for t >= 1, else its point at
// the angle start + t × sweep, in model space.
void arc_point_at(const ARC_EVAL* eval, double t, D_POINT* out);

// The arc in the xy plane (normal (0, 0, 1), z of the points ignored) that
// starts at the first point, passes through the second and ends at the third;
// 0 when the points give no arc (collinear or coinciding).
int arc_from_3points(const D_POINT* start, const D_POINT* middle, const D_POINT* end, ARC_DATA* out);

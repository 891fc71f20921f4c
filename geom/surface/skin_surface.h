// The skinned surface: a smooth spline surface through a row of section
// curves. Each section becomes a spline record of the first number's degree
// (closed ones started at their given start points, all made compatible);
// the records are the rows of the control net, which is then interpolated
// column by column with the second number's degree across the sections. The
// result is the surface as a body keeping its definition, or, for closed
// sections to be closed, a Group of the side faces and two flat caps (a cap
// of more than 250 vertices is first cut into several faces).
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "geom/surface/surf_builder.h"

struct ENT_HEADER;

// sections: count curves in order (Line, Circle, Arc, Path, Spline, each run
// as its direction bit says); starts: one point a section (null: their own
// starts). 1 with the new object in *out (not in the scene), 0 on failure
// (*out null, nothing left behind).
int skin_surface_build(ENT_HEADER* const* sections, const D_POINT* starts, int count, int first_number,
                       int second_number, int all_closed, int unused, int close, ENT_HEADER** out);
// The net interpolated column by column across its rows with the builder's
// second degree (degree 1: the rows joined straight), its second knots and
// parameters set. 1, or 0 when a column's system cannot be solved.
int surf_interpolate_columns(int all_closed, int marking, SURF_BUILDER* w);
// A spline record emptied of its points (point, control and knot counts 0).
void spline_rec_clear(SPLINE* s);

// Nearest points: the vertex of a point list nearest to a view point, and the
// point of an elementary geometry (point, line, circle, arc) or a spline
// nearest to the pick reference.
//
// The pick reference is a point in the current view's coordinates (x, y in
// the view plane, z along the line of sight), as the cursor gives it; the
// nearest point is the element's point whose view x, y lie nearest to it,
// returned in world coordinates. Failures leave a text id in geo_error:
// 13111 for an element kind without a routine, 13216 when the pick left no
// element.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

// The index of the point nearest to ref in view x, y: index 0 wins ties,
// otherwise the highest of equal distances. 0 for n <= 0. Full width, so
// that a list longer than 32,767 points gives its true index.
int pts_nearest_index(const D_POINT* ref, const D_POINT* points, int n);
// Copies the nearest point as stored into out; out (null for n <= 0).
D_POINT* curve_nearest_vertex(const D_POINT* ref, const D_POINT* points, int n, D_POINT* out);

// The line's point nearest to ref, clamped to the segment; 0 when the data
// is not finite.
int elem_line_nearest_point(const void* line, const D_POINT* ref, D_POINT* out);
// The circle's (is_arc 0) or arc's (is_arc 1, the nearer end beyond the
// sweep) point nearest to ref; 0 when the circle has no radius or plane.
int elem_arc_nearest_point(const void* circle, int is_arc, const D_POINT* ref, D_POINT* out);
// The spline's point (SPLINE_DATA) nearest to ref; 0 when its curve cannot be had.
int elem_spline_nearest_point(const void* spline, const D_POINT* ref, D_POINT* out);
// By kind: 1 point (copied), 2 line, 3 circle, 4 arc, 10 spline; 1 done, 0
// failure; any other kind 0 with geo_error 13111.
int elem_nearest_point(int kind, const void* data, const D_POINT* ref, D_POINT* out);

// The element of the object under the last pick (sel_state.sel_pick_hit of
// sel_req.h), else the object itself when it is elementary: its kind and a
// copy of its data (at most size bytes). 1, or 0 with geo_error 13216.
int obj_element_at_pick(ENT_HEADER* object, int* kind, void* data, int size);
// elem_nearest_point for the element obj_element_at_pick gives; 0 on failure.
int obj_nearest_point(ENT_HEADER* object, const D_POINT* ref, D_POINT* out);

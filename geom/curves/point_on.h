// Whether points lie on lines, circles and arcs, in 3D and in an element's
// own plane, the filtering of point lists by it, and the shape checks of
// lines and arcs.
//
// Two flags recur: on_carrier (the caller knows the point lies on the line or
// circle, so its distance is not tested) and bounded (a segment rather than
// its line, an arc rather than its full circle). Tolerance: geo_tolerance.
// The shape checks leave 13150, 13151 or 13152 in geo_error and answer 0;
// elem_vertex_on_checked reports a point off its element as below. A point or
// element with a coordinate, radius or angle that is NaN or infinite is on
// nothing: the tests answer 0.
#pragma once

#include <cstdint>

#include "geom/curves/curves_state.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/vec.h"

// The off-element option and the curve vertex hook are in curves_state.h.

// 1 when the element's data holds no NaN or infinity: the point, the line's
// points, the circle's radius, normal and centre, and with bounded set an
// arc's end points and angles too. Other kinds answer 1.
int elem_data_is_finite(int kind, const void* data, int bounded);
// 1 when the polar angle of P about the arc's centre lies in its range, or P
// lies within the tolerance of the range end it falls beyond (x, y only).
// 0 for a start angle or sweep that is not finite.
int arc2_point_in_range(const D_POINT* p, const ARC_DATA* arc);
// P on the 2D element (x, y only); kind 2 line (LINE_DATA), 3 circle
// (CIRCLE_DATA), 4 arc (ARC_DATA).
int elem2_point_on(const D_POINT* p, int kind, int on_carrier, const void* elem);
// Keeps in place, in order, the points on the element; the count becomes the number kept.
void elem2_filter_points(D_POINT* points, std::int16_t* count, int kind, int on_carrier, const void* elem);
// P on the circle, or with bounded set on the arc (the data then read as an arc), in 3D.
int arc_point_on(int on_carrier, const D_POINT* p, const CIRCLE_DATA* data, int bounded);
// P at the start, the end or between; with bounded clear also on the line beyond.
int line_point_on(const D_POINT* p, const LINE_DATA* line, int bounded);
// By type: 2 line, 3 circle (always whole), 4 arc; any other type 0.
int elem_point_on(int on_carrier, const D_POINT* p, int type, const void* data, int bounded);
// Vertex n of the curve (or of the point list when no curve is given) into
// out, tested against the element. On the element: out. Off it: with
// opt_accept_off_element warning 13158 and out; without it, geo_error 13158
// and null.
D_POINT* elem_vertex_on_checked(const D_POINT* points, int n, const void* curve, int type, const void* data,
                                int bounded, D_POINT* out);
// 0 with geo_error 13150 when the line's two points coincide.
int line_check_length(const LINE_DATA* line);
// 0 with geo_error 13151 for a radius below the tolerance. With *is_arc set
// the data is read as an arc: a sweep of a full turn, or equal end points with
// a sweep of at least π, clear the flag (a full circle); equal end points with
// a shorter sweep give geo_error 13152 and 0.
int arc_check_shape(const CIRCLE_DATA* data, int* is_arc);

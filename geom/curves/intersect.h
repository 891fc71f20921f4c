// Pairwise intersections of the elementary kinds (1 point, 2 line, 3 circle,
// 4 arc) in space, and the plane cases they reduce to.
//
// Results are at most two points and a 16-bit count. A bounded line is its
// segment, a bounded arc its sweep; a circle is always whole. The 3D routines
// answer 1 when they ran (the count says whether anything was found, and
// geo_error holds 13149 or the specific reason 13153 or 13154 when nothing
// was) and 0 for an unusable element (13111, 13150, 13151, 13152). Coincident
// circles leave 13155 with a plain count 0. An element or point with a
// coordinate, radius or angle that is NaN or infinite is refused: 0 with count
// 0 and 13149 (the plane cases answer 0 points).
#pragma once

#include <cstdint>

#include "geom/kernel/elem_data.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/vec.h"

// data: D_POINT for kind 1, LINE_DATA for 2, CIRCLE_DATA for 3, ARC_DATA for 4.
int geo_intersect_pair(int kind1, const void* data1, int bounded1, int kind2, const void* data2, int bounded2,
                       D_POINT out[2], std::int16_t* count);
int geo_segments_intersect3d(const LINE_DATA* s1, int bounded1, const LINE_DATA* s2, int bounded2, D_POINT* out,
                             std::int16_t* count);
// The two lines as long segments (1e9 times the length tolerance from each
// ray's point onwards); 1 only when they cross.
int line3_intersect(const RAY3* r1, const RAY3* r2, D_POINT* out);
// circle is read as an arc when arc_bounded is set.
int geo_segment_circle3d(const LINE_DATA* line, int line_bounded, const CIRCLE_DATA* circle, int arc_bounded,
                         D_POINT out[2], std::int16_t* count);
int geo_circles3d(const CIRCLE_DATA* c1, int bounded1, const CIRCLE_DATA* c2, int bounded2, D_POINT out[2],
                  std::int16_t* count);
// The point itself (count 1) when it lies on the element, else count 0; 1.
int geo_point_on_elem(const D_POINT* p, int kind, const void* data, int bounded, D_POINT out[2], std::int16_t* count);

// The plane cases (x, y only; z of the results 0).
int geo2d_line_line_intersect(const LINE_DATA* s1, const LINE_DATA* s2, D_POINT* out);
// The line a x + b y + c = 0 ((a, b) unit) and a circle; the number of points.
int geo2d_line_circle_intersect(double a, double b, double c, double cx, double cy, double radius, D_POINT out[2]);
int geo2d_circle_circle_intersect(double x1, double y1, double r1, double x2, double y2, double r2, D_POINT out[2]);

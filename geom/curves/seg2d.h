// Single plane elements (CNT_PRIM: points, lines, three-point arcs, circles)
// as commands, macros and the corner operations use them: constructors,
// measures, points along, lengthening, offsets, trims, transforms, tangents
// and connecting arcs.
//
// Constructors zero the record first and answer it (null when the element
// cannot be formed). Operations answer 0 (or null) for a kind they do not
// take, a line whose ends coincide within the length tolerance, or an arc
// with no circle; the element then stays as it was copied. A circle's dir is
// 1 counter-clockwise, 0 clockwise. Spline runs are taken only where said.
#pragma once

#include <cstdint>

#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/kernel/mat4.h"

// The circle of an arc element: centre, radius, direction (1
// counter-clockwise) and the start angle and signed sweep; a full turn when
// start and end coincide. 0 when the three points make no circle.
struct SEG2D_CIRCLE {
  D_POINT centre;
  double radius;
  int dir;
  double start_angle;
  double sweep;
};
int seg2d_arc_circle(const CNT_PRIM* e, SEG2D_CIRCLE* out);

// Constructors.
CNT_PRIM* seg2d_set_point(CNT_PRIM* e, double x, double y);
// (r sin a, r cos a): the angle counts from the y axis towards the x axis.
CNT_PRIM* seg2d_point_polar_origin(CNT_PRIM* e, double r, double a);
// from's first point + r (cos a, sin a).
CNT_PRIM* seg2d_point_polar(CNT_PRIM* e, double r, double a, const CNT_PRIM* from);
CNT_PRIM* seg2d_set_line(CNT_PRIM* e, double x1, double y1, double x2, double y2);
CNT_PRIM* seg2d_set_arc(CNT_PRIM* e, double sx, double sy, double ex, double ey, double mx, double my);
CNT_PRIM* seg2d_set_circle(CNT_PRIM* e, double cx, double cy, double radius, int dir);
// The line from a's first point to b's.
CNT_PRIM* seg2d_join(CNT_PRIM* e, const CNT_PRIM* a, const CNT_PRIM* b);
// The arc from a's first point to b's through m's.
CNT_PRIM* seg2d_make_arc3(CNT_PRIM* e, const CNT_PRIM* a, const CNT_PRIM* b, const CNT_PRIM* m);
// The counter-clockwise arc of radius r from a's point to b's (the shorter
// one); null when the chord is longer than 2r or zero.
CNT_PRIM* seg2d_arc_by_radius(CNT_PRIM* e, const CNT_PRIM* a, const CNT_PRIM* b, double r);
// The arc from a's point to b's leaving a along dir (x, y); null when b lies
// on that line.
CNT_PRIM* seg2d_arc_by_tangent(CNT_PRIM* e, const CNT_PRIM* a, const CNT_PRIM* b, const D_POINT* dir);

// Operations on one element.
int seg2d_reverse(CNT_PRIM* e);  // a circle toggles its direction; 1
int seg2d_end_points(const CNT_PRIM* e, D_POINT* start, D_POINT* end);
double seg2d_length(const CNT_PRIM* e);  // spline runs: the length of their control polygon
double seg2d_arc_length(const CNT_PRIM* e);
// Arcs and circles: the box of the whole circle.
int seg2d_bbox(const CNT_PRIM* e, D_POINT* min, D_POINT* max);
// The parameter of p (0 at the start, 1 at the end); 0 off an arc's circle
// and for a line shorter than the tolerance on both axes.
double seg2d_param_of_point(const CNT_PRIM* e, const D_POINT* p);
// The point element at distance d from the start (from_end: the end); null
// for degenerate geometry (an arc of no sweep included).
CNT_PRIM* seg2d_point_along(const CNT_PRIM* e, double d, int from_end, CNT_PRIM* out);
// The start (end 0) or end (end 1) moved to the point at -d along the
// element: a positive d lengthens beyond that end. Arcs keep their circle.
int seg2d_extend_end(CNT_PRIM* e, int end, double d);
// The parallel at distance d (positive to the right of a line, outwards of a
// counter-clockwise arc); shifts (null: none) are added to a line's ends. An
// arc whose radius comes within the tolerance of 0 becomes its circle record
// (answer 0); below 0, without reverse, the chord's parallel.
int seg2d_offset_side(const CNT_PRIM* e, double d, int reverse, const D_POINT shifts[2], CNT_PRIM* out);
// The parallel used by fillets: a line by x (side set: -x) along its right
// normal; an arc's radius r + x (counter-clockwise, side clear), r - x with
// the side set, the reverse when clockwise. 0 below the tolerance.
int seg2d_parallel(const CNT_PRIM* e, double x, int side, CNT_PRIM* out);
// Splits e at p: e keeps the part before p, out the part after; a part that
// would collapse becomes a point element at p. 0 when p lies outside.
int seg2d_trim_to_point(CNT_PRIM* e, const D_POINT* p, CNT_PRIM* out);
// The start (end 0) or end (end 1) set to p; an arc keeps its circle and
// puts its middle point at half the new sweep. 0 when p is the other end.
int seg2d_set_end(CNT_PRIM* e, int end, const D_POINT* p);
int seg2d_transform(CNT_PRIM* e, const MAT4* m);  // z taken as 0; a circle keeps its radius
// seg2d_direction: geom/curves/contour_prim.h.
// The radius vector at the start (end 0) or end turned by +90 degrees
// (counter-clockwise arcs) or -90.
int seg2d_arc_tangent(const CNT_PRIM* e, int end, D_POINT* out);
// From the end direction of a to the start direction of b: 0 when they are
// parallel (angle 0 or pi within the angle tolerance), else 1 with *side 1
// for a left turn and 0 for a right one.
int seg2d_turn_side(const CNT_PRIM* a, const CNT_PRIM* b, int* side);
// The arc of radius x tangent to a at its end and to b, running from a
// towards b; when ref is given and the arc does not start there, the other
// solution. Null when there is none.
CNT_PRIM* seg2d_connect(CNT_PRIM* out, const CNT_PRIM* a, const CNT_PRIM* b, double x, const D_POINT* ref);
std::uint16_t seg2d_flags_copy(std::uint16_t flags);  // keeps 4, 0x1000, 0x2000, 0x4000
// The arc of radius r tangent to a and b on the inside of their turn, from
// the tangent point on a to that on b. 0 when there is none.
int seg2d_fillet_arc(const CNT_PRIM* a, const CNT_PRIM* b, double r, CNT_PRIM* out);

// A contour of exactly one part: its first point and the start direction of
// its first piece (last: the last point and the end direction of its last
// piece), negated with the flag. 0 otherwise.
int contour_first_dir(const CONTOUR* c, int negate, D_POINT* point, D_POINT* dir);
int contour_last_dir(const CONTOUR* c, int negate, D_POINT* point, D_POINT* dir);

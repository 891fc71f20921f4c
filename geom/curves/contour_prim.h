// Contour primitives: one piece of a contour taken out of its point run (a
// point, a line, an arc through three points, a circle or a run of spline
// pieces in the contour's plane), the elementary geometry record a piece
// becomes when it is treated as scene geometry, and the small routines on
// both.
//
// Plane points are D_POINTs with z = 0. A spline-run primitive owns its block
// array of pieces and a GEO_ELEM of kind 10 owns its spline arrays: the clear
// routines only zero, the free routines release what is owned and then zero.
// Nothing reports; conversions answer null when an arc has no circle or a
// spline cannot be built (the spline routines report their own errors).
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/spline.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/vec.h"

enum CntPrimKind : std::int32_t {
  CNTP_POINT = 0,
  CNTP_LINE = 1,
  CNTP_ARC = 2,  // through three points
  CNTP_CIRCLE = 3,
  CNTP_SPLINE = 4,  // a run of Bézier pieces of one degree
};

struct CNT_PRIM {
  std::int32_t kind;
  union {
    D_POINT point;
    struct {
      D_POINT start, end;
    } line;
    D_POINT arc[3];  // start, a point on the arc, end
    struct {
      D_POINT centre;
      double radius;
      std::int32_t dir;  // not 0: counter-clockwise
    } circle;
    struct {
      std::int32_t degree;
      BARR pieces;  // BEZIER_PIECE, Cartesian points with their weights
    } spline;
  } g;
  std::uint32_t link;  // the tag of the contour point that starts the piece
  std::uint8_t attribute;
};

// The largest type data an elementary record holds.
constexpr int GEO_ELEM_DATA_MAX = 419;

// An elementary geometry: the object type (1 point, 2 line, 3 circle, 4 arc,
// 10 spline) and the type's data.
struct GEO_ELEM {
  std::int32_t type;
  union {
    D_POINT point;
    LINE_DATA line;
    CIRCLE_DATA circle;
    ARC_DATA arc;
    SPLINE_DATA spline;
    std::uint8_t bytes[GEO_ELEM_DATA_MAX];
  } data;
};

void cntprim_clear(CNT_PRIM* p);
void cntprim_free(CNT_PRIM* p);
void geo_elem_clear(GEO_ELEM* e);
void geo_elem_free(GEO_ELEM* e);
// The destination gets the source's fields and arrays of its own; 0 (the
// destination zeroed) when a count is negative or an array is missing.
int spline_data_copy(const SPLINE_DATA* source, SPLINE_DATA* destination);
// Degree 1: the length of the polyline through the fit points (0 with fewer
// than two); otherwise of the curve sampled at the curve sampling step.
double spline_length(const SPLINE* s);

inline void vec3_from_xy(const D_POINT* p, D_POINT* out) { *out = {p->x, p->y, 0}; }
inline void pt2_copy(D_POINT* out, const D_POINT* p) {
  out->x = p->x;
  out->y = p->y;
}
// v turned by the angle, its length kept.
void vec2_rotate(const D_POINT* v, double angle, D_POINT* out);

// The start (end 0) or end (end 1) point: out, or null for a circle.
D_POINT* cntprim_end_point(const CNT_PRIM* p, int end, D_POINT* out);
// The address of that point's x (y follows) inside the primitive or its piece
// array, valid as long as the primitive; null for a circle.
const double* cntprim_end_point_ref(const CNT_PRIM* p, int end);
// 1 when the start (end 0) or end (end 1) equals q within tol per axis.
int cntprim_touches(const CNT_PRIM* p, const D_POINT* q, double tol, int end);
// 1 when q lies on a point, line, arc or circle primitive within tol (used as
// an angle at an arc's ends); 0 for any other kind, and when q or the
// primitive has a coordinate that is not finite.
int cntprim_point_on(const D_POINT* q, const CNT_PRIM* p, double tol);
// The unit direction of a line, or the unit tangent of an arc or of a spline
// run, at its start (end 0) or end (end 1), in the direction of travel; 0
// when there is none.
int seg2d_direction(const CNT_PRIM* p, int end, D_POINT* out);
// The signed angle from the reversed end direction of a to the start
// direction of b; 0 when a direction is missing.
int cntprim_join_angle(const CNT_PRIM* a, const CNT_PRIM* b, double* angle);
// The elementary record of a primitive of the kind: the type into *type and
// the type data into data (room for GEO_ELEM_DATA_MAX bytes); data, or null
// when the arc or spline cannot be formed. An unknown kind leaves *type and
// answers data.
void* cntprim_to_geo_elem(std::int32_t kind, const CNT_PRIM* p, std::int32_t* type, void* data);
// The same into an elementary record; 1 or 0.
int cntprim_to_elem(const CNT_PRIM* p, GEO_ELEM* out);
// The crossings of two primitives (bounded: the piece, else its line or
// circle), x and y of each; the pairwise intersection's result.
int cntprim_intersect(const CNT_PRIM* a, int bounded_a, const CNT_PRIM* b, int bounded_b, D_POINT out[2],
                      std::int16_t* count);
// A line swaps its ends, an arc its start and end, a spline run reverses the
// order of its pieces and of the points of each; 0 for a point or a circle.
int cntprim_reverse(CNT_PRIM* p);

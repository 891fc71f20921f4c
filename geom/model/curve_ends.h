// Where a curve object starts and ends, and what kind of curve it is: closed,
// flat, free of self-crossings. Every type of curve in one place, with the
// reversed bit (ENT2_REVERSED_PATH in flags2) that walks a curve from its end
// without touching its data, and the ordering of a path's members end to end.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

// Bits of the curve kind word; for Paths, Splines and PolyLines the flat and
// simple bits are kept in the object's flags2 by the code that builds them.
enum CurveKindBit : std::uint16_t {
  CURVE_FLAT = 0x0008,
  CURVE_CLOSED = 0x0010,
  CURVE_SIMPLE = 0x1000,
};

// Paths nested deeper than this have no end member.
constexpr int PATH_NEST_MAX = 64;

// The start (which 0) or end (which nonzero) point of a curve object in world
// coordinates. Nothing is written for an object without such a point (a type
// that is no curve, an empty path, a PolyLine as a path member, a spline
// without points).
void geo_curve_end_point(ENT_HEADER* object, D_POINT* out, int which);
// The curve kind word into *kind (CurveKindBit); 1 for a curve type, else
// message 12598 with the type number, *kind 0 and 0. An empty path is a curve
// of kind 0.
int geo_curve_endpoints(ENT_HEADER* object, std::uint16_t* kind);
// The leaf curve that carries a path's start (*which 0) or end (*which 0x20),
// with *which turned to the end to read on that leaf; for another object the
// object itself with *which combined with its reversed bit. Null for an empty
// path or nesting deeper than PATH_NEST_MAX.
ENT_HEADER* path_end_member(ENT_HEADER* object, int* which);
// Flips the reversed bit; the object.
ENT_HEADER* curve_toggle_reversed(ENT_HEADER* object);
// Reverses members of a path so that each starts where the one before it
// ends; a gap is passed over. A path of fewer than two members is left alone.
void path_orient_members(ENT_HEADER* path);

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

// The start and end points P and the directions T at them, both along the
// curve's run, of a Line (2, T its chord), Circle (3, its point at parameter
// 0 as both ends), Arc (4, N × (P - C), turned round for a negative sweep),
// Spline (10, the first derivative) or PolyLine (12, its first and last
// elements through its placement) in the type's own data. Directions are not
// normalised. 0 when an end could not be had: another type or an unknown
// PolyLine element kind (message 13004), or a spline that cannot be built;
// the outputs are not to be used then.
int get_geo_endpoints_and_vectors(int type, const void* data, D_POINT points[2], D_POINT dirs[2]);
// Reverses a Line or an Arc in place; other types are left as they are.
void geo_reverse_curve(int type, void* data);

// The ends of a curve a command picked near one of them: each end with its
// guide point one direction length outside the curve (start - T[0], end +
// T[1]), and the selection mask of the curve's type.
struct PATH_END_PAIR {
  D_POINT near_end, near_guide, far_end, far_guide;
  std::uint32_t type_mask;
};
extern PATH_END_PAIR path_end_pair;

// The selection mask of an object type; 0 for a type outside the tables.
std::uint32_t type_mask_of(int type);
// Fills path_end_pair from a curve record with its start (start_chosen not 0)
// or its end as the near end; the type's mask, also stored. 0 with the pair
// unchanged when the curve's ends cannot be had (get_geo_endpoints_and_vectors).
std::uint32_t path_end_pair_set(int type, const void* data, int start_chosen);

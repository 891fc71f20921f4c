// Hatching a region bounded by straight 2D edges with the line families of
// a hatch pattern: each family is swept across the region with even-odd
// filling, its dashes laid along each line, every visible piece handed to a
// callback. Consecutive lines of a family run in opposite directions.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"

// A boundary edge (32 bytes).
struct HATCH_EDGE {
  double x1, y1, x2, y2;
};
static_assert(sizeof(HATCH_EDGE) == 32);

// A piece of a hatch line; nonzero to go on, 0 stops the whole hatch.
using HatchSegmentFn = int (*)(double x1, double y1, double x2, double y2, void* user);

// The pattern record (length bytes): 9 bytes not read here, the number of
// families, then per family a byte n and n doubles (little-endian): angle in
// degrees, origin x and y, offset x and y (the spacing across the lines),
// then n - 5 dash values (a dash d >= 1e-6, a gap |d| for d <= -1e-6, a dot
// in between). Every value but the angle is multiplied by the scale (the
// record is left as it is). base_angle (radians) turns the whole pattern.
// 1 when every family was swept; 0 when the callback stopped it or the
// record is shorter than it says (what was handed over stays handed over).
// A family with fewer than five values or a spacing below 10 × geo_tolerance
// draws nothing and is no error.
int hatch_fill(const BARR* edges, const std::uint8_t* pattern, std::int32_t length, double scale,
               HatchSegmentFn segment, void* user, double base_angle = 0);

// One line of a family in its own frame (the line y, the dash phase p): the
// crossing xs in ascending order paired (forward: from the left, backward:
// from the right) and the dashes laid from the phase; each piece, still in
// the family's frame, handed to the callback in the line's direction. 0 when
// the callback stopped.
int hatch_emit_line(const double* xs, int count, double y, double phase, const double* dashes, int dash_count,
                    int backward, HatchSegmentFn segment, void* user);

// Hatch patterns as the drafting record keeps them (list 5) and the fill of
// a rectangle with one, which every picture of a pattern uses.
//
// A pattern block (no alignment, doubles little-endian): the name (9 bytes,
// zero-terminated), a signed family count, then per family a signed count n
// (at least 5) and n doubles: line angle in degrees, origin x and y, offset
// (the dash phase's shift from one line to the next), spacing (negative:
// the same lines with spacing and offset negated), then the dashes repeated
// along each line (positive drawn, negative a gap, 0 a dot). Readers are
// bounded by the block's length: a family that runs past it ends the
// pattern there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geom/kernel/vec.h"

// The default pattern: "Default", one family of solid horizontal lines 5 apart.
constexpr int HATCH_DEFAULT_SIZE = 51;
constexpr double HATCH_DEFAULT_SPACING = 5.0;
// The fill stops after this many segments.
constexpr int HATCH_FILL_MAX_SEGMENTS = 5000;

// Pattern `index` of the drafting record's list 5 into *out, answering the
// index; when it cannot be read (no list, an index beyond it, an empty
// item) the default pattern, answering 0.
std::uint16_t hatch_pattern_default(int index, std::vector<std::uint8_t>* out);
// The default pattern's block.
std::vector<std::uint8_t> hatch_pattern_default_block();
// The pattern's name (at most 8 characters).
std::string hatch_pattern_name(const std::vector<std::uint8_t>& pattern);

// 1 when the pattern is usable at the scale: every family has at least five
// values, scale × |spacing| > min_length and, with dashes, scale × the sum
// of |dash| > min_length; the smallest and the largest |spacing| (unscaled)
// through the pointers given (1e35 and 0 with no families). Else 0.
int hatch_pattern_extent(const std::vector<std::uint8_t>& pattern, double min_length, double scale,
                         double* min_spacing, double* max_spacing);

// A dash segment in the rectangle's coordinates; 0 stops the fill.
using HatchRectFn = int (*)(const D_POINT* p0, const D_POINT* p1, void* user);
// Fills the axis-parallel rectangle of corners a and b (x and y) with the
// pattern turned by angle (degrees) at the scale; the pattern is left as it
// is. 1 when the fill ended or the callback stopped it; 0 when it would give
// more than HATCH_FILL_MAX_SEGMENTS segments (those before are handed over)
// or the pattern fails hatch_pattern_extent at the scale.
int hatch_fill_rect(const D_POINT* a, const D_POINT* b, const std::vector<std::uint8_t>& pattern, double angle,
                    double scale, HatchRectFn segment, void* user);

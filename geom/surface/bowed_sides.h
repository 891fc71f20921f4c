// A closed outline of four corners whose sides bow by their side values, as
// panels keep them: a positive value moves both ends of its side inward by
// it and bows the side out through the side's middle, so its crown touches
// the unmoved side line and its neighbours end where they meet it; a
// negative value keeps the ends and hollows the side by its size at the
// middle; a value within the tolerance leaves the side straight.
#pragma once

#include <cstdint>

#include "geom/curves/contour.h"

// Side i runs from corner i to corner i + 1 (mod 4), the corners counter-
// clockwise, so inward is left of it; its pieces carry links[i] and
// attributes[i]. The outline into out (a new allocation), the corners where
// the sides now meet into final (either may be the corners' own array).
// 0 when a bowed side and its neighbour do not cross in exactly one point or
// an arc cannot be made.
int outline_bowed_sides(const D_POINT corners[4], const double values[4], const std::uint32_t links[4],
                        const std::uint8_t attributes[4], CONTOUR* out, D_POINT final_corners[4]);

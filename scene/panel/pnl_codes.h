// Side codes of panel outlines: each element of a built outline carries
// (in its start point's tag) the code item + 1000 x side, item below 1000;
// its attribute byte is the code given to the faces made from it (1 outline
// faces, 5 and 6 the caps, an operation's own code for what it cuts).
#pragma once

#include <cstdint>

#include "geom/curves/contour.h"

inline std::int32_t code_low3(std::int32_t code) { return code % 1000; }
inline std::int32_t code_high(std::int32_t code) { return code / 1000; }
inline std::int32_t pnl_code_make(std::int32_t item, std::int32_t side) { return item + 1000 * side; }

// Every piece of the outline (a line, an arc, a whole spline run) gets the
// code of the item and its side: the side its code already names, else the
// counter's next value.
void pnl_outline_set_codes(CONTOUR* outline, std::int32_t item, std::int32_t* side_counter);
// The attribute byte of every point whose byte is 0.
void pnl_outline_default_codes(CONTOUR* outline, std::uint8_t code);

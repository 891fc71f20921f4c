// Which end of a curve the user picked: the end whose place in the current
// view lies nearer the picked screen point becomes the near end of
// path_end_pair (geom/model/curve_ends.h).
#pragma once

#include <cstdint>

// Line, Arc and Spline by their own ends (a spline's first and last fit
// points), a Circle by its one end, a PolyLine by the ends its elements give;
// the start wins a tie. 1 after filling the pair; 0 with the pair unchanged
// when the ends cannot be had (a spline that cannot be built, another type).
int path_end_pair_pick(const void* data, int type, std::int16_t sx, std::int16_t sy);

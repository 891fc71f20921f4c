// A line type of the drawing's table fitted to a path: the dash walker of
// geom/curves/dash set up from the table's entry, scaled.
#pragma once

#include <cstdint>

struct DASH_WALKER;

// Line type `number` (its place in the draft record's line type list) with
// its values times scale (unscaled when |scale - 1| is below
// geo_angle_tolerance), fitted to the path's length by dash_fit with the
// drafting size factor (draft_text_height) and the zero-dash value. 1 with the
// walker set up; 0 when the path is drawn solid, also for a number the table
// does not hold or a scale that is not finite.
int dash_fit_linetype(DASH_WALKER* walker, std::int32_t number, double scale, int no_leading_dash,
                      double path_length, double zero_dash = 0);

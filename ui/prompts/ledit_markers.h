// The defining points of a line or an arc that ledit edits, shown as markers
// and picked by a click inside the pick square about one of them.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

// The points as markers of the rubber slot the path editor and ledit share.
void ledit_show_markers(int count, const D_POINT* points);
// 1 with the index of the first point whose position in the view lies in the
// pick square about the last answer's screen point, else 0.
int ledit_marker_at_pick(int view, int count, const D_POINT* points, int* index);
// The markers shown and one clicked: 3 with its index. A click beside every
// marker says 13346 and asks again (0 when the user breaks); an empty
// answer, a keyword (the options are the keywords too) and any other answer
// come back as they are.
int ledit_pick_marker(int count, const std::int32_t* options, int* index, const char* prompt,
                      const D_POINT* points);

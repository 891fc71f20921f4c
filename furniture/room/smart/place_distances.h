// The arithmetic of the placement run's typed distances and gaps: the move
// that gives the distances typed to the neighbours measured on the four
// sides, and the move and stored text of edited gaps.
#pragma once

#include <string>

#include "geom/kernel/vec.h"

// The four measured side distances d0..d3: left, front or below, right, back
// or above (-1 when nothing was found); second_is_z for a hanging object
// measured on its front face.
struct SIDE_DISTANCES {
  double d[4] = {-1, -1, -1, -1};
  int second_is_z = 0;
};
extern SIDE_DISTANCES place_side_distances;

// A typed value counts when it is not below -0.1. First axis (x): left L
// gives L - d0, else right R gives d2 - R, else 0. Second axis (y, or z for
// a hanging object): front or below F gives F - d1, else back or above B
// gives d3 - B, else 0.
D_POINT ShiftFromDistances(double right, double left, double back, double front);
// 1 when at least one measured distance is not below -0.1 (the dialog has
// something to show).
int SideDistancesKnown();

// The move of edited gaps: (g0, g2, g4 new less old), so that the box widened
// by the gaps keeps its minimum corner.
D_POINT GapShift(const double old_gaps[6], const double new_gaps[6]);
// The GapValue text: six numbers of at most 3 decimals, trailing zeros
// trimmed, joined by ",".
std::string GapValueText(const double gaps[6]);
// 1 for a gap number the prompt takes (1 to 6).
inline int GapNumberValid(long n) { return n >= 1 && n <= 6; }

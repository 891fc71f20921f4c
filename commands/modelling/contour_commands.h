// The commands over flat PolyLine contours: polybool (1088) combines two
// closed contours of one plane (difference, union, intersection) and puts the
// results in place of both; PolyEquidistant (1089) adds the offsets of a
// PolyLine at a distance on a side, both remembered between runs. Each is one
// undo step of its number; 3 when the dialogue ended as it should, else the
// code that ended a prompt (0 on a failure).
#pragma once

#include <vector>

#include "geom/kernel/vec.h"

struct CONTOUR;

int cmd_polybool();
int cmd_polyequidistant();

// The offset settings: distance (10 at start) and side (0 at start: to the
// right of the contour's direction, outwards of a counter-clockwise one; 1
// the other side).
struct CONTOUR_OFFSET_SETTINGS {
  double distance = 10.0;
  int side = 0;
};
extern CONTOUR_OFFSET_SETTINGS contour_offset_settings;

// The side ticks PolyEquidistant shows while it asks the distance: pairs of
// points (from, to), one tick a vertex, each along the travel direction
// crossed with +z (to the right) and as long as that direction is (a Line's
// chord, an Arc's radius): at an open contour's start and end along its end
// directions, at every junction and at a closed contour's closing point along
// the sum of the two directions meeting there. Through the placement. Empty
// when an element has no directions.
std::vector<D_POINT> polyoffset_side_ticks(const CONTOUR* c);

void contour_commands_set_handlers();

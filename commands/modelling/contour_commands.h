// The commands over flat PolyLine contours: polybool (1088) combines two
// closed contours of one plane (difference, union, intersection) and puts the
// results in place of both; PolyEquidistant (1089) adds the offsets of a
// PolyLine at a distance on a side, both remembered between runs. Each is one
// undo step of its number; 3 when the dialogue ended as it should, else the
// code that ended a prompt (0 on a failure).
#pragma once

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

void contour_commands_set_handlers();

// The interactive placement run: the object the smart command has to place
// is dragged with the placement step, moved by a vector, turned, aligned to
// the edge of another object or put on top of it, placed by typed distances
// to its neighbours, or its gaps edited. The sub-mode persists between runs.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

// The sub-modes (their option ids).
enum : std::int32_t {
  RUN_DRAG = 28576, RUN_VECTOR = 28577, RUN_TURN = 28578, RUN_EDGE = 28615, RUN_TOP = 28614, RUN_GAPS = 28616,
};
// The sources of the moved object.
enum : std::int32_t { SRC_NEW = 17534, SRC_COPY = 28571, SRC_MOVE = 28572, SRC_REPLACE = 28573 };

// What the smart command and the run keep between runs: the sub-mode, the
// source of the moved object.
struct SMART_RUN_STATE {
  std::int32_t sub_mode = RUN_DRAG;
  std::int32_t source = 0;
  int copy_mode = 0;
  int turned = 0;  // a turn was made in this run
};
extern SMART_RUN_STATE smart_run;

// 3 placed (or left where it is), else the result; on failure or cancel the
// moved object is destroyed and forgotten.
int PlacementRun(int ask_first);
// The four side distances of the moved object at its current placement
// (place_side_distances); 1, 0 when it has no description.
int MeasureSideDistances(int draw);
// The same at a placement: walls count up to their record's height; place
// type 2 measures in plan to the bottom outlines of floor furniture and long
// elements of kind 0. With draw, each distance from 0.5 is shown as a
// dimension line, and the height of an object standing above 0.5 too.
int MeasureSideDistancesAt(const MAT4* placement, int draw);
// Each sub-mode's handler: 3 done, 6 another sub-mode chosen, 2 finished
// without a move, 0 failure.
int RunDrag();
int RunVector();
int RunTurn();
int RunAlign(int on_top);
int RunGaps();
// The gaps dialog ("PLACE_GAPS", six fields 1001..1006): 1 when confirmed,
// the gaps edited; 0 cancelled, the gaps as they were.
int RunGapsDialog(double gaps[6]);
// The distances dialog ("PLACE_DIST") over the measured distances: 1 when
// confirmed with the move into `move`.
int RunDistancesDialog();
// Corner alignment of the two descriptions in the moved object's axes: the
// x move for a picked corner of the other object (0..3), 0 when below 5.
double AlignCornerMove(const double moved_x[2], const double other_x[4], int picked_corner, int on_top);

// Runs along the room's walls: the wall segments a walk collected (the run
// builder's wall_segs) sorted, lifted to one height, rid of duplicates and
// merged where they continue each other, then turned into pending pieces;
// and the walls prompt of the wall-panel option, which lays nothing.
#pragma once

#include "furniture/elements/runs.h"

// 1 when a sorts after b, else -1 (never 0): by the starts' x, then y, each
// compared within 0.1.
int WallSegCompare(const WALL_RUN_SEG* a, const WALL_RUN_SEG* b);
// The builder's wall segments that are not removed: sorted, both ends at
// height z, pairs with the same ends (either way round, within 65) both
// removed, and each merged with a later one of its direction that starts
// within 100 of its end (or ends within 100 of its start) while the whole
// stays within limit; beyond it the gap is closed instead, by the earlier
// one reaching the later's start when its new length stays below the limit,
// else the later one reaching back.
void WallRunTidySegs(double limit, double z);
// One pending piece per kept segment, its description filled from the
// current one without ends.
void RunItemsFromWallSegs();
// The walls prompt of plinths (text 28753): 17279 lays the run along every
// wall (WallRunBuild) and answers its result; 17319 opens the element dialog
// and asks again; another option answers 6; other results as they came.
int WallRunPrompt();
// The run along the walls of the scene's room: 3 (also without a room or
// walls).
int WallRunBuild();
// The inner face of each wall of the room standing on the floor (base at
// most 250) for plinths (sub-kind 5), or reaching 1500 for other sub-kinds,
// collected, tidied to one height and the merge limit, made into pending
// pieces, joined and linked. 0 when the room has no walls.
int WallRunCollect(int sub_kind);
int WallRunCollectIn(ENT_HEADER* room, int sub_kind);
// The walls prompt of wall panels (text 28753): 17279 lays nothing and
// answers 2; 17319 opens the element dialog and asks again; another option
// answers 6 (its id in the input answer); other results as they came.
int PanelWallRunPrompt();

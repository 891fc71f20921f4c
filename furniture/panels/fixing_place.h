// The "fixing" command (7066): places the fixings of the selected furniture
// objects on their panels, or removes placed fixings. Every fixing position
// of a panel (an edge of one of its contours, a fixing kind, offsets from the
// edge's ends and a side) becomes one fixing group inside the panel, filled
// by the spreading of each element of the kind (fixing_spread.h).
//
// Positions come from the panel part's fixing items, or, for objects without
// a panel part, from their "Fix" list: up to four fixings of four strings
// each, three points "x,y,z" in the object's own coordinates and
// "kind,edge,side" with edge 1..4 the rectangle's elements 7, 3, 1, 5.
//
// Modes: 0 places (after removing the automatic fixings), 1 removes every
// fixing group, 2 removes the automatic ones only. Everything the command
// changes is one undo step, cancelled when nothing changed. Failures are
// reported where they happen (13001 with a field of 29474).
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

// One fixing position: the edge run P1..P2 on the panel's mid-plane in world
// coordinates, P3 off the edge towards the panel's inside, the fixing kind (0
// none here), the contour and element of the edge, the side (0/1) and the
// panel's thickness.
struct FIXING_POSITION {
  D_POINT p1{}, p2{}, p3{};
  std::int32_t kind = 0;
  std::int32_t contour = 0, element = 0;
  int side = 0;
  double thickness = 0;
};

// The command's handler: the selection prompt with its three mode options,
// then FixingRun. Without loaded fixing tables: 29474 field 5 and 0.
int FixingCommand();
// The work on the current selection in the mode; 3 when the last object was
// walked through, else 0.
int FixingRun(int mode);
// Places every fixing of the panel; *changed set when a group was added.
void PlacePanelFixings(ENT_HEADER* panel, int* changed);
// The position at *cursor, moving the cursor on: 1 while positions remain
// (kind 0 for one that places nothing), 0 at the end.
int NextFixingPosition(ENT_HEADER* panel, int* cursor, FIXING_POSITION* position);
// 1 for a panel group (a readable panel part) or an object whose "Posit" is
// 11..14.
int IsFixingPanel(ENT_HEADER* object);
// FurnType "800400", AutoPlace 1, FixID the kind, ElemName from the kind's
// name (when it has one) and FixSide "contour;element".
void SetFixingGroupAttributes(ENT_HEADER* group, std::int32_t kind, const char* name, std::int32_t contour,
                              std::int32_t element);
// Moves the group's pieces onto the bend of a bent panel (arc shapes 4 and 5);
// nothing for flat panels.
void FitFixingsToBentPanel(ENT_HEADER* panel, ENT_HEADER* group);

// Gives "fixing" its handler (the module's start-up).
void fixing_place_install();

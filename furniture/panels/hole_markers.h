// Hole markers: objects inside furniture that carry a "FixHole" request
// (h1,d1,h2,d2,TypeS: depth and diameter ahead of the start of the carrier's
// first two points, the same behind it, and the hole type) become a group of
// up to two hole bodies and an axis line, marked "HoleType" and "AutoPlace"
// so that the command can remove them again. "holes" (7075) works on the
// selection, adding each marker to the carrier's nearest furniture owner;
// "proba1" (7001) builds markers for the whole scene as top-level objects.
//
// Failure: a "FixHole" that is not five parts is ignored, a body that cannot
// be made leaves no marker for its carrier; nothing is said. Main thread only.
#pragma once

#include <cstdint>

struct ENT_HEADER;

constexpr std::int32_t HOLES_COMMAND = 7075;
constexpr std::int32_t HOLES_ALL_COMMAND = 7001;

// The two builders: radius d/2 with the group's name and ObjType, or radius d.
enum HoleMarkerVariant : int { HOLE_MARKER_HOLES = 0, HOLE_MARKER_ALL = 1 };

// The selection prompt with the modes 17217 rebuild (0), 28663 remove all (1)
// and 28664 remove the automatic ones (2); 3 runs HolesRun.
int HolesCommand();
// The selection reworked on copies in one undo step: 3, or 0 when the last
// adding walk failed.
int HolesRun(int mode);
// 1 with the five whole numbers when the object's "FixHole" has exactly five
// parts separated by ",".
int ReadFixHole(const ENT_HEADER* object, int values[5]);
// The marker group for the values along the carrier's first two points, not
// in the scene; null when all four sizes are below the tolerance or a body
// cannot be made.
ENT_HEADER* MakeHoleMarker(const int values[5], ENT_HEADER* carrier, HoleMarkerVariant variant);
// The object itself or its first owner up the chain that has a FurnType other
// than the base type; null when none.
ENT_HEADER* NearestFurnitureOwner(ENT_HEADER* object);

// The walk state: the mode, the walk's top object, the change (0 none, 1 the
// top object changed, 2 the top object itself goes) and the caller's word.
struct HOLE_WALK {
  int mode;
  ENT_HEADER* top;
  int change;
  void* user;
};
// Visit results: 1 go on into the members, 3 do not, 0 failure.
int HoleMarkerRemoveCallback(ENT_HEADER* object, HOLE_WALK* walk);
int HoleMarkerAddCallback(ENT_HEADER* object, HOLE_WALK* walk);
// The object and every group member below it, each visited before its
// members; 1, or 0 when a visit failed.
int hole_walk(ENT_HEADER* object, HOLE_WALK* walk, int (*visit)(ENT_HEADER*, HOLE_WALK*));

// "proba1": markers for every top-level object, added to the scene in one
// undo step (1036); 3, or 0 when a walk failed (the step is then cancelled).
int BuildAllHoleMarkers();

void hole_markers_install();

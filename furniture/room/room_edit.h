// Editing a room: adding and deleting walls, the rebuild of every wall with
// floor and ceiling, the standard room and the switches of walls, floor and
// ceiling. Room commands edit a copy of the room and rebuild it; nothing
// here touches the scene list.
//
// Failure: the routines answer 0 (an add that fails leaves the room as it
// was); a wall that cannot be built keeps its old object in a rebuild.
#pragma once

#include <utility>
#include <vector>

#include "furniture/room/room_contour.h"
#include "furniture/room/wall_record.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;

// The room parameters the builders start from: the defaults record's, else
// the full defaults.
const ROOM_PARAMS& RoomDefaultParams();
// The same, to be changed (the room dialogs' hanging levels).
ROOM_PARAMS& RoomModuleParams();

// A wall along first (through middle, when given) to second, from the record.
int AddWallToRoom(ENT_HEADER* room, ParamSet* record, const D_POINT* first, const D_POINT* middle,
                  const D_POINT* second);
// Straight walls from the record, each added as AddWallToRoom adds one, the
// room rebuilt once after the last: what adding them one by one gives. 1, or
// 0 at the first wall that cannot be added (the walls before it stay).
int AddWallsToRoom(ENT_HEADER* room, ParamSet* record, const std::vector<std::pair<D_POINT, D_POINT>>& walls);
// The new edge count; 0 when the room has no such wall.
int DeleteWallFromRoom(ENT_HEADER* wall, ENT_HEADER* room);
// Every wall built again from its edge and record, then floor and ceiling. 1.
int RebuildRoom(ENT_HEADER* room);

// Counts the room's walls and their openings by kind; 0 without a room.
int CountRoomElements(ENT_HEADER* room, int* walls, int* doors, int* windows, int* bays, int* lugs);
// Inverts the Hidden of the room's wall of the same number as wall. 1, 0
// when the room has none.
int ToggleWallHidden(ENT_HEADER* wall, ENT_HEADER* room);
// Shows or hides the floor (ceiling); makes it, shown, when there is none. 1.
int ToggleFloor(ENT_HEADER* room);
int ToggleCeiling(ENT_HEADER* room);

// The standard room of the parameters: 3 with the room in *out, 2 for a
// shape other than 0 and 1, 0 failed (a degenerate quadrilateral: text
// 29105 item 1).
int BuildStandardRoom(const ROOM_PARAMS* params, ENT_HEADER** out);
// Walls through the points, point i to i + 1 (an arc wall through i + 1 to
// i + 2 when i + 1 carries the arc flag), Hidden from flags[i]. 1, or 0.
int AddWallsFromPoints(ENT_HEADER* room, ParamSet* wall_template, const ROOM_POINT* points, const int* flags,
                       int count);

// The room commands' steps: a new standard room (asking first whether the
// current one is to be replaced, then for the dialog or its keyword 17352 to
// skip it), a standard room from the bare defaults through the dialog, and
// the question before a room is deleted. 3 with the room (confirmed), 2
// ended, 0 failed or cancelled. The dialog is room_seams.standard_room_dialog.
int CreateStandardRoom(ENT_HEADER* current, ENT_HEADER** out);
int EditStandardRoom(ENT_HEADER** out);
int ConfirmRoomDelete(ENT_HEADER* room);
// One wall piece, floor or ceiling of the room picked with the prompt: the
// pick's result, the part in *out (a pick elsewhere leaves message 13115).
int PickRoomSurface(ENT_HEADER* room, const char* prompt, ENT_HEADER** out);

// Fills hook slots 8 and 11 (the Room type) and the neighbours' current room
// and part class (the band of a wall piece).
void room_install();
void room_uninstall();

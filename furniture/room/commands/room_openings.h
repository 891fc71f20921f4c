// Doors, windows, bays and lugs placed into and removed from the walls of
// the room (the options door, window, bay and lug of ObCreate and
// ObDelete). An opening's box is fitted into the wall face nearest to the
// point (within ten capture distances): along the face from the foot of the
// point, pushed back to end at the face's end, as deep as the wall for doors
// and windows, its own depth for bays (at most the wall's thickness less
// 20) and its negated depth for lugs.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;
struct WALL_OPENING;
class ParamSet;

// What the create prompt's preview found last: the room and opening it
// fits, the wall edge under the cursor (0 none), the last edge found and the
// box's opposite corners in that edge's frame. A typed number places the
// opening along the last edge found.
struct OPENING_PREVIEW {
  ENT_HEADER* room = nullptr;
  const WALL_OPENING* item = nullptr;
  int edge = 0;
  int last_edge = 0;
  D_POINT corners[2]{};
};
extern OPENING_PREVIEW opening_preview;

// The box of the item at the point: the edge of the wall face found (0 none)
// and its two opposite corners in the edge's frame.
int OpeningBoxAt(ENT_HEADER* room, const WALL_OPENING& item, const D_POINT& point, D_POINT corners[2]);
// The preview's opening fitted at the point (snapped to the room, z 0):
// the edge found (0 none); with draw, the box, the rubber lines from the
// face's ends with the distance to the face's end offered as the request's
// default number (not for lugs).
int OpeningPreview(const D_POINT& point, int draw);
// The room's opening bodies shown as edges (show 1) or hidden again (0),
// the views redrawn.
void ShowOpeningBodies(ENT_HEADER* room, int show);
// The item placed at the point into a copy of the room: 3 placed (also when
// no wall is near: nothing changes), 0 failed.
int PlaceOpeningAt(ENT_HEADER* copy, WALL_OPENING* item, const D_POINT& point);
// The wall of the edge in the copy replaced by one built from the record,
// the room rebuilt: 3, or 0 when the wall cannot be built.
int RebuildRoomWall(ENT_HEADER* copy, ENT_HEADER* wall, ParamSet* record, int edge);
// The opening of the number removed from the wall of the number, the room
// rebuilt: 3, or 0 when either is missing.
int RemoveRoomOpening(ENT_HEADER* copy, std::int32_t wall_number, std::int32_t opening_number);

// The opening of the number in the wall of the number through "SET_WIND":
// on OK refitted, moved to the end of the wall's openings and the wall built
// again (3); else the dialog's result; 0 when either is missing.
int EditRoomOpening(ENT_HEADER* copy, std::int32_t wall_number, std::int32_t opening_number);

// The handlers by kind (106 door, 103 window, 109 bay, 111 lug).
int CreateOpening(int kind, ENT_HEADER* room, ENT_HEADER** out);
int RemoveOpening(int kind, ENT_HEADER* room, ENT_HEADER** out);
int EditOpening(int kind, ENT_HEADER* room, ENT_HEADER** out);

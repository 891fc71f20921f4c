// The room commands' common steps: a copy of the room to change, and the
// pick of one kind of the room's parts.
#pragma once

#include <cstdint>

struct ENT_HEADER;

// A deep copy of the room; null for none or when it cannot be made.
ENT_HEADER* RoomCopy(ENT_HEADER* room);
// One wall of the room picked (prompt 28708): the pick's result, the wall's
// number in *number (0 none).
int RoomPickWall(ENT_HEADER* room, std::int32_t* number);

// The pick of one kind of room part: the selection request reset, the
// search limited to the room's parts, the element filter of the kind.
void BeginRoomPartPick(ENT_HEADER* room, int kind);
// The pick's limit to the room dropped (after the prompt).
void EndRoomPartPick();
// The WallNo of a wall; 0 for anything else.
std::int32_t RoomWallNumber(ENT_HEADER* wall);
// The room's cached extents from its parts; 0 when they cannot be measured
// (a room without parts).
int RoomRefreshExtents(ENT_HEADER* room);

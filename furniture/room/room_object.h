// The room: one scene object of the module's type "Room". It is a group (a
// placement, cached extents and a member list of its walls, floor and
// ceiling) that also owns the room contour: its points and its edges, one
// edge per wall (room_contour.h). This unit registers the type and its
// operations, finds rooms, walls and edges, and builds the standard room.
//
// The type's file record (little-endian): the contour part of room_contour.h,
// then the placement (16 doubles), the minimum and the maximum corner (three
// doubles each) and the member count; the members follow as objects.
//
// Failure: reading a record whose counts pass the record or whose edges name
// points outside 1..n fails the read with the scene reader's damage message.
#pragma once

#include <cstdint>

#include "furniture/room/room_contour.h"
#include "furniture/room/wall_record.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"

struct ENT_HEADER;

struct ROOM_DATA : COMPOSITE_DATA {
  ROOM_CONTOUR* contour;  // owned; null only while a read has not made it
};

// The file size the type is registered with.
constexpr int ROOM_RECORD_SIZE = 220;

// Hook slot 8: registers "Room" and keeps its type number in the module
// state (0 when registration failed: no rooms then).
void RoomTypeRegister();
// Hook slot 11: the type's cells of the operation table.
void RoomTypeOperations();
// The type's operations.
int RoomRecordFree(ENT_HEADER* room);
int RoomRecordWrite(ENT_HEADER* room, BFS* stream);
int RoomRecordRead(ENT_HEADER* room, BFS* stream, int version);
int RoomRecordCopy(const ENT_HEADER* source, ENT_HEADER* copy);

// 1 for an object of the Room type.
int IsRoomObject(const ENT_HEADER* object);
// A new empty room: identity placement, no members, an empty contour
// (next wall and opening numbers 1). Null when the type is not registered.
ENT_HEADER* RoomNew();
ROOM_CONTOUR* RoomContourOf(ENT_HEADER* room);
const ROOM_CONTOUR* RoomContourOf(const ENT_HEADER* room);
ENT_LIST* RoomMembers(ENT_HEADER* room);
// The room's points and edges by number (from 1); null out of range.
ROOM_POINT* RoomPoint(ENT_HEADER* room, int number);
ROOM_EDGE* RoomEdge(ENT_HEADER* room, int number);
int RoomPointCount(const ENT_HEADER* room);
int RoomEdgeCount(const ENT_HEADER* room);
// The kind of an object's data block (the second 16-bit word); -1 none.
int RoomPartKind(const ENT_HEADER* object);
// Gives the object a 4-byte data block of the kind (a wall piece, a body).
void RoomSetKindBlock(ENT_HEADER* object, int kind);

// The first Room object of the scene list; 1 with it, 0 none.
int FindRoomObject(ENT_HEADER** out);
// The current room state: cleared, then the scene's room stored. 1.
int FindCurrentRoom();
ENT_HEADER* CurrentRoom();
void ClearCurrentRoom();

// The first member of kind 101 or 102 whose WallNo is number; null.
ENT_HEADER* FindWallByNumber(ENT_HEADER* room, std::int32_t number);
// The wall of an edge: its Thickness and SidePlace. 0 without one.
int WallThicknessAndSide(ENT_HEADER* room, int edge, double* thickness, int* side);
// While one lives, WallThicknessAndSide answers for the room from the walls
// as they were when it began (read once, not searched for each edge): for
// code that asks for many edges while the room's children stay as they are.
class WallValuesScope {
 public:
  explicit WallValuesScope(ENT_HEADER* room);
  ~WallValuesScope();
  WallValuesScope(const WallValuesScope&) = delete;
  WallValuesScope& operator=(const WallValuesScope&) = delete;
};
// The other edge at an end point of edge; -1 a point past the count, 0 none,
// 1 with it (several: the lowest, unless more than one lies below edge: 0).
int EdgesAtPoint(ENT_HEADER* room, int edge, int point, int* out);
int EdgeEndPoints(ENT_HEADER* room, int edge, D_POINT* first, D_POINT* second);
// The pick filters: the kind the element filter looks for; the filter walks
// from the picked object up its owners to the first of that kind (null none,
// leaving the kind's message id in PickMessage); the surface filter to the
// first of kind 102, 114 or 116 (message 13115).
void SetPickKind(int kind);
ENT_HEADER* RoomElementPickFilter(ENT_HEADER* object);
ENT_HEADER* RoomSurfacePickFilter(ENT_HEADER* object);
int PickMessage();

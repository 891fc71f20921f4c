/*
 * Copies a room before a change, runs the pick of one of its parts, and reads wall numbers and
 * extents back from the model. A pick runs between BeginRoomPartPick and EndRoomPartPick, which
 * share the room with the root finder through g_pick_room.
 */
#include "furniture/room/commands/room_parts.h"

#include "core/msg/txt.h"
#include "furniture/room/room_object.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/room/wall_record.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "input/select/sel_req.h"
#include "scene/blocks/selection.h"
#include "ui/select/pick_prompt.h"

namespace {

// The room the pick searches in and its filter (prompt 28708 picks walls).
ENT_HEADER* g_pick_room = nullptr;
ENT_HEADER* room_part_root(ENT_HEADER* object) {
  ENT_HEADER* part = RoomElementPickFilter(object);
  // A part of another room gives null even when its kind fits.
  return part && IsChildOf(g_pick_room, part) ? part : nullptr;
}

}  // namespace

ENT_HEADER* RoomCopy(ENT_HEADER* room) {
  ENT_HEADER* copy = nullptr;
  if (!room || !obj_copy_tree(room, &copy, 0, nullptr)) return nullptr;
  return copy;
}

int RoomPickWall(ENT_HEADER* room, std::int32_t* number) {
  SEL_REQ_SAVE saved;
  // Saved first, because BeginRoomPartPick resets the request; restored once the pick has ended.
  sel_request_save(&saved);
  BeginRoomPartPick(room, RK_WALL);
  ENT_HEADER* wall = nullptr;
  const int r = inp_pick_object_ex(0, txt_load(28708), nullptr, &wall);
  EndRoomPartPick();
  sel_request_restore(&saved);
  *number = wall ? RoomWallNumber(wall) : 0;
  return r;
}

void BeginRoomPartPick(ENT_HEADER* room, int kind) {
  sel_empty();
  sel_reset_request();
  g_pick_room = room;
  SetPickKind(kind);
  sel_req.root_finder = &room_part_root;
}

void EndRoomPartPick() { g_pick_room = nullptr; }

std::int32_t RoomWallNumber(ENT_HEADER* wall) {
  ParamSet record;
  return ParamSetFromWall(wall, &record, 0) ? record.WallNo : 0;
}

int RoomRefreshExtents(ENT_HEADER* room) {
  D_POINT lo, hi;
  // Both corners are measured before either is stored, so a failure leaves the cached box as it
  // was.
  if (!IsRoomObject(room) || !obj_extents(room, &lo, &hi)) return 0;
  ent_data_as<ROOM_DATA>(room)->box[0] = lo;
  ent_data_as<ROOM_DATA>(room)->box[1] = hi;
  return 1;
}

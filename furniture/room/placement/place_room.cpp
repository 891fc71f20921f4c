/*
 * Turns the parts of a room into placement records, reading wall records, wall footprints, opening
 * items and the extents of floor and ceiling. PlaceCollectRoom appends records for a whole room,
 * while PlaceDescribeRoomElement rewrites one record for a single wall or opening. Both start from
 * blank(), fill the corners and then derive the planes from them.
 */
#include "furniture/room/placement/place_room.h"

#include <limits>

#include "furniture/room/room_object.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/room/wall_record.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"

namespace {

// The four bottom corners are taken as given, so a wall turned in plan keeps its direction;
// PlaceBoxCorners could build just an axis-aligned box.
void set_box(PLACE_DESC* d, const D_POINT bottom[4], double height) {
  for (int i = 0; i < 4; ++i) {
    d->corners[i] = bottom[i];
    d->corners[4 + i] = D_POINT{bottom[i].x, bottom[i].y, bottom[i].z + height};
  }
  PlaceBoxPlanes(d);
}

PLACE_DESC blank(std::int32_t kind, ENT_HEADER* owner) {
  PLACE_DESC d{};
  d.obj_type = kind;
  d.position = -1;
  d.longs_type = -1;
  d.angle_type = -1;
  for (std::int32_t& s : d.ignored) s = -1;
  d.owner = owner;
  return d;
}

}  // namespace

// The room's walls with their openings, then the floor and the ceiling.
int PlaceCollectRoom(ENT_HEADER* room, std::vector<PLACE_DESC>* out) {
  // No room counts as an empty one, not as a failure.
  if (!room) return 1;
  for (int i = 1; i <= RoomEdgeCount(room); ++i) {
    const ROOM_EDGE* edge = RoomEdge(room, i);
    ENT_HEADER* wall = edge ? FindWallByNumber(room, edge->wall_no) : nullptr;
    if (!wall || RoomPartKind(wall) != 101) continue;
    ParamSet record;
    ParamSetFromWall(wall, &record, 1);
    D_POINT foot[4];
    // A wall without a footprint gets no record of its own, but its openings are still tried
    // below.
    if (WallFootprint(room, i, record.Thickness, record.SidePlace, foot)) {
      PLACE_DESC d = blank(101, wall);
      set_box(&d, foot, record.Hidden ? 1.0 : record.HWall);
      out->push_back(d);
    }
    for (int k = 0; k < record.opening_count(); ++k) {
      const WALL_OPENING* item = record.opening(k);
      PLACE_DESC d = blank(item->kind, wall);
      if (!OpeningUnicId(item->reserved, item->number, &d.unic_id)) continue;
      if (!OpeningCornersInWall(item, room, &record, i, d.corners)) continue;
      d.place_type = 1;
      PlaceBoxPlanes(&d);
      out->push_back(d);
    }
    ParamSetFreeOpenings(&record);
  }
  for (ENT_HEADER* m = RoomMembers(room)->first; m; m = m->links[0].next) {
    const int kind = RoomPartKind(m);
    if (kind != 114 && kind != 116) continue;
    D_POINT lo, hi;
    // A low x above the high x means empty extents. On this failure the records appended so far
    // stay in the list.
    if (!obj_extents(m, &lo, &hi) || lo.x > hi.x) return 0;
    PLACE_DESC d = blank(kind, m);
    PlaceBoxCorners(&d, &lo, &hi);
    PlaceBoxPlanes(&d);
    out->push_back(d);
  }
  return 1;
}

int OpeningUnicId(std::int32_t r, std::int32_t n, std::int32_t* out) {
  // Worked out in 64 bits so that the range test sees the true value: r = 2 and n = 3 give 20000 +
  // 3 + 10001 = 30004.
  const std::int64_t v = static_cast<std::int64_t>(r) * 10000 + n + 10001;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return 0;
  *out = static_cast<std::int32_t>(v);
  return 1;
}

int IsRoomElementObject(const ENT_HEADER* object) {
  const int kind = RoomPartKind(object);
  return kind >= 101 && kind <= 116 ? 1 : 0;
}

// The record is left as it was when the room, the footprint or the opening data cannot be had, so
// a caller cannot tell this from the result.
void PlaceDescribeRoomElement(ENT_HEADER* object, PLACE_DESC* desc) {
  const int kind = RoomPartKind(object);
  if (kind == 101) {
    ENT_HEADER* room = object->owner && IsRoomObject(object->owner) ? object->owner : nullptr;
    ParamSet record;
    ParamSetFromWall(object, &record, 0);
    for (int i = 1; room && i <= RoomEdgeCount(room); ++i) {
      if (RoomEdge(room, i)->wall_no != record.WallNo) continue;
      D_POINT foot[4];
      if (!WallFootprint(room, i, record.Thickness, record.SidePlace, foot)) break;
      // Frees the old contact list first, because the assignment below overwrites the pointer to
      // it.
      PlaceDescContacts(desc, 0);
      *desc = blank(101, object);
      set_box(desc, foot, record.Hidden ? 1.0 : record.HWall);
      break;
    }
    return;
  }
  if (!IsOpeningKind(kind) || !object->blob) return;
  WALL_OPENING item{};
  if (!OpeningDataUnpack(object->blob, &item)) return;
  PLACE_DESC d = blank(kind, object);
  if (!OpeningUnicId(item.reserved, item.number, &d.unic_id)) return;
  MAT4 identity;
  mat4_identity(&identity);
  OpeningCornersWorld(&item, d.corners, &identity);
  d.place_type = 1;
  PlaceBoxPlanes(&d);
  PlaceDescContacts(desc, 0);
  *desc = d;
}


// The Room type, its file record, the queries on rooms and the standard room.
#include "furniture/room/room_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/alloc/alloc.h"
#include "furniture/state/module_state.h"
#include "geom/model/o_handlers.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "scene/file/scene_read.h"
#include "scene/file/scene_read_io.h"
#include "scene/file/scene_read_records.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_write_io.h"

namespace {

// Keeps a room as a group object with a contour of its own on the heap, so the operations
// installed here must free, copy, move, write and read that contour along with the group.
// RoomTypeRegister has to run before RoomTypeOperations; a type number of 0 turns rooms off, and
// RoomNew then gives null. Points and edges are reached by numbers from 1, and an edge is tied to
// its wall object by the wall number alone. Module-wide state holds the current room, the pick
// kind and message, and a stack of wall values that scopes push and pop.
ROOM_DATA* room_data(ENT_HEADER* room) { return ent_data_as<ROOM_DATA>(room); }
const ROOM_DATA* room_data(const ENT_HEADER* room) { return ent_data_as<ROOM_DATA>(room); }

// The room the room commands work on, refreshed before they run.
ENT_HEADER* g_current_room = nullptr;
int g_pick_kind = 0;
// Written when a filter climbs to the room, or past the last owner, without a match. A successful
// pick does not reset it.
int g_pick_message = 0;

// Makes the contour on first request, so code that goes through here need not test for null.
// RoomRecordRead relies on this, as do older rooms' callers through RoomContourOf.
ROOM_CONTOUR* contour_made(ENT_HEADER* room) {
  ROOM_DATA* d = room_data(room);
  if (!d->contour) d->contour = new ROOM_CONTOUR{};
  return d->contour;
}

// The room's contour moves with it, so that a rebuild puts the walls where
// the room now is.
int room_transform(void* data, const MAT4* m) {
  auto* d = static_cast<ROOM_DATA*>(data);
  omod_transform_matrix(data, m);
  if (d->contour)
    for (ROOM_POINT& p : d->contour->points) {
      // Only the coordinates move; the point's other fields stay. Edges refer to points by number,
      // so they need no change.
      const D_POINT in{p.x, p.y, p.z};
      D_POINT out;
      mat4_xform_point(m, &in, &out);
      p.x = out.x;
      p.y = out.y;
      p.z = out.z;
    }
  return 1;
}

}  // namespace

void RoomTypeRegister() {
  const int type = omod_register_type_ex("Room", ROOM_RECORD_SIZE, sizeof(ROOM_DATA), 1, -1, nullptr, 0);
  // A failed registration is stored as 0, the value the other functions test before they treat
  // anything as a room.
  furn_module_state.furn_room_type = type < 0 ? 0 : type;
}

// Fills the cells of the type number that RoomTypeRegister stored. Release, transform, write, read
// and copy are the room's own because each must deal with the contour; walking and framing use the
// group routines.
void RoomTypeOperations() {
  const int t = furn_module_state.furn_room_type;
  if (!t) return;
  omod_set_cell(omod_ops.omod_op_traits, t, 11);
  omod_set_cell(omod_ops.omod_op_release, t, omod_cell(&RoomRecordFree));
  omod_set_cell(omod_ops.omod_op_name_text, t, 29301);
  omod_set_cell(omod_ops.omod_op_walk, t, omod_cell(&omod_walk_group));
  omod_set_cell(omod_ops.omod_op_transform, t, omod_cell(&room_transform));
  omod_set_cell(omod_ops.omod_op_write, t, omod_cell(&RoomRecordWrite));
  omod_set_cell(omod_ops.omod_op_read, t, omod_cell(&RoomRecordRead));
  omod_set_cell(omod_ops.omod_op_frame, t, omod_cell(&omod_frame_leading));
  omod_set_cell(omod_ops.omod_op_copy, t, omod_cell(&RoomRecordCopy));
}

// Releases just the contour, not the members. The pointer is cleared so that a second call does
// nothing and contour_made can make a new one.
int RoomRecordFree(ENT_HEADER* room) {
  ROOM_DATA* d = room_data(room);
  delete d->contour;
  d->contour = nullptr;
  return 1;
}

int RoomRecordWrite(ENT_HEADER* room, BFS* stream) {
  const ROOM_DATA* d = room_data(room);
  std::vector<std::uint8_t> bytes;
  // A room without a contour writes an empty one, because RoomRecordRead expects the header in
  // each record.
  RoomContourPack(d->contour ? *d->contour : ROOM_CONTOUR{}, &bytes);
  SceneOut out(stream);
  out.bytes(static_cast<std::uint32_t>(bytes.size()), bytes.data()).matrix(d->placement).box(d->box);
  // The count goes out before the members and the reader relies on it, so a member that fails to
  // write must fail the whole record.
  out.u32(static_cast<std::uint32_t>(d->members.count));
  for (ENT_HEADER* c = d->members.first; c && out.ok(); c = c->links[0].next)
    if (!scene_write_object(stream, c)) out.fail();
  return out.ok() ? 1 : 0;
}

int RoomRecordRead(ENT_HEADER* room, BFS* stream, int) {
  ROOM_DATA* d = room_data(room);
  SceneIn in(stream);
  std::uint8_t head[ROOM_CONTOUR_HEADER_BYTES];
  in.bytes(sizeof head, head);
  if (!in.ok()) return 0;
  // Little-endian: the bytes 2C 01 00 00 give 300. The top byte is widened to unsigned before the
  // shift because it can reach the sign bit.
  const auto count = [&](int at) {
    return static_cast<std::int32_t>(head[at] | head[at + 1] << 8 | head[at + 2] << 16 |
                                     static_cast<std::uint32_t>(head[at + 3]) << 24);
  };
  const std::int32_t n = count(0);
  const std::int32_t m = count(4);
  // Negative counts must go before the sizes are multiplied: converted to 64 unsigned bits, -1
  // would become an enormous count.
  if (n < 0 || m < 0) return scene_read_damaged(SCENE_PART_OBJECT);
  // The counts are held against what the record has before anything is made.
  const std::uint64_t body = static_cast<std::uint64_t>(n) * ROOM_POINT_BYTES +
                             static_cast<std::uint64_t>(m) * ROOM_EDGE_BYTES;
  if (!in.room(body)) return 0;
  // The header is put back in front of the body because RoomContourUnpack takes the contour part
  // as one block.
  std::vector<std::uint8_t> bytes(head, head + sizeof head);
  bytes.resize(sizeof head + static_cast<std::size_t>(body));
  in.bytes(body, bytes.data() + sizeof head);
  if (!in.ok()) return 0;
  // The contour belongs to the room from here on, so the failing returns below do not delete it.
  ROOM_CONTOUR* c = contour_made(room);
  std::size_t used = 0;
  RoomContourError error = RCE_NONE;
  if (!RoomContourUnpack(bytes.data(), bytes.size(), c, &used, &error)) return scene_read_damaged(SCENE_PART_OBJECT);
  in.matrix(&d->placement).box(d->box);
  const std::uint32_t members = in.u32();
  if (!in.ok()) return 0;
  return scene_read_members(room, stream, members) ? 3 : 0;
}

// The copy gets a contour of its own and must not share the source's pointer, since RoomRecordFree
// deletes it for each room.
int RoomRecordCopy(const ENT_HEADER* source, ENT_HEADER* copy) {
  omod_copy_composite(source, copy);
  const ROOM_CONTOUR* from = room_data(source)->contour;
  room_data(copy)->contour = new ROOM_CONTOUR(from ? *from : ROOM_CONTOUR{});
  return 1;
}

int IsRoomObject(const ENT_HEADER* object) {
  // The type number itself is tested too; otherwise, after a failed registration, an object of
  // type 0 would pass as a room.
  return object && furn_module_state.furn_room_type && object->type == furn_module_state.furn_room_type;
}

ENT_HEADER* RoomNew() {
  if (!furn_module_state.furn_room_type) return nullptr;
  ENT_HEADER* room = obj_alloc(furn_module_state.furn_room_type);
  if (!room) return nullptr;
  ROOM_DATA* d = room_data(room);
  mat4_identity(&d->placement);
  lst_init(&d->members);
  ROOM_CONTOUR* c = contour_made(room);
  // AddPlanEdge takes a new wall's number from here and raises it; DeletePlanEdge does not give a
  // number back.
  c->next_wall = 1;
  c->next_opening = 1;
  return room;
}

// This form makes a missing contour, while the const form below answers null; the two counts turn
// that null into 0.
ROOM_CONTOUR* RoomContourOf(ENT_HEADER* room) { return IsRoomObject(room) ? contour_made(room) : nullptr; }
const ROOM_CONTOUR* RoomContourOf(const ENT_HEADER* room) {
  return IsRoomObject(room) ? room_data(room)->contour : nullptr;
}
ENT_LIST* RoomMembers(ENT_HEADER* room) { return IsRoomObject(room) ? &room_data(room)->members : nullptr; }

// Number 1 is the first element. The pointer goes into a vector, so adding or deleting a point
// makes it invalid; the same holds for RoomEdge and edges.
ROOM_POINT* RoomPoint(ENT_HEADER* room, int number) {
  ROOM_CONTOUR* c = RoomContourOf(room);
  if (!c || number < 1 || static_cast<std::size_t>(number) > c->points.size()) return nullptr;
  return &c->points[static_cast<std::size_t>(number) - 1];
}

ROOM_EDGE* RoomEdge(ENT_HEADER* room, int number) {
  ROOM_CONTOUR* c = RoomContourOf(room);
  if (!c || number < 1 || static_cast<std::size_t>(number) > c->edges.size()) return nullptr;
  return &c->edges[static_cast<std::size_t>(number) - 1];
}

int RoomPointCount(const ENT_HEADER* room) {
  const ROOM_CONTOUR* c = RoomContourOf(room);
  return c ? static_cast<int>(c->points.size()) : 0;
}
int RoomEdgeCount(const ENT_HEADER* room) {
  const ROOM_CONTOUR* c = RoomContourOf(room);
  return c ? static_cast<int>(c->edges.size()) : 0;
}

// The block starts with the length of what follows it, so a kind needs at least 2 there. The bytes
// 02 00 65 00 give 101.
int RoomPartKind(const ENT_HEADER* object) {
  const std::uint8_t* b = object ? object->blob : nullptr;
  if (!b || (b[0] | b[1] << 8) < 2) return -1;
  return static_cast<std::int16_t>(b[2] | b[3] << 8);
}

void RoomSetKindBlock(ENT_HEADER* object, int kind) {
  auto* b = static_cast<std::uint8_t*>(VMalloc(4));
  b[0] = 2;
  b[1] = 0;
  b[2] = static_cast<std::uint8_t>(kind & 0xFF);
  b[3] = static_cast<std::uint8_t>((kind >> 8) & 0xFF);
  // The old block goes whole, including anything it held after the kind, and the object owns the
  // new one.
  if (object->blob) VFree(object->blob);
  object->blob = b;
}

int FindRoomObject(ENT_HEADER** out) {
  *out = nullptr;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
    if (IsRoomObject(e)) {
      *out = e;
      return 1;
    }
  return 0;
}

// Answers 1 even when the scene has no room, so test CurrentRoom for null. The pointer is borrowed
// from the scene list and goes stale if that room is deleted.
int FindCurrentRoom() {
  ClearCurrentRoom();
  FindRoomObject(&g_current_room);
  return 1;
}
ENT_HEADER* CurrentRoom() { return g_current_room; }
void ClearCurrentRoom() { g_current_room = nullptr; }

// Reads the full record of each wall until one matches, which is costly when asked for every edge;
// WallValuesScope avoids the repeated search.
ENT_HEADER* FindWallByNumber(ENT_HEADER* room, std::int32_t number) {
  ENT_LIST* members = RoomMembers(room);
  if (!members) return nullptr;
  for (ENT_HEADER* m = members->first; m; m = m->links[0].next) {
    const int kind = RoomPartKind(m);
    if (kind != RK_WALL && kind != RK_WALL_PIECE) continue;
    ParamSet record;
    ParamSetFromWall(m, &record, 0);
    if (record.WallNo == number) return m;
  }
  return nullptr;
}

namespace {

// The walls' values of the innermost scope's room, by wall number.
struct WallValues {
  ENT_HEADER* room = nullptr;
  std::unordered_map<std::int32_t, std::pair<double, int>> by_number;
};
// A stack, because scopes can nest. Just the top entry is consulted, so while an inner scope
// serves another room, the outer room's questions go back to the search.
std::vector<WallValues> g_wall_values;

}  // namespace

WallValuesScope::WallValuesScope(ENT_HEADER* room) {
  WallValues values;
  values.room = room;
  if (ENT_LIST* members = RoomMembers(room)) {
    for (ENT_HEADER* m = members->first; m; m = m->links[0].next) {
      const int kind = RoomPartKind(m);
      if (kind != RK_WALL && kind != RK_WALL_PIECE) continue;
      ParamSet record;
      ParamSetFromWall(m, &record, 0);
      // The first of a number, as FindWallByNumber finds it.
      values.by_number.emplace(record.WallNo, std::make_pair(record.Thickness, int(record.SidePlace)));
    }
  }
  // Pushed even for a null room or one without walls, because the destructor pops without a test.
  // Scopes must therefore end in the reverse order of their start.
  g_wall_values.push_back(std::move(values));
}

WallValuesScope::~WallValuesScope() { g_wall_values.pop_back(); }

int WallThicknessAndSide(ENT_HEADER* room, int edge, double* thickness, int* side) {
  const ROOM_EDGE* e = RoomEdge(room, edge);
  if (e && !g_wall_values.empty() && g_wall_values.back().room == room) {
    const auto& known = g_wall_values.back().by_number;
    const auto found = known.find(e->wall_no);
    // No search follows a miss here: a wall added after the scope began is not found. On 0 the
    // outputs keep their old values.
    if (found == known.end()) return 0;
    *thickness = found->second.first;
    *side = found->second.second;
    return 1;
  }
  ENT_HEADER* wall = e ? FindWallByNumber(room, e->wall_no) : nullptr;
  if (!wall) return 0;
  ParamSet record;
  ParamSetFromWall(wall, &record, 0);
  *thickness = record.Thickness;
  *side = record.SidePlace;
  return 1;
}

// With edges 2, 5 and 7 meeting at the point, asking for 5 finds one edge below it and gives 2.
// Asking for 7 finds two below it and gives 0.
int EdgesAtPoint(ENT_HEADER* room, int edge, int point, int* out) {
  *out = 0;
  if (point > RoomPointCount(room)) return -1;
  const ROOM_EDGE* own = RoomEdge(room, edge);
  if (!own || (own->first != point && own->second != point)) return 0;
  int found = 0, below = 0, lowest = 0;
  const int n = RoomEdgeCount(room);
  for (int i = 1; i <= n; ++i) {
    if (i == edge) continue;
    const ROOM_EDGE* e = RoomEdge(room, i);
    if (e->first != point && e->second != point) continue;
    ++found;
    if (i < edge) ++below;
    if (!lowest) lowest = i;
  }
  if (!found || below > 1) return 0;
  *out = lowest;
  return 1;
}

// The middle point of an arc is ignored: these are the ends of its chord. The outputs are written
// only when both points exist.
int EdgeEndPoints(ENT_HEADER* room, int edge, D_POINT* first, D_POINT* second) {
  const ROOM_EDGE* e = RoomEdge(room, edge);
  const ROOM_POINT* a = e ? RoomPoint(room, e->first) : nullptr;
  const ROOM_POINT* b = e ? RoomPoint(room, e->second) : nullptr;
  if (!a || !b) return 0;
  *first = {a->x, a->y, a->z};
  *second = {b->x, b->y, b->z};
  return 1;
}

void SetPickKind(int kind) { g_pick_kind = kind; }
int PickMessage() { return g_pick_message; }

// The owner chain ends at the room, which carries no data block of its own.
ENT_HEADER* RoomElementPickFilter(ENT_HEADER* object) {
  for (ENT_HEADER* e = object; e && !IsRoomObject(e); e = e->owner) {
    const int kind = RoomPartKind(e);
    // An object without a kind block ends the climb at once, and the message keeps its earlier
    // value.
    if (kind < 0) return nullptr;
    if (kind == g_pick_kind) return e;
  }
  g_pick_message = RoomKindMissingText(g_pick_kind);
  return nullptr;
}

ENT_HEADER* RoomSurfacePickFilter(ENT_HEADER* object) {
  for (ENT_HEADER* e = object; e && !IsRoomObject(e); e = e->owner) {
    const int kind = RoomPartKind(e);
    if (kind < 0) return nullptr;
    if (kind == RK_WALL_PIECE || kind == RK_FLOOR || kind == RK_CEILING) return e;
  }
  g_pick_message = 13115;
  return nullptr;
}


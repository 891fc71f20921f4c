#include "furniture/room/commands/room_openings.h"

#include <algorithm>
#include <cmath>

#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/room/commands/room_moves.h"
#include "furniture/room/commands/room_parts.h"
#include "furniture/room/dialogs/room_dialogs.h"
#include "furniture/room/defaults_tables.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "furniture/room/room_plan.h"
#include "furniture/room/wall_body.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/room/wall_record.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "input/select/sel_req.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "ui/select/pick_prompt.h"

namespace {

// Text field of the kind in 28713 (create) and 28714 (remove); its defaults' index.
int opening_field(int kind) { return kind == RK_DOOR ? 0 : kind == RK_WINDOW ? 1 : kind == RK_BAY ? 2 : 3; }
int defaults_index(int kind) { return kind == RK_WINDOW ? 0 : kind == RK_DOOR ? 1 : kind == RK_BAY ? 2 : 3; }

// The wall of the edge replaced by one built from the record, the room rebuilt.
int rebuild_wall(ENT_HEADER* copy, ENT_HEADER* wall, ParamSet* record, int edge) {
  ENT_HEADER* made = BuildWallFromEdge(copy, record, edge);
  if (!made) return 0;
  ENT_LIST* members = RoomMembers(copy);
  obj_destroy(wall, members);
  made->owner = copy;
  lst_prepend_in_slot(0, members, made);
  RebuildRoom(copy);
  return RoomRefreshExtents(copy) ? 3 : 0;
}

}  // namespace

int OpeningBoxAt(ENT_HEADER* room, const WALL_OPENING& item, const D_POINT& point, D_POINT corners[2]) {
  D_POINT p{point.x, point.y, 0}, foot{}, face[2], other[2];
  const int edge = NearestWallFace(&p, room, 10 * room_capture_distance, &foot, face, other);
  if (!edge) return 0;
  ENT_HEADER* wall = FindWallByNumber(room, RoomEdge(room, edge)->wall_no);
  if (!wall) return 0;
  ParamSet record;
  ParamSetFromWall(wall, &record, 0);
  const double length = std::hypot(face[1].x - face[0].x, face[1].y - face[0].y);
  double c = std::hypot(foot.x - face[0].x, foot.y - face[0].y);
  if (length < c + item.width) c = length - item.width;
  double depth = record.Thickness;
  if (item.kind == RK_BAY) depth = std::fabs(item.depth) > record.Thickness ? record.Thickness - 20 : item.depth;
  if (item.kind == RK_LUG) depth = -item.depth;
  MAT4 on_face, edge_frame, to_edge;
  MatrixFromOriginAndDir(&on_face, &face[0], &face[1]);
  if (!WallPlacementMatrix(&edge_frame, room, edge) || !mat4_invert(&edge_frame, &to_edge)) return 0;
  const D_POINT local[2] = {{c, 0, item.elevation}, {c + item.width, depth, item.elevation + item.height}};
  for (int k = 0; k < 2; ++k) {
    D_POINT world;
    mat4_xform_point(&on_face, &local[k], &world);
    mat4_xform_point(&to_edge, &world, &corners[k]);
  }
  return edge;
}

int PlaceOpeningAt(ENT_HEADER* copy, WALL_OPENING* item, const D_POINT& point) {
  D_POINT corners[2];
  const int edge = OpeningBoxAt(copy, *item, point, corners);
  if (!edge) return 3;  // no wall near: nothing changes
  ENT_HEADER* wall = nullptr;
  if (!FindRoomWall(RoomEdge(copy, edge)->wall_no, copy, &wall)) return 0;
  ParamSet record;
  ParamSetFromWallWithLooks(wall, &record);
  item->elevation = std::min(corners[0].z, corners[1].z);
  item->position = std::min(corners[0].x, corners[1].x);
  item->offset = std::min(corners[0].y, corners[1].y);
  ROOM_CONTOUR* contour = RoomContourOf(copy);
  item->number = contour->next_opening++;
  RefitOpening(&record, item);
  record.add_opening(*item);
  return rebuild_wall(copy, wall, &record, edge);
}

int RemoveRoomOpening(ENT_HEADER* copy, std::int32_t wall_number, std::int32_t opening_number) {
  ENT_HEADER* wall = nullptr;
  ENT_HEADER* opening = nullptr;
  if (!FindRoomWall(wall_number, copy, &wall) || !FindWallOpening(wall, opening_number, &opening)) return 0;
  obj_destroy(opening, omod_member_list(wall));
  RebuildRoom(copy);
  RoomRefreshExtents(copy);
  return 3;
}

int EditRoomOpening(ENT_HEADER* copy, std::int32_t wall_number, std::int32_t opening_number) {
  ENT_HEADER* wall = nullptr;
  ENT_HEADER* opening = nullptr;
  int edge = 0, first = 0, second = 0;
  D_POINT ends[3];
  if (!FindRoomWall(wall_number, copy, &wall) || !FindWallOpening(wall, opening_number, &opening) ||
      !FindEdgeByWallNo(copy, wall_number, &edge, &first, &second, ends))
    return 0;
  WALL_OPENING item{};
  if (!OpeningDataRead(opening, &item)) {
    WallOpeningFree(&item);
    return 0;
  }
  const int r = OpeningDialog(&item);
  if (r != 3) {
    WallOpeningFree(&item);
    return r;
  }
  ParamSet record;
  ParamSetFromWallWithLooks(wall, &record);
  RefitOpening(&record, &item);
  const int at = ParamSetFindOpening(&record, opening_number);
  if (at != OPENING_NOT_FOUND) {
    // The edited opening goes to the end of the list.
    WallOpeningFree(record.opening(at));
    for (int i = at; i + 1 < record.opening_count(); ++i) barr_set(&record.openings, i, record.opening(i + 1));
    barr_truncate(&record.openings, record.opening_count() - 1);
    record.add_opening(item);
  }
  WallOpeningFree(&item);
  return rebuild_wall(copy, wall, &record, edge);
}

int CreateOpening(int kind, ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  if (!room) return 0;
  ENT_HEADER* copy = RoomCopy(room);
  if (!copy) return 0;
  WALL_OPENING item{};
  WallOpeningInit(&item, RK_WINDOW);
  WallOpeningCopy(&item, &furn_opening_defaults[defaults_index(kind)]);
  item.kind = kind;
  static const std::int32_t words[] = {17319, IDLIST_END};
  const std::uint32_t flags = REQ_F_POINT | REQ_F_KEYWORD | (kind == RK_LUG ? 0u : REQ_F_REAL);
  int r = 0;
  for (;;) {
    r = req_ask(words, words, txt_res_field(28713, opening_field(kind)), flags);
    if (r != REQ_KEYWORD) break;
    msg_show(5367, nullptr, 0);  // the opening dialog is not there yet
  }
  int result = r;
  if (r == REQ_POINT) {
    const D_POINT p{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    result = PlaceOpeningAt(copy, &item, p);
    if (result == 3 && kind == RK_DOOR) WallOpeningCopy(&furn_opening_defaults[defaults_index(kind)], &item);
  } else if (r == REQ_REAL || r == REQ_EMPTY) {
    result = 3;  // no wall previewed yet: nothing changes
  }
  WallOpeningFree(&item);
  if (result == 3) {
    *out = copy;
  } else {
    obj_destroy(copy, nullptr);
  }
  return result;
}

namespace {

// Asks for one opening of the room (prompt: the text's field of the kind). Nothing
// picked: the prompt's answer; else a copy of the room to change with the
// opening's wall and number (0 and no copy when it cannot be read or copied).
int pick_opening_on_copy(int kind, ENT_HEADER* room, int prompt, ENT_HEADER** copy, std::int32_t* wall,
                         std::int32_t* number) {
  *copy = nullptr;
  if (!room) return 0;
  SEL_REQ_SAVE saved;
  sel_request_save(&saved);
  BeginRoomPartPick(room, kind);
  ENT_HEADER* picked = nullptr;
  const int r = inp_pick_object_ex(0, txt_res_field(prompt, opening_field(kind)), nullptr, &picked);
  EndRoomPartPick();
  sel_request_restore(&saved);
  if (!picked) return r;
  WALL_OPENING item{};
  const int read = OpeningDataRead(picked, &item);
  *number = item.number;
  WallOpeningFree(&item);
  if (!read || !picked->owner) return 0;
  *wall = RoomWallNumber(picked->owner);
  *copy = RoomCopy(room);
  return *copy ? 3 : 0;
}

}  // namespace

int RemoveOpening(int kind, ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  ENT_HEADER* copy = nullptr;
  std::int32_t wall = 0, number = 0;
  const int r = pick_opening_on_copy(kind, room, 28714, &copy, &wall, &number);
  if (!copy) return r;
  if (RemoveRoomOpening(copy, wall, number) != 3) {
    obj_destroy(copy, nullptr);
    return 0;
  }
  *out = copy;
  return 3;
}

int EditOpening(int kind, ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  ENT_HEADER* copy = nullptr;
  std::int32_t wall = 0, number = 0;
  const int r = pick_opening_on_copy(kind, room, 28716, &copy, &wall, &number);
  if (!copy) return r;
  const int done = EditRoomOpening(copy, wall, number);
  if (done != 3) {
    obj_destroy(copy, nullptr);
    return done;
  }
  *out = copy;
  return 3;
}

#include "furniture/room/commands/room_openings.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
#include "furniture/room/placement/place_step.h"
#include "furniture/room/placement/place_table.h"
#include "furniture/room/wall_record.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "input/click/click_latch.h"
#include "input/cursor_filter.h"
#include "input/select/sel_req.h"
#include "macro/input_aids.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_gl.h"
#include "ui/prompts/rubber_draw.h"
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

namespace {

// The box of an opening fitted into the wall face near a point: the edge
// (0 none), the face's ends, the face frame and the box in it.
struct FaceBox {
  int edge = 0;
  D_POINT face[2]{};
  MAT4 on_face{};
  D_POINT local[2]{};
  D_POINT corners[2]{};  // in the edge's frame
};

int face_box(ENT_HEADER* room, const WALL_OPENING& item, const D_POINT& point, FaceBox* box) {
  D_POINT p{point.x, point.y, 0}, foot{}, other[2];
  const int edge = NearestWallFace(&p, room, 10 * room_capture_distance, &foot, box->face, other);
  if (!edge) return 0;
  ENT_HEADER* wall = FindWallByNumber(room, RoomEdge(room, edge)->wall_no);
  if (!wall) return 0;
  ParamSet record;
  ParamSetFromWall(wall, &record, 0);
  const D_POINT* face = box->face;
  const double length = std::hypot(face[1].x - face[0].x, face[1].y - face[0].y);
  double c = std::hypot(foot.x - face[0].x, foot.y - face[0].y);
  if (length < c + item.width) c = length - item.width;
  double depth = item.kind == RK_BAY ? item.depth : record.Thickness;
  if (item.kind == RK_LUG) depth = -item.depth;
  else if (std::fabs(depth) > record.Thickness) depth = record.Thickness - 20;
  MAT4 edge_frame, to_edge;
  MatrixFromOriginAndDir(&box->on_face, &face[0], &face[1]);
  if (!WallPlacementMatrix(&edge_frame, room, edge) || !mat4_invert(&edge_frame, &to_edge)) return 0;
  box->local[0] = {c, 0, item.elevation};
  box->local[1] = {c + item.width, depth, item.elevation + item.height};
  for (int k = 0; k < 2; ++k) {
    D_POINT world;
    mat4_xform_point(&box->on_face, &box->local[k], &world);
    mat4_xform_point(&to_edge, &world, &box->corners[k]);
  }
  box->edge = edge;
  return edge;
}

// The item placed into the copy's wall of the edge from the box corners (in
// the edge's frame): 3, or 0 when the wall is missing or cannot be built.
int place_box(ENT_HEADER* copy, WALL_OPENING* item, int edge, const D_POINT corners[2]) {
  const ROOM_EDGE* e = RoomEdge(copy, edge);
  ENT_HEADER* wall = nullptr;
  if (!e || !FindRoomWall(e->wall_no, copy, &wall)) return 0;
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

}  // namespace

OPENING_PREVIEW opening_preview;

int RebuildRoomWall(ENT_HEADER* copy, ENT_HEADER* wall, ParamSet* record, int edge) {
  return rebuild_wall(copy, wall, record, edge);
}

int OpeningBoxAt(ENT_HEADER* room, const WALL_OPENING& item, const D_POINT& point, D_POINT corners[2]) {
  FaceBox box;
  if (!face_box(room, item, point, &box)) return 0;
  corners[0] = box.corners[0];
  corners[1] = box.corners[1];
  return box.edge;
}

int PlaceOpeningAt(ENT_HEADER* copy, WALL_OPENING* item, const D_POINT& point) {
  D_POINT corners[2];
  const int edge = OpeningBoxAt(copy, *item, point, corners);
  if (!edge) return 3;  // no wall near: nothing changes
  return place_box(copy, item, edge, corners);
}

int OpeningPreview(const D_POINT& point, int draw) {
  OPENING_PREVIEW& s = opening_preview;
  s.edge = 0;
  if (!s.room || !s.item) return 0;
  D_POINT p{point.x, point.y, 0};
  SnapCursorToRoom(&p);
  FaceBox box;
  if (!face_box(s.room, *s.item, p, &box)) return 0;
  if (draw) {
    view_draw_box(-1, &box.local[0], &box.local[1], &box.on_face, 1, 0, 0, 7, 0);
    // From the face's end to the box's far side, and from its start to the near side.
    const D_POINT far_local{box.local[1].x, 0, box.local[0].z}, near_local{box.local[0].x, 0, 0};
    D_POINT far_end, near_end;
    mat4_xform_point(&box.on_face, &far_local, &far_end);
    mat4_xform_point(&box.on_face, &near_local, &near_end);
    inp_rubber_line_default(-1, &box.face[1], &far_end, 7, 7);
    view_mark_midpoint(&box.face[1], &far_end, 0, 57600);
    if (s.item->kind != RK_LUG) {
      double rest = std::hypot(far_end.x - box.face[1].x, far_end.y - box.face[1].y);
      snap_round_value(0, &rest);
      req_set_default_numbers(1, &rest);
    }
    inp_rubber_line_default(-1, &box.face[0], &near_end, 7, 7);
  }
  s.edge = s.last_edge = box.edge;
  s.corners[0] = box.corners[0];
  s.corners[1] = box.corners[1];
  return box.edge;
}

void ShowOpeningBodies(ENT_HEADER* room, int show) {
  if (!room) return;
  // Walls hold their openings, openings their bodies.
  std::vector<ENT_LIST*> lists{RoomMembers(room)};
  while (!lists.empty()) {
    ENT_LIST* list = lists.back();
    lists.pop_back();
    for (ENT_HEADER* e = list ? list->first : nullptr; e; e = e->links[0].next) {
      const int kind = RoomPartKind(e);
      if (kind == RK_WINDOW_BODY || kind == RK_DOOR_BODY || kind == RK_BAY_BODY || kind == RK_LUG_BODY) {
        if (show) e->flags = ENT_EDGES_ONLY;
        else e->flags |= ENT_HIDDEN;
      } else if (ENT_LIST* members = omod_member_list(e)) {
        lists.push_back(members);
      }
    }
  }
  view_redraw_all(nullptr);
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

namespace {

// The create prompt's cursor: doors, windows and bays on the grid, lugs as they are.
int opening_point_preview(int x, int y) {
  D_POINT p;
  cursor_model_point(x, y, &p);
  if (cursor_display.show_axes) cursor_display.show_axes(1);
  snap_point_to_grid(&p, &p);
  OpeningPreview(p, 1);
  return 1;
}
int lug_preview(int x, int y) {
  D_POINT p;
  cursor_model_point(x, y, &p);
  OpeningPreview(p, 1);
  return 1;
}

// The box of the last previewed wall at the distance along it (3 with the
// edge and corners), or 0 when no wall has been previewed.
int box_of_number(double along, int* edge, D_POINT corners[2]) {
  if (!opening_preview.last_edge) return 0;
  snap_round_value(0, &along);
  *edge = opening_preview.last_edge;
  for (int k = 0; k < 2; ++k) corners[k] = {along, opening_preview.corners[k].y, opening_preview.corners[k].z};
  return 3;
}

}  // namespace

int CreateOpening(int kind, ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  if (!room) return 0;
  ENT_HEADER* copy = RoomCopy(room);
  if (!copy) return 0;
  PlacementStateOpen();
  WALL_OPENING item{};
  WallOpeningInit(&item, RK_WINDOW);
  WallOpeningCopy(&item, &furn_opening_defaults[defaults_index(kind)]);
  item.kind = kind;
  opening_preview = OPENING_PREVIEW{room, &item};
  static const std::int32_t words[] = {17319, IDLIST_END};
  const bool lug = kind == RK_LUG;
  const std::uint32_t flags = REQ_F_POINT | REQ_F_KEYWORD | REQ_F_LINE_EMPTY | (lug ? 0u : REQ_F_REAL);
  int r = 0;
  for (;;) {
    req_reset();
    req_set_prompt(txt_res_field(28713, opening_field(kind)));
    req_set_keyword_list(words);
    req_set_option_list(words);
    req_set_flags(flags);
    if (lug) {
      req_set_draw_callback(&lug_preview);
    } else {
      // The distance the preview measures is the request's live value.
      req_set_value_labels(1, inp_req.prompt, nullptr, nullptr);
      req_set_point_callback(&opening_point_preview);
    }
    r = req_run();
    if (r != REQ_KEYWORD || inp_answer.chosen_id != 17319) break;
    if (OpeningDialog(&item) == 3 && lug) WallOpeningCopy(&furn_opening_defaults[defaults_index(kind)], &item);
  }
  int result = r;
  int edge = 0;
  D_POINT corners[2];
  if (r == REQ_KEYWORD) {
    result = 0;
  } else if (r == REQ_POINT) {
    D_POINT p{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    // A click takes the model point its preview was drawn at: the answer's
    // point is in view coordinates, which a turned view does not share with the world.
    if (inp_click.from_view) cursor_model_point(inp_click.x, inp_click.y, &p);
    if (!lug) snap_point_to_grid(&p, &p);
    if (OpeningPreview(p, 0)) {
      edge = opening_preview.edge;
      corners[0] = opening_preview.corners[0];
      corners[1] = opening_preview.corners[1];
    }
    result = 3;
  } else if (!lug && (r == REQ_REAL || r == REQ_EMPTY)) {
    // A number, or Enter taking the offered one, along the last wall previewed.
    const double along = r == REQ_REAL ? req_answer_number() : inp_req.numbers[0];
    if (r == REQ_REAL || inp_req.number_count > 0) box_of_number(along, &edge, corners);
    result = 3;
  }
  if (result == 3 && edge) {
    result = place_box(copy, &item, edge, corners);
    if (result == 3 && kind == RK_DOOR) WallOpeningCopy(&furn_opening_defaults[defaults_index(kind)], &item);
  }
  opening_preview = OPENING_PREVIEW{};
  PlacementStateRelease();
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
  // The bodies show while the user picks.
  ShowOpeningBodies(room, 1);
  ENT_HEADER* picked = nullptr;
  const int r = inp_pick_object_ex(0, txt_res_field(prompt, opening_field(kind)), nullptr, &picked);
  ShowOpeningBodies(room, 0);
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

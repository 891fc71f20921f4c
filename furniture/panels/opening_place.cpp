/*
 * Moves or copies a wall opening inside a working copy of the room. PlaceWallOpening makes the
 * copy and lets the user pick in the original; OpeningPlaceRun then begins, loops and inserts. The
 * steps share opening_place and the element list g_items, which OpeningPlaceBegin fills and
 * OpeningPlaceEnd frees. Dragging and typed distances change only that state, above all the
 * placement matrix and the edge under it. The walls are changed in OpeningPlaceInsert, which turns
 * the final placement back into wall coordinates.
 */
#include "furniture/panels/opening_place.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/seams.h"
#include "furniture/room/commands/room_command_seams.h"
#include "furniture/room/commands/room_openings.h"
#include "furniture/room/commands/room_parts.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_hints.h"
#include "furniture/room/placement/place_room.h"
#include "furniture/room/placement/place_step.h"
#include "furniture/room/placement/place_table.h"
#include "furniture/room/room_object.h"
#include "furniture/room/room_plan.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/tobj/tobj_descr.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_record.h"
#include "input/select/sel_req.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "scene/attr/attr_values.h"
#include "scene/objops/objops.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/select/pick_prompt.h"

OPENING_PLACE opening_place;

namespace {

constexpr std::int32_t kPlacing = 28576;
constexpr std::int32_t kCopy = 17103, kNoCopy = 17118, kKeep = 28636, kNoKeep = 28637, kExact = 28649;
// A nearest distance beyond this counts as no hit and is stored as -1.
constexpr double kNoHit = 1e6;

// The room's elements as the distances see them, collected at the start.
std::vector<PLACE_DESC> g_items;
// Id of the opening being placed, by which the measuring leaves it out; 0 when it could not be
// found.
std::int32_t g_self_id = 0;

void free_items() {
  for (PLACE_DESC& d : g_items) PlaceDescFree(&d);
  g_items.clear();
}

D_POINT sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D_POINT mid(const D_POINT& a, const D_POINT& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }
double dot(const D_POINT& a, const D_POINT& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D_POINT cross(const D_POINT& a, const D_POINT& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double plan_length(const D_POINT& v) { return std::hypot(v.x, v.y); }

// Field of the kind in 28716: door, window, bay, lug.
int pick_field(int kind) { return kind == RK_DOOR ? 0 : kind == RK_WINDOW ? 1 : kind == RK_BAY ? 2 : 3; }

// Own frame to world: the reference point onto p, turned by angle about z.
MAT4 placed_at(const D_POINT& p, double angle, const D_POINT& reference) {
  // The order matters: the reference goes to the origin, the turn is made there, and then it moves
  // to p, so it lands on p at any angle. With reference (450, 0, 0), angle 0 and p (1000, 200, 0),
  // the corner (0, 0, 0) lands at (550, 200, 0).
  MAT4 m;
  mat4_identity(&m);
  const D_POINT back{-reference.x, -reference.y, -reference.z};
  mat4_translate(&m, &back);
  mat4_rotate_axis(&m, -3, angle);
  mat4_translate(&m, &p);
  return m;
}

void world_corners(const MAT4& placement, D_POINT out[8]) {
  for (int i = 0; i < 8; ++i) mat4_xform_point(&placement, &opening_place.corners[i], &out[i]);
}

// Where a ray from the point along the unit direction meets the box: the
// entry distance from outside, the exit distance from inside; -1 when it
// misses. Faces are oriented away from the box's centre, so corner order
// and the sign of an opening's depth do not matter.
double ray_into_box(const PLACE_DESC& box, const D_POINT& from, const D_POINT& dir) {
  // Corners 0 to 3 go round one face and 4 to 7 lie opposite them in the same order. Three corners
  // are enough to fix each plane.
  static const int faces[6][3] = {{0, 3, 2}, {0, 1, 5}, {0, 4, 7}, {2, 3, 7}, {1, 2, 6}, {4, 5, 6}};
  constexpr double eps = 1e-6;
  D_POINT centre{0, 0, 0};
  for (const D_POINT& c : box.corners) centre = {centre.x + c.x / 8, centre.y + c.y / 8, centre.z + c.z / 8};
  // Each face narrows the stretch of the ray that lies in the box. For a box from x 10 to 30 and a
  // ray along +x, a start at 0 gives enter 10 and returns 10; a start at 20 is inside and returns
  // the exit distance 10; a start at 40 gives leave -10, below enter 0, and misses.
  double enter = 0, leave = 1e300;
  bool inside = true;
  for (const auto& f : faces) {
    const D_POINT& a = box.corners[f[0]];
    D_POINT n = cross(sub(box.corners[f[1]], a), sub(box.corners[f[2]], a));
    const double len = std::sqrt(dot(n, n));
    if (len < 1e-12) continue;  // a flat box's degenerate face
    n = {n.x / len, n.y / len, n.z / len};
    if (dot(n, sub(centre, a)) > 0) n = {-n.x, -n.y, -n.z};
    const double outside = dot(n, sub(from, a));
    const double along = dot(n, dir);
    if (outside > eps) inside = false;
    // A ray parallel to a face never crosses it: outside that face it must miss the box, otherwise
    // the face sets no limit.
    if (std::fabs(along) < 1e-12) {
      if (outside > eps) return -1;
      continue;
    }
    const double t = -outside / along;
    if (along < 0) enter = std::max(enter, t);
    else leave = std::min(leave, t);
  }
  if (enter > leave + eps) return -1;
  return inside ? leave : enter;
}

// The nearer face of the walls around the plan point: its ends and edge.
struct Face {
  D_POINT a{}, b{};
  int edge = 0;
};

Face nearest_face(ENT_HEADER* room, const D_POINT& p) {
  Face best;
  double best_distance = 1e300;
  // Edges count from 1, so an edge of 0 in the returned Face means that no wall matched.
  for (int edge = 1, n = RoomEdgeCount(room); edge <= n; ++edge) {
    double thickness = 0;
    int side = 0;
    D_POINT band[4];
    if (!FindWallByNumber(room, RoomEdge(room, edge)->wall_no) ||
        !WallThicknessAndSide(room, edge, &thickness, &side) || !WallFootprint(room, edge, thickness, side, band))
      continue;
    // Both long sides run with the wall's inside on their left.
    const Face faces[2] = {{band[0], band[1], edge}, {band[2], band[3], edge}};
    const D_POINT along = sub(faces[0].b, faces[0].a);
    const double length2 = along.x * along.x + along.y * along.y;
    if (length2 <= 0) continue;
    // u is the foot's position as a share of the wall's length, taken on the first long side.
    // Points beyond either end, u below 0 or above 1, leave the wall out.
    const double u = ((p.x - faces[0].a.x) * along.x + (p.y - faces[0].a.y) * along.y) / length2;
    if (u < 0 || u > 1) continue;
    double distance[2];
    for (int k = 0; k < 2; ++k) {
      const D_POINT d = sub(faces[k].b, faces[k].a);
      const double len = plan_length(d);
      // Cross product over length is the distance from the face's line: for a face from (0, 0) to
      // (1000, 0) and p (400, 30) it is 30000 / 1000 = 30.
      distance[k] = len > 0 ? std::fabs((p.x - faces[k].a.x) * d.y - (p.y - faces[k].a.y) * d.x) / len : 1e300;
    }
    const int k = distance[0] < distance[1] ? 0 : 1;
    if (distance[k] < best_distance) {
      best_distance = distance[k];
      best = faces[k];
    }
  }
  return best;
}

// The opening drawn at the placement: its box (a bay's or lug's bodies are
// hidden cut bodies) and the picked object's visible bodies.
void draw_box(const MAT4& placement) {
  view_draw_box(-1, &opening_place.corners[0], &opening_place.corners[6], &placement, 1, 0, 0, 7, 0);
  if (opening_place.picked) view_draw_list_all(-1, opening_place.picked, &placement, nullptr, 7);
}

int drag_callback(int x, int y) {
  D_POINT p;
  cursor_model_point(x, y, &p);
  OpeningDragStep(p, 1);
  return 1;
}

// The dialog's live preview: the opening shifted by the values being typed.
void typed_preview(const double typed[4]) {
  // Both the placement and the distances are put back after drawing. Each preview thus starts from
  // the same base: with 300 on the left, typing 350 and then 400 shifts by 50 and then by 100, not
  // by 150 in total.
  const MAT4 kept = opening_place.current;
  const double distances[4] = {opening_place.distances[0], opening_place.distances[1], opening_place.distances[2],
                               opening_place.distances[3]};
  OpeningApplyTyped(typed);
  draw_box(opening_place.current);
  OpeningMeasureDistances(1);
  opening_place.current = kept;
  std::copy(distances, distances + 4, opening_place.distances);
}

// Option 28649: 1 when typed distances moved the opening.
int exact_distances() {
  OpeningMeasureDistances(0);
  const double* d = opening_place.distances;
  // With no neighbour in any of the four directions there is nothing to type against, and the loop
  // asks again.
  if (d[0] < 0 && d[1] < 0 && d[2] < 0 && d[3] < 0) return 0;
  const auto dialog = furn_elem_seams.opening_place.distance_dialog;
  if (!dialog) {
    msg_show(5367, nullptr, 0);
    return 0;
  }
  double typed[4] = {d[0], d[1], d[2], d[3]};
  if (dialog(typed, &typed_preview) != 1) return 0;
  OpeningApplyTyped(typed);
  return 1;
}

}  // namespace

void OpeningPlaceEnd() {
  // The item is emptied after it is freed, so a second call finds nothing left to free. That
  // matters because OpeningPlaceBegin calls this first and OpeningPlaceRun calls it last, even
  // after a failed begin. The copy and keep-height choices are not reset, so they carry over to
  // the next opening.
  WallOpeningFree(&opening_place.item);
  opening_place.item = WALL_OPENING{};
  opening_place.room = nullptr;
  opening_place.picked = nullptr;
  opening_place.segment = 0;
  opening_place.loop_state = 0;
  free_items();
}

int OpeningPlaceBegin(ENT_HEADER* copy, ENT_HEADER* picked, int kind) {
  OpeningPlaceEnd();
  OPENING_PLACE& s = opening_place;
  if (!copy || !picked || !picked->owner || !OpeningDataRead(picked, &s.item)) return 0;
  // The picked object belongs to the original room, so its wall is carried over by number and
  // looked up again in the copy.
  s.from_wall = RoomWallNumber(picked->owner);
  int edge = 0, first = 0, second = 0;
  D_POINT ends[3];
  if (!s.from_wall || !FindEdgeByWallNo(copy, s.from_wall, &edge, &first, &second, ends) ||
      !WallPlacementMatrix(&s.start, copy, edge)) {
    OpeningPlaceEnd();
    return 0;
  }
  s.kind = kind;
  s.room = copy;
  s.picked = picked;
  OpeningCorners(&s.item, s.corners);
  // The bottom of the box: the point's z is the opening's elevation.
  s.reference = mid(s.corners[3], s.corners[2]);
  s.current = s.start;
  // Typed distances right after the pick keep the opening in its wall.
  s.segment = edge;
  s.stored_height = s.item.elevation;
  // -1 marks a direction without a distance.
  s.distances[0] = s.distances[1] = s.distances[2] = s.distances[3] = -1;
  s.loop_state = kPlacing;
  const D_POINT origin{0, 0, 0};
  inp_set_last_point(&origin);
  if (!OpeningUnicId(s.item.reserved, s.item.number, &g_self_id)) g_self_id = 0;
  PlaceCollectRoom(copy, &g_items);
  return 1;
}

int OpeningDragStep(const D_POINT& cursor, int draw) {
  OPENING_PLACE& s = opening_place;
  if (!s.room) return 0;
  D_POINT p = cursor;
  if (place_table) SnapCursorToRoom(&p);
  const double h = plan_length(sub(s.corners[1], s.corners[0])) / 2;
  const Face face = nearest_face(s.room, p);
  // Returns before anything is written, so while the cursor is off the walls the last placement
  // stays.
  if (!face.edge) return 0;
  const D_POINT along = sub(face.b, face.a);
  const double length = plan_length(along);
  // The foot on the face, kept h from either end (the middle of a face
  // shorter than the opening).
  double at = ((p.x - face.a.x) * along.x + (p.y - face.a.y) * along.y) / length;
  // On a face 3000 long, an opening 900 wide has h 450 and stays between 450 and 2550; on a face
  // of 800 it sits at 400. The length test must come first, because std::clamp needs its lower
  // bound not above the upper one.
  at = length < 2 * h ? length / 2 : std::clamp(at, h, length - h);
  D_POINT target{face.a.x + along.x * at / length, face.a.y + along.y * at / length,
                 s.keep_height ? s.stored_height : p.z};
  // A lug stands out of the face: its front is the edge 0-1; the others' 2-3.
  const D_POINT& f0 = s.corners[s.kind == RK_LUG ? 0 : 2];
  const D_POINT& f1 = s.corners[s.kind == RK_LUG ? 1 : 3];
  // The difference of the two directions turns the opening's front edge onto the face's direction:
  // a front along +x on a face along +y needs a quarter turn.
  const double angle = angle_of_xy(along.x, along.y) - angle_of_xy(f1.x - f0.x, f1.y - f0.y);
  s.current = placed_at(target, angle, s.reference);
  // The edge is stored together with the placement, because OpeningPlaceInsert converts the one
  // into the frame of the other.
  s.segment = face.edge;
  OpeningMeasureDistances(draw);
  if (draw) draw_box(s.current);
  return 1;
}

int OpeningMeasureDistances(int draw) {
  OPENING_PLACE& s = opening_place;
  std::fill(s.distances, s.distances + 4, -1.0);
  if (!s.room) return 0;
  D_POINT w[8];
  world_corners(s.current, w);
  const D_POINT centre = mid(w[3], w[6]);
  // The edges go round the face 2-3-7-6. Each ray starts at the middle of an edge and runs away
  // from the face's centre, so distances count from the opening's rim; the bottom edge 3-2 gives
  // distances[1].
  static const int edges[4][2] = {{7, 3}, {3, 2}, {2, 6}, {6, 7}};
  for (int k = 0; k < 4; ++k) {
    const D_POINT from = mid(w[edges[k][0]], w[edges[k][1]]);
    D_POINT dir = sub(from, centre);
    const double len = std::sqrt(dot(dir, dir));
    // An opening without width or height has no direction here, and the distance stays -1.
    if (len <= 0) continue;
    dir = {dir.x / len, dir.y / len, dir.z / len};
    double best = 1e300;
    for (const PLACE_DESC& item : g_items) {
      if (item.obj_type == RK_FLOOR) continue;
      // The list was collected before the move, so the opening's own box still stands at its old
      // place and would be measured as a neighbour.
      if (item.obj_type == s.item.kind && item.unic_id == g_self_id) continue;  // itself
      // A start inside a box gives the distance to the side where the ray leaves it, so an element
      // that surrounds the opening counts as well.
      const double t = ray_into_box(item, from, dir);
      if (t >= 0) best = std::min(best, t);
    }
    s.distances[k] = best > kNoHit ? -1 : best;
    // Gaps under 0.5 are stored but not drawn: 0.3 stays in distances without a line.
    if (draw && best >= 0.5 && best <= kNoHit) {
      const D_POINT to{from.x + dir.x * best, from.y + dir.y * best, from.z + dir.z * best};
      inp_rubber_line_default(-1, &from, &to, 7, 7);
      view_mark_midpoint(&from, &to, 0, 57600);
    }
  }
  return 1;
}

void OpeningShiftFromTyped(const double current[4], const double typed[4], double* x, double* z) {
  // The slack below zero lets a typed 0 count, while -1 means no value. Left goes before right and
  // below before above. Left 300 retyped as 350 gives x 50; with left untyped, right 500 retyped
  // as 450 also gives 50, since a smaller gap on the right means a move the same way.
  constexpr double kUntyped = -0.1;
  *x = typed[OPENING_LEFT] >= kUntyped    ? typed[OPENING_LEFT] - current[OPENING_LEFT]
       : typed[OPENING_RIGHT] >= kUntyped ? current[OPENING_RIGHT] - typed[OPENING_RIGHT]
                                          : 0;
  *z = typed[OPENING_BELOW] >= kUntyped   ? typed[OPENING_BELOW] - current[OPENING_BELOW]
       : typed[OPENING_ABOVE] >= kUntyped ? current[OPENING_ABOVE] - typed[OPENING_ABOVE]
                                          : 0;
}

void OpeningApplyTyped(const double typed[4]) {
  double x = 0, z = 0;
  OpeningShiftFromTyped(opening_place.distances, typed, &x, &z);
  // The shift goes along the opening's own axes, before its placement.
  MAT4 shift;
  mat4_identity(&shift);
  const D_POINT v{x, 0, z};
  mat4_translate(&shift, &v);
  mat4_premultiply(&shift, &opening_place.current);
  // The edge is left as it is, so the opening is still inserted into the wall it was on.
  opening_place.current = shift;
}

// Result 3 means insert at the current placement, 2 cancelled, and 0 that a keyword ended the
// loop, after which OpeningPlaceRun inserts nothing.
int OpeningPlaceLoop() {
  OPENING_PLACE& s = opening_place;
  while (s.loop_state == kPlacing) {
    // Built anew in each round, because the copy and height entries offer the opposite of the
    // current setting.
    const std::int32_t options[] = {KW_DONE, s.copy ? kNoCopy : kCopy, s.keep_height ? kNoKeep : kKeep, kExact,
                                    IDLIST_END};
    req_reset();
    req_set_prompt(txt_load(15737));
    req_set_option_list(options);
    req_set_keyword_list(options);
    req_set_flags(REQ_F_POINT | REQ_F_KEYWORD);
    req_set_point_callback(&drag_callback);
    const int r = req_run();
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      if (id == kCopy || id == kNoCopy) {
        s.copy = id == kCopy;
      } else if (id == kKeep || id == kNoKeep) {
        s.keep_height = id == kKeep;
      } else if (id == kExact) {
        // Typed distances that moved the opening finish the command at once; otherwise the prompt
        // comes back.
        if (exact_distances()) return 3;
      } else {
        s.loop_state = id;
      }
      continue;
    }
    if (r == REQ_POINT) {
      const D_POINT p{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      // A point off every wall face leaves nothing under the opening.
      if (!OpeningDragStep(p, 0)) s.segment = 0;
      return 3;
    }
    // Enter (or an empty answer of a macro): the opening where it stands.
    if (r == REQ_DONE || r == REQ_EMPTY) return 3;
    return 2;
  }
  return 0;
}

int OpeningPlaceInsert() {
  OPENING_PLACE& s = opening_place;
  ENT_HEADER* room = s.room;
  // Segment 0 is how the loop reports a point off the walls.
  if (!room || !s.segment || !RoomEdge(room, s.segment)) return 0;
  // The wall is remembered by number and looked up only after the removal below, so no pointer to
  // it is held across that change.
  const std::int32_t target_wall = RoomEdge(room, s.segment)->wall_no;
  MAT4 frame, to_wall;
  if (!WallPlacementMatrix(&frame, room, s.segment) || !mat4_invert(&frame, &to_wall)) return 0;
  D_POINT w[8];
  world_corners(s.current, w);
  D_POINT lo{1e300, 1e300, 1e300};
  // The four bottom corners are enough. The smallest coordinate on each axis does not depend on
  // which corner comes first after a turn: wall x values of 1200 and 2100 give position 1200.
  for (int i = 0; i < 4; ++i) {
    D_POINT q;
    mat4_xform_point(&to_wall, &w[i], &q);
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
  }
  WALL_OPENING item{};
  // The edits go into a separate item that is freed on each path from here, while s.item remains
  // for OpeningPlaceEnd.
  WallOpeningCopy(&item, &s.item);
  item.position = lo.x;
  item.offset = lo.y;
  item.elevation = lo.z;
  int result = 0;
  ENT_HEADER* wall = nullptr;
  if (s.copy) {
    // A copy takes the room's next free number and advances the counter; the source opening stays
    // where it is.
    item.number = RoomContourOf(room)->next_opening++;
  } else if (RemoveRoomOpening(room, s.from_wall, item.number) != 3) {
    WallOpeningFree(&item);
    return 0;
  }
  // The wall is read after the old opening was removed, so a move within one wall does not find it
  // twice. If this step fails, the opening is already gone from the copy, but PlaceWallOpening
  // then destroys that copy.
  if (FindRoomWall(target_wall, room, &wall)) {
    ParamSet record;
    ParamSetFromWallWithLooks(wall, &record);
    RefitOpening(&record, &item);
    record.add_opening(item);
    result = RebuildRoomWall(room, wall, &record, s.segment);
  }
  WallOpeningFree(&item);
  return result;
}

int OpeningPlaceRun(ENT_HEADER* copy, ENT_HEADER* picked, int kind) {
  PlacementStateOpen();  // the cursor's snapping reads the room's table
  int result = 0;
  if (OpeningPlaceBegin(copy, picked, kind)) {
    obj_highlight(picked);
    // A cancel, 2, is turned into 3, so the caller receives the untouched copy; 0 makes it drop
    // the copy.
    const int r = OpeningPlaceLoop();
    obj_redraw_plain(picked);
    // Cancelled after the pick: the room comes back as it was.
    result = r == 3 ? OpeningPlaceInsert() : r == 2 ? 3 : 0;
  }
  OpeningPlaceEnd();
  PlacementStateRelease();
  return result;
}

int PlaceWallOpening(ENT_HEADER* room, ENT_HEADER** out, int kind) {
  *out = nullptr;
  // The copy is owned here until result 3 hands it to the caller through out; on the other paths
  // it is destroyed.
  ENT_HEADER* copy = RoomCopy(room);
  if (!copy) return 0;
  SEL_REQ_SAVE saved;
  sel_request_save(&saved);
  BeginRoomPartPick(room, kind);
  sel_set_pick_filter(&OpeningHoverText);
  // The bodies are shown just for the pick and hidden again before its outcome is looked at, so a
  // pick without an object cleans up as well.
  ShowOpeningBodies(room, 1);
  ENT_HEADER* picked = nullptr;
  inp_pick_object_ex(0, txt_res_field(28716, pick_field(kind)), nullptr, &picked);
  ShowOpeningBodies(room, 0);
  EndRoomPartPick();
  sel_request_restore(&saved);
  if (!picked) {
    obj_redraw_in_color(room, 241);
    obj_destroy(copy, nullptr);
    return 0;
  }
  const int result = OpeningPlaceRun(copy, picked, kind);
  if (result == 3) {
    *out = copy;
  } else {
    obj_destroy(copy, nullptr);
  }
  return result;
}

void OpeningHintText(ENT_HEADER* object, char* buffer, int size) {
  if (size < 1) return;
  std::string text;
  int kind = 0;
  // Climbs from the object to the nearest owner that is an opening; kind stays 0 when there is
  // none.
  for (ENT_HEADER* e = object; e && !kind; e = e->owner)
    if (IsOpeningKind(RoomPartKind(e))) kind = RoomPartKind(e);
  if (kind) {
    text = txt_res_field(29104, kind == RK_WINDOW ? 1 : kind == RK_DOOR ? 2 : kind == RK_BAY ? 3 : 4);
  } else if (object) {
    text = txt_res_field(29465, 3);
    const int place_type = GetPlaceTypeAttr(object);
    // Place types 0 to 7 take fields 5 to 12, so type 2 reads field 7; other values add nothing.
    if (place_type >= 0 && place_type <= 7) text += txt_res_field(29465, place_type + 5);
    std::string value(ATTR_VALUE_MAX + 2, '\0');
    const std::int32_t definition = tobj_descr_definition();
    if (definition && obj_get_attr(definition, object, value.data())) {
      // A leading byte 1 is not part of the text and is skipped; a value that is then empty adds
      // no line.
      const char* first = value[0] == '\x01' ? value.c_str() + 1 : value.c_str();
      if (*first) text += std::string("\r\n") + first;
    }
  }
  text += "\r\n";
  // One byte is kept for the terminator: a size of 10 takes at most 9 bytes of text.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

int OpeningHoverText(int x, int y, void* candidates, int count) {
  // The hint appears only for a single candidate, so it does not have to choose between several.
  if (count != 1 || !candidates) return 1;
  char text[PLACE_HINT_SIZE];
  OpeningHintText(static_cast<ENT_HEADER* const*>(candidates)[0], text, sizeof text);
  // Moves the text clear of the pick box: an aperture of 10 gives an offset of 8.
  const int offset = inp_pick_aperture() / 2 + 3;
  view_draw_text_current(x + offset, y + offset, 0, 10, text);
  return 1;
}

void opening_place_install() { room_command_seams.move_wall_opening = &PlaceWallOpening; }
void opening_place_uninstall() { room_command_seams.move_wall_opening = nullptr; }

// Adding and deleting walls, the rebuild of a room, the standard room and
// the switches of walls, floor and ceiling.
#include "furniture/room/room_edit.h"

#include <algorithm>
#include <cmath>

#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/frame/hook_table.h"
#include "furniture/frame/neighbours.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/room_object.h"
#include "furniture/room/room_plan.h"
#include "furniture/room/room_seams.h"
#include "furniture/room/wall_body.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "input/select/sel_req.h"
#include "platform/ui/ui.h"
#include "ui/select/pick_prompt.h"
#include "ui/prompts/yesno.h"

// The returned record is shared and can be written to, so changes last for later callers. The
// fallback is made once, on first use without furn_defaults, and is kept until the program ends.
ROOM_PARAMS& RoomModuleParams() {
  if (furn_defaults) return furn_defaults->room;
  static ROOM_PARAMS* fallback = [] {
    auto* p = new ROOM_PARAMS;
    RoomParamsInit(p, 0);
    return p;
  }();
  return *fallback;
}

const ROOM_PARAMS& RoomDefaultParams() { return RoomModuleParams(); }

namespace {

// AddWallToRoom but the rebuild.
int add_wall(ENT_HEADER* room, ParamSet* record, const D_POINT* first, const D_POINT* middle, const D_POINT* second) {
  ROOM_CONTOUR* c = RoomContourOf(room);
  ENT_LIST* members = RoomMembers(room);
  if (!c || !members) return 0;
  // A failed add leaves the contour as it was.
  const ROOM_CONTOUR before = *c;
  // Plan numbers start at 1, so 0 from these calls means failure.
  const int a = AddPlanVertex(room, first);
  const int m = middle ? AddPlanVertex(room, middle) : 0;
  const int b = AddPlanVertex(room, second);
  // A middle number of 0 is also what a straight wall has, so a middle point that was given but
  // not added has to be told apart here; otherwise an arc would turn into a straight wall.
  const int edge = a && b && (!middle || m) ? AddPlanEdge(room, a, m, b, record->Hidden) : 0;
  ENT_HEADER* wall = nullptr;
  if (edge) {
    MarkEdgesAtVertex(room, a);
    MarkEdgesAtVertex(room, b);
    wall = BuildWallFromEdge(room, record, edge);
  }
  if (!wall) {
    *c = before;
    return 0;
  }
  // From here the wall belongs to the room. Its owner and its place in the member list are set
  // together, as RebuildRoom also does.
  wall->owner = room;
  lst_append_in_slot(0, members, wall);
  return 1;
}

}  // namespace

// A failed add leaves the contour restored and skips the rebuild.
int AddWallToRoom(ENT_HEADER* room, ParamSet* record, const D_POINT* first, const D_POINT* middle,
                  const D_POINT* second) {
  if (!add_wall(room, record, first, middle, second)) return 0;
  RebuildRoom(room);
  return 1;
}

int AddWallsToRoom(ENT_HEADER* room, ParamSet* record, const std::vector<std::pair<D_POINT, D_POINT>>& walls) {
  // A rebuild makes every wall from the final plan and the walls' records,
  // so the ones between the adds change nothing that stays.
  int ok = 1;
  // Stops at the first wall that fails. If the second of three fails, the first stays, the third
  // is not tried, the room is still rebuilt and the result is 0. An empty list gives 1 without a
  // rebuild.
  for (const auto& [first, second] : walls)
    if (!(ok = add_wall(room, record, &first, nullptr, &second))) break;
  if (!walls.empty()) RebuildRoom(room);
  return ok;
}

// The wall is looked up in the room by its number, so the object passed in need not be the room's
// own. If it is, it is gone after this call. The other walls are not rebuilt here.
int DeleteWallFromRoom(ENT_HEADER* wall, ENT_HEADER* room) {
  ParamSet record;
  ParamSetFromWall(wall, &record, 0);
  ENT_HEADER* found = nullptr;
  if (!FindRoomWall(record.WallNo, room, &found)) return 0;
  obj_destroy(found, RoomMembers(room));
  const int count = DeletePlanEdge(room, record.WallNo);
  // Points are purged only after the edge is gone, since until then the edge still refers to them.
  PurgePlanVertices(room);
  return count;
}

namespace {

// The slab of the kind: the looks and the shown flag of the one there is
// (which goes), else the defaults.
void rebuild_slab(ENT_HEADER* room, int kind, const MAPSET* default_looks, int hide_bit) {
  MAPSET looks{};
  mapset_copy(&looks, default_looks);
  ROOM_SLAB slab{kind, (RoomDefaultParams().HideType & hide_bit) ? 0 : 1};
  if (ENT_HEADER* old = FindRoomPart(room, kind)) {
    // Looks and shown flag must be taken before the old slab is destroyed. If its record can't be
    // read, the flag from HideType stands.
    mapset_read_object(&looks, old);
    ROOM_SLAB kept{};
    if (RoomSlabRead(old, &kept)) slab.shown = kept.shown;
    obj_destroy(old, RoomMembers(room));
  }
  AddRoomSlab(room, &slab, &looks);
  mapset_free(&looks);
}

}  // namespace

// Goes by the plan's edges and not by the member list, because walls are taken out of that list
// and appended to it on the way. An edge without a wall object is passed over.
int RebuildRoom(ENT_HEADER* room) {
  ENT_LIST* members = RoomMembers(room);
  if (!members) return 1;
  const int n = RoomEdgeCount(room);
  for (int i = 1; i <= n; ++i) {
    ENT_HEADER* old = FindWallByNumber(room, RoomEdge(room, i)->wall_no);
    if (!old) continue;
    ParamSet record;
    ParamSetFromWallWithLooks(old, &record);
    // The old wall is destroyed only once its successor exists, so a wall that can't be built
    // stays as it was.
    if (ENT_HEADER* wall = BuildWallFromEdge(room, &record, i)) {
      obj_destroy(old, members);
      wall->owner = room;
      lst_append_in_slot(0, members, wall);
    }
    ParamSetFreeOpenings(&record);
  }
  const ROOM_PARAMS& p = RoomDefaultParams();
  // The hide bits count only for a slab that is new or whose old record can't be read; an existing
  // slab keeps its own state.
  rebuild_slab(room, RK_FLOOR, &p.floor_looks, 0x20);
  rebuild_slab(room, RK_CEILING, &p.ceiling_looks, 0x10);
  return 1;
}

int CountRoomElements(ENT_HEADER* room, int* walls, int* doors, int* windows, int* bays, int* lugs) {
  *walls = *doors = *windows = *bays = *lugs = 0;
  ENT_LIST* members = RoomMembers(room);
  if (!members) return 0;
  for (ENT_HEADER* m = members->first; m; m = m->links[0].next) {
    if (RoomPartKind(m) != RK_WALL) continue;
    ++*walls;
    ParamSet record;
    ParamSetFromWall(m, &record, 1);
    for (int i = 0; i < record.opening_count(); ++i) switch (record.opening(i)->kind) {
        case RK_DOOR: ++*doors; break;
        case RK_WINDOW: ++*windows; break;
        case RK_BAY: ++*bays; break;
        case RK_LUG: ++*lugs; break;
        default: break;
      }
  }
  return 1;
}

// The number and the looks come from the wall given, the hidden state from the room's wall of that
// number. The given looks therefore end up on the room's wall even when the two are different
// objects.
int ToggleWallHidden(ENT_HEADER* wall, ENT_HEADER* room) {
  ParamSet given;
  ParamSetFromWallWithLooks(wall, &given);
  ENT_HEADER* target = nullptr;
  if (!FindRoomWall(given.WallNo, room, &target)) return 0;
  ParamSet record;
  ParamSetFromWall(target, &record, 0);
  record.Hidden = record.Hidden ? 0 : 1;
  WallDataWrite(target, &record);
  mapset_write_object(&given.looks, target);
  return 1;
}

namespace {

int toggle_slab(ENT_HEADER* room, int kind) {
  ENT_HEADER* part = nullptr;
  // A missing slab is created shown, whatever HideType says, so the first toggle makes it appear.
  if (!CollectRoomParts(room, kind, &part, 1)) {
    const ROOM_SLAB slab{kind, 1};
    const ROOM_PARAMS& p = RoomDefaultParams();
    AddRoomSlab(room, &slab, kind == RK_FLOOR ? &p.floor_looks : &p.ceiling_looks);
    return 1;
  }
  ROOM_SLAB slab{};
  if (RoomSlabRead(part, &slab)) {
    slab.shown = slab.shown ? 0 : 1;
    RoomSlabWrite(part, &slab);
  }
  return 1;
}

}  // namespace

int ToggleFloor(ENT_HEADER* room) { return toggle_slab(room, RK_FLOOR); }
int ToggleCeiling(ENT_HEADER* room) { return toggle_slab(room, RK_CEILING); }

// Gives 3 with a room in *out, 2 for an unknown shape and 0 on failure. Shape 1 is a quadrilateral
// of four sides and the diagonal from p[1] to p[3]. p[0] and p[4] both stay at the origin, which
// closes the outline: five points, four walls.
int BuildStandardRoom(const ROOM_PARAMS* params, ENT_HEADER** out) {
  *out = nullptr;
  if (params->shape != 0 && params->shape != 1) return 2;
  ROOM_POINT p[5] = {};
  const double a = params->side[0], b = params->side[1], c = params->side[2], d = params->side[3];
  const double e = params->diagonal;
  const auto rectangle = [&] {
    p[1] = {a, 0, 0, 0, 0};
    p[2] = {a, b, 0, 0, 0};
    p[3] = {0, b, 0, 0, 0};
  };
  // A diagonal that can't form a triangle with sides a and d, or with b and c, gives the rectangle
  // a by b instead.
  if (params->shape == 0 || d + a < e || c + b < e || e < std::max(std::fabs(b - c), std::fabs(a - d))) {
    rectangle();
  } else {
    // Law of cosines: cos_a is the angle at p[0], cos_b and cos_c the two angles at p[1] on either
    // side of the diagonal. Sides 4, 3, 4, 3 with diagonal 5 give 0, 0.8 and 0.6.
    const double cos_a = (a * a + d * d - e * e) / (2 * a * d);
    const double cos_b = (e * e + a * a - d * d) / (2 * e * a);
    const double cos_c = (b * b + e * e - c * c) / (2 * e * b);
    // A zero side can make a cosine NaN, which passes every "< 0" test, so finiteness is checked
    // separately.
    if (1 - cos_a * cos_a < 0 || 1 - cos_b * cos_b < 0 || 1 - cos_c * cos_c < 0 || !std::isfinite(cos_a) ||
        !std::isfinite(cos_b) || !std::isfinite(cos_c)) {
      plat::ui().message_box(plat::ui().main_window(), txt_res_field(29105, 1), txt_load(6063),
                             plat::MB_OK | plat::MB_ICONERROR);
      return 0;
    }
    const double sin_a = std::sqrt(1 - cos_a * cos_a), sin_b = std::sqrt(1 - cos_b * cos_b),
                 sin_c = std::sqrt(1 - cos_c * cos_c);
    p[3] = {d * cos_a, d * sin_a, 0, 0, 0};
    p[1] = {a, 0, 0, 0, 0};
    // The bracketed terms are the cosine and sine of the whole angle at p[1]. In the 4, 3, 4, 3, 5
    // example they are 0 and 1, which puts p[2] at (4, 3).
    p[2] = {a - b * (cos_c * cos_b - sin_c * sin_b), b * (cos_c * sin_b + sin_c * cos_b), 0, 0, 0};
  }
  // One bit for each wall in outline order: HideType 5 hides the first and third.
  const int flags[4] = {params->HideType & 1, params->HideType & 2, params->HideType & 4, params->HideType & 8};
  ParamSet local;
  // A copy is used because AddWallsFromPoints writes Hidden into the template it is given.
  ParamSetCopy(&local, &furn_wall_template());
  ENT_HEADER* room = RoomNew();
  if (!room) return 0;
  D_POINT lo, hi;
  if (!AddWallsFromPoints(room, &local, p, flags, 5) || !obj_extents(room, &lo, &hi)) {
    obj_destroy(room, nullptr);
    return 0;
  }
  ent_data_as<ROOM_DATA>(room)->box[0] = lo;
  ent_data_as<ROOM_DATA>(room)->box[1] = hi;
  *out = room;
  return 3;
}

// Changes Hidden in the caller's template and rebuilds the room after each wall. On a failure the
// walls already added stay, so the caller must dispose of the room, as BuildStandardRoom does.
int AddWallsFromPoints(ENT_HEADER* room, ParamSet* wall_template, const ROOM_POINT* points, const int* flags,
                       int count) {
  // The point and edge arrays grow as needed: no count is refused.
  const auto at = [&](int i) { return D_POINT{points[i].x, points[i].y, points[i].z}; };
  for (int i = 0; i + 1 < count; ++i) {
    wall_template->Hidden = flags[i] != 0 ? 1 : 0;
    const D_POINT first = at(i), next = at(i + 1);
    // The mark on the last point is ignored, as an arc needs a point after it. With four points
    // and the second marked, the result is an arc through points 1, 2 and 3 and a straight wall
    // from 3 to 4. The arc takes its hidden flag from its first point.
    if ((points[i + 1].flags & 2) && i + 2 < count) {
      // An arc wall from point i through i + 1 to i + 2 takes both steps.
      const D_POINT last = at(i + 2);
      if (!AddWallToRoom(room, wall_template, &first, &next, &last)) return 0;
      ++i;
      continue;
    }
    if (!AddWallToRoom(room, wall_template, &first, nullptr, &next)) return 0;
  }
  return 1;
}

namespace {

// Found afresh on every question: a room kept from an earlier one may have
// been replaced or deleted since.
ENT_HEADER* current_room_answer() {
  FindCurrentRoom();
  return CurrentRoom();
}
int room_part_band(const ENT_HEADER* object) { return PieceBand(const_cast<ENT_HEADER*>(object), nullptr, 0); }

}  // namespace

void room_install() {
  furn_later_slots.room_type_register = &RoomTypeRegister;
  furn_later_slots.room_type_operations = &RoomTypeOperations;
  furn_neighbours.current_room = &current_room_answer;
  furn_neighbours.room_part_class = &room_part_band;
}

// Clears the same four pointers room_install sets; a pointer added there must be cleared here too.
void room_uninstall() {
  furn_later_slots.room_type_register = nullptr;
  furn_later_slots.room_type_operations = nullptr;
  furn_neighbours.current_room = nullptr;
  furn_neighbours.room_part_class = nullptr;
}

namespace {

// The standard-room dialog on the record: 1 OK, 0 cancelled. Without the
// dialog the values stand as they are.
int run_room_dialog(ROOM_PARAMS* params) {
  return room_seams.standard_room_dialog ? room_seams.standard_room_dialog(params) == 3 : 1;
}

int build_from(const ROOM_PARAMS* params, ENT_HEADER** out) {
  // The shared wall template has to be set first, because BuildStandardRoom copies it. It stays
  // changed even when the build fails.
  ParamSetFromRoomParams(&furn_wall_template(), params);
  return BuildStandardRoom(params, out) == 3 && *out ? 3 : 0;
}

}  // namespace

int CreateStandardRoom(ENT_HEADER* current, ENT_HEADER** out) {
  *out = nullptr;
  if (current) {
    // Another room replaces the current one only when asked for.
    static const std::int32_t options[] = {17105, 17106, IDLIST_END};
    const int r = req_ask(nullptr, options, txt_res_field(28704, 0), 132192);
    // Finishing the request, an empty answer or keyword 17105 goes on; anything else, 17106
    // included, keeps the current room.
    if (r != REQ_DONE && r != REQ_EMPTY && !(r == REQ_KEYWORD && inp_answer.chosen_id == 17105)) return 0;
  }
  static const std::int32_t keywords[] = {17352, IDLIST_END};
  const int r = req_ask(keywords, nullptr, txt_res_field(28704, 1), 1312);
  ROOM_PARAMS& params = RoomModuleParams();
  // Finishing or an empty answer opens the dialog, while the keyword builds at once from the
  // stored values. The dialog edits the module's own record, so its values are there for the next
  // room.
  if (r == REQ_DONE || r == REQ_EMPTY) {
    if (!run_room_dialog(&params)) return 0;
  } else if (r != REQ_KEYWORD) {
    return 0;
  }
  return build_from(&params, out);
}

// The dialog works on a local record, so the module's room values stay as they are, though
// build_from still updates the shared wall template.
int EditStandardRoom(ENT_HEADER** out) {
  *out = nullptr;
  ROOM_PARAMS local;
  RoomParamsInit(&local, 1);
  return run_room_dialog(&local) ? build_from(&local, out) : 0;
}

// Only asks and deletes nothing; 3 means there is a room and the answer was yes.
int ConfirmRoomDelete(ENT_HEADER* room) {
  int yes = 1;
  const int r = req_ask_yes_no(&yes, txt_res_field(28704, 0), 0, 0, 0, nullptr, 0);
  return room && r == 3 && yes ? 3 : 0;
}

namespace {

// The root finder receives just the object, so the room reaches it through this variable, which is
// set only while a pick runs.
ENT_HEADER* g_surface_room = nullptr;

// The surface filter, limited to the parts of the room being picked in.
ENT_HEADER* room_surface_root(ENT_HEADER* object) {
  ENT_HEADER* surface = RoomSurfacePickFilter(object);
  // Climbs the owners from the surface until one is directly in the room. The surface itself is
  // returned, not the member it was reached through.
  for (ENT_HEADER* e = surface; e; e = e->owner)
    if (e->owner == g_surface_room) return surface;
  return nullptr;
}

}  // namespace

int PickRoomSurface(ENT_HEADER* room, const char* prompt, ENT_HEADER** out) {
  *out = nullptr;
  if (!IsRoomObject(room)) return 0;
  SEL_REQ_SAVE saved;
  sel_request_save(&saved);
  sel_reset_request();
  // Set after the reset, which would otherwise clear it. The saved request must be restored on
  // every way out below, or later picks would stay limited to this room.
  sel_req.root_finder = &room_surface_root;
  g_surface_room = room;
  const int r = inp_pick_object_ex(0, prompt, nullptr, out);
  g_surface_room = nullptr;
  sel_request_restore(&saved);
  return r;
}

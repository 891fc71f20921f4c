/*
 * Runs the interactive room commands as one frame around exchangeable handlers. A command passes
 * its table of keywords and handlers to run_frame, which finds the current room, asks for the
 * element, calls the chosen handler and swaps the result in through one undo step. A handler hands
 * back a separate room in *out, which the frame then adds to the scene or destroys. The exported
 * step functions change such a copy without picking anything. The defaults command stands apart:
 * it works on the module's parameters and the wall template.
 */
#include "furniture/room/commands/room_commands.h"

#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "furniture/frame/neighbours.h"
#include "furniture/room/commands/room_command_seams.h"
#include "furniture/room/commands/room_moves.h"
#include "furniture/room/commands/room_openings.h"
#include "furniture/room/commands/room_parts.h"
#include "furniture/room/commands/wall_chain.h"
#include "furniture/room/dialogs/room_dialogs.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "furniture/room/room_plan.h"
#include "furniture/room/wall_body.h"
#include "furniture/room/wall_record.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_req.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/blocks/selection.h"
#include "scene/undo/undo.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

namespace {

using Handler = int (*)(ENT_HEADER* room, ENT_HEADER** out);
// Pairs a keyword with the handler it starts. The tables outlive the request, so run_frame can
// keep a pointer to the chosen entry.
struct Option {
  std::int32_t keyword;
  Handler handler;
};

enum : std::int32_t {
  kRoom = 28526,
  kStdRoom = 28527,
  kWall = 28528,
  kDoor = 28529,
  kWindow = 28530,
  kBay = 28531,
  kLug = 28532,
  kNode = 28534,
  kFloor = 28536,
  kCeiling = 28537,
  kFree = 28577,
};
constexpr int kElementPrompt = 28721;
constexpr int kWallPrompt = 28708;

// What another unit builds later: the message that the feature is missing.
int not_available(ENT_HEADER*, ENT_HEADER**) {
  msg_show(5367, nullptr, 0);
  return 0;
}


// 1 when the room or one of its parts lies on a flagged layer.
bool on_flagged_layer(ENT_HEADER* object) {
  // Without the seam no layer counts as flagged. Otherwise the object is tested first and then its
  // members, recursively, until one is found.
  if (!model_seams.ent_on_flagged_layer) return false;
  if (model_seams.ent_on_flagged_layer(object, 1)) return true;
  const ENT_LIST* members = omod_member_list(object);
  for (ENT_HEADER* e = members ? members->first : nullptr; e; e = e->links[0].next)
    if (on_flagged_layer(e)) return true;
  return false;
}


}  // namespace

namespace {

// ---- Handlers ----

int create_standard_room(ENT_HEADER* room, ENT_HEADER** out) { return CreateStandardRoom(room, out); }
int edit_standard_room(ENT_HEADER*, ENT_HEADER** out) { return EditStandardRoom(out); }

// The room goes: nothing takes its place.
int delete_room(ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  // An answer of 3 together with the empty *out makes run_frame delete the room and add nothing.
  return ConfirmRoomDelete(room);
}

// Picks walls in the scene's room but deletes them from a copy, carrying them over by wall number
// because the picked objects belong to the original.
int delete_walls(ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  if (!room) return 0;
  SEL_REQ_SAVE saved;
  // The pick below resets the selection request, so the one in force is saved here and restored as
  // soon as the pick ends.
  sel_request_save(&saved);
  BeginRoomPartPick(room, RK_WALL);
  const int r = sel_select_objects(0, nullptr, nullptr, txt_load(kWallPrompt), 0);
  EndRoomPartPick();
  sel_request_restore(&saved);
  std::vector<std::int32_t> numbers;
  // The selection is chained through links[1], while member lists use links[0]. The numbers must
  // be read before sel_empty clears the selection.
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) numbers.push_back(RoomWallNumber(e));
  if (r == REQ_DONE && numbers.empty()) {
    *out = RoomCopy(room);  // nothing chosen: the room stays as it is
    return *out ? 3 : 0;
  }
  if (r != 3 && r != REQ_DONE) return 0;
  if (on_flagged_layer(room)) {
    msg_show(12678, nullptr, 0);
    sel_empty();
    return 0;
  }
  sel_empty();
  ENT_HEADER* copy = RoomCopy(room);
  if (!copy) return 0;
  // A failure may come after some walls are already gone, so the half-changed copy is destroyed
  // and not handed out.
  if (DeleteRoomWalls(copy, numbers) != 3) {
    obj_destroy(copy, nullptr);
    return 0;
  }
  *out = copy;
  return 3;
}

int toggle_wall(ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  if (!room) return 0;
  std::int32_t number = 0;
  const int r = RoomPickWall(room, &number);
  // Both 3 and REQ_OBJECT mean that a wall was picked; any other answer goes back to the frame
  // unchanged.
  if (r != 3 && r != REQ_OBJECT) return r;
  ENT_HEADER* copy = RoomCopy(room);
  if (!copy || ToggleRoomWall(copy, number) != 3) {
    obj_destroy(copy, nullptr);
    return 0;
  }
  *out = copy;
  return 3;
}

int toggle_slab(ENT_HEADER* room, ENT_HEADER** out, int kind) {
  *out = nullptr;
  ENT_HEADER* copy = RoomCopy(room);
  if (!copy || ToggleRoomSlab(copy, kind) != 3) {
    obj_destroy(copy, nullptr);
    return 0;
  }
  *out = copy;
  return 3;
}
int toggle_floor(ENT_HEADER* room, ENT_HEADER** out) { return toggle_slab(room, out, RK_FLOOR); }
int toggle_ceiling(ENT_HEADER* room, ENT_HEADER** out) { return toggle_slab(room, out, RK_CEILING); }

int edit_wall(ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  if (!room) return 0;
  std::int32_t number = 0;
  const int r = RoomPickWall(room, &number);
  // Ending the pick without a wall counts as success: an unchanged copy takes the room's place.
  if (r == REQ_DONE) {
    *out = RoomCopy(room);
    return *out ? 3 : 0;
  }
  if (r != 3 && r != REQ_OBJECT) return 0;
  ENT_HEADER* copy = RoomCopy(room);
  if (!copy) return 0;
  const int done = EditRoomWall(copy, number);
  if (done != 3) {
    obj_destroy(copy, nullptr);
    return done;
  }
  *out = copy;
  return 3;
}

// The looks of the face of a wall, floor or ceiling that the pick hit.
int face_looks(ENT_HEADER* room, ENT_HEADER** out) {
  *out = nullptr;
  ENT_HEADER* part = nullptr;
  const int r = PickRoomSurface(room, txt_load(kElementPrompt), &part);
  if (r == REQ_DONE) {
    *out = RoomCopy(room);
    return *out ? 3 : 0;
  }
  // Nothing was hit, but the copy is still handed out with the request's answer. If that answer is
  // 2, run_frame takes the step for 7014; other answers but 3 make it destroy the copy.
  if (!part) {
    *out = RoomCopy(room);
    return r;
  }
  const D_POINT point{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  // The face code is worked out on the part that was hit, so this has to come before a wall piece
  // is exchanged for the wall that owns it.
  const int face = SurfaceFaceCode(room, part, &point);
  if (RoomPartKind(part) == RK_WALL_PIECE && part->owner) part = part->owner;
  if (!room_command_seams.run_material_textures || !room_command_seams.run_material_textures(part, face, 13938))
    return 0;
  // The copy is made only after the seam has run on the scene's own part, so that it is taken from
  // the room with the changed looks.
  ENT_HEADER* copy = RoomCopy(room);
  if (!copy) return 0;
  RebuildRoom(copy);
  RoomRefreshExtents(copy);
  *out = copy;
  return 3;
}

// The kind is a template argument because a Handler takes only the room and the result; each kind
// thus gets a plain function that fits the option tables.
template <int Kind>
int create_opening(ENT_HEADER* room, ENT_HEADER** out) {
  return CreateOpening(Kind, room, out);
}
template <int Kind>
int remove_opening(ENT_HEADER* room, ENT_HEADER** out) {
  return RemoveOpening(Kind, room, out);
}
template <int Kind>
int edit_opening(ENT_HEADER* room, ENT_HEADER** out) {
  return EditOpening(Kind, room, out);
}
template <int Kind>
int move_opening(ENT_HEADER* room, ENT_HEADER** out) {
  if (!room_command_seams.move_wall_opening) return not_available(room, out);
  return room_command_seams.move_wall_opening(room, out, Kind);
}

// ---- The frame ----

int ask_element(const Option* options, int count, const Option** chosen) {
  std::vector<std::int32_t> keywords;
  for (int i = 0; i < count; ++i) keywords.push_back(options[i].keyword);
  // The request reads the keywords up to IDLIST_END, so the end mark has to come last.
  keywords.push_back(IDLIST_END);
  const int r = req_ask(keywords.data(), nullptr, txt_load(kElementPrompt), REQ_F_KEYWORD);
  *chosen = nullptr;
  if (r != REQ_KEYWORD) return r;
  for (int i = 0; i < count; ++i)
    if (options[i].keyword == inp_answer.chosen_id) *chosen = &options[i];
  // A keyword outside the table gives 0 with *chosen still null, which run_frame treats as nothing
  // chosen.
  return *chosen ? r : 0;
}

// The room swapped for the handler's result in one undo step.
void swap_in(std::int32_t command, ENT_HEADER* current, ENT_HEADER* result) {
  undo_begin_step(command);
  // Either side may be missing: without a current room the step only adds, without a result it
  // only deletes.
  if (current) obj_delete_from_scene(current);
  if (result) {
    obj_add_to_scene(result);
    obj_set_modified(result);
    undo_note_added(result);
  }
  undo_commit_step();
}

int run_frame(std::int32_t command, const Option* options, int count) {
  FindCurrentRoom();
  ENT_HEADER* room = CurrentRoom();
  // Editing and looks need an existing room. The other commands go on without one, so their
  // handlers can be called with a null room.
  if (!room && (command == 7015 || command == 7014)) return 0;
  const Option* chosen = nullptr;
  const int asked = ask_element(options, count, &chosen);
  if (!chosen) return asked;
  ENT_HEADER* result = nullptr;
  const int r = chosen->handler(room, &result);
  // The looks take a step also when the pick ended without a change, a wall
  // chain ended by another command with what it built; a handler ended
  // without a room to give (an opening's prompt ended) leaves the room.
  const bool done = r == 3 || ((command == 7011 || command == 7014) && r == 2 && (result || !room));
  // For 7011 with answer 2, a result is swapped in. The same answer without a result leaves an
  // existing room in place, since swapping would delete it.
  if (done) {
    swap_in(command, room, result);
  } else if (result) {
    // A result that is not swapped in has no other owner here, so it is destroyed.
    obj_destroy(result, nullptr);
  }
  // The swap may have removed the room found at the start, so the current room is looked up again
  // before returning.
  FindCurrentRoom();
  // Answer 2 without a step is returned as 2 by 7011 but as 0 by the others. When the step was
  // taken, 7014 turns a 2 into 3.
  if (!done && command != 7011) return 0;
  return command == 7014 ? 3 : r;
}

}  // namespace

int DeleteRoomWalls(ENT_HEADER* copy, const std::vector<std::int32_t>& wall_numbers) {
  // The layer check runs before the first deletion, so a refusal leaves the copy untouched.
  if (on_flagged_layer(copy)) {
    msg_show(12678, nullptr, 0);
    return 0;
  }
  for (std::int32_t number : wall_numbers) {
    ENT_HEADER* wall = FindWallByNumber(copy, number);
    if (!wall) return 0;
    // The answer is the edges left, so the last wall gives 0 as well.
    const int before = RoomEdgeCount(copy);
    DeleteWallFromRoom(wall, copy);
    // Success is judged by the edge count falling by exactly one, for example from 4 to 3. On
    // failure the copy may already lack earlier walls and is not rebuilt, so the caller must
    // discard it.
    if (RoomEdgeCount(copy) != before - 1) return 0;
  }
  RebuildRoom(copy);
  RoomRefreshExtents(copy);
  return 3;
}

int EditRoomWall(ENT_HEADER* copy, std::int32_t wall_number) {
  ENT_HEADER* wall = FindWallByNumber(copy, wall_number);
  int edge = 0, first = 0, second = 0;
  D_POINT points[3];
  if (!wall || !FindEdgeByWallNo(copy, wall_number, &edge, &first, &second, points)) return 0;
  ParamSet record;
  ParamSetFromWallWithLooks(wall, &record);
  // The dialog overwrites the record, so the old side and thickness are kept for refitting the
  // openings to the new values.
  const std::int16_t side = record.SidePlace;
  const double thickness = record.Thickness;
  const int r = WallDialog(&record);
  if (r != 3) return r;
  ParamSetRefitOpenings(&record, side, thickness);
  // The new wall is built before the old one is destroyed, so a failed build leaves the copy as it
  // was.
  ENT_HEADER* made = BuildWallFromEdge(copy, &record, edge);
  if (!made) return 0;
  ENT_LIST* members = RoomMembers(copy);
  obj_destroy(wall, members);
  // The new wall is joined to the room by hand: its owner is set and it goes to the front of the
  // member list before the rebuild.
  made->owner = copy;
  lst_prepend_in_slot(0, members, made);
  RebuildRoom(copy);
  RoomRefreshExtents(copy);
  return 3;
}

int ToggleRoomWall(ENT_HEADER* copy, std::int32_t wall_number) {
  ENT_HEADER* wall = FindWallByNumber(copy, wall_number);
  if (!wall || !ToggleWallHidden(wall, copy)) return 0;
  RebuildRoom(copy);
  RoomRefreshExtents(copy);
  return 3;
}

int ToggleRoomSlab(ENT_HEADER* copy, int kind) {
  // Only RK_FLOOR selects the floor; any other kind toggles the ceiling.
  if (!(kind == RK_FLOOR ? ToggleFloor(copy) : ToggleCeiling(copy))) return 0;
  RebuildRoom(copy);
  RoomRefreshExtents(copy);
  return 3;
}

// The count passed to run_frame must equal the length of the table, here and in the commands
// below; a larger one would read past its end.
int ObCreateCommand() {
  static const Option options[] = {{kStdRoom, &create_standard_room},     {kWall, &WallChainCreate},
                                   {kDoor, &create_opening<RK_DOOR>},     {kWindow, &create_opening<RK_WINDOW>},
                                   {kBay, &create_opening<RK_BAY>},       {kLug, &create_opening<RK_LUG>}};
  return run_frame(7011, options, 6);
}

int ObDeleteCommand() {
  static const Option options[] = {{kRoom, &delete_room},
                                   {kWall, &delete_walls},
                                   {kDoor, &remove_opening<RK_DOOR>},
                                   {kWindow, &remove_opening<RK_WINDOW>},
                                   {kBay, &remove_opening<RK_BAY>},
                                   {kLug, &remove_opening<RK_LUG>}};
  return run_frame(7012, options, 6);
}

int ObMoveCommand() {
  static const Option options[] = {{kWall, &MoveWallParallel}, {kNode, &MoveWallEnd},   {kFree, &DragPlanElement},
                                   {kDoor, &move_opening<RK_DOOR>},  {kWindow, &move_opening<RK_WINDOW>},
                                   {kBay, &move_opening<RK_BAY>},    {kLug, &move_opening<RK_LUG>}};
  return run_frame(7013, options, 7);
}

int ObEditCommand() {
  static const Option options[] = {{kRoom, &edit_standard_room},      {kWall, &edit_wall},
                                   {kDoor, &edit_opening<RK_DOOR>},     {kWindow, &edit_opening<RK_WINDOW>},
                                   {kBay, &edit_opening<RK_BAY>},       {kLug, &edit_opening<RK_LUG>}};
  return run_frame(7015, options, 6);
}

int ObRenderingCommand() {
  static const Option options[] = {{kRoom, &face_looks}};
  return run_frame(7014, options, 1);
}

int ObToggleCommand() {
  static const Option options[] = {{kWall, &toggle_wall}, {kFloor, &toggle_floor}, {kCeiling, &toggle_ceiling}};
  return run_frame(7017, options, 3);
}

// The dialog edits a copy, and the module's parameters change only on a nonzero answer. The wall
// template is then derived from the new parameters, so the two stay in step. No undo step is
// taken.
int ObDefaultCommand() {
  ROOM_PARAMS& module = RoomModuleParams();
  ROOM_PARAMS copy;
  RoomParamsCopy(&copy, &module);
  const int r = RoomDefaultsDialog(&copy);
  if (r) {
    RoomParamsCopy(&module, &copy);
    ParamSetFromRoomParams(&furn_wall_template(), &module);
  }
  return r;
}

namespace {

// Unknown numbers answer 0, the same value as a failed or cancelled command.
int room_command_by_number(std::int32_t number) {
  switch (number) {
    case 7011: return ObCreateCommand();
    case 7012: return ObDeleteCommand();
    case 7013: return ObMoveCommand();
    case 7014: return ObRenderingCommand();
    case 7015: return ObEditCommand();
    case 7016: return ObDefaultCommand();
    case 7017: return ObToggleCommand();
    default: return 0;
  }
}

}  // namespace

void room_commands_install() { furn_neighbours.room_command = &room_command_by_number; }
void room_commands_uninstall() { furn_neighbours.room_command = nullptr; }

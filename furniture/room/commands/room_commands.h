// The room commands of the module's command table: ObCreate (7011),
// ObDelete (7012), ObMove (7013), ObRendering (7014), ObEdit (7015),
// ObDefault (7016) and ObToggle (7017). Each (but ObDefault) asks for the
// element with its keywords ("stRoom", "Room", "wall", "door", "window",
// "bay", "lug", "node", "free", "floor", "ceiling"), lets the element's
// handler change a copy of the scene's room (or make a new one), and swaps
// the result in for the room within one undo step coded with the command
// number. A handler that fails destroys its copy; the scene stays as it was.
//
// Handlers answer 3 done, 2 ended by another command, 0 failed or
// cancelled, or the request's result passed through.
#pragma once

#include <cstdint>
#include <vector>

struct ENT_HEADER;

// Fills the neighbours' room_command with these commands; empties it again.
void room_commands_install();
void room_commands_uninstall();

int ObCreateCommand();
int ObDeleteCommand();
int ObMoveCommand();
int ObRenderingCommand();
int ObEditCommand();
int ObDefaultCommand();
int ObToggleCommand();

// The pick of one kind of room part: the selection request reset, the
// search limited to the room's parts, the element filter of the kind.
void BeginRoomPartPick(ENT_HEADER* room, int kind);

// The steps of the handlers on the room's copy, apart from their picks:
// the walls of the numbers deleted, then the room rebuilt (3; 0 when a
// wall cannot be deleted or the room lies on a flagged layer, message
// 12678); a wall's Hidden flipped, the floor or the ceiling shown or hidden
// (made when missing), each followed by the rebuild (3, or 0).
int DeleteRoomWalls(ENT_HEADER* copy, const std::vector<std::int32_t>& wall_numbers);
int ToggleRoomWall(ENT_HEADER* copy, std::int32_t wall_number);
// The wall of the number through "SET_WALL": on OK its openings refitted,
// the wall built again first among the room's parts and the room rebuilt
// (3); else the dialog's result, the copy unchanged.
int EditRoomWall(ENT_HEADER* copy, std::int32_t wall_number);
int ToggleRoomSlab(ENT_HEADER* copy, int kind);

// What the room commands and built-ins ask of code that comes later; each
// entry filled by its owner at start-up, each empty one as its line says.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ENT_HEADER;

struct ROOM_COMMAND_SEAMS {
  // The material organiser on a wall, floor or ceiling, opened at the face
  // code, titled with the text: nonzero when the looks changed. Empty: 0
  // (the command makes no step).
  int (*run_material_textures)(ENT_HEADER* part, int face, int title);
  // Moves an opening of the kind (106, 103, 109, 111) along its wall or to
  // another wall of a copy of the room: 3 with the copy in *out. Empty:
  // message 5367 and 0.
  int (*move_wall_opening)(ENT_HEADER* room, ENT_HEADER** out, int kind);
};
extern ROOM_COMMAND_SEAMS room_command_seams;

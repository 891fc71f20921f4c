// What the room defaults ask of code that comes later; each entry filled by
// its owner at start-up, each empty one as its line says.
#pragma once

#include <cstdint>

struct ENT_HEADER;
struct MAPSET;
struct WALL_OPENING;
struct ROOM_PARAMS;

struct ROOM_SEAMS {
  // The material library manager takes one library path of the stored list.
  // Empty: the list is read and dropped.
  void (*mat_lib_manager_add)(const char* path);
  // The element commands are told that the long-element defaults of a new
  // record stand (their templates take them). Empty: nobody is told.
  void (*long_defaults_changed)();
  // The prototype libraries: the model of a window or door loaded from its
  // kind's library with the opening's prototype text (the loader keeps its
  // current library and preview as they were); the current library's path;
  // whether a library is the current one or one of the history (which then
  // becomes current). Empty: openings have no second body and no prototype
  // text, and no library is known.
  ENT_HEADER* (*opening_model)(const WALL_OPENING* opening, const char* library, int mode);
  const char* (*proto_current_library)();
  int (*proto_library_known)(const char* path);
  // The standard-room dialog on a record: 3 OK (the record changed), 0
  // cancelled. Empty: the record's values stand, as after OK.
  int (*standard_room_dialog)(ROOM_PARAMS* params);
  // The looks buttons of the room dialogs with their organiser flag set: the
  // material organiser's mapper dialog on the count mapping sets (title
  // text, kind 3 for a room's walls, floor and ceiling, 1 for a wall);
  // nonzero when they changed. Empty: the looks stay.
  int (*run_material_mappers)(int title, int kind, MAPSET* const* sets, int count);
  // The prototype picker on an opening: the library path (256 bytes), the
  // prototype id and its info text (owned, VMalloc) in and out; 3 when one
  // was chosen. The current prototype library stays what it was. Empty:
  // message 5367, nothing chosen.
  int (*proto_picker)(char* library, std::int32_t* id, char** info);
};
extern ROOM_SEAMS room_seams;

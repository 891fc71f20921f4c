// What the room defaults ask of code that comes later; each entry filled by
// its owner at start-up, each empty one as its line says.
#pragma once

#include <cstdint>

struct ENT_HEADER;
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
};
extern ROOM_SEAMS room_seams;

// What the room defaults ask of code that comes later; each entry filled by
// its owner at start-up, each empty one as its line says.
#pragma once

struct ROOM_SEAMS {
  // The material library manager takes one library path of the stored list.
  // Empty: the list is read and dropped.
  void (*mat_lib_manager_add)(const char* path);
};
extern ROOM_SEAMS room_seams;

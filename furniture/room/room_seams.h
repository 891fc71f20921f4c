// What the room defaults ask of code that comes later; each entry filled by
// its owner at start-up, each empty one as its line says.
#pragma once

struct ROOM_SEAMS {
  // The material library manager takes one library path of the stored list.
  // Empty: the list is read and dropped.
  void (*mat_lib_manager_add)(const char* path);
  // The element code builds long-element description n from the LLDefs row
  // (configuration record layout) and writes it back into a row; then it is
  // told the defaults changed. Empty: no descriptions, the rows travel as read.
  void (*elem_desc_from_row)(int type, const unsigned char* row);
  void (*elem_desc_to_row)(int type, unsigned char* row);
  void (*long_defaults_changed)();
};
extern ROOM_SEAMS room_seams;

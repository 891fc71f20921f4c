// What the catalogue back ends ask of the code that comes later (the panels,
// the room defaults, the furniture browser): filled by it when it arrives;
// each empty entry as its line says.
#pragma once

#include <cstdint>

// One entry of the panel collection's item list.
struct CAT_PANEL_ENTRY {
  std::int32_t key;
  const char* name;
};

struct CATALOGUE_SEAMS {
  // The fixing tables (the panels code): 1 loaded or none there, 0 after a
  // reported failure. Empty: nothing loaded / nothing freed.
  int (*furn_load_fixing_tables)() = nullptr;
  void (*furn_free_fixing_tables)() = nullptr;
  // The room-defaults record from / into the defaults tables (the room
  // defaults' code); empty: nothing is read or written, the slot answers 1.
  int (*furn_room_config_db_load)(void* record) = nullptr;
  int (*furn_room_config_db_save)(void* record) = nullptr;
  // The furniture browser (title text 29115): the ten integers of its result;
  // 1 picked, 0 cancelled. Empty: cancelled.
  int (*furn_show_furniture_browser)(std::int32_t result[10]) = nullptr;
  // Prototype libraries named by the setting texts: the check (it reports
  // its own messages) and the registration of a library path. Empty: every
  // library passes and nothing is registered.
  int (*proto_library_check)(const char* path) = nullptr;
  void (*proto_library_register)(const char* path) = nullptr;
  // The material tree: 1 it has a library of that name, 0 it has none, -1
  // there is no tree. Empty: no tree, no message.
  int (*material_tree_has_library)(const char* name) = nullptr;
  // Resets the parametric-object macro state when the catalogue opens. Empty: nothing.
  void (*reset_macro_state)() = nullptr;
  // The module folder of the room information and view tables (UTF-8, with
  // its separator). Empty: the program folder.
  const char* (*module_path)() = nullptr;
  // Whether a painter id is one of the module's painter parameter sets. Empty:
  // none is; colours take painter 1009.
  int (*painter_known)(int painter) = nullptr;
  // The panel collection's item list (count out). Empty: no collection.
  const CAT_PANEL_ENTRY* (*panel_list)(std::int32_t* count) = nullptr;
  // The serving back end's group chooser: code 1 lets the user choose a group
  // of the list kind (0 long elements, 1 materials, 2 bands, 4 colours) from
  // the given one, 1 with the chosen group in out; code 2 releases a group.
  // Empty: there is no chooser (0).
  int (*group_request)(int list_kind, int code, int group, int* out) = nullptr;
};
extern CATALOGUE_SEAMS catalogue_seams;

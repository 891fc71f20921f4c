// What the module's frame needs from the room, panel, element and smart-adding
// code that comes later: one table of routines they fill when they arrive.
// An empty entry means "nothing there": no current room, no prefix, no panel
// rebuilt, nothing to free or refresh.
#pragma once

#include <cstdint>

struct ENT_HEADER;

struct FURN_NEIGHBOURS {
  // The Room object of the current room context, or null.
  ENT_HEADER* (*current_room)();
  // The twelve position letters of the current room context: place type 1,
  // place type 0, then long-element kinds 0..9.
  const char* (*position_letters)();
  // The room commands 7011..7017 by number: the command's result. Empty:
  // message 5367 and 0.
  int (*room_command)(std::int32_t number);
  // The class of a kind-102 member of a wall (0: none, 1.. a text item).
  int (*room_part_class)(const ENT_HEADER* object);
  // Whether the object carries a packed element description of kind 61 / 62.
  int (*is_blob61)(const ENT_HEADER* object);
  int (*is_blob62)(const ENT_HEADER* object);
  // For a parametric object of identifier 7777 and kind 7 its first linked
  // object, else null.
  ENT_HEADER* (*parametric_first_link)(const ENT_HEADER* object);

  // The group-building operation's member adjustment (groups of kind 403/404).
  void (*group_members)(ENT_HEADER* group, ENT_HEADER* first);
  // Smart adding: its state made anew; its data freed.
  void (*smart_init)();
  void (*smart_free)();
  // Called by the object-creation hook for each new object: while automatic
  // numbering is on, a furniture object gets the next Position of its
  // category and a new UnicID.
  void (*auto_number)(ENT_HEADER* object);
  // An inserted furniture object's position numbers by object type and
  // long-element kind.
  void (*write_position_numbers)(ENT_HEADER* object);
  // The current furniture-object context cleared; found again in the scene.
  void (*furniture_context_clear)();
  void (*furniture_context_refresh)();
  // Makes the UnicID values of the objects from `first` on unique (null: all).
  void (*ensure_unique_ids)(ENT_HEADER* first);
  // The largest UnicID the scene's objects (and the members of furniture items) hold; 0 none.
  std::int32_t (*largest_unic_id)();
  // Frees the fixing tables (keep_holes: the hole lists stay); the whole array.
  void (*free_fixing_tables)(int keep_holes);
  void (*free_fixing_array)();
  // 1 once the fixing tables are loaded.
  int (*fixing_tables_loaded)();
  // The furniture dialogs of the menu commands 28481 and 28489: the
  // dialog's result. Empty: message 5367.
  int (*module_dialog)(std::int32_t command);
  // A loaded panel rebuilt from its element description: the new object, or
  // null when the object is not such a panel.
  ENT_HEADER* (*rebuild_panel)(ENT_HEADER* object);
  // The element-description defaults set; the current panel description freed.
  void (*elem_defaults_init)();
  void (*panel_desc_free)();
  // The catalogue registry's back-end switch; the catalogue's caches, text
  // tables and room context freed.
  int (*catalogue_backend)();
  void (*catalogue_free)();
  // The in-memory catalogue's long elements: whether an id is one of the
  // kind, and the kind's default (0 none).
  int (*long_is_of_kind)(std::int32_t id, int kind);
  std::int32_t (*long_default_of_kind)(int kind);
};
extern FURN_NEIGHBOURS furn_neighbours;

// What the furniture module puts into the core hook table, from one list.
#pragma once

#include "core/app/hooks.h"

// Module routines that later work provides: filled by their owners before
// the hook table is filled; an empty one leaves its slot empty.
struct FURN_LATER_SLOTS {
  HookFn add_menu_commands, add_panels;                     // 6, 7: toolbars, menus and commands
  HookFn room_type_register, room_type_operations;          // 8, 11: the Room type
  HookFn add_kind_names, resolve_pick, filter_room, register_mappers, window_title, count_inserted;
                                                            // 10, 21, 41, 46, 47, 50: small callbacks
  HookFn print_layout, print_preview;                       // 15, 16: printing (HookViewImagesFn)
  HookFn object_block_read, param_object_query, tree_fill, param_object_built;  // 35, 49, 51, 54
  HookFn material_info, material_files_load, material_files_store;             // 43..45
  HookFn keep_log_on_fatal;                                 // 53: the module log
};
extern FURN_LATER_SLOTS furn_later_slots;

struct FURN_SLOT_ROW {
  HookSlot slot;
  HookFn routine;      // set here
  HookFn* later;       // or an entry of furn_later_slots
  const char* owner;   // who provides the routine
};
// The module's 37 slots in slot order.
const FURN_SLOT_ROW* furn_slot_rows(int* count);

// Fills the table from the list, clears slot 3 and sets group_members_hook.
void furn_fill_hooks();

// Calls of the frame into parts of the program that later work builds: one
// function pointer each, empty until its part fills it at start-up, and called
// only when set. Each says what the frame does while it is empty.
#pragma once

#include <cstdint>

// The two images of the menu-command item of a command id; 0 when there is
// none (the panel item then keeps no image).
extern int (*menucmd_item_images)(std::int32_t command, std::int16_t* image1, std::int16_t* image2);

// The command registry's neighbours: marks the menu-command items whose text
// must cancel the running command (after the command index is built); the
// sorted table of the text utilities, made by the keyword stage and freed with
// the registry; the rendering settings' preparation. Empty: nothing to mark,
// and the preparations succeed.
extern void (*menucmd_mark_cancel_items)();
extern int (*txt_table_prepare)();
extern void (*txt_table_free)();
extern int (*render_settings_prepare)();

// Interface registration's neighbours. The core's system attribute
// definitions; a named attribute definition (its handle, 0 when none is made);
// a menu-command item of a table (its handle); the state hook of the window
// kinds' commands. Empty: no system attributes, no attribute definition, no
// menu-command item (the registration is otherwise complete), no state hook.
extern void (*sys_attr_defs_register)();
extern std::int32_t (*attr_def_create)(const char* name, const char* title, int type, double value_a,
                                       double value_b, int flags, const void* default_value);
using MenuStateHookFn = int (*)(int query, std::int32_t menu_id, std::uint16_t* state, std::intptr_t a,
                                std::intptr_t b);
using MenuRoutineFn = void (*)(std::uint32_t menu_id);
extern void* (*menucmd_add_item)(std::uint32_t mask, std::int32_t menu_id, std::uint16_t key, std::uint16_t flags,
                                 std::uint16_t flags2, std::uint16_t hook_entry, MenuStateHookFn hook,
                                 const void* action, const char* status_text);
extern MenuStateHookFn window_list_state_hook;

// What the core's menu state hooks ask of the scene: its objects, its block
// definitions, whether a camera is defined, the steps of its undo history.
// Empty: none of each, as in a new scene.
struct SCENE_QUERIES {
  std::int32_t (*object_count)();
  std::int32_t (*block_count)();
  int (*camera_defined)();
  std::int32_t (*undo_step_count)();
};
extern SCENE_QUERIES scene_queries;

// The frame window's neighbours.
namespace plat {
struct UiRect;
}
struct MENU_TREE;
// The four panel areas: made with the frame (0 when one cannot be); their
// share of the client rectangle, which they take out of it; moving their
// windows; the width (areas 2, 3) or height (areas 0, 1) of one; showing or
// hiding the floating panels' frames; destroying them. Empty: the frame has
// no panel areas.
extern int (*panel_areas_create)(void* frame);
extern void (*panels_layout_client)(plat::UiRect* rect);
extern void (*panels_move_windows)();
extern int (*panel_area_size)(int area);
extern void (*panels_show_floating)(int show);
extern void (*panels_close_frames)();
// Whether a panel menu is current (the command window then takes the focus).
extern int (*panel_menu_current)();
// The window kit: the application's activation, and the views' release at the end.
extern void (*wk_activate)(int active);
extern void (*views_release)();
// Owner-drawn menus: a menu opening becomes the current one.
extern void (*menu_mark_current)(MENU_TREE* menu);
// A menu id's status text (at most size - 1 characters; 0 when none) and
// status cell 0 of the status bar.
extern int (*menucmd_status_text)(std::int32_t menu_id, char* buffer, int size);
extern void (*status_text_show)(const char* text);
// Dispatches a menu id through the menu-command tables of the current mode
// (window, id, control). Empty: the frame's own window, help and close commands
// are carried out directly and other ids do nothing.
extern void (*cmd_dispatch_menu_id)(std::uint32_t mode, void* window, std::uint32_t id, void* control);
extern std::uint32_t menucmd_current_mode;
// The recent-file and history commands; 1 when they took the id.
extern int (*recent_history_command)(std::int32_t id);
// Modeless dialogs: restore the n-th open one; destroy all; minimise (0),
// restore (1) or hide (2) all; the list dialog of the open ones.
extern void (*dlg_modeless_restore)(int position);
extern void (*dlg_destroy_modeless_all)();
extern void (*dlg_modeless_show_all)(int how);
extern void (*dlg_modeless_list)();
// The report runner's list of report parameter sets, cleared.
extern void (*report_runner_clear)();
// The print preview (mode 0 from the command word).
extern void (*print_preview_run)(int mode);
// The about dialog of a template name; 1 when it ran. Empty: a box with the
// title line and build line.
extern int (*about_dialog_run)(const char* template_name);
// The HTML help viewer: window, file, command, data; 0 when it is missing or
// failed. Empty: help does nothing.
extern int (*html_help_call)(void* window, const char* path, int command, std::intptr_t data);
// The material library manager: whether it exists, a group (its handle) and a
// material in it; loading its list of library files and saving its state.
struct MATLIB_CALLS {
  void* (*add_group)(void* parent, const char* key, const char* name);
  void (*add_material)(void* group, const char* key, const char* name, const float ambient[3],
                       const float diffuse[3], const float specular[3], float shininess, const float extra[7]);
  void (*load_file_list)();
  void (*save_state)();
};
extern MATLIB_CALLS matlib;
// What the dialog kit and the named resources hold (fonts, cursors, menus),
// freed at the end.
extern void (*dialog_kit_free)();
extern void (*named_resources_free)();

// The built-in function tables of the macro language, registered (kind 5)
// under each unit's holder as the start-up sets it. Empty: no built-ins.
extern void (*builtins_register)(std::uint8_t holder);

// The state of subsystems that later work builds, in the start-up's order:
// each slot's init allocates and clears its state, its free releases it at
// shutdown (in the shutdown's order). Empty: the subsystem keeps no state yet.
struct SUBSYSTEM_CALLS {
  void (*init)();
  void (*free)();
};
enum SubsystemSlot : int {
  SUB_MACRO_RUNTIME,       // runtime lists and control buffers of the macro interpreter
  SUB_DRAFTING,            // the drafting data record
  SUB_CONSTRUCTION_TOOLS,
  SUB_DIALOGS,             // dialogs built from records
  SUB_WINDOW_KIT,
  SUB_GEOMETRY,
  SUB_CONSTRUCTION_LISTS,
  SUB_RENDERING,           // rendering settings
  SUB_SCENE_MODEL,         // drawing state, object lists, views, the scene information record
  SUB_SOLID_MODELLING,
  SUB_PROTOTYPES,
  SUB_OBJECT_TYPES,
  SUB_WINDOW_CONFIG,
  SUB_TOBJ_ENGINE,         // the parametric-object engine's state block
  SUB_INTERACTIVE_INPUT,   // released after the subsystems
  SUB_REPORT_RUNNER,       // the module's list of report parameter sets
  SUB_COUNT,
};
extern SUBSYSTEM_CALLS subsystems[SUB_COUNT];

// Shutdown steps of the scene: the scratch selection sets deleted (each call
// deletes one; 0 when none is left or it cannot); the undo history freed;
// every object of the scene destroyed; the prototype preview object freed; an
// open macro library closed and destroyed.
extern int (*scratch_set_delete_one)();
extern void (*undo_history_free)();
extern void (*scene_objects_destroy)();
extern void (*proto_preview_free)();
extern void (*macro_library_close)();

// The interface's set-up: the dialog kit; the named fonts, cursors and menus;
// the menu-id tables and their default keys; the toolbar bitmaps; the menu
// file (its result goes to the panels' reading); the named menus, panels and
// status items; the menu-command index, registrations and accelerators; the
// style lists; the core's kind-6 table (document types); the undo change
// kinds; the journal's registrations; the user settings file.
extern void (*dialog_kit_init)();
extern void (*ui_load_fonts_cursors)();
extern void (*menuid_tables_register)();
extern void (*menuid_default_keys_register)();
extern void (*ui_load_bitmaps)();
extern int (*menufile_load)();
extern void (*ui_register_named_resources)();
extern void (*menufile_load_panels)(int menu_file_result);
extern void (*menucmd_build_index)();
extern void (*menucmd_apply_registrations)();
extern void (*menucmd_rebuild_accel)();
extern void (*style_lists_build)();
extern void (*doc_types_register)();
extern void (*undo_kinds_register)();
extern void (*jou_registrations)();
extern int (*opt_file_load)();
// A value of the user settings file read directly, before the file is loaded
// (key, type code, buffer, size); 0 when the file or the value is missing.
extern int (*opt_file_read_value)(const char* key, int type, void* buffer, int size);
// The user settings file written after the main loop.
extern int (*opt_file_save)();

// Start-up steps of other parts: the object operation table; the prompt text
// cache (it takes the text ranges registered).
extern int (*obj_operations_build)();
extern int (*prompt_text_cache_build)();

// Work: the rendering settings selected when work starts; the command loop
// (returns when its input ends or the frame closes; empty: as if the input had
// ended); the macro to run at the end ("AutoFinish.mac", offered once a run;
// 1 when it was made the pending macro); the parametric-object engine's global
// macro, run once when work starts.
extern void (*render_settings_select)();
extern void (*cmd_loop)();
extern int (*mac_offer_finish_macro)();
extern void (*tobj_run_global_macro)();
// The handlers of the core's commands that later layers serve, set in the
// command registry when work starts (its command index exists by then).
extern void (*core_handlers_set)();
// Auto-save started after the frame is shown, ended with its files at the end.
extern void (*autosave_start)();
extern void (*autosave_end)();
// The progress indicator's wait displays, stopped at the end.
extern void (*progress_wait_stop_all)();
// The window kit's mask bitmap.
extern void (*wk_load_mask_bitmap)(const char* name);

// The workspace: the drafting data folders from the program folder (0 when
// they cannot be set up); the layer table and the screen buffers (0 when they
// cannot be made); a new scene; a command line queued for the command loop's
// start-up buffer (text and argument; 0 when it does not fit).
extern int (*draft_set_folders)(const char* program_folder);
extern int (*layer_table_prepare)();
extern int (*screen_buffers_init)();
extern void (*scene_new)();
extern int (*mac_exec_line)(const char* text, const char* argument);

// The running prompt's menu at a screen point: its context menu (the
// interface record's last_row) or, with full set, the whole prompt menu (the
// empty-input entry, the option keywords and the context menu as a submenu).
extern void (*prompt_menu_show)(int full, int x, int y);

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

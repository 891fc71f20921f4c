#include "frame/seams.h"

int (*menucmd_item_images)(std::int32_t command, std::int16_t* image1, std::int16_t* image2) = nullptr;
void (*menucmd_mark_cancel_items)() = nullptr;
int (*txt_table_prepare)() = nullptr;
void (*txt_table_free)() = nullptr;
int (*render_settings_prepare)() = nullptr;
void (*sys_attr_defs_register)() = nullptr;
std::int32_t (*attr_def_create)(const char* name, const char* title, int type, double value_a, double value_b,
                                int flags, const void* default_value) = nullptr;
void* (*menucmd_add_item)(std::uint32_t mask, std::int32_t menu_id, std::uint16_t key, std::uint16_t flags,
                          std::uint16_t flags2, std::uint16_t hook_entry, MenuStateHookFn hook, const void* action,
                          const char* status_text) = nullptr;
MenuStateHookFn window_list_state_hook = nullptr;
SCENE_QUERIES scene_queries{};
int (*panel_areas_create)(void* frame) = nullptr;
void (*panels_layout_client)(plat::UiRect* rect) = nullptr;
void (*panels_move_windows)() = nullptr;
int (*panel_area_size)(int area) = nullptr;
void (*panels_show_floating)(int show) = nullptr;
void (*panels_close_frames)() = nullptr;
int (*panel_menu_current)() = nullptr;
void (*wk_activate)(int active) = nullptr;
void (*views_release)() = nullptr;
void (*menu_mark_current)(MENU_TREE* menu) = nullptr;
int (*menucmd_status_text)(std::int32_t menu_id, char* buffer, int size) = nullptr;
void (*status_text_show)(const char* text) = nullptr;
void (*cmd_dispatch_menu_id)(std::uint32_t mode, void* window, std::uint32_t id, void* control) = nullptr;
std::uint32_t menucmd_current_mode = 0;
int (*recent_history_command)(std::int32_t id) = nullptr;
void (*dlg_modeless_restore)(int position) = nullptr;
void (*dlg_destroy_modeless_all)() = nullptr;
void (*dlg_modeless_show_all)(int how) = nullptr;
void (*dlg_modeless_list)() = nullptr;
void (*report_runner_clear)() = nullptr;
void (*print_preview_run)(int mode) = nullptr;
int (*about_dialog_run)(const char* template_name) = nullptr;
int (*html_help_call)(void* window, const char* path, int command, std::intptr_t data) = nullptr;
MATLIB_CALLS matlib{};
void (*dialog_kit_free)() = nullptr;
void (*named_resources_free)() = nullptr;
void (*builtins_register)(std::uint8_t holder) = nullptr;

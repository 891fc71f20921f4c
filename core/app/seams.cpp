#include "core/app/seams.h"

#include "core/text/strtools.h"

SceneWriterFn scene_writer = nullptr;
std::int32_t scene_changed = 0;
void (*views_release_streams)() = nullptr;
void (*recent_files_push)(const char* path, int list) = nullptr;
void* (*module_db_connection)(int which) = nullptr;
std::int32_t mac_running_unpaused = 0;
std::int32_t mac_run_flag = 0;
std::uint32_t (*pal_index_to_rgb)(int index) = nullptr;
std::int32_t diag_mode = 0;
ModuleMainFn module_main = nullptr;
void (*msg_compose_by_type)(int code, const char* arg) = nullptr;
int (*scene_check_signature)(BFS* stream, void* info, std::uint8_t* version, std::uint8_t block[34]) = nullptr;
int (*scene_check_access)(void* block, int ask) = nullptr;
std::int32_t scene_error_code = 0;
int (*text_list_read)(BFS* stream, void* list, int value_a, int value_b) = nullptr;
int (*material_info_hook)(int material, char* key_value, int* kind) = nullptr;
void (*path_shorten)(const char* path, char* out, int width) = &text_path_shorten_copy;
void (*recent_menu_rebuild)(int list) = nullptr;
void (*picture_file_draw)(plat::Surface2D* surface, const char* path, const plat::UiRect* rect) = nullptr;
std::int32_t (*obj_type_data_size)(std::int32_t kind) = nullptr;
void (*mac_values_release)() = nullptr;
void (*mac_label_position)(std::int32_t target, int* kind, std::int32_t* position) = nullptr;
void (*mac_tables_init)() = nullptr;
MAC_KEYWORD* mac_keyword_table = nullptr;
const HTAB_TYPE* kernel_types = nullptr;
std::int32_t kernel_type_count = 0;
std::int32_t kernel_max_record_size = 0;
void (*kernel_object_changed)(std::int32_t object_handle) = nullptr;
void (*attr_def_add)(std::uint8_t mask, std::int16_t id, void* variable, std::int32_t size,
                     int (*writer)(std::int16_t id, BFS* stream),
                     int (*reader)(std::int16_t id, std::int16_t version, BFS* stream)) = nullptr;
SETTINGS_NEIGHBOURS settings_neighbours{};
std::int32_t app_loading = 0;
int (*req_prompt)(const int* keywords, const char* prompt, int flags, REQ_ANSWER* answer) = nullptr;
int (*req_colour)(int text_id, int item, int* colour) = nullptr;
void (*options_dialog_open)(int page) = nullptr;
int (*mac_assign_var)(const char* name, int type, const void* value) = nullptr;
int (*mac_define_var)(const char* name) = nullptr;
void* (*mac_eval_any_arg)(const char* text, int* type, int* size, int* more) = nullptr;
int mac_error_code = 0;
std::int32_t dbf_dos_code_page = 0;
NAMED_DEFINITIONS named_definitions{};
void (*mac_raise_error)(int code, const char* argument) = nullptr;
int (*scene_walk_objects)(int (*visit)(void* object, void* data), void* data) = nullptr;
int (*scene_object_value)(void* object, int definition, REP_VALUE* out) = nullptr;
int (*WriteLineCRLF)(BFS* stream, const char* text) = nullptr;
int (*mac_eval_typed_arg)(const char* text, int* position, int* tag, double* number, char* text_out,
                          int text_size) = nullptr;
int (*mac_eval_number_arg)(const char* text, double* value, int quiet) = nullptr;
char mac_error_detail[MAC_ERROR_DETAIL_SIZE] = {};
void* (*frame_document_area)() = nullptr;
int (*options_dialog_run)(int page) = nullptr;
OBJECT_SERVICES object_services{};
MODULE_DEFAULTS_SERVICES module_defaults_services{};
DRAWING_STATE_ACCESS drawing_state_access{};
int (*body_pair_relation)(std::int32_t first, std::int32_t second) = nullptr;
int (*room_info_change)(const void* object, const char* name, double value) = nullptr;
int (*mat_lib_find_look_by_name)(const char* name) = nullptr;

int (*body_point_classify)(const double point[3], void* brep, int* state) = nullptr;
int (*path_arc_approximate)(void* path, void** made, std::int32_t* count, double length_tolerance,
                            double angle_tolerance) = nullptr;
double (*rect_grid_coverage)(const double grid_a[2], const double grid_b[2], const double rect_a[2],
                             const double rect_b[2], double* matrix, int nx, int ny) = nullptr;
int (*obj_distance)(void* first, void* second, double at_first[3], double at_second[3], double* distance) = nullptr;
int (*point_obj_distance)(const double point[3], void* object, double nearest[3], double* distance) = nullptr;
int (*segment_pair_test)(const double p1[3], const double p2[3], const double p3[3], const double p4[3],
                         std::int16_t* code) = nullptr;
int (*place_recent_objects)(std::int32_t count, const double position[3], const double direction[3],
                            double angle) = nullptr;

SYSVAR_NEIGHBOURS sysvar_neighbours{};

ARRAY_BUILTIN_SEAMS array_builtin_seams{};

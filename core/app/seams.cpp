#include "core/app/seams.h"

SceneWriterFn scene_writer = nullptr;
std::int32_t scene_changed = 0;
void (*views_release_streams)() = nullptr;
void (*recent_files_push)(const char* path, int list) = nullptr;
std::int32_t mac_running_unpaused = 0;
std::int32_t mac_run_flag = 0;
std::uint32_t (*pal_index_to_rgb)(int index) = nullptr;
std::int32_t diag_mode = 0;
ModuleMainFn module_main = nullptr;

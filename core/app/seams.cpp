#include "core/app/seams.h"

#include "core/text/strtools.h"

std::int32_t scene_changed = 0;
std::int32_t mac_running_unpaused = 0;
std::int32_t mac_run_flag = 0;
std::int32_t diag_mode = 0;
std::int32_t scene_error_code = 0;
MAC_KEYWORD* mac_keyword_table = nullptr;
const HTAB_TYPE* kernel_types = nullptr;
std::int32_t kernel_type_count = 0;
std::int32_t kernel_max_record_size = 0;
SETTINGS_NEIGHBOURS settings_neighbours{};
std::int32_t app_loading = 0;
int mac_error_code = 0;
std::int32_t dbf_dos_code_page = 0;
NAMED_DEFINITIONS named_definitions{};
char mac_error_detail[MAC_ERROR_DETAIL_SIZE] = {};
OBJECT_SERVICES object_services{};
MODULE_DEFAULTS_SERVICES module_defaults_services{};
DRAWING_STATE_ACCESS drawing_state_access{};

SYSVAR_NEIGHBOURS sysvar_neighbours{};

ARRAY_BUILTIN_SEAMS array_builtin_seams{};

APP_SEAMS app_seams = [] {
  APP_SEAMS s{};
  s.path_shorten = &text_path_shorten_copy;
  return s;
}();

#include "frame/startup.h"

#include <cstdio>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/app/app_time.h"
#include "core/app/appsvc.h"
#include "core/app/hooks.h"
#include "core/app/product.h"
#include "core/app/seams.h"
#include "core/binding/cmdline.h"
#include "core/containers/macstate.h"
#include "core/binding/dbbind.h"
#include "core/binding/libbind.h"
#include "core/msg/jou.h"
#include "core/msg/kerr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/build_info.h"
#include "frame/language.h"
#include "geom/curves/work_buffers.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"
#include "scene/files/file_errors.h"

namespace {

void* g_instance = nullptr;
int g_show_mode = 0;
CMDLINE_FILES g_command_line_files{};

void push_recent(const char* path, int list) { recent_files_update(path, 1, list); }

int lookup_language(const char* name) {
  for (int i = 0; i < LANG_MAX; ++i) {
    const LANG_RECORD& lang = lang_builtin_table[i];
    if (plat::cp1251_equal_nocase(name, lang.english_name) || plat::cp1251_equal_nocase(name, lang.russian_name) ||
        plat::cp1251_equal_nocase(name, lang.stem))
      return i;
  }
  return -1;
}

// What the core has of its subsystems today: tracked memory, the two records,
// the kernel's error table, the macro state, the suite's libraries and the
// furniture module's initialiser.
int app_init_subsystems() {
  mem_track_start();
  app_records_alloc();
  err_kernel_init();
  mac_state_create();
  recent_files_push = &push_recent;
  msg_compose_by_type = &file_error_show;
  cmdline_language_lookup = &lookup_language;
  if (!app_bind_libraries()) return 0;
  if (auto hook = hook_get<HookInitFn>(HOOK_INIT); hook && !hook()) return 0;
  return 1;
}

void app_shutdown_subsystems() {
  mem_free_reserve();
  if (auto hook = hook_get<HookVoidFn>(HOOK_SHUTDOWN)) hook();
  // After the module's own shutdown, which may still compute.
  geo_free_work_buffers();
  app_unbind_libraries();
  mac_state_free();
  err_kernel_free();
}

}  // namespace

int app_bind_libraries() {
  // Control containment, enabled between the two, has no counterpart here.
  if (!dbb_load_ado_library()) return 0;
  return zip_bind_library() && xml_bind_library() ? 1 : 0;
}

void app_unbind_libraries() {
  xml_unload_library();
  report_unload_library();
  pack_unload_library();
  dbb_unload_ado_library();
}

int app_read_command_line(const char* command_line) {
  return cmdline_parse(command_line, &g_command_line_files, nullptr, nullptr);
}

void app_show_collected_messages() {
  int count = 0;
  const _PENDING_MSG* items = msg_collected_items(&count);
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (!text.empty()) text += "\r\n";
    text += items[i].text;
  }
  if (!text.empty()) plat::ui().message_box(nullptr, text.c_str(), app_window_title(), plat::MB_OK | plat::MB_ICONERROR);
  msg_pending_add(MSG_PENDING_CLEAR, nullptr, 0);
}

void app_report_unfit_folders() {
  for (const std::string& folder : app_unfit_folders()) {
    std::string format = txt_load(4279);
    if (format.empty())
      format = "A folder's name does not fit the program's texts (characters outside code page 1251, or more "
               "than 259 characters): it is shown garbled, and files cannot be saved there by a name the program "
               "holds:\n%s";
    // The terminal gets the name as the system has it, the box only what the code page can show.
    const std::string exact = plat::c_format(plat::cp1251_to_utf8(format).c_str(), folder.c_str());
    std::fprintf(stderr, "Ordel: %s\n", exact.c_str());
    const std::string shown = plat::c_format(format.c_str(), plat::utf8_to_cp1251(folder).c_str());
    plat::ui().message_box(nullptr, shown.c_str(), app_window_title(), plat::MB_OK | plat::MB_ICONWARNING);
  }
}

int app_core_init(void* instance, const char* command_line, int show_mode) {
  bool ok = app_choose_language(command_line) && app_init_subsystems();
  if (ok) {
    g_instance = instance;
    g_show_mode = show_mode;
    app_init_help();
    ok = app_read_command_line(command_line) != 0;
  }
  if (!ok) {
    app_show_collected_messages();
    app_unbind_libraries();
    mac_state_free();
    err_kernel_free();
  }
  return ok ? 1 : 0;
}

const CMDLINE_FILES& app_command_line_files() { return g_command_line_files; }

int app_run() {
  char line[512];
  // The run's first line starts the journal anew unless the journal is kept across runs.
  jou_append(time_format_long(txt_load(jou_settings.keep ? 4103 : 4104), line), jou_settings.keep, 0);
  jou_append(app_record->title_line, 1, 0);
  app_report_unfit_folders();
  msg_mute = 0;

  jou_append(time_format_long(txt_load(4106), line), 1, 0);
  app_shutdown_subsystems();
  app_records_free();
  mem_leak_report();
  txt_lang_free();
  return 0;
}

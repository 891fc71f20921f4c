#include "frame/startup.h"

#include <cstdio>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/app/app_time.h"
#include "core/app/hooks.h"
#include "core/app/product.h"
#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/build_info.h"
#include "frame/language.h"
#include "geom/curves/work_buffers.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

namespace {

void* g_instance = nullptr;
int g_show_mode = 0;

// What the core has of its subsystems today: tracked memory, the two records
// and the furniture module's initialiser.
int app_init_subsystems() {
  mem_track_start();
  app_records_alloc();
  if (auto hook = hook_get<HookInitFn>(HOOK_INIT); hook && !hook()) return 0;
  return 1;
}

void app_shutdown_subsystems() {
  mem_free_reserve();
  if (auto hook = hook_get<HookVoidFn>(HOOK_SHUTDOWN)) hook();
  // After the module's own shutdown, which may still compute.
  geo_free_work_buffers();
}

}  // namespace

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
  }
  if (!ok) app_show_collected_messages();
  return ok ? 1 : 0;
}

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

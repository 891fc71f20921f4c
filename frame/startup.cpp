#include "frame/startup.h"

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
  msg_mute = 0;

  jou_append(time_format_long(txt_load(4106), line), 1, 0);
  app_shutdown_subsystems();
  app_records_free();
  mem_leak_report();
  txt_lang_free();
  return 0;
}

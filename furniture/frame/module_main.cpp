#include "furniture/frame/module_main.h"

#include "commands/save_command.h"
#include "commands/save_update.h"
#include "commands/service.h"
#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "frame/commands/cmdreg.h"
#include "frame/startup.h"
#include "frame/window/frame_commands.h"
#include "frame/window/main_loop.h"
#include "furniture/frame/vocabulary.h"
#include "macro/builtins.h"
#include "macro/layer.h"
#include "scene/info/scene_stamp.h"
#include "ui/layer.h"

namespace {

constexpr std::int32_t kPreprint = 2002;

int start_work() {
  furn_set_core_handlers();
  return 1;
}

}  // namespace

void furn_set_core_handlers() {
  cmd_set_handler(kPreprint, &cmd_preprint);
  save_export_slots_install();
  save_update_install();
}

int ModuleMain(void* instance, void*, const char* command_line, int show_mode) {
  hook_set(HOOK_PRODUCT_INFO, &ProductInfo);
  hook_set(HOOK_TABLES_REGISTER, &furn_register_tables);
  hook_set(HOOK_WORK_START, &start_work);
  app_hooks[HOOK_ABOUT] = nullptr;

  // The optional built-in FindObjEq stays out of the table.
  mac_builtin_findobjeq_enabled = 0;
  mac_layer_init();
  ui_layer_init();
  commands_layer_init();

  mem_debug_level = 0;
  diag_mode = 0;
  prog_version_numbers[0] = 7;
  prog_version_numbers[1] = 4;

  if (!app_core_init(instance, command_line, show_mode)) return 2;
  return app_run();
}

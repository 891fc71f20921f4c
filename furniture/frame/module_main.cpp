#include "furniture/frame/module_main.h"

#include "commands/save_command.h"
#include "commands/save_update.h"
#include "commands/service.h"
#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "frame/commands/cmdreg.h"
#include "frame/menus/menucmd.h"
#include "frame/startup.h"
#include "frame/window/frame_commands.h"
#include "frame/window/main_loop.h"
#include "furniture/catalogue/binding.h"
#include "furniture/frame/hook_table.h"
#include "furniture/frame/scrambled.h"
#include "furniture/frame/vocabulary.h"
#include "macro/builtins.h"
#include "macro/layer.h"
#include "scene/info/scene_stamp.h"
#include "ui/layer.h"

namespace {

void give(std::int32_t number, CmdHandler handler) {
  if (handler) cmd_set_handler(number, handler);
}

}  // namespace

void ModuleRegisterTables() {
  furn_register_tables();
  furn_register_scrambled();
}

void furn_set_core_handlers() {
  const FURN_CORE_HANDLERS& h = furn_core_handlers;
  give(88, h.attribute);
  give(89, h.attrobj);
  give(92, h.putreport);
  give(160, h.dbase);
  save_export_slots_install();
  save_update_install();
  give(19, &cmd_save);
  give(86, h.exp3d);
  give(1009, h.exp2d);
  give(2001, h.print);
  give(2023, h.prdirect);
  give(2022, h.prsetup);
  give(2002, &cmd_preprint);
  menucmd_disable_by_routine(nullptr);
  menucmd_disable_by_routine(reinterpret_cast<const void*>(&cmd_nosuchfeature));
}

int ModuleMain(void* instance, void*, const char* command_line, int show_mode) {
  catalogue_install();
  furn_fill_hooks();
  // The optional built-in FindObjEq stays out of the table.
  mac_builtin_findobjeq_enabled = 0;
  mac_layer_init();
  ui_layer_init();
  commands_layer_init();

  mem_debug_level = 0;
  diag_mode = 0;

  if (!app_core_init(instance, command_line, show_mode)) return 2;
  return app_run();
}

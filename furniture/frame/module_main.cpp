#include "furniture/frame/module_main.h"

#include "core/alloc/alloc.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "frame/startup.h"
#include "frame/window/main_loop.h"

int ModuleMain(void* instance, void*, const char* command_line, int show_mode) {
  hook_set(HOOK_PRODUCT_INFO, &ProductInfo);
  app_hooks[HOOK_ABOUT] = nullptr;

  mem_debug_level = 0;
  diag_mode = 0;

  if (!app_core_init(instance, command_line, show_mode)) return 2;
  return app_run();
}

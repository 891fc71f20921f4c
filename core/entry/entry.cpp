#include "core/entry/entry.h"

#include <cstdlib>

#include "core/app/seams.h"
#include "core/entry/crash.h"
#include "core/msg/jou.h"
#include "core/text/textutil.h"
#include "platform/ui/ui_headless.h"

namespace {
// A place to stop a debugger before anything runs.
void entry_start_hook() {}
}  // namespace

void GuardedWinMain(void* instance, void* previous_instance, const char* command_line, int show_mode) {
  crash_install();
  entry_start_hook();
  text_init_tables();
  // Boxes shown without a screen land in the journal.
  plat::headless_ui().set_journal_sink([](const std::string& line) { jou_append(line.c_str(), 1, 0); });
  const int code =
      app_seams.module_main ? app_seams.module_main(instance, previous_instance, command_line, show_mode) : 2;
  std::exit(code);
}

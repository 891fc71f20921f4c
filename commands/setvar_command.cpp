/*
 * Installs the record dialog kit, then registers the imported cmd_setvar as handler of command
 * 166.
 */
#include "commands/setvar_command.h"

#include <cstdint>

#include "frame/commands/cmdreg.h"
#include "macro/setvar.h"
#include "ui/dialogs/recdlg.h"

namespace {

constexpr std::int32_t kSetvar = 166;

}  // namespace

void setvar_set_handlers() {
  recdlg_kit_install();
  cmd_set_handler(kSetvar, &cmd_setvar);
}

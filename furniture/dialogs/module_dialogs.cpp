/*
 * Maps panel command 28481 to RunMoptsDialog and 28489 to RunExRDTDialog; install hooks the
 * mapping into furn_neighbours and uninstall clears it.
 */
#include "furniture/dialogs/module_dialogs.h"

#include "furniture/dialogs/exrdt.h"
#include "furniture/dialogs/mopts_dlg.h"
#include "furniture/frame/neighbours.h"

int RunModuleDialog(std::int32_t command) {
  switch (command) {
    case 28481: return RunMoptsDialog();
    case 28489: return RunExRDTDialog();
    default: return 0;
  }
}

void module_dialogs_install() { furn_neighbours.module_dialog = &RunModuleDialog; }
void module_dialogs_uninstall() { furn_neighbours.module_dialog = nullptr; }

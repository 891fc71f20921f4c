// The workbench's side of the property-list control: the id its dialog
// templates give it (control 1058; the wrapper is the hosts' shared one), and
// the probe tests use to play the user in a dialog.
#pragma once

#include <functional>
#include <string>

#include "fieldpad/fieldpad_host.h"
#include "platform/ui/dlg_template.h"

namespace tesmar::qt {

inline constexpr int kFieldpadId = 1058;

using fieldpad::CFieldpad;

// Called with each of the workbench's dialogs once it is initialised (tests
// play the user through it); empty normally.
std::function<void(plat::TmplDialog&)>& dialog_probe();

// Runs a template dialog modally under the fade cover of the main window.
int run_dialog(const char* name, plat::TmplProc proc, void* context);

}  // namespace tesmar::qt

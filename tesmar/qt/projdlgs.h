// The workbench's dialogs of projects and module sets: the set's module list
// (157), a set module's parameters (170), the project's properties (205), a
// new item (155) and the preferences (166). Texts and paths are Windows-1251.
#pragma once

#include <string>

#include "platform/ui/ui.h"

namespace tesmar {
class TalkMan;
}

namespace tesmar::qt {

// 157: path in, the module reference ("path;name") out on OK.
bool RunSetContentsDialog(std::string& path, int language);

// 170 in new mode (properties false: name and language code out) or for the
// properties of the module `name` (name in and out). True on OK.
bool RunModuleDialog(const std::string& set_path, bool properties, std::string& name, int& language_code);

// 205 over the project the manager has open.
int RunProjectPropertiesDialog(TalkMan& manager);

// 155: kind (0 project, 1 set, 2 VBScript file, 3 JScript file) and path on OK;
// kind -1 and an empty path otherwise.
bool RunNewItemDialog(int& kind, std::string& path);

// The switches of the SQL pane the preferences set; off in every new process.
struct SqlPaneSwitches {
  bool allow_editing = false;
  bool system_tables = false;
};
SqlPaneSwitches& sql_pane_switches();

// What the preferences edit.
struct Preferences {
  int color_keyword = 0, color_comment = 0, color_string = 0;
  int gui_style = 3;
  plat::LogFont font{};
  SqlPaneSwitches sql;
};
// 166: true on OK with the values read back (the font only when one was chosen
// in this dialog is new; a cancelled dialog leaves `values` as it was).
bool RunPreferencesDialog(Preferences& values);

// The last balloon tip a dialog showed (its control and text), for tests.
struct Balloon {
  int control = 0;
  std::string text;
};
const Balloon& last_balloon();

}  // namespace tesmar::qt

/*
 * Function-local statics give the process one slot table and one library state, built on first
 * use; folder paths go from Windows-1251 to UTF-8.
 */
#include "libs/texvault/state.h"

#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace texvault {

EditorSlots& editor_slots() {
  static EditorSlots slots;
  return slots;
}

ModuleState& module_state() {
  static ModuleState state;
  return state;
}

void release_library() { module_state().library.reset(); }

bool CreateFolderPath(const std::string& folder) { return plat::make_folders(plat::cp1251_to_utf8(folder)); }

}  // namespace texvault

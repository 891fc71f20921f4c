/*
 * Lets the user make a new material library from a dialog. The procedure passes OK to
 * create_library, which checks the fields, makes the folder and calls Create on the library object
 * in module_state(), so after IDOK the library is found in that shared state. The dialog itself is
 * reached through a slot in editor_slots(), filled during static initialisation. FolderBrowser
 * wraps the platform's folder chooser for the browse button and can confine the choice to a root.
 */
#include "libs/texvault/newlib_dlg.h"

#include "libs/texvault/state.h"
#include "libs/texvault/texts.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace texvault {

namespace {

enum : int { ID_NAME = 202, ID_FOLDER = 211, ID_BROWSE = 207, ID_TITLE = 212 };

// OK: the library is made, or the dialog says why not and stays.
void create_library(plat::TmplDialog& d) {
  const std::string folder = d.text(ID_FOLDER), name = d.text(ID_NAME), title = d.text(ID_TITLE);
  if (folder.empty() || name.empty()) {
    show_message(text(TXT_NEW_LIB_INCOMPLETE), plat::MB_ICONWARNING);
    return;
  }
  if (!CreateFolderPath(folder)) {
    show_message(text(TXT_NEW_LIB_NO_FOLDER) + "\r\n" + folder, plat::MB_ICONWARNING);
    return;
  }
  ModuleState& state = module_state();
  if (!state.library) state.library = std::make_unique<CMatLibrary>();
  // Folder and name go from Windows-1251 to UTF-8 here, while the title is passed on unconverted.
  if (state.library->Create(plat::cp1251_to_utf8(folder), plat::cp1251_to_utf8(name), title)) {
    d.end(plat::IDOK);
    return;
  }
  // The reason is read before the object is replaced, because the fresh one knows nothing of the
  // failed try.
  const bool exists = state.library->create_failure() == CreateFailure::exists;
  // The object stays unbound: another try makes a fresh one.
  state.library = std::make_unique<CMatLibrary>();
  show_message(text(exists ? TXT_NEW_LIB_EXISTS : TXT_NEW_LIB_WRITE), plat::MB_ICONWARNING);
}

std::intptr_t new_library_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                               void*) {
  if (message == plat::WM_INITDIALOG) return 1;
  if (message != plat::WM_COMMAND) return 0;
  switch (static_cast<int>(wparam & 0xFFFF)) {
    case ID_BROWSE: {
      FolderBrowser browser;
      browser.title = text(TXT_LIBRARY_FOLDER);
      if (browser.Run(d.handle())) d.set_text(ID_FOLDER, browser.chosen.c_str());
      return 1;
    }
    case plat::IDOK: create_library(d); return 1;
    case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
    default: return 0;
  }
}

}  // namespace

bool FolderBrowser::Run(plat::WindowHandle owner) {
  if (!root.empty() && !plat::folder_exists(plat::cp1251_to_utf8(root))) return false;
  // Both sides of the prefix test end in a separator, so a root "lib" accepts "lib/metal" but not
  // "library".
  const std::string inside = plat::path_with_trailing_separator(plat::path_to_native(root));
  std::string path = initial;
  const auto accept = [&](const std::string& p) {
    return root.empty() || plat::path_with_trailing_separator(plat::path_to_native(p)).starts_with(inside);
  };
  if (!plat::ui().choose_folder(owner, caption.empty() ? nullptr : caption.c_str(),
                                title.empty() ? "Open" : title.c_str(), path, accept) ||
      path.empty())
    return false;
  chosen = path;
  return true;
}

namespace {
// The object runs the dialog through its slot from the library's load on.
[[maybe_unused]] const bool g_slot_filled = (editor_slots().new_library = &run_new_library_dialog, true);
}  // namespace

// Whatever else ends the dialog is folded into IDCANCEL, so callers have two answers to handle.
int run_new_library_dialog(plat::WindowHandle owner) {
  const int code = run_template(owner, "#204", &new_library_proc, nullptr);
  return code == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

}  // namespace texvault

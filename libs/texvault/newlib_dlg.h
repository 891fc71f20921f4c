// The new-library dialog and its two helpers: the folder browser over the
// platform's folder chooser, and making every missing level of a folder.
#pragma once

#include <string>

#include "platform/ui/ui.h"

namespace texvault {

class FolderBrowser {
 public:
  std::string caption;  // the chooser's window text; empty: the backend's own
  std::string initial;  // the folder offered first
  std::string root;     // when given, only folders below it may be chosen
  std::string title;    // the line above the tree; empty: "Open"
  std::string chosen;   // the result (Windows-1251)
  bool status_text = false;

  // True when a folder was chosen (then in `chosen`).
  bool Run(plat::WindowHandle owner);
};

// Asks for a name, a folder and a title and creates the library there with
// the open library object (one is made when none is open). An empty name or
// folder, an existing library or a failure is said and the dialog stays.
// IDOK when the library was made, else IDCANCEL.
int run_new_library_dialog(plat::WindowHandle owner);

}  // namespace texvault

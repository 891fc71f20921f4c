// The folder chooser: the backend's tree of folders with an edit field, whose
// confirmed path must be a valid absolute folder path; a folder that does not
// exist yet is created, every missing level of it, after asking. Paths are
// Windows-1251 with '/' between folders and a leading '/' (no drive letters).
#pragma once

#include <string>

#include "platform/ui/ui.h"
#include "ui/files/filedlg.h"

class CPathDialog {
 public:
  // caption: the window text (null: the backend's own); title: the line above
  // the tree; initial: the folder offered first (null or empty: the current
  // folder); parent: its owner (null: the main window).
  CPathDialog(const char* caption, const char* title, const char* initial, plat::WindowHandle parent);

  // 1 when a folder was accepted, -1 otherwise.
  int Run();
  const char* GetChosenPath() const { return chosen_.c_str(); }

  // 0 accepted (it exists now), -1 the user refused to create it, 1 invalid
  // and 2 not created, each after its warning.
  static int ConfirmAndCreatePath(const char* path, plat::WindowHandle owner = nullptr);
  // 0 fine, 1 invalid, 2 not created. Check only: nothing is created; else
  // every missing folder up to the last is made.
  static int CheckOrCreatePath(const char* path, bool check_only);
  // A folder name: not empty, no leading or trailing blank, tab or '.', none
  // of the characters " * / : < > ? \ |.
  static bool ValidateFolderName(const std::string& name);

 private:
  std::string caption_;
  std::string title_;
  std::string chosen_;
  plat::WindowHandle owner_;
  bool has_caption_;
};

// The folder chooser as the core's seam calls it (app_seams.folder_dialog_run):
// path in (the folder offered; may be empty) and out (PATH_BUFFER_SIZE). 1
// when a folder was accepted, -1 otherwise (path unchanged).
int path_dialog_run(const char* caption, const char* title, char* path);

// The browse dialog that `browse_run` calls: the chooser starts at folder (260
// bytes); on OK the chosen folder, ending in '/', goes to text (256 bytes) and
// becomes the remembered folder. 1 when chosen, -1 otherwise.
int path_dialog_browse(char* folder, char* text);

// The prototype library history dialog (template 10022): the recently used
// prototype libraries (kind 1: library files; kind 0: prototype databases),
// each as "name -- path", with the selected one's picture and summary. It
// answers 1 with the chosen path, 2 when the user wants to browse for
// another, 0 when cancelled.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"

// What the furniture module's prototypes give the dialog; filled by their
// owner. Empty: every name reads as "?" and no preview is drawn.
struct PTL_HISTORY_SEAMS {
  // The library's descriptive name; false when it cannot be read.
  bool (*name_of)(int kind, const std::string& path, std::string* name);
  // Draws the library's picture into the window and gives its summary.
  void (*preview)(int kind, const std::string& path, plat::WindowHandle picture, std::string* summary);
};
extern PTL_HISTORY_SEAMS ptl_history_seams;

// A line of the list: "name -- path", the name "?" when it cannot be read.
std::string ptl_history_line(int kind, const std::string& path);

class CPTLHistoryDlg {
 public:
  // The caller keeps the file list while the dialog runs; null: an empty list.
  CPTLHistoryDlg(const std::vector<std::string>* files, int kind);
  // Runs it on the template host: its end code (1 OK, 2 Cancel), -1 when the template is missing.
  int Run();
  int answer() const { return answer_; }
  const std::string& chosen() const { return chosen_; }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void show_preview(plat::TmplDialog& d);

  const std::vector<std::string>* files_;
  int kind_;
  int answer_ = 0;
  std::string chosen_;
};

// Fills the entry table's CPTLHistoryDlg slot (values: const
// std::vector<std::string>* list, int* kind, char out[256]).
void ptl_history_dialog_install();

// The library editor's main window: the materials of the open library in a
// sorted list, the selected one on the preview sphere and as its texture,
// the title, and add / change / remove; in selection mode it picks one
// material and gives its number.
#pragma once

#include "libs/texvault/nvx_view.h"
#include "platform/ui/ui.h"

namespace texvault {

class CMatListDlg {
 public:
  CMatListDlg() = default;

  // Selection mode: one material is picked; add, change and remove are hidden.
  bool selection_mode = false;

  // Runs modally over the open library (none open: IDCANCEL at once).
  // IDOK or IDCANCEL.
  int DoModal(plat::WindowHandle owner);
  // The material number (index position + 1) of the last selection shown,
  // or of the double-clicked entry in selection mode; 0 when none.
  int chosen() const { return chosen_; }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void FillList(plat::TmplDialog& d);
  void FillNames(plat::TmplDialog& d);
  void ShowSelection(plat::TmplDialog& d);
  void OnOK(plat::TmplDialog& d);
  void OnDoubleClick(plat::TmplDialog& d);
  void OnAdd(plat::TmplDialog& d);
  void OnChange(plat::TmplDialog& d);
  void OnRemove(plat::TmplDialog& d);
  // Selects a list position again and shows it when it still exists.
  void Reselect(plat::TmplDialog& d, int position);

  int chosen_ = 0;
  CNvxViewCtrl view_;
};

// The material index of a list entry: the first index record, in index
// order and removed ones included, whose name is that text byte for byte; -1 none.
int material_of_name(const CMatLibrary& library, const std::string& name);

}  // namespace texvault

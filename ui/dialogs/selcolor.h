// The selection colour filter dialog (template 11529): the colour indices
// that picking accepts, one a row of a grid (531: the row's number, the
// index, its swatch), "Добавить" (201) picks one more in the colour chooser,
// "Удалить" (202) deletes the selected rows, a click on a swatch picks
// another index for its row; the box 431 keeps the filter for the next
// selections. OK stores the indices (each once) into the selection request;
// Cancel leaves the filter as it was.
#pragma once

#include <cstdint>

#include "platform/gridkit/gridctrl.h"
#include "platform/ui/dlg_template.h"

class CSetSelColorFiltersDlg {
 public:
  CSetSelColorFiltersDlg();
  // IDOK when ended with OK, IDCANCEL otherwise (or -1 without the template).
  int DoModal();
  gridkit::CGridCtrl& Grid() { return grid_; }

  // The steps, as the dialog's controls call them.
  void Open(plat::TmplDialog& d);
  void Add(plat::TmplDialog& d);
  void Delete();
  void SwatchClicked(int row);
  // The end of a colour cell's edit: an index of 240 or more, one another
  // row holds, or none, is refused with its message and the old one put back.
  void ColourEdited(plat::TmplDialog& d, int row);
  // False (the dialog stays) when a row holds an index of 240 or more.
  bool Ok(plat::TmplDialog& d);

 private:
  static std::intptr_t Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  static std::intptr_t GridHook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context);
  void FillRow(int row, int index);
  int RowIndex(int row) const;  // the colour cell's index, -1 when it holds none
  int RowWithIndex(int index, int except) const;
  void SelectRow(int row);
  void Error(plat::TmplDialog& d, const std::string& text);

  gridkit::CGridCtrl grid_;
  int edit_old_ = -1;  // the colour cell's index as its edit began
};

// Runs the dialog: true (1) when it ended with OK.
int RunSelectByColorFilterDialog();

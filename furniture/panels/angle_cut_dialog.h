// The cut of one corner of a panel element (template 6910): its type, up to
// four values bounded by the element's length and width, taken by hand or
// from a cutting collection. The dialog edits a copy of the description's
// corner cuts; the caller's record changes only on OK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/elements/elem_desc.h"
#include "platform/ui/dlg_template.h"

// The cut type codes in the order of the type list (code 6 does not occur).
constexpr std::int32_t AngleCutCodes[7] = {0, 1, 2, 3, 4, 5, 7};

class CAngleEditDlg {
 public:
  int DoModal();  // IDOK, IDCANCEL, or -1 without the template

  // The copy edited: the element's sub-kind, its length and width (the
  // bounds), every corner's cut and cut name.
  std::int32_t SubKind = 0;
  double A = 0, B = 0;
  ElemCornerCut Cuts[4];
  char CutNames[ELEM_CUT_NAMES][ELEM_CUT_NAME_SIZE] = {};
  int Corner = 0;  // 0..3
  // The title as last shown in 1013.
  std::string Title;

 private:
  static std::intptr_t Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void OnInitDialog();
  void ShowCorner();
  void ShowValues(std::int32_t code);
  void SetTitle();
  void OnTypeChange();
  void OnValueChange();
  void OnCollection();
  void OnPaint(plat::Surface2D* surface);
  void OnOK();
  void Fail(int id, const std::string& text);
  int corner() const;

  plat::TmplDialog* d_ = nullptr;
  int filled_ = 0;
  std::vector<std::string> pictures_;
};

// Opens the dialog on corner 0..3 of the description: 1 when closed with OK
// (the corner's cut and cut name then taken back), else 0.
int EditAngleCut(ElemDesc* desc, int corner);

// The chooser and the picture drawing of the dialogs' slots filled from the
// cutting collections.
void angle_cut_dialog_install();

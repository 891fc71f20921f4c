// The texture page of the material properties dialog: the material's picture
// among the library's, the texture's size and shift, the transparent colour,
// and pictures added, removed and saved to a file. Picture changes are
// written at once; the material's fields only on the dialog's OK.
#pragma once

#include "libs/texvault/props_dlg.h"

namespace texvault {

class CTexturePage final : public CHostedPage {
 public:
  explicit CTexturePage(CMatPropsDlg& host)
      : host_(host), fields_{{*this, 202}, {*this, 211}, {*this, 212}, {*this, 1032}} {}
  void OnShowPage() override;
  void OnCommand(int id, unsigned code) override;

 private:
  void FillList();
  void ApplySelection();
  void UpdateButtons();
  void ShowTransparent(bool on);
  // The first material that is not removed and shows picture k; -1 none.
  int user_of(int k) const;
  void OnAdd();
  void OnRemove();
  void OnExtract();
  // The eyedropper: a left button on its bitmap picks the transparent colour.
  static std::intptr_t eyedropper_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                       std::intptr_t lparam, void* context);
  void PickColour();

  CMatPropsDlg& host_;
  bool loading_ = false;
  NumField fields_[4];
};

}  // namespace texvault

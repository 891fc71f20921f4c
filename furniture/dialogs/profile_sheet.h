// The profile property sheet: two pages over the caller's profile
// description, edited in place, run by the profile entry function
// (dlg_entry_seams.COrdelProfileDlg: values the description (ProfileDesc*)
// and the object slot (ENT_HEADER**)). Each accepted change rebuilds the
// slot's working object (ProfileDescBuildBody: a new body in its place) at
// once with the apply-at-once box 431 ticked, else on Apply. The sheet remembers its page and the box under
// text 29686 fields 1 and 3.
//
// The profile page (template 6071): the form (231, text 28760: straight,
// chord arc, lines with an arc, arc by radius) with its values 111..114
// (captions 481..484 from text 28761; angles in degrees, kept in radians),
// the symmetry box 431 of form 2, the material (232, the bridge's list 211)
// and its colour (233, list 212), the texture turn 432, picture 479 and
// swatch 821. The cutting page (6072): the section's values 115, 116, its
// angle 101 (degrees), shifts 102, 103 and mirrors 431, 432, and the cut
// of each end (start: kind 234, values 110..112; end: kind 233, values
// 106..108; kinds from texts 29396..29398).
#pragma once

#include <cstdint>
#include <string>

#include "furniture/catalogue/db_records.h"
#include "furniture/dialogs/panel_sheet.h"
#include "furniture/elements/profile_desc.h"
#include "ui/controls/com_controls.h"

class COrdelProfilePage : public CFurnSheetPage {
 public:
  COrdelProfilePage(int template_id, int index) : CFurnSheetPage(template_id), PageIndex(index) {}

  ProfileSheetData* Sheet = nullptr;
  int* CurPagePtr = nullptr;
  int PageIndex;
  int Active = 0;

  // Validates and stores the page's controls: 1 on success.
  virtual int StoreItem(bool quiet) = 0;
  // CurPage := PageIndex, Active.
  bool OnSetActive() override;
  // A quiet store (its failure does not keep the page), the tips hidden.
  bool OnKillActive() override;
  // A store that shows its failures; a failing page is shown.
  bool OnApply() override;
  void OnOK() override {}
  void OnCancel() override {}

 protected:
  ProfileDesc& Desc() const { return *Sheet->Desc; }
  // With AutoApply the object is written again and the page unmarked, else the page is marked.
  void ApplyChange();
};

class COrdelProfileSetDlg final : public COrdelProfilePage {
 public:
  COrdelProfileSetDlg() : COrdelProfilePage(6071, 0) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  int StoreItem(bool quiet) override;

  int FormSel = 0;
  std::int32_t PickedMaterialId = 0, PickedColorId = 0;
  int MaterialSel = 0, ColorSel = 0;
  DB_MATERIAL_INFO Material{};
  CNvxViewCtrl MaterialView;  // view control 1014, bound when the preview class is there

 private:
  void LayoutForm();
  void ShowValues();
  void FillMaterialList();
  void FillColorList();
  // The chosen entry into the description; with `changed` the flag is set, else the change applied at once.
  void PickMaterial(bool* changed, ProfileDesc& desc);
  void PickColor(bool* changed, ProfileDesc& desc);
  bool ReadValues(ProfileDesc& desc, bool* changed, std::string* error, int* failing);
  void OnFormChange();
  void DrawSwatch(plat::Surface2D* surface);
  void DrawPicture(plat::Surface2D* surface);

  bool materials_listed_ = false, colours_listed_ = false;  // the bridge answered the lists
};

class COrdelProfileSetCuttingDlg final : public COrdelProfilePage {
 public:
  COrdelProfileSetCuttingDlg() : COrdelProfilePage(6072, 1) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  int StoreItem(bool quiet) override;

  int BegKind = 0, EndKind = 0;

 private:
  void FillCutKinds();
  // Bit 0 the start, bit 1 the end.
  void ShowCuts(int ends);
  bool ReadCuts(ProfileDesc& desc, bool* changed, int* failing);
};

class COrdelProfileDlg final : public uitmpl::TmplSheet {
 public:
  COrdelProfileDlg(const char* caption, ProfileDesc* desc, ENT_HEADER** object_slot);
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  // The object's description written again from Desc, both pages unmarked.
  void ApplyNow();

  ProfileSheetData Data;

 private:
  COrdelProfileSetDlg form_;
  COrdelProfileSetCuttingDlg cutting_;
};

// The slot's profile object built again from the description and put in its
// place (nothing without one; a failed build keeps it and says so).
void ProfileSheetRebuild(ProfileSheetData& data);

// Fills the profile sheet's slot of the entry table.
void profile_sheet_install();

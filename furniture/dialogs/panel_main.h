// The panel sheet's main page (kind 0, template 6053): the outline shape and
// its sizes, the two groups of side values, the material and the texture
// direction, with a picture of the shape and a swatch of the material.
//
// Controls: 231 the shape (text 28764: caption and kind pairs), 111..118 its
// values with captions 481..488 (text 28765, nine entries a shape), 431 and
// 432 the bent shapes' boxes, 201 the free contour's edit button, 101..104 the
// side values and 105..108 the insets (captions 471..478), 232 the material,
// 234 the direction mode (text 29676) and 233 the direction, 479 the shape's
// picture, 821 the swatch, 480 the furniture type.
//
// Every value is read by one step (ReadControls), quietly when the focus
// leaves an edit and loudly on Apply; a value that does not evaluate keeps the
// description as it was and shows the evaluator's words as the edit's tip.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "furniture/catalogue/db_records.h"
#include "furniture/dialogs/panel_sheet.h"
#include "furniture/panels/panel_desc.h"
#include "ui/controls/com_controls.h"

class COrdelPanelSetDlg final : public COrdelPanelPage {
 public:
  COrdelPanelSetDlg() : COrdelPanelPage(6053, PANEL_PAGE_MAIN) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnApply() override;
  void OnSheetMoved(int dx, int dy) override;

  // Validates and stores every control: 1 on success.
  int ReadControls(bool quiet);

  PanelDesc DescCopy;
  int Active = 0;
  int ShapeIndex = -1;
  std::vector<std::string> ParamNames;
  DB_MATERIAL_INFO Material{};
  CNvxViewCtrl MaterialView;  // view control 1014, bound when the preview class is there
  int DirIndexNone = 0, DirIndexZero = -1, DirIndexRight = -1;
  double CurDirection = 0;
  std::string TypeText;

 private:
  int SelectedKind() const;
  void LayOut();
  void ShowGroups(bool first, bool second);
  void FillSides();
  void FillMaterials();
  bool ApplyMaterial();
  void FillDirections();
  void DirectionMode();
  bool ReadDirection(bool quiet, bool* changed);
  bool ReadShapeValues(bool quiet, bool* changed);
  bool ReadSides(bool quiet, bool* changed);
  void ConvertShape(int kind);
  void ShapeChanged();
  void ContourEdit();
  void SideSwap();
  void DrawSwatch(plat::Surface2D* surface);
  void DrawPicture(plat::Surface2D* surface);
  std::string PictureName() const;
  void ReadTypeText();

  bool materials_listed_ = false;  // the bridge answered the material list
};

std::unique_ptr<COrdelPanelPage> MakePanelMainPage();

// The panel sheet's incuts page (kind 2, template 6055): recesses and
// cut-outs made into the panel along a shape, each an operation of the
// panel's working record placed on a side of the outline or at a point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "furniture/dialogs/panel_sheet.h"
#include "furniture/model/collection_records.h"
#include "scene/panel/pnl_work.h"

std::unique_ptr<COrdelPanelPage> MakePanelIncutPage();

// An incut's element record. It is kept in the operation's placement
// (PNL_PLACE) field by field:
//   Place      -> mode (1, 3, 5, 7 a side of the outline, 9 a point; 10 here
//                 only: nothing loaded yet)
//   X, Y       -> a[0], a[1] (along, across)
//   Height     -> a[2] (0 for incuts)
//   IncutDepth -> a[3], signed: negative from the other face
//   IncutAngle -> a[4], radians in the operation, degrees on the page
//   Normal, Direction -> normal, direction (the panel's plane: (0,0,1), (1,0,0))
//   ElemFlags  -> flags: PNL_CUT (1) and PNL_ADD (8) the mode, bits 4..11
//                 the finish map code
// The operations that are incuts are those placed by mode 1..9; slots and
// other made items carry mode -1.
struct IncutElementRecord {
  std::int32_t Place = 10;
  double X = 0, Y = 0, Height = 0, IncutDepth = 0, IncutAngle = 0;
  D_POINT Normal{0, 0, 1}, Direction{1, 0, 0};
  std::int32_t ElemFlags = 0;
};
constexpr std::int32_t INCUT_NOT_LOADED = 10;
bool IncutPlaceCode(std::int32_t mode);
IncutElementRecord IncutRecordOf(const PNL_PLACE& place);
PNL_PLACE IncutPlaceOf(const IncutElementRecord& r);
// The mode (0 full thickness, 1 given depth, 2 no depth) of the flags, and the flags of a mode.
int IncutModeOf(std::int32_t flags);
std::int32_t IncutModeFlags(int mode);
inline std::int32_t IncutMapOf(std::int32_t flags) { return (flags >> 4) & 0xFF; }

// The incuts page: list 601 of the incuts (item data the element, 0 for one
// not stored yet), add 201, delete 202 (with the butt and fixing items on the
// element), collection 203, contour edit 204; placement 233 with 106..108,
// mode 246, box 431 (no depth), face 234, depth 105, finish map 231, shape
// 247 with its numbers 118..121, name 485, picture 498.
class COrdelPanelSetIncutDlg final : public COrdelPanelPage {
 public:
  COrdelPanelSetIncutDlg() : COrdelPanelPage(6055, PANEL_PAGE_INCUTS) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnApply() override;
  void OnCancel() override;

  int Active = 0;
  int ErrorFlag = 0;
  std::int32_t CurrentElement = 0;
  std::int32_t Previous = 0;
  IncutElementRecord Record;
  INCUT_RECORD Shown;
  INCUT_RECORD Applied;
  int PlaceIndex = 0, ModeIndex = 0, TypeIndex = 0;
  double LastDepth = 4;
  int LastFace = 1;
  std::string IncutName;
  int CustomNamed = 0;

  // The controls read into the selected incut, storing it when changed; 1 on success.
  int ReadIncut(bool quiet);

 private:
  void FillList();
  void FillPlaces();
  std::string EntryText(std::int32_t element, int mode) const;
  int LoadRecord(std::int32_t element);
  void LoadSelection(bool read);
  void LayoutMode();
  void LayoutPlace();
  void LayoutParams(const double* values);
  void RememberDepth();
  void Refresh();
  void AdjustAngle();
  void MarkCustom();
  void ShowName();
  int PlaceCode();
  int BuildElement(const IncutElementRecord& r, const INCUT_RECORD& s, int n);
  void AddIncut();
  void DeleteIncut();
  void ListChanged();
  void PlaceChanged();
  void ModeChanged();
  void ShapeChanged();
  void NoDepthClicked();
  void FromCollection();
  void TakeApplied();
  void EditContour();
  void DrawPreview();
  void DrawPicture(plat::Surface2D* surface);

  // Edits the page fills itself are not the user's changes.
  int filling_ = 0;
};

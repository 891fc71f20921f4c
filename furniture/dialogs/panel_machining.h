// The panel sheet's machining pages: slots (kind 4, template 6058), butt
// machining (kind 5, 6059), fixings (kind 6, 6060), decorations (kind 7,
// 6073) and mills (kind 8, 6057). The rules the pages keep without a window
// are here too: when an edited item counts as changed, the decorations'
// unique ids, the mill definitions' keys.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "furniture/dialogs/panel_sheet.h"
#include "furniture/panels/panel_desc.h"

std::unique_ptr<COrdelPanelPage> MakePanelSlotPage();
std::unique_ptr<COrdelPanelPage> MakePanelDecoratePage();

// A slot differs beyond the tolerances: the angle by the angle tolerance, the
// distances, width, depth and length by the length tolerance, the codes exactly.
bool PanelSlotDiffers(const PanelSlot& a, const PanelSlot& b);
// A butt item differs: its element, edge, form or map, or a parameter by 0.1 or more.
bool PanelButtDiffers(const PanelButt& a, const PanelButt& b);
// The butt item's six parameters (three sizes, then three more kept in its extra bytes).
double PanelButtParam(const PanelButt& b, int i);
void PanelButtSetParam(PanelButt* b, int i, double value);
// The numbers a form option puts into edits 103..105 (nothing where NaN).
void PanelButtFormDefaults(int option, double values[3]);

// A decoration's order number is its key; its unique id lies in its two spare bytes.
std::int16_t PanelMarkUid(const PanelMark& m);
void PanelMarkSetUid(PanelMark* m, std::int16_t uid);
// Decorations: items without a unique id get the next ones after the
// largest, then the array is sorted by id; the largest id.
std::int16_t PanelMarksNumber(std::vector<PanelMark>* marks);

// Mill definitions: the data block and its key "Mill#type#A#B#flags".
struct MILL_DATA {
  double A = 0, B = 0;
  std::int32_t Zero[2] = {0, 0};
  std::int32_t MillFlags = 0;
};
constexpr std::int32_t MILL_SIDE_BIT = 4, MILL_HIDDEN_BIT = 1 << 29;
std::string MillKey(std::int32_t type, const MILL_DATA& mill);
// The flags from the side choice and the map code: bit 2 and map · 256.
std::int32_t MillFlagsOf(bool second_side, std::int32_t map);

// --- The slots page (kind 4, template 6058): the slots in list 601, the
// selected one's side (231), placement (232: codes 9, 7, 3, 1, 5; a free
// contour offers 9 alone), distances, width, depth, length and angle (edits
// 103..108, captions 473 and 476 by the placement), the length rule (233:
// whole element, second rule, given length) and the map code (234, pairs of
// text 29399). A width below 0.1 is refused (text 5119 field 9).
class COrdelPanelSetSlotDlg final : public COrdelPanelPage {
 public:
  COrdelPanelSetSlotDlg() : COrdelPanelPage(6058, PANEL_PAGE_SLOTS) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnApply() override;
  // The sheet's chosen element is the main and incut pages' to set; OK and Cancel leave it.
  void OnCancel() override;

  int Current = -1;
  PanelSlot Edit{};
  int ErrorFlag = 0;
  int Active = 0;

  // The controls into Edit; false (with the message unless quiet) when one does not check out.
  bool ReadItem(bool quiet);
  // Edit read and, when it differs from the selected slot, stored; false when the controls do not check out.
  bool StoreItem(bool quiet);

 private:
  void FillPlaceList();
  void UpdateCaptions();
  void FillList();
  void ShowItem();
  void ApplyChange();
  void LengthRuleChanged();
  bool Fail(int id, const std::string& text, bool quiet);
  void DrawPicture(plat::Surface2D* surface);
};

// --- The decorations page (kind 7, template 6073): the face looks in list
// 601 ("map №order flag"), the selected one's type (231) and material (232)
// from the catalogue bridge's query 213, its map code (233), order (edit 101,
// an integer expression whose error shows in the edit's tip) and flag (431).
// Items are found by their unique ids, which the page gives to items without.
class COrdelPanelSetDecorateDlg final : public COrdelPanelPage {
 public:
  COrdelPanelSetDecorateDlg() : COrdelPanelPage(6073, PANEL_PAGE_DECORATIONS) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnApply() override;

  int Current = -1;
  PanelMark Edit{};
  std::int16_t MaxUid = 0;
  int Active = 0;

  // The controls into a new record; 1, or 0 (nothing stored) when a list has no
  // selection or the order does not evaluate.
  int StoreItem();

 private:
  void FillTypeList();
  void FillMaterialList();
  std::string ItemLabel();
  void FillList(int mode);
  void ShowItem();
  void ApplyChange();
};

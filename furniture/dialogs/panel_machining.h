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

#include "furniture/dialogs/panel_edges.h"
#include "furniture/dialogs/panel_sheet.h"
#include "furniture/panels/panel_desc.h"

std::unique_ptr<COrdelPanelPage> MakePanelSlotPage();
std::unique_ptr<COrdelPanelPage> MakePanelDecoratePage();
std::unique_ptr<COrdelPanelPage> MakePanelButtPage();
std::unique_ptr<COrdelPanelPage> MakePanelFixingPage();
std::unique_ptr<COrdelPanelPage> MakePanelMillPage();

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
  void DrawPreview();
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

// --- The butt machining page (kind 5, template 6059): the butt items in
// list 601 (the element's name, "(all edges)" after an inner element's),
// the selected one's contour element (231), edge (233, first entry all
// edges), form (232: texts 29392, forms 1..3), its parameters (edits
// 103..108, shown and captioned by text 29393: per form the count, then six
// captions) and map code (234). A form chosen anew puts its starting numbers
// into the edits. Items whose element or edge has gone are dropped when the
// list is filled.
class COrdelPanelSetButtDlg final : public COrdelPanelPage {
 public:
  COrdelPanelSetButtDlg() : COrdelPanelPage(6059, PANEL_PAGE_BUTTS) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnApply() override;

  // The coefficient of a first item, then the numbers a form chosen anew starts with.
  static constexpr double KindDefaults[7] = {0.5, 4.0, 4.0, 45.0, 0.0, 3.0, 3.0};
  int Current = -1;
  PanelButt Edit{};
  int ErrorFlag = 0;
  int Active = 0;
  std::vector<PanelPiece> WorkContour;

  // The controls into Edit; false (with the message unless quiet) when an edit does not evaluate.
  bool ReadItem(bool quiet);
  // Edit read and, when it differs from the selected item by the butt rule, stored.
  bool StoreItem(bool quiet);

 private:
  std::string ItemText(const PanelButt& b) const;
  void FillEdgeList();
  void FillSubList();
  void UpdateParams();
  void FillList();
  void ShowItem();
  void ApplyChange();
  void FormChanged();
  void DrawPreview();
  void DrawPicture(plat::Surface2D* surface);
};

// A fixing type of the loaded fixing table.
struct PanelFixingType {
  std::int32_t Id = 0;
  std::string Name;
};

// --- The fixings page (kind 6, template 6060): the fixing lines in list
// 601, the selected one's type (231), contour element (232) and edge (233),
// start and length (edits 103, 104), the two orientation bits (431, 432) and
// the object's "FixOver" attribute (433, shown only when the object has it,
// never read back). A store needs a type (text 29495 field 5), an element and
// an edge (field 4).
class COrdelPanelSetFixingDlg final : public COrdelPanelPage {
 public:
  COrdelPanelSetFixingDlg() : COrdelPanelPage(6060, PANEL_PAGE_FIXINGS) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnApply() override;

  // The fixing table's types in its order; empty (no types offered) while
  // none is loaded. The panels code fills it with its table.
  static std::vector<PanelFixingType> (*Types)();

  int Current = -1;
  PanelFixing Edit{};
  int ErrorFlag = 0;
  int Active = 0;
  std::vector<PanelPiece> WorkContour;

  // Reads, checks and stores in one step; false when the controls do not check out.
  bool StoreItem(bool quiet);

 private:
  void FillTypeList();
  void FillEdgeList();
  void FillSubList();
  void FillList(int mode);
  void ShowItem();
  void ApplyChange();
  bool Fail(int id, const std::string& text, bool quiet);
  void DrawPreview();
  void DrawPicture(plat::Surface2D* surface);
};

// --- The mills page (kind 8, template 6057): the mill references of the
// panel's working record (treatment assignments of kind 1 whose treatment is
// a mill definition) in list 601 (item data: the assignment number), the
// selected one's mill type (231: the named shapes), contour element (232),
// edge (234, first entry all edges), side (233, for the outline and thin
// elements only), map code (235) and values A and B (edits 103, 104). A mill
// definition is the treatment named by MillKey with the 28 bytes of
// MILL_DATA as its data: equal keys share one definition.
class COrdelPanelSetMillDlg final : public COrdelPanelPage {
 public:
  COrdelPanelSetMillDlg() : COrdelPanelPage(6057, PANEL_PAGE_MILLS) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool OnSetActive() override;
  bool OnKillActive() override;

  int Current = -1;
  MILL_DATA Mill{};
  std::int32_t MillId = 0;
  std::int32_t EditEdge = -1, EditSub = -1;
  int Active = 0;
  std::vector<PanelPiece> WorkContour;

  // The controls into a mill definition and, with a line selected, its
  // reference changed to it; 0 when a choice is missing or an edit does not evaluate.
  int StoreItem();

 private:
  void FillEdgeList();
  void FillSubList();
  void UpdateSide(std::int32_t element);
  void RefreshList();
  void ShowItem();
  void DrawPreview();
  void Changed();
  void AddItem();
  void DeleteItem();
};

// The mill definition for a key (made when new, with the type's named shape
// and the data); its id, 0 on failure.
std::int32_t PanelMillDefine(std::int32_t type, const MILL_DATA& mill);
// A mill reference of the working record: its definition's type, data and
// where it sits; false for a number that is no mill reference.
bool PanelMillGet(const PanelDesc* d, std::int32_t number, std::int32_t* type, MILL_DATA* mill,
                  std::int32_t* element, std::int32_t* edge, std::int32_t* definition);

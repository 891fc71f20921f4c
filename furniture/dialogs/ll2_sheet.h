// The plate property sheet (the long-element dialog of sub-kinds 0..2): pages
// over one working copy of the element description, run by the long-element
// entry function (dlg_entry_seams.CLongElementDlg, variant LONG_ELEMENT_LL2),
// which copies the working copy back unless the sheet was cancelled. The
// sheet keeps its page and the pages' current side, cut and edge in the user
// settings under the key of text 29683 (+ "S", "A", "E").
//
// The pages run on the template hosts through plat::TmplDialog: the long
// element, material, size and trims (template 6052), the side values (6038),
// the angle cuts (6039) and the edge bands (6049). Their edits take
// expressions; a text that does not evaluate keeps the stored value and
// shows the evaluator's words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/catalogue/requests.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/model/collection_records.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/tmplsheet.h"

// What the pages share: the working description, the page shown last and the remembered selections.
struct LL2SheetData {
  ElemDesc Desc;
  int Mode = 0;
  int CurPage = 0;
  int SideSel = 0;
  int CutSel = 0;
  int EdgeSel = 0;
};

// Page kinds.
enum : int { LL2_PAGE_COLOUR = 0, LL2_PAGE_SIDES = 1, LL2_PAGE_ANGLES = 2, LL2_PAGE_EDGES = 3 };

class CLL2PlatePage : public uitmpl::TmplSheetPage {
 public:
  CLL2PlatePage(int template_id, LL2SheetData& data, int kind) : TmplSheetPage(template_id), data_(data), kind_(kind) {}
  bool OnSetActive() override {
    data_.CurPage = kind_;
    // Painted as it is shown: its coloured captions, swatches and picture.
    window()->invalidate();
    return true;
  }
  int kind() const { return kind_; }

 protected:
  // The edit's text as an expression: true with its value; else its words
  // shown and false (the caller keeps what it had).
  bool EvalEdit(int id, double* value);
  LL2SheetData& data_;
  int kind_;
};

// The edit's text as an expression: true with its value; else the
// evaluator's words shown in a box and false.
bool furn_eval_edit(plat::TmplDialog& d, int id, double* value);

// The long elements of the description's type (list 231) and the materials
// the chosen one allows (list 232) over the catalogue bridge, shared by the
// plate's first page and the long-element dialogs. Set `LongDialog`,
// `LongDesc` and `LongMaterial` (the description's material id) first.
class CLongLists {
 public:
  int SelLong = -1, SelMaterial = -1;
  int LongGroup = 0, MaterialGroup = 0;
  DB_LONG_INFO LongRec{};
  DB_MATERIAL_INFO MaterialRec{};

  // A group button: a group of the list kind chosen through the bridge from
  // *group, which takes it; false when none was chosen (no chooser, or cancelled).
  static bool ChooseGroup(int list_kind, int* group);

 protected:
  // The long element or material at a 1-based position of its list; false: none.
  bool LongAt(int position, DB_LONG_INFO* out);
  bool MaterialAt(int position, DB_MATERIAL_INFO* out);
  // List 231 with the description's long element current; the record of the
  // one selected by its position, else by the description's id.
  void FillLongs(bool by_position);
  // List 232 for the selected long element (fetched again by position when
  // asked); true when the bridge answered, with the sheet material it names.
  bool FillMaterialList(bool by_position, OID* sheet);
  // The selected long element and material into the description; under the
  // in-memory catalogue the long element's number follows the material's
  // negated. The long element fetched (zeroed when none) and whether one was.
  bool StoreLongAndMaterial(DB_LONG_INFO* fetched);
  // The long-element and material groups given back when set, and cleared.
  void ReleaseGroups();

  plat::TmplDialog* LongDialog = nullptr;
  ElemDesc* LongDesc = nullptr;
  ObjId* LongMaterial = nullptr;
};

// The first page: the plate's long element, material and colour from the
// catalogue bridge's lists (list 231 long elements of the sub-kind's type,
// 232 the materials the long element allows, with the sheet material's three
// details in 101, 102, 106; 233 the colours), its size (asked only with the
// description's ask-size flag) and its two trims, checked against its width.
// Choosing a long element takes its default edge bands. The colour of the
// description is its `common_int`.
class CLL2PlateSetColDlg final : public CLL2PlatePage, public CLongLists {
 public:
  explicit CLL2PlateSetColDlg(LL2SheetData& data) : CLL2PlatePage(6052, data, LL2_PAGE_COLOUR) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnApply() override;
  void OnOK() override;
  void OnCancel() override;

  int SelColour = -1;
  int ColourGroup = 0;
  ElemDesc Backup;  // the description as the page found it: what the change marks compare with

 private:
  void FillMaterials(bool by_position);
  void FillColours();
  void LongSelected();
  void MaterialSelected();
  void ShowDetails(const OID* sheet);
  std::int32_t ColourKey() const;
  // The size and trims evaluated and checked; false (with the message shown
  // and the focus on the edit) when one fails.
  bool Check();
  void Store();
  // A failed check: the message box, the focus on the edit.
  bool Fail(int id, const std::string& text);

  bool stored_ = false;
  double size_ = 0, trim1_ = 0, trim2_ = 0;  // as the check evaluated them
};

class CLL2PlateSetSideDlg final : public CLL2PlatePage {
 public:
  explicit CLL2PlateSetSideDlg(LL2SheetData& data) : CLL2PlatePage(6038, data, LL2_PAGE_SIDES) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool OnKillActive() override;
  void OnOK() override;

 private:
  void Store();
};

class CLL2PlateSetAngleDlg final : public CLL2PlatePage {
 public:
  explicit CLL2PlateSetAngleDlg(LL2SheetData& data) : CLL2PlatePage(6039, data, LL2_PAGE_ANGLES) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool OnKillActive() override;
  void OnOK() override;

  int CurCut = 0;  // the cut the apply-to-all command copies from
  int PicCut = 0;  // the cut whose picture is shown
  CUT_RECORD Items[4];

 private:
  void Refresh();
  void ShowKind(int k);
  void SetTitle(int k);
  std::string Title(int k) const;
  void KindChanged(int k);
  void CutEdited(int k);
  void StoreCut(int k);
  void FromCollection(int k);
  void ApplyToAll();
  void ShowPicture(int k);
  void DrawPicture(plat::Surface2D* surface);

  bool ready_ = false;
  bool coloured_ = false;  // the titles go into the coloured labels
  std::vector<std::string> pic_names_;
};

// The edge bands page: a band and a band colour for each of the plate's
// eight edges (the four sides, then the edges of the four angle cuts) from the
// catalogue bridge's band and colour lists for the plate's material; 209
// copies the band of the edge whose combo the focus left last to the edges
// chosen in 239. Each activation brings the description in line with the
// lists: a band they do not hold loses its flag (and keeps its id).
class CLL2PlateSetEdgeColDlg final : public CLL2PlatePage {
 public:
  explicit CLL2PlateSetEdgeColDlg(LL2SheetData& data) : CLL2PlatePage(6049, data, LL2_PAGE_EDGES) {}
  bool OnInitDialog() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  void OnOK() override;
  void OnCancel() override;

  int CurEdge = 0;
  int ApplyMode = 2;
  int BandGroup = 0;
  int BandSel[8] = {};
  int ColourSel[8] = {};

 private:
  ElemAttach& Band(int e);
  void BandLists(int group);
  // Every band and colour list again (activation, a new band group).
  void Refill();
  void BandRead(int e);
  void ColourList(int e);
  void ColourRead(int e);
  void Apply();
};

class CLL2SetDlg final : public uitmpl::TmplSheet {
 public:
  // Pages in their order; with mode 0 the remembered page and selections are read.
  CLL2SetDlg(const char* caption, int start_page, int mode);
  // With mode 0 the page shown last and the selections are remembered.
  ~CLL2SetDlg() override;

  LL2SheetData Data;

 private:
  CLL2PlateSetColDlg first_;
  CLL2PlateSetSideDlg sides_;
  CLL2PlateSetAngleDlg angles_;
  CLL2PlateSetEdgeColDlg edges_;
};

// The long-element dialogs of profiles (template 6040, kind 2), bent
// elements (6036, kind 3) and balusters (6035, sub-kind 7): the long element
// and material lists, the two end cuts (kind 0 none, kind 1 an angle in
// degrees and two values; texts 29666 and 29667) and the kind's numbers: a
// profile's size (edit 103, only when the caller asks for it) and its profile
// detail (113), a bent element's three values (101..103), a baluster's five
// values (101..105, the fifth at least 1) and its variant (combo 233, radio
// buttons 501/502) with the variant's values (106..108; text 29682), which the
// baluster material fills. A bent element without a long element cannot be
// confirmed, nor a baluster whose material cannot be read; a profile always can.
class CLLLongSetDlg {
 public:
  CLLLongSetDlg(int variant, int mode) : variant_(variant), mode_(mode) {}
  // 1 OK, 2 Cancel, -1 when the template is missing.
  int DoModal();
  ElemDesc Desc;  // the working copy

 private:
  struct Lists final : CLongLists {
    friend class CLLLongSetDlg;
  };
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  bool bent() const { return variant_ == LONG_ELEMENT_BENT; }
  bool baluster() const { return variant_ == LONG_ELEMENT_BALUSTER; }
  void OnInit();
  ElemEnd& End(int k);
  int EndCombo(int k) const;
  int EndEdit(int k, int i) const;
  int EndCaption(int k, int i) const;
  void ShowEnd(int k);
  void StoreEnds();
  void LongSelected();
  void FillMaterials();
  void MaterialSelected();
  // The baluster material's values into the description and the edits.
  void ApplyBaluster();
  void ShowVariant();
  void ReadVariantValues();
  bool Store();
  // The change marks of the two lists' captions, against the description as it came.
  void MarkLong();
  void MarkMaterial(bool got);

  int variant_;
  int mode_;
  Lists lists_;
  DB_BALUSTER_DETAILS baluster_{};
  ElemDesc Backup;
  bool ready_ = false;
  bool coloured_ = false;
  plat::TmplDialog* d_ = nullptr;
};

// The long-element entry function's dialogs from this module: the plate
// sheet, the profile, bent-element and baluster dialogs.
void long_element_dialogs_install();

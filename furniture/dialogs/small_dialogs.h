// The small dialogs the element and placing commands open through their entry
// functions (ui/dialogs/dlg_entries.h), each on a record the caller owns and
// gets back only on OK: the desk-top tuning items of a plate's two sides
// (template 6061), an incut's kind, shape and values on the property list
// (6047), the exact distances of an object on two axes (6044), the edging of
// an incut (6048) and the six gaps of a placement (6050).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fieldpad/fieldpad_host.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/props/prop_table.h"
#include "platform/ui/dlg_template.h"

// An incut's data as the element commands keep it (132 bytes): the incut
// record's numbers, then the edging the edging dialog chooses.
#pragma pack(push, 4)
struct INCUT_DATA {
  std::int32_t Kind;  // 1 or 8
  std::int32_t Shape;  // field 0 of the shape's text
  std::int32_t ParamCount;
  double Params[12];
  std::int32_t Flags[4];
  std::int32_t BandId;  // list 201, 0 none
  std::int32_t VariantId;  // list 205, 0 none
};
#pragma pack(pop)
static_assert(sizeof(INCUT_DATA) == 132);

// The exact distances: pair a, b and pair c, d each sum to the free space; a
// negative distance is not offered. apply, when set, previews the record.
struct EXACT_VALUES {
  double a, b, c, d;
  void (*apply)(EXACT_VALUES* record);
};

// Set by the caller while the exact-values dialog runs: c and d change places
// on the screen (a mirrored object).
extern int ll_exact_mirror;

// A side's tuning item: the third catalogue id of its record, behind 20 unused bytes.
constexpr std::uint8_t SIDE_HAS_TUNING = 0x04;
ObjId side_tune_id(const ElemAttach& side);
void set_side_tune_id(ElemAttach& side, const ObjId& id);

// Two combos, 231 for side 1 and 232 for side 0, over the bridge's tuning
// list for the plate's material; item 0 is none.
class CLLDesktuneSetDlg {
 public:
  int DoModal();  // 1 OK, 2 Cancel, -1 without the template
  ElemDesc Desc;
  int Sel[2] = {0, 0};  // the two combos' selections, side 1 first

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void OnInit();
  void OnOK();
  plat::TmplDialog* d_ = nullptr;
};

// One incut's kind, shape, values and switches as rows of the property list
// (999) with its picture (475); the item-name row's button fills all from the
// incut collection.
class CLLIncutParamDlg final : private fieldpad::IFieldpadEvents {
 public:
  int DoModal();  // 1 OK, 2 Cancel, -1 without the template or the list
  std::string Title, Picture;  // the collection item's texts
  INCUT_DATA Data{};
  std::string ItemName;
  int KindSel = 0, ShapeSel = 0;

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void PropertyChanged(const std::string& category, const std::string& name, const plat::Variant& value) override;
  void ButtonClicked(const std::string& category, const std::string& name, short kind, plat::Variant& value) override;
  void OnInit();
  void RebuildRows();
  void ReadBack();
  void Applied();
  void DrawPicture(plat::Surface2D* surface);

  plat::TmplDialog* d_ = nullptr;
  fieldpad::CFieldpad pad_;
  std::vector<PROP_ROW> rows_;
  std::string shape_names_;
  char item_name_[256] = {};
  double params_[12] = {};  // the record's values, aligned for the rows
};

// Edits 101..104 for a, b, c, d; leaving one keeps its pair's sum.
class CLLEditExactly {
 public:
  int DoModal();
  EXACT_VALUES Rec{};

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void OnInit();
  void TakeEdit(int id);
  void Apply();
  void Swap() { std::swap(Rec.c, Rec.d); }
  double* Value(int k);
  EXACT_VALUES open_{};
  bool suspended_ = true;
  plat::TmplDialog* d_ = nullptr;
};

// The band (231, list 201) and its variant (232, list 205) of an incut's
// edging, with the variant's colour in 1013; 201 picks a band filter.
class CEdgingIncutDlg {
 public:
  int DoModal();
  ElemDesc Desc;
  INCUT_DATA Incut{};
  int FilterKey = 0;

  void FillBands();
  void FillVariants();
  void ReadBand();
  void ReadVariant();

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void ReleaseFilter();
  plat::TmplDialog* d_ = nullptr;
};

// Six gaps in edits 101..106 (labels 471..476); a mask bit hides a row. The
// edits take expressions; one that does not evaluate keeps the dialog open.
class CAroundGapDlg {
 public:
  int DoModal();
  double Values[6] = {};
  int Mask = 0;

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  plat::TmplDialog* d_ = nullptr;
};

// Fills the entry functions' slots of these dialogs.
void small_dialogs_install();

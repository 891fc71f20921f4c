/*
 * Holds five small modal dialogs and the adapters through which other code runs them. Each DoModal
 * passes the object to its static proc, which stores the window in d_ on WM_INITDIALOG and clears
 * nothing itself; DoModal resets d_ afterwards. small_dialogs_install registers a factory for each
 * dialog, whose entry object copies the caller's values in, runs the dialog and copies them back,
 * and also three wrappers that translate cut place and opening records. Catalogue lists work by
 * position: bridge command 3 lists names and command 4 turns a position into an id, so both
 * requests have to carry the same filter values.
 */
#include "furniture/dialogs/small_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/text/resfield.h"
#include "frame/help.h"
#include "frame/language.h"
#include "furniture/catalogue/requests.h"
#include "furniture/dialogs/ll2_sheet.h"
#include "furniture/dialogs/swatch.h"
#include "furniture/elements/cut_places.h"
#include "furniture/elements/seams.h"
#include "furniture/model/collection_entry.h"
#include "furniture/model/collection_records.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

// While this is 1, CLLEditExactly shows its record swapped, and swaps it back before the apply
// callback and before ending with OK. The value must not change while the dialog is open, or the
// swaps no longer pair up.
int ll_exact_mirror = 0;

namespace {

constexpr int kSdNoItemText = 29681, kSdMirrorLabels = 29360;
constexpr int kSdTuneList = 206, kSdBandList = 201, kSdVariantList = 205;
constexpr int kSdKindNames = 29367, kSdRowCategories = 29368, kSdRowCaptions = 29369, kSdPictureNames = 29394;
constexpr int kSdAppliedCommand = 1025, kSdShapeCommand = 1026;
constexpr int kSdItemNameSize = 256;

// A missing text becomes an empty string, so callers can join the result or take its c_str without
// a test.
std::string sd_field(int id, int n) {
  const char* text = txt_res_field(id, n);
  return text ? text : "";
}

// A list answer's names (each cut to 511 characters) and its marks; the answer freed.
std::vector<std::string> sd_list_names(DB_REQUEST& r, std::int32_t marks[4]) {
  std::vector<std::string> names;
  // Zeroed first, so a request that brought no list reads as "entry 0 marked".
  std::fill(marks, marks + 4, 0);
  if (!r.list) return names;
  const DB_LIST_ANSWER& a = *r.list;
  for (std::int32_t i = 0; i < a.count; ++i)
    names.emplace_back(a.text + a.offsets[i], std::size_t(std::clamp(a.lengths[i], 0, 511)));
  // Copied before the answer is freed, since a refers into r.list.
  std::copy(std::begin(a.marks), std::end(a.marks), marks);
  DbBridgeFreeAnswer(&r.list, DB_MATERIAL);
  return names;
}

// Fifteen significant digits keep typed decimals readable: 0.1 shows as 0.1, not
// 0.10000000000000001. The text may therefore differ from the stored double in its last bits.
std::string sd_number_text(double v) { return plat::c_format("%.15g", v); }

}  // namespace

// The tuning id lies in the side's raw extra bytes from offset 20. It is copied bytewise, which
// needs no alignment, and set_side_tune_id has to use the same offset.
ObjId side_tune_id(const ElemAttach& side) {
  ObjId id;
  std::memcpy(id.data(), side.extra.data() + 20, id.size());
  return id;
}

void set_side_tune_id(ElemAttach& side, const ObjId& id) { std::memcpy(side.extra.data() + 20, id.data(), id.size()); }

// --- Desk-top tuning

int CLLDesktuneSetDlg::DoModal() {
  const int code = dlg_run_template("#6061", plat::ui().main_window(), &proc, this, 1);
  d_ = nullptr;
  return code;
}

void CLLDesktuneSetDlg::OnInit() {
  // Entry 0 of both combos is the "no item" text, so a selection of n from 1 up is the nth name of
  // the bridge's list.
  const std::string none = sd_field(kSdNoItemText, 4);
  for (int id : {231, 232}) {
    d_->list_reset(id);
    d_->list_add(id, none.c_str());
  }
  // Combo 231 is side 1's, 232 side 0's.
  ElemAttach* sides[2] = {&Desc.panel.sides[1].attach, &Desc.panel.sides[0].attach};
  DB_REQUEST r{};
  r.command = 3;
  r.number_a = kSdTuneList;
  r.number_b = 2;
  r.ids[0] = oid_of(Desc.panel.material);
  // The ids go in combo order, so marks[k] of the answer belongs to combo 231 + k.
  for (int k = 0; k < 2; ++k) r.ids[1 + k] = oid_of(side_tune_id(*sides[k]));
  DB_MATERIAL_INFO ignored;
  const bool answered = DbBridgeCommand(&ignored, &r) != 0;
  std::int32_t marks[4];
  const std::vector<std::string> names = sd_list_names(r, marks);
  for (int k = 0; k < 2; ++k) {
    Sel[k] = 0;
    if (!(sides[k]->flags & SIDE_HAS_TUNING)) continue;
    // The mark is held within the list: with 3 names a mark of 5 selects entry 3. Without an
    // answer it is 0, which also drops the side's flag below.
    Sel[k] = answered ? std::clamp(int(marks[k]), 0, int(names.size())) : 0;
    // An item the list does not hold is dropped from the side; its id stays.
    if (Sel[k] == 0) sides[k]->flags &= std::uint8_t(~SIDE_HAS_TUNING);
  }
  for (const std::string& n : names)
    for (int id : {231, 232}) d_->list_add(id, n.c_str());
  d_->list_select(231, Sel[0]);
  d_->list_select(232, Sel[1]);
}

// Stores both combos into Desc. A chosen position is turned into an id by command 4 with the same
// material that filtered the list in OnInit; another material could give a different item at that
// position.
void CLLDesktuneSetDlg::OnOK() {
  ElemAttach* sides[2] = {&Desc.panel.sides[1].attach, &Desc.panel.sides[0].attach};
  for (int k = 0; k < 2; ++k) {
    const int selection = d_->list_selection(231 + k);
    // A combo without a selection leaves its side as it was.
    if (selection < 0) continue;
    Sel[k] = selection;
    ElemAttach& side = *sides[k];
    // Flag and id are cleared before the lookup, so "no item" and a failed request both leave the
    // side without tuning.
    side.flags &= std::uint8_t(~SIDE_HAS_TUNING);
    set_side_tune_id(side, ObjId{});
    if (selection == 0) continue;
    DB_REQUEST r{};
    r.command = 4;
    r.number_a = kSdTuneList;
    r.number_b = selection;
    r.ids[0] = oid_of(Desc.panel.material);
    DB_MATERIAL_INFO m;
    if (DbBridgeCommand(&m, &r)) {
      side.flags |= SIDE_HAS_TUNING;
      set_side_tune_id(side, obj_id_of(m.id));
    }
  }
  d_->end(plat::IDOK);
}

std::intptr_t CLLDesktuneSetDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                      void* context) {
  auto* self = static_cast<CLLDesktuneSetDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->d_ = &d;
      self->OnInit();
      return 1;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND:
      if (int(plat::lo_word(wparam)) == plat::IDOK) self->OnOK();
      else if (int(plat::lo_word(wparam)) == plat::IDCANCEL) d.end(plat::IDCANCEL);
      else return 0;
      return 1;
    default: return 0;
  }
}

// --- Incut parameters

int CLLIncutParamDlg::DoModal() {
  const int code = dlg_run_template("#6047", plat::ui().main_window(), &proc, this, 1);
  d_ = nullptr;
  return code;
}

// Binds the property control and copies Data into the members that the rows edit. The controls are
// filled only after kind, shape and parameters are set, because RebuildRows builds the rows from
// them.
void CLLIncutParamDlg::OnInit() {
  if (!pad_.Bind(*d_, 999)) {
    // Without the control there is nothing to edit; the run ends with -1, which is not IDOK.
    d_->end(-1);
    return;
  }
  pad_.Advise(this);
  pad_.SetPropLang(app_is_mode_25() ? 0 : 1);
  pad_.SetFirstColumnWidth(50, 0);
  KindSel = CCollectionRecords::IncutKindIndex(Data.Kind);
  ShapeSel = CCollectionRecords::IncutShapeIndex(Data.Shape);
  // The rows point at this copy, not at the record's own doubles; ReadBack carries it back into
  // Data.
  std::memcpy(params_, Data.Params, sizeof params_);
  ItemName = sd_field(kSdRowCaptions, 7);
  RebuildRows();
  d_->invalidate();
}

// Builds the table that ties each line of the control to a member, then fills the control from it.
// The rows keep addresses of item_name_, KindSel, ShapeSel, params_ and Data.Flags, so those must
// stay in place while rows_ is in use. Rebuilding is needed whenever the shape changes, as the
// shape decides which parameter rows exist.
void CLLIncutParamDlg::RebuildRows() {
  shape_names_.clear();
  // The list row takes its choices as one text joined by "~". It holds the pointer from c_str, so
  // shape_names_ is a member and must not be changed until the rows are built again.
  for (int i = 0; i < 4; ++i) shape_names_ += (i ? "~" : "") + sd_field(CCollectionRecords::kIncutShapes[i], 1);
  KindSel = std::clamp(KindSel, 0, 1);
  // ShapeSel indexes kIncutShapes below and has to lie in 0..3 first.
  ShapeSel = std::clamp(ShapeSel, 0, 3);
  std::memset(item_name_, 0, sizeof item_name_);
  // One byte is left out of the copy, so the zero from memset still ends a text that fills the
  // buffer.
  std::strncpy(item_name_, ItemName.c_str(), sizeof item_name_ - 1);
  rows_.clear();
  PROP_ROW row;
  rows_.push_back(*prop_row_init(&row, PROP_TEXT_BUFFER, kSdItemNameSize, 1, 0, kSdRowCaptions, 6, kSdRowCategories, 4,
                                 item_name_, 0, 0, 0));
  rows_.push_back(
      *prop_row_init(&row, PROP_CHOICE32, kSdKindNames, 0, 0, kSdRowCaptions, 0, kSdRowCategories, 0, &KindSel, 0, 0, 0));
  rows_.push_back(*prop_row_init(&row, PROP_LIST32, reinterpret_cast<std::intptr_t>(shape_names_.c_str()), 0, 0,
                                 kSdRowCaptions, 1, kSdRowCategories, 1, &ShapeSel, 0, 0, 0));
  const int shape_text = CCollectionRecords::kIncutShapes[ShapeSel];
  // Only the parameters of the current shape get a row, captioned by fields 3 and up of the
  // shape's own text. The remaining values stay in params_ unseen.
  for (int i = 0; i < CCollectionRecords::IncutShapeParamCount(ShapeSel); ++i)
    rows_.push_back(*prop_row_init(&row, PROP_DOUBLE, 0, 0, 0, shape_text, 3 + i, kSdRowCategories, 2, &params_[i], 0,
                                   0, 0));
  // The four switches take captions 2..5 and edit Data.Flags directly, which is why ReadBack has
  // no copy for them.
  for (int j = 0; j < 4; ++j)
    rows_.push_back(
        *prop_row_init(&row, PROP_FLAG, 0, 0, 0, kSdRowCaptions, 2 + j, kSdRowCategories, 3, &Data.Flags[j], 0, 0, 0));
  pad_.Clear();
  pad_.SetPropLang(app_is_mode_25() ? 0 : 1);
  FillFieldpadFromTable(pad_, rows_.data(), int(rows_.size()));
}

// Pulls the control's values through the row addresses into the members, then brings Data in line
// with them. rows_ must be the table the control was last filled from. The parameter count is
// worked out from the shape again, so shape and count cannot disagree.
void CLLIncutParamDlg::ReadBack() {
  ReadFieldpadToTable(pad_, rows_.data(), int(rows_.size()), nullptr);
  std::memcpy(Data.Params, params_, sizeof params_);
  ItemName = item_name_;
  // Clamped before use, because both indices pick entries from the code tables below.
  KindSel = std::clamp(KindSel, 0, 1);
  ShapeSel = std::clamp(ShapeSel, 0, 3);
  Data.Kind = CCollectionRecords::kIncutKinds[KindSel];
  Data.Shape = CCollectionRecords::IncutShapeCode(ShapeSel);
  Data.ParamCount = CCollectionRecords::IncutShapeParamCount(ShapeSel);
}

// Sorts changes by the row's caption, compared without case. A change to anything but the shape is
// read back at once, and the picture is repainted only for the kind. A shape change is put off
// through a posted command, since it replaces the very rows that are reporting.
void CLLIncutParamDlg::PropertyChanged(const std::string&, const std::string& name, const plat::Variant& value) {
  if (!d_) return;
  if (!plat::cp1251_equal_nocase(name, sd_field(kSdRowCaptions, 1))) {
    ReadBack();
    if (plat::cp1251_equal_nocase(name, sd_field(kSdRowCaptions, 0))) d_->invalidate();
    return;
  }
  const std::string chosen = fieldpad::CFieldpad::text_of(value);
  for (int i = 0; i < 4; ++i) {
    // The control reports the shape as its text, so the index is found by comparing names; a text
    // that matches none is ignored.
    if (!plat::cp1251_equal_nocase(chosen, sd_field(CCollectionRecords::kIncutShapes[i], 1))) continue;
    // The rows are rebuilt once the control has finished reporting.
    d_->post(plat::WM_COMMAND, kSdShapeCommand, i);
    return;
  }
}

// Opens the incut collection on a record made from the current values. Data is already up to date
// here through PropertyChanged. Unless the collection returns 1 nothing is taken over; otherwise
// the new values are stored now and shown later by Applied, after the control's event has
// returned.
void CLLIncutParamDlg::ButtonClicked(const std::string&, const std::string&, short, plat::Variant&) {
  if (!d_) return;
  INCUT_RECORD record;
  record.Title = Title;
  record.Picture = Picture;
  record.Kind = Data.Kind;
  record.Shape = Data.Shape;
  record.ParamCount = Data.ParamCount;
  std::memcpy(record.Params, params_, sizeof params_);
  std::memcpy(record.Flags, Data.Flags, sizeof record.Flags);
  if (RunIncutCollectionApply(&record) != 1) return;
  Title = record.Title;
  Picture = record.Picture;
  Data.Kind = record.Kind;
  Data.Shape = record.Shape;
  Data.ParamCount = record.ParamCount;
  std::memcpy(params_, record.Params, sizeof params_);
  std::memcpy(Data.Flags, record.Flags, sizeof record.Flags);
  d_->post(plat::WM_COMMAND, kSdAppliedCommand, 0);
}

// Shows the record taken from the collection. There is no ReadBack first: the control still holds
// the old values, which would overwrite the new ones.
void CLLIncutParamDlg::Applied() {
  ItemName = Title;
  KindSel = CCollectionRecords::IncutKindIndex(Data.Kind);
  ShapeSel = CCollectionRecords::IncutShapeIndex(Data.Shape);
  RebuildRows();
  d_->invalidate();
}

void CLLIncutParamDlg::DrawPicture(plat::Surface2D* surface) {
  if (!surface || !d_->has_item(475)) return;
  plat::UiRect r = d_->rect(475);
  r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  surface->fill_rect(r, plat::ui().system_color(plat::COLOR_BTNFACE));
  const int k = std::clamp(KindSel, 0, 1), f = std::clamp(ShapeSel + 1, 1, 4);
  // Field 0 is the common first part; the picture's field is 5 * k + f + 1, giving 2..5 for kind 0
  // and 7..10 for kind 1. Kind 1 with ShapeSel 2 has f = 3 and takes field 9.
  const std::string name = sd_field(kSdPictureNames, 0) + "|" + sd_field(kSdPictureNames, 5 * k + f + 1);
  CCollectionRecords::DrawPicture(name, surface, r);
}

std::intptr_t CLLIncutParamDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                     void* context) {
  auto* self = static_cast<CLLIncutParamDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->d_ = &d;
      self->OnInit();
      return 1;
    case plat::WM_DESTROY:
      // Stops the control from calling this object while the window goes down; the rows with their
      // member addresses go with it.
      self->pad_.Advise(nullptr);
      self->rows_.clear();
      return 0;
    case plat::WM_PAINT: self->DrawPicture(reinterpret_cast<plat::Surface2D*>(lparam)); return 0;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND:
      switch (int(plat::lo_word(wparam))) {
        case plat::IDOK:
          self->ReadBack();
          d.end(plat::IDOK);
          return 1;
        // Data keeps what PropertyChanged has already stored, so the result code is what tells the
        // caller to drop it.
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        case kSdAppliedCommand: self->Applied(); return 1;
        case kSdShapeCommand:
          self->ShapeSel = std::clamp(int(lparam), 0, 3);
          // Read before the rebuild, which clears the control, so edits in the other rows survive.
          // The parameters share one array: the first value of the old shape becomes the starting
          // first value of the new one.
          self->ReadBack();
          self->RebuildRows();
          d.invalidate();
          return 1;
        default: return 0;
      }
    default: return 0;
  }
}

// --- Exact values

int CLLEditExactly::DoModal() {
  const int code = dlg_run_template("#6044", plat::ui().main_window(), &proc, this, 1);
  d_ = nullptr;
  return code;
}

// The order a, b, c, d makes k ^ 1 the partner of k: 0 with 1 and 2 with 3. k is not checked and
// must be 0..3.
double* CLLEditExactly::Value(int k) {
  double* values[4] = {&Rec.a, &Rec.b, &Rec.c, &Rec.d};
  return values[k];
}

void CLLEditExactly::OnInit() {
  // Keeps kill-focus messages from being taken as edits while the texts are being set.
  suspended_ = true;
  if (ll_exact_mirror == 1) {
    Swap();
    d_->set_text(477, sd_field(kSdMirrorLabels, 0).c_str());
    d_->set_text(478, sd_field(kSdMirrorLabels, 1).c_str());
  }
  // Taken after the swap, so the opening values match the order on screen. TakeEdit needs them for
  // the pair sums and to know which values are offered.
  open_ = Rec;
  // Each edit's labels: 475/471, 476/472, 478/473, 477/474.
  static constexpr int kLabels[4][2] = {{475, 471}, {476, 472}, {478, 473}, {477, 474}};
  for (int k = 0; k < 4; ++k) {
    d_->set_text(101 + k, sd_number_text(*Value(k)).c_str());
    // A negative value marks one that is not offered; its edit and both labels are hidden.
    if (*Value(k) >= 0) continue;
    d_->show(101 + k, false);
    for (int label : kLabels[k]) d_->show(label, false);
  }
  wnd_fit_to_view_corner(d_->handle());
  suspended_ = false;
}

// Takes one edit and keeps its pair's sum as it was on opening. Opened with a = 30 and b = 70,
// typing 45 for a sets b to 55, and typing 120 gives 100 and 0. Both texts are written again, so
// the screen shows the values actually kept.
void CLLEditExactly::TakeEdit(int id) {
  const int k = id - 101;
  // OK passes whichever control has the focus, which need not be one of the four edits.
  if (k < 0 || k > 3) return;
  const double open[4] = {open_.a, open_.b, open_.c, open_.d};
  if (open[k] < 0) return;  // not offered
  double v = 0;
  // Text that does not evaluate falls back to the value held so far.
  if (!furn_eval_edit(*d_, id, &v)) v = *Value(k);
  v = std::max(v, 0.0);
  const int other = k ^ 1;
  // With the partner not offered there is no sum to keep, and the value is bounded only by 0 from
  // below.
  if (open[other] >= 0) {
    // Summed from the opening values, not the current ones, so repeated edits cannot let the total
    // drift.
    const double sum = open[k] + open[other];
    v = std::min(v, sum);
    *Value(other) = sum - v;
    d_->set_text(101 + other, sd_number_text(*Value(other)).c_str());
  }
  *Value(k) = v;
  d_->set_text(id, sd_number_text(v).c_str());
}

void CLLEditExactly::Apply() {
  if (!Rec.apply) return;
  // The callback gets the record in the caller's order; the second swap restores the order on
  // screen, as the dialog stays open.
  if (ll_exact_mirror == 1) Swap();
  Rec.apply(&Rec);
  if (ll_exact_mirror == 1) Swap();
}

std::intptr_t CLLEditExactly::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                   void* context) {
  auto* self = static_cast<CLLEditExactly*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->d_ = &d;
      self->OnInit();
      return 1;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == plat::IDOK) {
        self->suspended_ = true;
        // The focused edit's kill-focus would come after the dialog ended.
        self->TakeEdit(d.focus());
        // The record goes back to the caller in its own order, undoing the swap made in OnInit.
        if (ll_exact_mirror == 1) self->Swap();
        d.end(plat::IDOK);
        return 1;
      }
      if (id == plat::IDCANCEL) {
        // A kill-focus raised while closing must not count as an edit.
        self->suspended_ = true;
        d.end(plat::IDCANCEL);
        return 1;
      }
      if (id == 201 && code == plat::BN_CLICKED) {
        self->Apply();
        return 1;
      }
      if (code == plat::EN_KILLFOCUS && id >= 101 && id <= 104) {
        if (!self->suspended_) self->TakeEdit(id);
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

// --- Edging incut

int CEdgingIncutDlg::DoModal() {
  const int code = dlg_run_template("#6048", plat::ui().main_window(), &proc, this, 1);
  d_ = nullptr;
  return code;
}

// Lists the bands for the element under the current filter, with "no item" as entry 0, and selects
// the marked one. It changes only the combo; Incut.BandId is set by ReadBand.
void CEdgingIncutDlg::FillBands() {
  d_->list_reset(231);
  d_->list_add(231, sd_field(kSdNoItemText, 0).c_str());
  DB_REQUEST r{};
  r.command = 3;
  r.argument = FilterKey;
  r.number_a = kSdBandList;
  r.number_b = Incut.BandId;
  r.ids[0] = oid_of(Desc.element);
  DB_MATERIAL_INFO ignored;
  const bool answered = DbBridgeCommand(&ignored, &r) != 0;
  std::int32_t marks[4];
  const std::vector<std::string> names = sd_list_names(r, marks);
  for (const std::string& n : names) d_->list_add(231, n.c_str());
  d_->list_select(231, answered ? std::clamp(int(marks[0]), 0, int(names.size())) : 0);
}

// Lists the variants of Incut.BandId, so the band has to be current before the call. Like
// FillBands it touches only the combo, and ReadVariant must follow to store what was selected.
void CEdgingIncutDlg::FillVariants() {
  d_->list_reset(232);
  d_->list_add(232, sd_field(kSdNoItemText, 3).c_str());
  DB_REQUEST r{};
  r.command = 3;
  r.argument = FilterKey;
  r.number_a = kSdVariantList;
  r.number_b = Incut.BandId;
  r.ids[0] = oid_of(Desc.element);
  r.ids[1] = db_oid_of(Incut.VariantId);
  DB_MATERIAL_INFO ignored;
  const bool answered = DbBridgeCommand(&ignored, &r) != 0;
  std::int32_t marks[4];
  const std::vector<std::string> names = sd_list_names(r, marks);
  for (const std::string& n : names) d_->list_add(232, n.c_str());
  int selection = 0;
  // A single variant is selected even when the bridge marks none.
  if (answered) selection = names.size() == 1 ? 1 : std::clamp(int(marks[0]), 0, int(names.size()));
  d_->list_select(232, selection);
}

// Turns the selected position into a band number. No selection keeps the old band, while "no item"
// or a failed request leaves 0.
void CEdgingIncutDlg::ReadBand() {
  const int selection = d_->list_selection(231);
  if (selection < 0) return;
  Incut.BandId = 0;
  if (selection == 0) return;
  DB_REQUEST r{};
  r.command = 4;
  r.argument = FilterKey;
  r.number_a = kSdBandList;
  r.number_b = selection;
  r.ids[0] = oid_of(Desc.element);
  DB_MATERIAL_INFO m;
  if (DbBridgeCommand(&m, &r)) Incut.BandId = db_oid_number(m.id);
}

void CEdgingIncutDlg::ReadVariant() {
  const int selection = d_->list_selection(232);
  if (selection < 0) return;
  Incut.VariantId = 0;
  if (selection == 0) return;
  DB_REQUEST r{};
  r.command = 4;
  r.argument = FilterKey;
  r.number_a = kSdVariantList;
  r.number_b = selection;
  r.ids[0] = oid_of(Desc.element);
  // The band goes in ids[1] here, since number_b carries the position; in FillVariants the band is
  // in number_b and ids[1] holds the variant.
  r.ids[1] = db_oid_of(Incut.BandId);
  DB_MATERIAL_INFO m;
  if (DbBridgeCommand(&m, &r)) Incut.VariantId = db_oid_number(m.id);
}

void CEdgingIncutDlg::ReleaseFilter() {
  // FilterKey is 0 until a filter has been set with button 201, and then there is nothing to
  // release.
  if (FilterKey) DbBridgeGroupRequest(nullptr, 2, 2, FilterKey);
}

std::intptr_t CEdgingIncutDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                    void* context) {
  auto* self = static_cast<CEdgingIncutDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->d_ = &d;
      self->FilterKey = 0;
      self->FillBands();
      self->FillVariants();
      // FillVariants may have selected a lone variant by itself; this stores it in Incut, so the
      // swatch can show it.
      self->ReadVariant();
      return 1;
    case plat::WM_PAINT:
      if (auto* surface = reinterpret_cast<plat::Surface2D*>(lparam); surface && self->Incut.VariantId)
        furn_draw_swatch(d, 1013, surface, db_oid_of(self->Incut.VariantId), 0);
      return 0;
    case plat::WM_CLOSE:
      self->ReleaseFilter();
      d.end(plat::IDCANCEL);
      return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == plat::IDOK) {
        self->ReleaseFilter();
        self->ReadBand();
        self->ReadVariant();
        d.end(plat::IDOK);
      } else if (id == plat::IDCANCEL) {
        self->ReleaseFilter();
        d.end(plat::IDCANCEL);
      } else if (id == 80 && code == plat::BN_CLICKED) {
        help_show_topic2(0);
      } else if (id == 201 && code == plat::BN_CLICKED) {
        int key = self->FilterKey;
        // The key is requested into a local and kept only on success, so a refused request leaves
        // the filter and the list as they were.
        if (DbBridgeGroupRequest(&key, 2, 1, self->FilterKey)) {
          self->FilterKey = key;
          self->FillBands();
        }
      } else if (id == 231 && code == plat::CBN_SELCHANGE) {
        // The order matters: the band is stored first, the variants are listed for it, and the
        // variant then selected is read last.
        self->ReadBand();
        self->FillVariants();
        self->ReadVariant();
        d.invalidate();
      } else if (id == 232 && code == plat::CBN_SELCHANGE) {
        self->ReadVariant();
        d.invalidate();
      } else {
        return 0;
      }
      return 1;
    }
    default: return 0;
  }
}

// --- Gaps

int CAroundGapDlg::DoModal() {
  const int code = dlg_run_template("#6050", plat::ui().main_window(), &proc, this, 1);
  d_ = nullptr;
  return code;
}

std::intptr_t CAroundGapDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                  void* context) {
  auto* self = static_cast<CAroundGapDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->d_ = &d;
      for (int i = 0; i < 6; ++i) {
        d.set_text(101 + i, sd_number_text(self->Values[i]).c_str());
        // A set bit hides the value: a mask of 5 (bits 0 and 2) hides edits 101 and 103 with their
        // labels 471 and 473. The text is set for hidden edits too, because OK evaluates all six.
        if (!(self->Mask & (1 << i))) continue;
        d.show(101 + i, false);
        d.show(471 + i, false);
      }
      return 1;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND:
      if (int(plat::lo_word(wparam)) == plat::IDOK) {
        // Every edit, hidden ones too; one that does not evaluate keeps the dialog open.
        double values[6];
        for (int i = 0; i < 6; ++i) {
          if (furn_eval_edit(d, 101 + i, &values[i])) continue;
          d.set_focus(101 + i);
          return 1;
        }
        std::copy(values, values + 6, self->Values);
        d.end(plat::IDOK);
      } else if (int(plat::lo_word(wparam)) == plat::IDCANCEL) {
        d.end(plat::IDCANCEL);
      } else {
        return 0;
      }
      return 1;
    default: return 0;
  }
}

// --- The entry functions' objects

namespace {

// Runs a dialog object on copies of the caller's values; gives them back as the entry function asks.
template <class Dialog>
class sd_SmallEntry final : public DlgEntryObject {
 public:
  using Take = void (*)(Dialog& dialog, void* const* values, int count);
  using Give = void (*)(const Dialog& dialog, void* const* values, int count);
  // The two functions are what differs between dialogs: take fills the dialog object from the
  // caller's values, and give writes its results back.
  sd_SmallEntry(Take take, Give give) : take_(take), give_(give) {}
  void TakeValues(void* const* values, int count) override {
    // Only the first value is required. A function that uses a second one has to check count and
    // the pointer itself.
    ok_ = count > 0 && values[0];
    if (ok_) take_(dialog_, values, count);
  }
  // Without the first value the dialog is not shown, and GiveBack then writes nothing. GiveBack
  // does not look at the run's result; calling it only after OK is up to the entry function.
  int Run() override { return ok_ ? dialog_.DoModal() : DLG_END_FAILED; }
  void GiveBack(void* const* values, int count) override {
    if (ok_) give_(dialog_, values, count);
  }
  // The object frees itself, so it has to come from new, as in sd_make_entry, and must not be used
  // after this call.
  void Destroy() override { delete this; }

 private:
  Dialog dialog_;
  Take take_;
  Give give_;
  bool ok_ = false;
};

template <class Dialog>
DlgEntryObject* sd_make_entry(typename sd_SmallEntry<Dialog>::Take take, typename sd_SmallEntry<Dialog>::Give give) {
  return new sd_SmallEntry<Dialog>(take, give);
}

// The parts of a description these dialogs read (the panel part owns its arrays and stays with the caller).
void sd_take_desc(ElemDesc& to, const ElemDesc& from) {
  to.kind = from.kind, to.sub_kind = from.sub_kind, to.element = from.element;
  to.panel.material = from.panel.material;
  std::copy(std::begin(from.panel.sides), std::end(from.panel.sides), to.panel.sides);
}

// The cut place's record as the incut dialogs exchange it: the four side
// switches are the record's flags, the edging its band and variant.
INCUT_DATA sd_incut_data(const INCUT_PARAMS& p) {
  INCUT_DATA d{};
  d.Kind = p.kind, d.Shape = p.code, d.ParamCount = p.par_count;
  double params[INCUT_MAX_PARAMS];
  // Goes through an aligned local array, then bytewise into the packed record.
  std::copy(std::begin(p.par), std::end(p.par), params);
  std::memcpy(d.Params, params, sizeof params);  // the record's doubles are packed
  d.Flags[0] = p.side_b, d.Flags[1] = p.side_c, d.Flags[2] = p.side_d, d.Flags[3] = p.side_e;
  d.BandId = p.section_id, d.VariantId = p.section_par;
  return d;
}

// The reverse of sd_incut_data; a field added to one has to be added to the other, or it is lost
// on the way through the dialog.
void sd_incut_params(const INCUT_DATA& d, INCUT_PARAMS* p) {
  p->kind = d.Kind, p->code = d.Shape, p->par_count = d.ParamCount;
  double params[INCUT_MAX_PARAMS];
  std::memcpy(params, d.Params, sizeof params);
  std::copy(std::begin(params), std::end(params), p->par);
  p->side_b = d.Flags[0], p->side_c = d.Flags[1], p->side_d = d.Flags[2], p->side_e = d.Flags[3];
  p->section_id = d.BandId, p->section_par = d.VariantId;
}

int sd_cut_place_incut(INCUT_PARAMS* p) {
  INCUT_DATA d = sd_incut_data(*p);
  // Without OK the caller's record is left untouched.
  if (!RunIncutParamDialog(&d)) return 0;
  sd_incut_params(d, p);
  return 1;
}

int sd_cut_place_edging(ElemDesc* desc, INCUT_PARAMS* p) {
  INCUT_DATA d = sd_incut_data(*p);
  if (!desc || !RunEdgingIncutDialog(desc, &d)) return 0;
  // Only the band and variant are taken back, the two values this dialog edits.
  p->section_id = d.BandId, p->section_par = d.VariantId;
  return 1;
}

// The conversions above copy the parameters bytewise, which holds only while both arrays have the
// same size.
static_assert(sizeof(INCUT_DATA::Params) == sizeof(INCUT_PARAMS::par));

// The opening's distances (left, below, right, above) as the exact values:
// right and left one pair, above and below the other; the dialog's preview
// hands the typed values back in the opening's order.
void (*sd_distance_preview)(const double typed[4]) = nullptr;

void sd_distance_apply(EXACT_VALUES* r) {
  // Puts a..d back into the opening's order: b is left, d below, a right and c above.
  const double typed[4] = {r->b, r->d, r->a, r->c};
  if (sd_distance_preview) sd_distance_preview(typed);
}

int sd_opening_distances(double distances[4], void (*preview)(const double typed[4])) {
  // Distances 10, 20, 30, 40 (left, below, right, above) become a = 30, b = 10, c = 40, d = 20.
  // The dialog then keeps right plus left at 40 and above plus below at 60.
  EXACT_VALUES r{distances[2], distances[0], distances[3], distances[1], preview ? &sd_distance_apply : nullptr};
  // The apply callback receives only the record, so the preview function is passed through this
  // variable. It serves one dialog at a time and is cleared after the run, so no later call can
  // reach an old preview.
  sd_distance_preview = preview;
  const int ok = RunLLEditExactlyDialog(&r.a);
  sd_distance_preview = nullptr;
  // On cancel the distances stay as passed in, even if values were previewed.
  if (!ok) return 0;
  distances[0] = r.b, distances[1] = r.d, distances[2] = r.a, distances[3] = r.c;
  return 1;
}

}  // namespace

// Fills the seams through which the rest of the program opens these dialogs; it has to run before
// any of them is used. Each factory returns a new entry object, which lives until its Destroy.
void small_dialogs_install() {
  furn_elem_seams.cut_places.incut_dialog = &sd_cut_place_incut;
  furn_elem_seams.cut_place_edging.CEdgingIncutDlg = &sd_cut_place_edging;
  furn_elem_seams.opening_place.distance_dialog = &sd_opening_distances;
  dlg_entry_seams.CLLDesktuneSetDlg = [](int) {
    return sd_make_entry<CLLDesktuneSetDlg>(
        [](CLLDesktuneSetDlg& d, void* const* v, int) { sd_take_desc(d.Desc, *static_cast<const ElemDesc*>(v[0])); },
        [](const CLLDesktuneSetDlg& d, void* const* v, int) {
          auto& caller = *static_cast<ElemDesc*>(v[0]);
          // Only the sides go back; nothing else in the caller's description is written.
          std::copy(std::begin(d.Desc.panel.sides), std::end(d.Desc.panel.sides), caller.panel.sides);
        });
  };
  dlg_entry_seams.CLLIncutParamDlg = [](int) {
    return sd_make_entry<CLLIncutParamDlg>(
        [](CLLIncutParamDlg& d, void* const* v, int) { std::memcpy(&d.Data, v[0], sizeof d.Data); },
        [](const CLLIncutParamDlg& d, void* const* v, int) { std::memcpy(v[0], &d.Data, sizeof d.Data); });
  };
  dlg_entry_seams.CLLEditExactly = [](int) {
    return sd_make_entry<CLLEditExactly>(
        [](CLLEditExactly& d, void* const* v, int) { std::memcpy(&d.Rec, v[0], sizeof d.Rec); },
        [](const CLLEditExactly& d, void* const* v, int) { std::memcpy(v[0], &d.Rec, sizeof d.Rec); });
  };
  dlg_entry_seams.CEdgingIncutDlg = [](int) {
    return sd_make_entry<CEdgingIncutDlg>(
        [](CEdgingIncutDlg& d, void* const* v, int count) {
          sd_take_desc(d.Desc, *static_cast<const ElemDesc*>(v[0]));
          // The incut record is optional: without it the dialog starts from its default Incut, and
          // its choice is not given back.
          if (count > 1 && v[1]) std::memcpy(&d.Incut, v[1], sizeof d.Incut);
        },
        [](const CEdgingIncutDlg& d, void* const* v, int count) {
          if (count > 1 && v[1]) std::memcpy(v[1], &d.Incut, sizeof d.Incut);
        });
  };
  dlg_entry_seams.CAroundGapDlg = [](int) {
    return sd_make_entry<CAroundGapDlg>(
        [](CAroundGapDlg& d, void* const* v, int count) {
          std::memcpy(d.Values, v[0], sizeof d.Values);
          // Without a mask all six values are shown.
          d.Mask = count > 1 && v[1] ? *static_cast<const int*>(v[1]) : 0;
        },
        [](const CAroundGapDlg& d, void* const* v, int) { std::memcpy(v[0], d.Values, sizeof d.Values); });
  };
}

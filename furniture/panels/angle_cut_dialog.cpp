/*
 * Runs the modal corner-cut dialog: a static procedure recovers the object from its context
 * pointer and passes messages to the handlers. ShowCorner selects the type line, then has
 * ShowValues fill the edits and SetTitle build the caption. The flag filled_ is 1 only while
 * changes count as the user's own; fills by the code switch it off. A new type or a cut from the
 * collection enters the copy at once, while typed numbers are read and checked only in OnOK.
 * EditAngleCut carries the copy in and, after OK, back out.
 */
#include "furniture/panels/angle_cut_dialog.h"

#include <algorithm>
#include <cstring>

#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "frame/help.h"
#include "furniture/elements/seams.h"
#include "furniture/model/collection_entry.h"
#include "furniture/model/collection_records.h"
#include "furniture/options/option_records.h"
#include "furniture/state/module_state.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/calcedit.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr int kTitle = 1013, kTypeList = 231, kCollection = 201, kPicture = 475, kHelp = 80;
// Captions and edits are runs of four ids, 471..474 and 101..104, so value k sits at the first id
// plus k.
constexpr int kFirstCaption = 471, kFirstEdit = 101;
constexpr int kTypeTexts = 5400, kPictureNames = 29389, kRangeText = 13984, kUnavailable = 5367;
// Bounds are kept this much below the sizes, so a cut never reaches the far edge.
constexpr double kMargin = 0.001;

std::string field(int id, int n) {
  const char* t = txt_res_field(id, n);
  return t ? t : "";
}

// Field 2 of the type's text gives how many values it shows; its name is field 1 and the captions
// start at field 3. The clamp matches the four edits, so a wrong text cannot lead the loops past
// them.
int value_count(std::int32_t code) { return std::clamp(txt_res_field_int(kTypeTexts + code, 2), 0, 4); }

int line_of(std::int32_t code) {
  const auto* at = std::find(std::begin(AngleCutCodes), std::end(AngleCutCodes), code);
  return at == std::end(AngleCutCodes) ? 0 : int(at - std::begin(AngleCutCodes));
}

// Without an installed tip routine the text goes to the journal and the focus moves to the faulty
// edit, so the user still sees where the input was refused.
void show_tip(plat::TmplDialog* d, int id, const std::string& text) {
  if (furn_elem_seams.dialogs.edit_tip) {
    furn_elem_seams.dialogs.edit_tip(d, id, text.c_str());
    return;
  }
  jou_append(text.c_str(), 1, 0);
  d->set_focus(id);
}

}  // namespace

int CAngleEditDlg::corner() const { return std::clamp(Corner, 0, 3); }

int CAngleEditDlg::DoModal() {
  const int code = dlg_run_template_param("#6910", plat::ui().main_window(), &Proc, this, 0, 1);
  // The dialog object is passed in by the procedure and is of use only while the dialog runs, so
  // the pointer is dropped here.
  d_ = nullptr;
  return code;
}

void CAngleEditDlg::OnInitDialog() {
  filled_ = 0;
  pictures_.clear();
  for (int i = 0, n = txt_res_field_count(kPictureNames); i < n; ++i) pictures_.push_back(field(kPictureNames, i));
  const double zero = 0;
  for (int k = 0; k < 4; ++k) dlg_make_calc(kFirstEdit + k, d_, &zero, &zero);
  const DialogOptions options = furn_dialog_options();
  // Source 1 leaves only entry by hand and source 2 only the collection; other values leave both
  // open.
  if (options.AngleCutSource == 1) d_->enable(kCollection, false);
  if (options.AngleCutSource == 2) {
    d_->enable(kTypeList, false);
    for (int k = 0; k < 4; ++k) {
      d_->enable(kFirstCaption + k, false);
      d_->enable(kFirstEdit + k, false);
    }
  }
  d_->list_reset(kTypeList);
  for (std::int32_t code : AngleCutCodes) d_->list_add(kTypeList, field(kTypeTexts + code, 1).c_str());
  d_->list_select(kTypeList, 0);
  ShowCorner();
  filled_ = 1;
}

void CAngleEditDlg::ShowValues(std::int32_t code) {
  const ElemCornerCut& cut = Cuts[corner()];
  for (int k = 0; k < 4; ++k) {
    d_->show(kFirstCaption + k, false);
    d_->show(kFirstEdit + k, false);
    // The hidden edits are filled too, because OnOK reads all four and stores what it finds there.
    dlg_set_double(d_, kFirstEdit + k, cut.v[k]);
  }
  for (int k = 0; k < value_count(code); ++k) {
    d_->set_text(kFirstCaption + k, field(kTypeTexts + code, k + 3).c_str());
    d_->show(kFirstCaption + k, true);
    d_->show(kFirstEdit + k, true);
  }
}

void CAngleEditDlg::ShowCorner() {
  const std::int32_t code = Cuts[corner()].type;
  d_->list_select(kTypeList, line_of(code));
  // The code goes through its line, so an unlisted type shows the values of the first line, in
  // step with the list selection.
  ShowValues(AngleCutCodes[line_of(code)]);
  SetTitle();
}

void CAngleEditDlg::SetTitle() {
  // Columns 4..7 of the side-name table belong to the angle cuts, so corner 2 reads column 6.
  const std::string name = LongKindSideName(std::clamp(SubKind, 0, 2), 4 + corner());
  const char* cut = CutNames[corner()];
  // The length is bounded by the slot, so a name that fills it without a closing zero is still
  // read correctly.
  const std::string cut_name(cut, strnlen(cut, ELEM_CUT_NAME_SIZE));
  Title = cut_name.empty() ? " " + name + " " : " " + name + " (" + cut_name + ") ";
  d_->set_text(kTitle, Title.c_str());
  d_->invalidate();
}

void CAngleEditDlg::OnTypeChange() {
  const int line = std::clamp(d_->list_selection(kTypeList), 0, 6);
  ElemCornerCut& cut = Cuts[corner()];
  // Choosing the same type again must not reach OnValueChange, which would erase the cut's name.
  if (cut.type == AngleCutCodes[line]) return;
  // Filling the edits must not count as typing; the name is then cleared once by the direct call
  // below.
  filled_ = 0;
  cut.type = AngleCutCodes[line];
  ShowValues(cut.type);
  filled_ = 1;
  OnValueChange();
  d_->invalidate();
}

// A name describes the cut as it was taken from the collection, so a change by hand removes it.
// The check on filled_ keeps the code's own fills from doing so.
void CAngleEditDlg::OnValueChange() {
  if (filled_ != 1) return;
  std::memset(CutNames[corner()], 0, ELEM_CUT_NAME_SIZE);
  SetTitle();
}

void CAngleEditDlg::OnCollection() {
  if (!furn_elem_seams.dialogs.choose_cut) {
    msg_show(kUnavailable, nullptr, 0);
    return;
  }
  std::int32_t code = 0;
  double values[4] = {0, 0, 0, 0};
  std::string name;
  // The chooser writes into locals, so any result but 1 leaves the corner as it was.
  if (furn_elem_seams.dialogs.choose_cut(SubKind, &code, values, &name) != 1) return;
  ElemCornerCut& cut = Cuts[corner()];
  cut.type = code;
  std::copy(std::begin(values), std::end(values), cut.v);
  char* to = CutNames[corner()];
  std::memset(to, 0, ELEM_CUT_NAME_SIZE);
  // At most one byte less than the slot is copied over the zeroed buffer, so the name stays
  // terminated; longer names are cut.
  std::memcpy(to, name.data(), std::min<std::size_t>(name.size(), ELEM_CUT_NAME_SIZE - 1));
  // With filled_ left at 1, showing the new values could erase the name just stored.
  filled_ = 0;
  ShowCorner();
  filled_ = 1;
}

void CAngleEditDlg::OnPaint(plat::Surface2D* surface) {
  if (!surface || !d_->has_item(kPicture)) return;
  plat::UiRect r = d_->rect(kPicture);
  r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  surface->fill_rect(r, plat::ui().system_color(plat::COLOR_BTNFACE));
  const std::size_t item = std::size_t(std::clamp(d_->list_selection(kTypeList), 0, 6) + 1);
  if (item >= pictures_.size() || !furn_elem_seams.dialogs.draw_picture) return;
  furn_elem_seams.dialogs.draw_picture(("OrdelPanel|AngleCutting|" + pictures_[item]).c_str(), surface, r);
}

void CAngleEditDlg::Fail(int id, const std::string& text) { show_tip(d_, id, text); }

void CAngleEditDlg::OnOK() {
  const int line = d_->list_selection(kTypeList);
  if (line < 0 || line > 6) {
    d_->set_focus(kTypeList);
    return;
  }
  double p[4] = {0, 0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    std::string ignored, message;
    // The reader gives back the type asked for, 5, when the text is a valid number; otherwise its
    // message is shown at that edit and the dialog stays open.
    if (value_from_text_typed(&p[k], ignored, d_->text(kFirstEdit + k).c_str(), 5, nullptr, &message) != 5) {
      Fail(kFirstEdit + k, message);
      return;
    }
  }
  for (int k = 0; k < 4; ++k)
    if (p[k] < 0) {
      std::string text;
      value_format_by_unit(text, 5, 0, 0);
      Fail(kFirstEdit + k, text);
      return;
    }
  // (edit, bound) in the order they are tested.
  struct Bound {
    int edit;
    double bound;
  };
  std::vector<Bound> bounds;
  const std::int32_t code = AngleCutCodes[line];
  switch (code) {
    case 1:
    case 3: bounds = {{0, A - kMargin}, {1, B - kMargin}}; break;
    // The third value depends on the first two as typed: 100 and 50 allow it up to 49.999. The
    // first two are tested before it, so their own errors are reported first.
    case 2: bounds = {{0, A - kMargin}, {1, B - kMargin}, {2, std::min(p[0], p[1]) - kMargin}}; break;
    // Types 4 and 5 have one value, which may equal its bound: with sizes 600 by 400 that is 400
    // for type 4 and 600 for type 5.
    case 4: bounds = {{0, std::min(A, B)}}; break;
    case 5: bounds = {{0, std::max(A, B)}}; break;
    // The first pair may reach the full sizes, while the second pair stops 0.001 short of them.
    case 7: bounds = {{0, A}, {1, B}, {2, A - kMargin}, {3, B - kMargin}}; break;
    default: break;
  }
  for (const Bound& b : bounds)
    if (p[b.edit] > b.bound) {
      Fail(kFirstEdit + b.edit, plat::c_format(field(kRangeText, 7).c_str(), "0", plat::c_format("%.3f", b.bound).c_str()));
      return;
    }
  // The copy takes the numbers only after every test has passed; a refused OK returns earlier and
  // leaves it alone.
  ElemCornerCut& cut = Cuts[corner()];
  cut.type = code;
  std::copy(std::begin(p), std::end(p), cut.v);
  d_->end(plat::IDOK);
}

std::intptr_t CAngleEditDlg::Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                  void* context) {
  auto* self = static_cast<CAngleEditDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      // The pointer must be set before OnInitDialog, since all the handlers reach the controls
      // through it.
      self->d_ = &d;
      self->OnInitDialog();
      return 1;
    case plat::WM_PAINT: self->OnPaint(reinterpret_cast<plat::Surface2D*>(lparam)); return 0;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == plat::IDOK) self->OnOK();
      else if (id == plat::IDCANCEL) d.end(plat::IDCANCEL);
      else if (id == kTypeList && code == plat::CBN_SELCHANGE) self->OnTypeChange();
      else if (id == kCollection && code == plat::BN_CLICKED) self->OnCollection();
      else if (id >= kFirstEdit && id < kFirstEdit + 4 && code == plat::EN_CHANGE) self->OnValueChange();
      else if (id == kHelp && code == plat::BN_CLICKED) help_show_topic2(0);
      else return 0;
      return 1;
    }
    default: return 0;
  }
}

int EditAngleCut(ElemDesc* desc, int corner) {
  if (!desc) return 0;
  CAngleEditDlg dlg;
  dlg.SubKind = desc->sub_kind;
  dlg.A = desc->panel.sizes[0], dlg.B = desc->panel.sizes[1];
  for (int k = 0; k < 4; ++k) dlg.Cuts[k] = desc->panel.corners[k].cut;
  std::memcpy(dlg.CutNames, desc->panel.cut_names, sizeof dlg.CutNames);
  dlg.Corner = corner;
  // A missing template gives -1, which counts as a cancel here: the description stays unchanged.
  if (dlg.DoModal() != plat::IDOK) return 0;
  for (int k = 0; k < 4; ++k) desc->panel.corners[k].cut = dlg.Cuts[k];
  std::memcpy(desc->panel.cut_names, dlg.CutNames, sizeof dlg.CutNames);
  return 1;
}

// Until these slots are filled, the collection button only shows a message and the picture area
// stays blank.
void angle_cut_dialog_install() {
  furn_elem_seams.dialogs.choose_cut = [](int sub_kind, std::int32_t* code, double values[4], std::string* name) {
    CUT_RECORD r;
    if (RunCuttingCollectionApply(&r, sub_kind) != 1) return 0;
    *code = r.Kind;
    std::copy(std::begin(r.Values), std::end(r.Values), values);
    *name = r.Name;
    return 1;
  };
  furn_elem_seams.dialogs.draw_picture = [](const char* item, plat::Surface2D* surface, const plat::UiRect& rect) {
    return CCollectionRecords::DrawPicture(item, surface, rect);
  };
}

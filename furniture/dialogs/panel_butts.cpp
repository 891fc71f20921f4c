// The panel sheet's butt machining and fixings pages.
#include <algorithm>
#include <cmath>

#include "core/text/resfield.h"
#include "furniture/dialogs/panel_machining.h"
#include "furniture/dialogs/panel_machining_detail.h"
#include "furniture/room/placement/furn_getters.h"
#include "platform/text/numfmt.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "scene/attr/attr_defs.h"

using namespace panel_machining_detail;

namespace {

// Text 29393 is read in groups of seven fields: the parameter count at 7 * option, then the
// captions. Row 1 of list 232 has its count in field 7 and its captions from field 8.
constexpr int kButtForms = 29392, kButtParams = 29393;
// The item's parameters pair with edits 103 to 108 and labels 473 to 478. The count read from the
// text is clamped to this, so a larger number there cannot carry the loops past the last edit.
constexpr int kButtParamEdits = 6;

// How many parameters a form option takes (text 29393: seven fields a form).
int butt_param_count(int option) { return std::clamp(txt_res_field_int(kButtParams, 7 * option), 0, kButtParamEdits); }

// A change of 0.1 or more, whatever the last bit of the difference.
bool differs_by_tenth(double a, double b) { return !(std::fabs(a - b) < 0.1 - 1e-9); }

}  // namespace

// --- The butt machining page

std::unique_ptr<COrdelPanelPage> MakePanelButtPage() { return std::make_unique<COrdelPanelSetButtDlg>(); }

// Fills just the lists that do not depend on the panel's contours. The element and edge combos and
// list 601 need WorkContour, so OnSetActive fills them.
bool COrdelPanelSetButtDlg::OnInitDialog() {
  plat::TmplDialog& d = *window();
  for (int id = 106; id <= 108; ++id) d.set_text(id, "0");
  mach_fill_maps(d, 234);
  d.list_reset(232);
  for (int k = 0; k < 3; ++k) d.list_add(232, mach_field_text(kButtForms, k).c_str());
  d.list_select(232, 0);
  // Current is both the row in list 601 and the index in Desc().butts, with -1 for no item. Code
  // that inserts or removes on one side has to do the same on the other.
  Current = Desc().butts.empty() ? -1 : 0;
  return true;
}

// Part -1 stands for the whole element. Such an item gets the extra words of field 14, except on
// the base outline, where the plain name is kept.
std::string COrdelPanelSetButtDlg::ItemText(const PanelButt& b) const {
  std::string text = Panel() ? Panel()->GetElementName(b.element, b.part) : std::string();
  if (b.part == -1 && b.element != Desc().section.base_item) text += mach_field_text(kMachNamesText, 14);
  return text;
}

// PanelFillElementCombo leaves combo 231 without a selection, so the edges of the element chosen
// before are cleared as well. ShowItem then selects an element and has the edges filled again.
void COrdelPanelSetButtDlg::FillEdgeList() {
  window()->list_reset(233);
  PanelFillElementCombo(*window(), 231, &Desc(), WorkContour);
}

// Reads the element from the selection of 231, so that combo must be set first. The final true
// puts the whole-element entry, with data -1, at row 0 of 233.
void COrdelPanelSetButtDlg::FillSubList() {
  plat::TmplDialog& d = *window();
  const int sel = d.list_selection(231);
  if (sel < 0) d.list_reset(233);
  else PanelFillEdgeCombo(d, 233, &Desc(), WorkContour, std::int32_t(d.list_data(231, sel)), true);
}

// Hides every label and edit, then brings back those the chosen form takes. A form with a count of
// 3 shows labels 473 to 475 and edits 103 to 105; texts already typed in the hidden edits stay
// there.
void COrdelPanelSetButtDlg::UpdateParams() {
  plat::TmplDialog& d = *window();
  for (int i = 0; i < kButtParamEdits; ++i) {
    d.show(473 + i, false);
    d.show(103 + i, false);
    d.enable(103 + i, false);
  }
  const int option = d.list_selection(232);
  if (option < 0) return;
  // Five edits at most are shown; a sixth value is read from the hidden one.
  for (int i = 0, n = std::min(butt_param_count(option), 5); i < n; ++i) {
    d.show(473 + i, true);
    d.show(103 + i, true);
    d.enable(103 + i, true);
    d.set_text(473 + i, mach_field_text(kButtParams, 7 * option + 1 + i).c_str());
  }
}

// Rebuilds list 601 from the items and leaves row n standing for item n. WorkContour must be up to
// date, since items are judged against it, and the closing ShowItem replaces Edit with the item
// that ends up selected.
void COrdelPanelSetButtDlg::FillList() {
  plat::TmplDialog& d = *window();
  d.list_reset(601);
  std::vector<PanelButt>& butts = Desc().butts;
  // Items whose element or edge has gone are dropped without a word.
  for (std::size_t i = 0; i < butts.size();) {
    // A whole-element item, with part -1, passes as long as its element has at least one piece
    // left; an item on one edge needs that very edge.
    if (PanelPiecesHave(WorkContour, butts[i].element, butts[i].part)) {
      d.list_add(601, ItemText(butts[i]).c_str());
      ++i;
    } else {
      // The index is not advanced here, because the next item has moved into place i. If item 1 of
      // three goes, the former item 2 is tested as item 1.
      butts.erase(butts.begin() + std::ptrdiff_t(i));
    }
  }
  // With items present the clamp also turns -1 into 0, so a list that is not empty ends up with a
  // row selected.
  Current = butts.empty() ? -1 : std::clamp(Current, 0, int(butts.size()) - 1);
  d.list_select(601, Current);
  ShowItem();
}

// Brings the controls in line with the item at Current and makes Edit a working copy of it.
// Without a current item, Edit keeps its last values and serves as the pattern for the next item
// added.
void COrdelPanelSetButtDlg::ShowItem() {
  plat::TmplDialog& d = *window();
  const std::vector<PanelButt>& butts = Desc().butts;
  if (Current < 0 || Current >= int(butts.size())) {
    // Part 0 marks an Edit that was not filled yet. Once filled, it holds -1 or an edge number,
    // and this block no longer overwrites the user's values.
    if (Edit.part == 0) {
      // Nothing chosen since the page was made: a first item on the whole outline.
      Edit.part = -1;
      Edit.type = 1;
      for (int i = 0; i < 3; ++i) Edit.size[i] = KindDefaults[i];
      Edit.element = Desc().section.base_item;
      Edit.option = 1;
      d.list_select(234, mach_index_of_data(d, 234, 1));
      for (int i = 0; i < kButtParamEdits; ++i) d.set_text(103 + i, mach_number_text(PanelButtParam(Edit, i)).c_str());
    }
    d.list_select(231, mach_index_of_data(d, 231, Edit.element));
    // Has to come between the two selections: it reads the element chosen in 231 and refills 233,
    // where the part is looked up next.
    FillSubList();
    d.list_select(233, mach_index_of_data(d, 233, Edit.part));
  } else {
    Edit = butts[std::size_t(Current)];
    const int at = mach_index_of_data(d, 231, Edit.element);
    // The edge combo is rebuilt only when the element differs from the one shown. After
    // FillEdgeList nothing is selected in 231, so an element that is found there leads to a
    // refill.
    if (at != d.list_selection(231)) {
      d.list_select(231, at);
      FillSubList();
    }
    d.list_select(233, mach_index_of_data(d, 233, Edit.part));
    // Items count the forms from 1 and the list from 0: type 3 selects row 2. A type outside 1 to
    // 3 is shown as row 0.
    d.list_select(232, Edit.type >= 1 && Edit.type <= 3 ? Edit.type - 1 : 0);
    for (int i = 0; i < kButtParamEdits; ++i) d.set_text(103 + i, mach_number_text(PanelButtParam(Edit, i)).c_str());
    // This alters the working copy; the item in the list keeps its 0 until StoreItem writes Edit
    // back.
    if (Edit.option == 0) Edit.option = 1;
    d.list_select(234, mach_index_of_data(d, 234, Edit.option));
  }
  UpdateParams();
  DrawPreview();
}

// Collects the controls in a copy and gives it to Edit at the end, so one edit that does not
// evaluate leaves Edit as it was. Parameters beyond the form's count keep the values Edit had. The
// quiet flag suppresses the message box, not the failure.
bool COrdelPanelSetButtDlg::ReadItem(bool quiet) {
  plat::TmplDialog& d = *window();
  // Without a chosen element there is nothing to read. This counts as success, and Edit stays
  // unchanged.
  if (d.list_selection(231) < 0) return true;
  PanelButt b = Edit;
  b.option = std::uint8_t(mach_selected_data(d, 234, b.option));
  b.part = std::int32_t(mach_selected_data(d, 233, -1));
  b.element = std::int32_t(mach_selected_data(d, 231, b.element));
  const int option = std::clamp(d.list_selection(232), 0, 2);
  b.type = 1 + option;
  for (int i = 0, n = butt_param_count(option); i < n; ++i) {
    double v = 0;
    if (!EvalDouble(103 + i, &v, true)) {
      if (!quiet) mach_error_box(d, 103 + i, Tip(103 + i));
      return false;
    }
    PanelButtSetParam(&b, i, v);
  }
  Edit = b;
  return true;
}

// Writes the controls into the current item and returns false only when they cannot be read.
// Without a current item it still returns true with Edit filled, which is what button 201 relies
// on to build the first item.
bool COrdelPanelSetButtDlg::StoreItem(bool quiet) {
  ErrorFlag = 0;
  if (!ReadItem(quiet)) {
    ErrorFlag = 1;
    return false;
  }
  std::vector<PanelButt>& butts = Desc().butts;
  if (Current < 0 || Current >= int(butts.size())) return true;
  PanelButt& stored = butts[std::size_t(Current)];
  // Leaving an edit or the page comes through here too, so an item that did not change must end
  // before ApplyChange.
  if (!PanelButtDiffers(stored, Edit)) return true;
  // The row's text is made from element and part alone, so other changes leave the row as it is.
  // Replacing the row means deleting it, hence the new selection afterwards.
  if (stored.element != Edit.element || stored.part != Edit.part) {
    plat::TmplDialog& d = *window();
    d.list_delete(601, Current);
    d.list_insert(601, Current, ItemText(Edit).c_str());
    d.list_select(601, Current);
  }
  stored = Edit;
  ApplyChange();
  return true;
}

void COrdelPanelSetButtDlg::ApplyChange() {
  mach_apply_change(*this, Desc().butts, Current, &Edit);
  DrawPreview();
}

// The edge is drawn raised by the panel's thickness, which puts it on the top face. With an empty
// list the preview is cleared even though Edit may hold a pattern.
void COrdelPanelSetButtDlg::DrawPreview() {
  if (Edit.element == 0 || Desc().butts.empty()) ClearPreview();
  else PanelPagePreview(*this, Edit.element, Edit.part, Desc().thickness);
}

// Puts the new form's default values in the edits before StoreItem reads them, so form and values
// are stored together. A default that is NaN leaves the typed text in place; only edits 103 to 105
// have defaults here.
void COrdelPanelSetButtDlg::FormChanged() {
  plat::TmplDialog& d = *window();
  double values[3];
  PanelButtFormDefaults(d.list_selection(232), values);
  for (int i = 0; i < 3; ++i)
    if (!std::isnan(values[i])) d.set_text(103 + i, mach_number_text(values[i]).c_str());
  UpdateParams();
  StoreItem(true);
}

// The pieces are collected first, because both fills below test elements and edges against them
// and the contours may have changed since the last visit.
bool COrdelPanelSetButtDlg::OnSetActive() {
  COrdelPanelPage::OnSetActive();
  plat::TmplDialog& d = *window();
  WorkContour = PanelContourPieces(&Desc());
  Current = std::min(Current, int(Desc().butts.size()) - 1);
  FillEdgeList();
  // The working copy may name an element that no longer exists. It is moved to the whole base
  // outline; an Edit with part 0 is left alone so that ShowItem still gives it the starting
  // values.
  if (Edit.part != 0 && mach_index_of_data(d, 231, Edit.element) < 0) {
    Edit.part = -1;
    Edit.element = Desc().section.base_item;
  }
  FillList();
  // Set last: the handler of 103 to 108 stores on loss of focus only while Active is set, so focus
  // changes during the refill do not write half-filled controls into an item.
  Active = 1;
  return true;
}

// Stores without a message. A value that does not evaluate does not hold the user on the page; the
// item then keeps what was last stored.
bool COrdelPanelSetButtDlg::OnKillActive() {
  StoreItem(true);
  Active = 0;
  return COrdelPanelPage::OnKillActive();
}

bool COrdelPanelSetButtDlg::OnApply() {
  return ApplyChecked([this] { return StoreItem(false); });
}

void COrdelPanelSetButtDlg::DrawPicture(plat::Surface2D* surface) {
  plat::TmplDialog& d = *window();
  // Pictures are numbered from 1, so row 0 draws Butt1.wmf and row 2 Butt3.wmf. No selection falls
  // back to the first.
  const int option = std::clamp(d.list_selection(232), 0, 2);
  FurnSheetDrawPicture(d, surface, 479, Sheet->PictureLib, plat::c_format("OrdelPanel|Butt%d.wmf", option + 1));
}

// Returns 1 for a command the page took and 0 for everything else, painting included. For WM_PAINT
// lparam carries the surface to draw on.
std::intptr_t COrdelPanelSetButtDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (!window()) return 0;
  plat::TmplDialog& d = *window();
  if (message == plat::WM_PAINT) {
    if (auto* surface = reinterpret_cast<plat::Surface2D*>(lparam)) DrawPicture(surface);
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  std::vector<PanelButt>& butts = Desc().butts;
  if (id == 601 && code == plat::LBN_SELCHANGE) {
    // The item being left is stored while Current still points at it. If that fails, the list goes
    // back to it, and ShowItem replaces the rejected text with the stored values.
    if (StoreItem(false)) Current = d.list_selection(601);
    else d.list_select(601, Current);
    ShowItem();
  } else if (id == 201 && code == plat::BN_CLICKED) {
    // Storing first brings Edit up to the controls, so the new item is a copy of what the page
    // shows. A value that fails stops the addition.
    if (!StoreItem(false)) return 1;
    // The copy must not carry over the body number of the item it was made from.
    Edit.body = 0;
    butts.push_back(Edit);
    Current = int(butts.size()) - 1;
    FillList();
    ApplyChange();
  } else if (id == 202 && code == plat::BN_CLICKED) {
    if (Current == -1 || butts.empty()) return 1;
    Current = std::clamp(Current, 0, int(butts.size()) - 1);
    butts.erase(butts.begin() + Current);
    // Removing the last of three items moves Current from 2 to 1; removing the only one gives -1.
    Current = std::min(Current, int(butts.size()) - 1);
    FillList();
    ApplyChange();
  } else if (id == 231 && code == plat::CBN_SELCHANGE) {
    // Refilling selects row 0, so after a change of element the item stored next covers the whole
    // of the new element.
    FillSubList();
    StoreItem(true);
    DrawPreview();
  } else if (id == 232 && code == plat::CBN_SELCHANGE) {
    FormChanged();
    d.invalidate();
  } else if ((id == 233 || id == 234) && code == plat::CBN_SELCHANGE) {
    StoreItem(true);
    DrawPreview();
  } else if (id >= 103 && id <= 108 && code == plat::EN_KILLFOCUS) {
    if (Active) StoreItem(true), DrawPreview();
  } else {
    return 0;
  }
  return 1;
}

// --- The fixings page

std::vector<PanelFixingType> (*COrdelPanelSetFixingDlg::Types)() = nullptr;

std::unique_ptr<COrdelPanelPage> MakePanelFixingPage() { return std::make_unique<COrdelPanelSetFixingDlg>(); }

bool COrdelPanelSetFixingDlg::OnInitDialog() {
  plat::TmplDialog& d = *window();
  d.set_text(103, "0");
  d.set_text(104, "0");
  // The object's "FixOver" is shown when it has it; the page never writes it.
  if (Sheet->ObjectSlot && *Sheet->ObjectSlot) {
    const std::int32_t definition = blk_find_by_name("FixOver");
    double value = 0;
    if (definition > 0 && attr_number_by_def(definition, *Sheet->ObjectSlot, &value)) {
      // The number is cut to an integer, so 0.9 leaves the box unchecked. Box 433 is made visible
      // only when the attribute was read.
      d.set_check(433, int(value));
      d.show(433, true);
    }
  }
  FillTypeList();
  Current = 0;
  return true;
}

// The types come from the function set in Types; without one the combo stays empty and StoreItem
// fails on control 231. Each row carries the type's Id as its data.
void COrdelPanelSetFixingDlg::FillTypeList() {
  plat::TmplDialog& d = *window();
  d.list_reset(231);
  if (!Types) return;
  std::int32_t last = 0;
  for (const PanelFixingType& t : Types()) {
    // Only neighbouring repeats are left out: Ids 3, 3, 5, 3 give the rows 3, 5, 3. Id 0 is
    // skipped because ShowItem takes kind 0 as not set.
    if (t.Id == 0 || t.Id == last) continue;
    d.list_set_data(231, d.list_add(231, t.Name.c_str()), t.Id);
    last = t.Id;
  }
}

void COrdelPanelSetFixingDlg::FillEdgeList() {
  window()->list_reset(233);
  PanelFillElementCombo(*window(), 232, &Desc(), WorkContour);
}

void COrdelPanelSetFixingDlg::FillSubList() {
  plat::TmplDialog& d = *window();
  const int sel = d.list_selection(232);
  // Unlike the butt page, the final false leaves out the whole-element entry, so a fixing is
  // chosen on one edge.
  if (sel < 0) d.list_reset(233);
  else PanelFillEdgeCombo(d, 233, &Desc(), WorkContour, std::int32_t(d.list_data(232, sel)), false);
}

// Mode 0 rebuilds the list, 1 adds a row for the last item, -1 removes the row at Current. In the
// last two the caller has already changed the fixings. Mode 0 does not call ShowItem, because
// OnSetActive has the element combo still to fill.
void COrdelPanelSetFixingDlg::FillList(int mode) {
  plat::TmplDialog& d = *window();
  std::vector<PanelFixing>& fixings = Desc().fixings;
  const auto line = [&](std::size_t n) {
    const std::string text = Panel() ? Panel()->GetElementName(fixings[n].contour, fixings[n].element) : std::string();
    d.list_set_data(601, d.list_add(601, text.c_str()), std::intptr_t(n));
  };
  if (mode == 0) {
    d.list_reset(601);
    // Lines whose element or edge has gone are dropped with their items.
    for (std::size_t n = fixings.size(); n-- > 0;)
      if (!PanelPiecesHave(WorkContour, fixings[n].contour, fixings[n].element))
        fixings.erase(fixings.begin() + std::ptrdiff_t(n));
    for (std::size_t n = 0; n < fixings.size(); ++n) line(n);
    Current = std::min(Current, int(fixings.size()) - 1);
  } else if (mode == 1) {
    if (!fixings.empty()) line(fixings.size() - 1);
  } else if (mode == -1) {
    if (Current >= 0) d.list_delete(601, Current);
    // Current still named the removed row up to here. With rows 0 to 2 and Current 2, two items
    // remain and Current becomes 1; after the only item it becomes -1.
    Current = std::min(Current, int(fixings.size()) - 1);
  }
  if (Current != -1) d.list_select(601, Current);
  if (mode != 0) ShowItem();
  d.enable(202, !fixings.empty());
}

void COrdelPanelSetFixingDlg::ShowItem() {
  plat::TmplDialog& d = *window();
  ClearPreview();
  const std::vector<PanelFixing>& fixings = Desc().fixings;
  if (Current < 0 || Current >= int(fixings.size())) {
    // Kind 0 marks a working copy that was not filled yet. Otherwise the controls keep the last
    // values as a pattern for the next line.
    if (Edit.kind == 0) {
      Edit = PanelFixing{};
      d.list_select(231, 0);
      d.list_select(232, 0);
      d.set_text(103, "0");
      d.set_text(104, "0");
      d.set_check(431, 0);
      d.set_check(432, 0);
    }
    FillSubList();
    return;
  }
  Edit = fixings[std::size_t(Current)];
  d.list_select(231, mach_index_of_data(d, 231, Edit.kind));
  const int at = mach_index_of_data(d, 232, Edit.contour);
  if (at != d.list_selection(232)) {
    d.list_select(232, at);
    FillSubList();
  }
  d.list_select(233, mach_index_of_data(d, 233, Edit.element));
  d.set_text(103, mach_number_text(Edit.first).c_str());
  d.set_text(104, mach_number_text(Edit.second).c_str());
  d.set_check(431, (Edit.flags & FIXING_FROM_END) ? 1 : 0);
  d.set_check(432, (Edit.flags & FIXING_OTHER_FACE) ? 1 : 0);
  DrawPreview();
}

// Returns false in every case, so that StoreItem can record the error, show it and leave in one
// statement.
bool COrdelPanelSetFixingDlg::Fail(int id, const std::string& text, bool quiet) {
  ErrorFlag = 1;
  if (!quiet) mach_error_box(*window(), id, text);
  return false;
}

// Builds the new value from Edit and the controls, and touches neither Edit nor the list until
// every control has passed. Edit therefore remains the last accepted state to compare with.
bool COrdelPanelSetFixingDlg::StoreItem(bool quiet) {
  plat::TmplDialog& d = *window();
  ErrorFlag = 0;
  PanelFixing f = Edit;
  if (!EvalDouble(103, &f.first, true)) return Fail(103, Tip(103), quiet);
  if (!EvalDouble(104, &f.second, true)) return Fail(104, Tip(104), quiet);
  if (d.list_selection(231) < 0) return Fail(231, mach_field_text(kMachNamesText, 5), quiet);
  f.kind = std::int32_t(mach_selected_data(d, 231, 0));
  if (d.list_selection(232) < 0) return Fail(232, mach_field_text(kMachNamesText, 4), quiet);
  if (d.list_selection(233) < 0) return Fail(233, mach_field_text(kMachNamesText, 4), quiet);
  f.contour = std::int32_t(mach_selected_data(d, 232, 0));
  f.element = std::int32_t(mach_selected_data(d, 233, 0));
  // Only the two bits of the boxes are kept.
  f.flags = (d.check(431) ? FIXING_FROM_END : 0) | (d.check(432) ? FIXING_OTHER_FACE : 0);
  // Lengths count as changed from a difference of 0.1: 100 to 100.1 is stored, 100 to 100.05 is
  // not. The other fields are compared exactly.
  const bool changed = differs_by_tenth(f.first, Edit.first) || differs_by_tenth(f.second, Edit.second) ||
                       f.kind != Edit.kind || f.contour != Edit.contour || f.element != Edit.element ||
                       f.flags != Edit.flags;
  if (!changed) return true;
  std::vector<PanelFixing>& fixings = Desc().fixings;
  // With no line selected the values go into Edit alone, without ApplyChange, as no fixing of the
  // panel has changed.
  if (Current < 0 || Current >= int(fixings.size())) {
    Edit = f;
    return true;
  }
  if (f.contour != Edit.contour || f.element != Edit.element) {
    d.list_delete(601, Current);
    const std::string text = Panel() ? Panel()->GetElementName(f.contour, f.element) : std::string();
    d.list_set_data(601, d.list_insert(601, Current, text.c_str()), Current);
    d.list_select(601, Current);
  }
  Edit = f;
  fixings[std::size_t(Current)] = f;
  ApplyChange();
  return true;
}

void COrdelPanelSetFixingDlg::ApplyChange() {
  mach_apply_change(*this, Desc().fixings, Current, &Edit);
  DrawPreview();
}

void COrdelPanelSetFixingDlg::DrawPreview() {
  if (Edit.contour == 0) ClearPreview();
  else PanelPagePreview(*this, Edit.contour, Edit.element, Desc().thickness);
}

// The pieces are collected before the fills, which drop lines and build the combo from them.
// Active is set at the end, so a loss of focus in 103 or 104 during the refill stores nothing.
bool COrdelPanelSetFixingDlg::OnSetActive() {
  COrdelPanelPage::OnSetActive();
  plat::TmplDialog& d = *window();
  WorkContour = PanelContourPieces(&Desc());
  Current = std::min(Current, int(Desc().fixings.size()) - 1);
  FillList(0);
  FillEdgeList();
  if (Edit.kind != 0) {
    int at = mach_index_of_data(d, 232, Edit.contour);
    if (at < 0) {
      Edit.contour = Desc().section.base_item;
      at = mach_index_of_data(d, 232, Edit.contour);
    }
    d.list_select(232, at);
  }
  Current = d.list_selection(601);
  ShowItem();
  Active = 1;
  return true;
}

bool COrdelPanelSetFixingDlg::OnKillActive() {
  StoreItem(true);
  Active = 0;
  return COrdelPanelPage::OnKillActive();
}

bool COrdelPanelSetFixingDlg::OnApply() {
  ClearPreview();
  return ApplyChecked([this] {
    plat::TmplDialog& d = *window();
    // These are the elements combo 232 can offer: those with a piece and with an entry text. A
    // line on any other element could not be shown in the combo.
    std::vector<std::int32_t> elements;
    for (std::int32_t element : PanelPieceElements(WorkContour))
      if (!PanelElementEntry(&Desc(), element).empty()) elements.push_back(element);
    const std::vector<PanelFixing>& fixings = Desc().fixings;
    for (std::size_t i = 0; i < fixings.size(); ++i) {
      if (std::find(elements.begin(), elements.end(), fixings[i].contour) != elements.end()) continue;
      // A line on an element that has gone keeps the sheet open on it.
      Current = int(i);
      d.list_select(601, Current);
      ShowItem();
      mach_error_box(d, 232, mach_field_text(kMachNamesText, 4));
      return false;
    }
    return true;
  });
}

void COrdelPanelSetFixingDlg::DrawPicture(plat::Surface2D* surface) {
  FurnSheetDrawPicture(*window(), surface, 479, Sheet->PictureLib, "OrdelPanel|Fixing.wmf");
}

std::intptr_t COrdelPanelSetFixingDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (!window()) return 0;
  plat::TmplDialog& d = *window();
  if (message == plat::WM_PAINT) {
    if (auto* surface = reinterpret_cast<plat::Surface2D*>(lparam)) DrawPicture(surface);
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  std::vector<PanelFixing>& fixings = Desc().fixings;
  if (id == 601 && code == plat::LBN_SELCHANGE) {
    if (StoreItem(false)) {
      Current = d.list_selection(601);
      ShowItem();
    } else {
      // Only the selection goes back here. ShowItem is not called, so the text that failed stays
      // in the edit to be corrected.
      d.list_select(601, Current);
      DrawPreview();
    }
  } else if (id == 201 && code == plat::BN_CLICKED) {
    if (!StoreItem(false)) {
      ClearPreview();
      return 1;
    }
    PanelFixing added = Edit;
    if (Current < 0 || Current >= int(fixings.size())) {
      // Without a selected line the new line starts at 0 with length 0.
      added = PanelFixing{};
      added.kind = std::int32_t(mach_selected_data(d, 231, 0));
      added.contour = std::int32_t(mach_selected_data(d, 232, 0));
      added.element = std::int32_t(mach_selected_data(d, 233, 0));
      added.flags = (d.check(431) ? FIXING_FROM_END : 0) | (d.check(432) ? FIXING_OTHER_FACE : 0);
    }
    fixings.push_back(added);
    Current = int(fixings.size()) - 1;
    FillList(1);
    ApplyChange();
  } else if (id == 202 && code == plat::BN_CLICKED) {
    if (Current < 0 || Current >= int(fixings.size())) return 1;
    // The item goes before its row: FillList(-1) deletes the row at Current and then limits
    // Current to the shortened list.
    fixings.erase(fixings.begin() + Current);
    FillList(-1);
    ApplyChange();
  } else if (((id == 231 || id == 233) && code == plat::CBN_SELCHANGE) ||
             ((id == 431 || id == 432) && code == plat::BN_CLICKED)) {
    StoreItem(true);
    DrawPreview();
  } else if (id == 232 && code == plat::CBN_SELCHANGE) {
    FillSubList();
    StoreItem(true);
    DrawPreview();
  } else if ((id == 103 || id == 104) && code == plat::EN_KILLFOCUS) {
    if (Active) StoreItem(true), DrawPreview();
  } else {
    return 0;
  }
  return 1;
}

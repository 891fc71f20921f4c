/*
 * Holds the comparison, numbering and key rules for machining items, then two pages of the panel
 * dialog, one for slots and one for decorations. Both pages work on one selected item: ShowItem
 * copies it from the description into Edit and the controls, StoreItem reads the controls back and
 * writes the item when it changed, and ApplyChange passes the change on to the sheet. Current is
 * the index of the selected line and has to match both the description's array and list 601. The
 * handlers that select or add an item store the edited one first, while Current still names it.
 * Slots are found again by index, decorations by unique id, since numbering them can reorder the
 * array.
 */
#include "furniture/dialogs/panel_machining.h"

#include "furniture/dialogs/panel_machining_detail.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/files/bfs_le.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/catalogue/requests.h"
#include "furniture/model/collection_records.h"
#include "platform/text/numfmt.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "furniture/panels/section_bodies.h"
#include "geom/kernel/vec.h"

// The slot's item field takes no part, so two slots that differ there alone count as equal and
// StoreItem does not write them back.
bool PanelSlotDiffers(const PanelSlot& a, const PanelSlot& b) {
  if (std::fabs(a.angle - b.angle) > geo_angle_tolerance) return true;
  const double t = geo_tolerance;
  for (auto m : {&PanelSlot::across, &PanelSlot::width, &PanelSlot::depth, &PanelSlot::along, &PanelSlot::length})
    if (std::fabs(a.*m - b.*m) > t) return true;
  return a.position != b.position || a.face != b.face || a.passes != b.passes;
}

// Parameters 0..2 are the sizes; 3..5 are doubles at byte offsets 0, 8 and 16 of the extra bytes,
// so index 4 reads from byte 8. An index outside 0..5 gives 0 here and is ignored by
// PanelButtSetParam.
double PanelButtParam(const PanelButt& b, int i) {
  if (i < 0 || i > 5) return 0;
  return i < 3 ? b.size[i] : sf::image_get<double>(b.extra.data(), std::size_t(8 * (i - 3)));
}

void PanelButtSetParam(PanelButt* b, int i, double value) {
  if (i < 0 || i > 5) return;
  if (i < 3) b->size[i] = value;
  else sf::image_put(b->extra.data(), std::size_t(8 * (i - 3)), value);
}

bool PanelButtDiffers(const PanelButt& a, const PanelButt& b) {
  if (a.element != b.element || a.part != b.part || a.type != b.type || a.option != b.option) return true;
  // Going from 4.0 to 4.1 can come out a hair under 0.1 in binary; taking 1e-9 off the limit still
  // counts it as a change. The test is negated so that a NaN in either item, which fails every
  // comparison, counts as a change too.
  for (int i = 0; i < 6; ++i)
    // 0.1 itself is a change, whatever the last bit of the sum.
    if (!(std::fabs(PanelButtParam(a, i) - PanelButtParam(b, i)) < 0.1 - 1e-9)) return true;
  return false;
}

// Fills all three values whatever the option; an option outside 0..2 gives three NaNs. A caller
// has to test with isnan, since NaN does not equal itself.
void PanelButtFormDefaults(int option, double values[3]) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  switch (option) {
    case 0: values[0] = none, values[1] = 4.0, values[2] = 4.0; break;
    case 1: values[0] = none, values[1] = 4.0, values[2] = 45.0; break;
    case 2: values[0] = 0.0, values[1] = 3.0, values[2] = 3.0; break;
    default: values[0] = values[1] = values[2] = none; break;
  }
}

std::int16_t PanelMarkUid(const PanelMark& m) { return sf::image_get<std::int16_t>(m.spare.data(), 0); }
void PanelMarkSetUid(PanelMark* m, std::int16_t uid) { sf::image_put(m->spare.data(), 0, uid); }

// An id of 0 means none was given yet, so numbering starts at 1. Ids 0, 5, 0 become 6, 5, 7 and
// are then sorted to 5, 6, 7. Indexes into the array held from before the call may therefore name
// another item.
std::int16_t PanelMarksNumber(std::vector<PanelMark>* marks) {
  std::int16_t top = 0;
  for (const PanelMark& m : *marks) top = std::max(top, PanelMarkUid(m));
  for (PanelMark& m : *marks)
    if (PanelMarkUid(m) == 0) PanelMarkSetUid(&m, ++top);
  std::stable_sort(marks->begin(), marks->end(),
                   [](const PanelMark& a, const PanelMark& b) { return PanelMarkUid(a) < PanelMarkUid(b); });
  return top;
}

// The numbers enter the key as section_number_text prints them, so two values with the same text
// share one key. The Zero fields are left out of it.
std::string MillKey(std::int32_t type, const MILL_DATA& mill) {
  return "Mill#" + std::to_string(type) + "#" + section_number_text(mill.A) + "#" + section_number_text(mill.B) +
         "#" + std::to_string(mill.MillFlags);
}

// The map code sits above the low byte, clear of the side bit: the second side with map 5 gives 4
// | 1280 = 1284.
std::int32_t MillFlagsOf(bool second_side, std::int32_t map) { return (second_side ? MILL_SIDE_BIT : 0) | map * 256; }


// --- The slots page

namespace panel_machining_detail {

// Runs parallel to fields 2..6 of the slot texts. Code 9 has to stay first, because FillPlaceList
// offers a free contour just the first entry.
constexpr std::int32_t kMachPlaces[5] = {9, 7, 3, 1, 5};

std::string mach_field_text(int id, int n) {
  const char* t = txt_res_field(id, n);
  return t ? t : "";
}

// Ten significant digits without trailing zeros: 4.0 shows as "4", and 0.1 + 0.2 shows as "0.3"
// rather than its binary tail.
std::string mach_number_text(double v) { return plat::c_format("%.10g", v); }

int mach_index_of_data(plat::TmplDialog& d, int id, std::intptr_t data) {
  for (int i = 0, n = d.list_count(id); i < n; ++i)
    if (d.list_data(id, i) == data) return i;
  return -1;
}

std::intptr_t mach_selected_data(plat::TmplDialog& d, int id, std::intptr_t none) {
  const int sel = d.list_selection(id);
  return sel >= 0 ? d.list_data(id, sel) : none;
}

void mach_error_box(plat::TmplDialog& d, int id, const std::string& text) {
  plat::ui().message_box(d.handle(), text.c_str(), d.caption().c_str(), plat::MB_OK | plat::MB_ICONERROR);
  d.set_focus(id);
}

void mach_fill_maps(plat::TmplDialog& d, int id) {
  d.list_reset(id);
  // The text holds caption and number in turn: pair k is fields 2k and 2k + 1. The first empty
  // caption ends the list, with twelve pairs at most.
  for (int k = 0; k < 12; ++k) {
    const std::string caption = mach_field_text(kMachMapPairs, 2 * k);
    if (caption.empty()) break;
    d.list_set_data(id, d.list_add(id, caption.c_str()), txt_res_field_int(kMachMapPairs, 2 * k + 1));
  }
}

}  // namespace panel_machining_detail

using namespace panel_machining_detail;

std::unique_ptr<COrdelPanelPage> MakePanelSlotPage() { return std::make_unique<COrdelPanelSetSlotDlg>(); }

// The placement list and the slot list are left to OnSetActive, since they depend on the
// description as it stands when the page comes up. The starting texts (width 4, depth 8, the rest
// 0) matter when there are no slots yet: the first slot added is read from these edits.
bool COrdelPanelSetSlotDlg::OnInitDialog() {
  plat::TmplDialog& d = *window();
  const double shown[6] = {0, 4.0, 8.0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) d.set_text(103 + i, mach_number_text(shown[i]).c_str());
  d.list_reset(231);
  for (int k = 0; k < 2; ++k) d.list_add(231, mach_field_text(kMachSlotTexts, k).c_str());
  d.list_select(231, 0);
  Current = Desc().slots.empty() ? -1 : 0;
  d.list_reset(233);
  for (int k = 9; k <= 11; ++k) d.list_add(233, mach_field_text(kMachSlotTexts, k).c_str());
  mach_fill_maps(d, 234);
  d.list_select(234, 1);
  return true;
}

// Remembers the chosen code, not its index, because the list may shrink from five entries to one
// between two activations. A code that is no longer offered falls back to the first entry.
void COrdelPanelSetSlotDlg::FillPlaceList() {
  plat::TmplDialog& d = *window();
  const int selected = d.list_selection(232);
  const std::intptr_t code = selected >= 0 ? d.list_data(232, selected) : -1;
  d.list_reset(232);
  const int count = Desc().outline_kind == PANEL_FREE ? 1 : 5;
  for (int k = 0; k < count; ++k) d.list_set_data(232, d.list_add(232, mach_field_text(kMachSlotTexts, 2 + k).c_str()), kMachPlaces[k]);
  // The first entry unless one was chosen, so that a slot can be added at once.
  d.list_select(232, std::max(code >= 0 ? mach_index_of_data(d, 232, code) : 0, 0));
}

void COrdelPanelSetSlotDlg::UpdateCaptions() {
  plat::TmplDialog& d = *window();
  const int selected = d.list_selection(232);
  const bool free = selected >= 0 && d.list_data(232, selected) == 9;
  d.set_text(473, mach_field_text(kMachSlotTexts, free ? 12 : 7).c_str());
  d.set_text(476, mach_field_text(kMachSlotTexts, free ? 13 : 8).c_str());
}

// Current has to fit the slots array before the call. ShowItem runs even when it is -1, to switch
// off the length edit.
void COrdelPanelSetSlotDlg::FillList() {
  plat::TmplDialog& d = *window();
  d.list_reset(601);
  const std::string format = mach_field_text(kMachNamesText, 13);
  for (std::size_t n = 1; n <= Desc().slots.size(); ++n) d.list_add(601, plat::c_format(format.c_str(), int(n)).c_str());
  if (Current != -1) d.list_select(601, Current);
  ShowItem();
}

void COrdelPanelSetSlotDlg::ShowItem() {
  plat::TmplDialog& d = *window();
  // With no slot selected Edit and the other controls stay as they are, so their contents can
  // still become the first slot.
  if (Current < 0 || Current >= int(Desc().slots.size())) {
    d.enable(107, false);
    return;
  }
  // The adjustments to Edit below (opposite side, default map code) do not touch the stored slot.
  // They reach it with the next StoreItem, which finds Edit different from the slot.
  Edit = Desc().slots[std::size_t(Current)];
  d.list_select(231, Edit.face ? 1 : 0);
  int place = mach_index_of_data(d, 232, Edit.position);
  if (place < 0) {
    // A side the list lacks stands for its opposite.
    if (Edit.position == 3) Edit.position = 7;
    else if (Edit.position == 5) Edit.position = 1;
    place = mach_index_of_data(d, 232, Edit.position);
  }
  d.list_select(232, place);
  UpdateCaptions();
  const double values[5] = {Edit.across, Edit.width, Edit.depth, Edit.along, Edit.length};
  for (int i = 0; i < 5; ++i) d.set_text(103 + i, mach_number_text(values[i]).c_str());
  const double t = geo_tolerance;
  // The sign of the length carries the rule: about 0 is the first rule, negative the second, and
  // from the tolerance up it is a given length. So -1 selects entry 1 with the edit disabled, and
  // 120 selects entry 2 with it enabled. LengthRuleChanged writes the same coding.
  if (Edit.length < t) {
    d.enable(107, false);
    d.list_select(233, Edit.length < -t ? 1 : 0);
  } else {
    d.enable(107, true);
    d.list_select(233, 2);
  }
  d.set_text(108, mach_number_text(Edit.angle).c_str());
  // A code of 0 counts as not chosen and gets 5 or 6 according to the face, so that the look-up in
  // the map list has something to find.
  if (Edit.passes == 0) Edit.passes = std::uint8_t(Edit.face ? 5 : 6);
  d.list_select(234, mach_index_of_data(d, 234, Edit.passes));
  DrawPreview();
}

void COrdelPanelSetSlotDlg::DrawPreview() {
  if (Current < 0 || Current >= int(Desc().slots.size())) ClearPreview();
  else PanelPagePreview(*this, Edit.item, -1, std::fabs(Edit.depth));
}

// Returns false in every case, so that a check can report and leave in one statement.
bool COrdelPanelSetSlotDlg::Fail(int id, const std::string& text, bool quiet) {
  if (!quiet) mach_error_box(*window(), id, text);
  return false;
}

bool COrdelPanelSetSlotDlg::ReadItem(bool quiet) {
  plat::TmplDialog& d = *window();
  // Works on a copy: when a control does not check out, Edit keeps its last good values.
  PanelSlot s = Edit;
  const int map = d.list_selection(234);
  if (map >= 0) s.passes = std::uint8_t(d.list_data(234, map));
  s.face = d.list_selection(231) > 0 ? 1 : 0;
  const int place = d.list_selection(232);
  if (place < 0) return Fail(232, mach_field_text(kMachNamesText, 4), quiet);
  s.position = std::int32_t(d.list_data(232, place));
  double* targets[6] = {&s.across, &s.width, &s.depth, &s.along, &s.length, &s.angle};
  for (int i = 0; i < 6; ++i) {
    // The evaluation itself runs quietly and the edit's tip supplies the text for the box, so one
    // bad value gives one message at most. A width below 0.1 is refused as soon as it is read,
    // before the edits after it are looked at.
    if (!EvalDouble(103 + i, targets[i], true)) return Fail(103 + i, Tip(103 + i), quiet);
    if (i == 1 && s.width < 0.1) return Fail(104, mach_field_text(kMachValueChecks, 9), quiet);
  }
  Edit = s;
  return true;
}

// With no slot selected there is nothing to store and the answer is true, so callers may go on.
// ErrorFlag is set when the controls were refused and cleared on the other paths.
bool COrdelPanelSetSlotDlg::StoreItem(bool quiet) {
  ErrorFlag = 0;
  if (Current < 0 || Current >= int(Desc().slots.size())) return true;
  if (!ReadItem(quiet)) {
    ErrorFlag = 1;
    return false;
  }
  PanelSlot& stored = Desc().slots[std::size_t(Current)];
  if (!PanelSlotDiffers(stored, Edit)) return true;
  // The slot is written before ApplyChange because that may rebuild the panel from the description
  // and then read the slot back into Edit.
  stored = Edit;
  ApplyChange();
  return true;
}

// mach_apply_change ends by clearing the preview, so it is drawn again afterwards, from the item
// that the rebuild may have renewed.
void COrdelPanelSetSlotDlg::ApplyChange() {
  mach_apply_change(*this, Desc().slots, Current, &Edit);
  DrawPreview();
}

// Writes the length that stands for the rule and stores it at once. After a switch from a given
// length of 250 to the whole element Edit.length is 0, so switching back offers 100 and not 250.
void COrdelPanelSetSlotDlg::LengthRuleChanged() {
  plat::TmplDialog& d = *window();
  const int rule = d.list_selection(233);
  if (rule == 0 || rule == 1) {
    d.set_text(107, rule == 0 ? "0" : "-1");
    d.enable(107, false);
  } else {
    d.enable(107, true);
    d.set_text(107, mach_number_text(Edit.length >= 0.1 ? Edit.length : 100).c_str());
  }
  StoreItem(true);
}

// The placements have to be listed before FillList, because ShowItem looks up the slot's code
// among them. Active is set last, so edits losing the focus while the page is being filled store
// nothing.
bool COrdelPanelSetSlotDlg::OnSetActive() {
  COrdelPanelPage::OnSetActive();
  FillPlaceList();
  UpdateCaptions();
  FillList();
  Active = 1;
  return true;
}

bool COrdelPanelSetSlotDlg::OnKillActive() {
  // A slot that does not check out keeps the page, without a message.
  if (!StoreItem(true)) return false;
  Active = 0;
  return COrdelPanelPage::OnKillActive();
}

// Reads no controls; storing is the work of the message handlers and of OnKillActive.
bool COrdelPanelSetSlotDlg::OnApply() {
  ClearPreview();
  return true;
}

void COrdelPanelSetSlotDlg::OnCancel() { ClearPreview(); }

void COrdelPanelSetSlotDlg::DrawPicture(plat::Surface2D* surface) {
  plat::UiRect r = window()->rect(479);
  // Drawing stays one unit inside the control on each side, which leaves its border intact. The
  // background is filled first, so nothing of an earlier picture shows through.
  r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  surface->fill_rect(r, plat::ui().system_color(plat::COLOR_BTNFACE));
  CCollectionRecords::DrawPicture("OrdelPanel|Slot2.wmf", surface, r);
}

std::intptr_t COrdelPanelSetSlotDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (!window()) return 0;
  plat::TmplDialog& d = *window();
  if (message == plat::WM_PAINT) {
    if (auto* surface = reinterpret_cast<plat::Surface2D*>(lparam)) DrawPicture(surface);
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  if (id == 601 && code == plat::LBN_SELCHANGE) {
    // The old slot is stored while Current still points to it. If it does not check out, the list
    // goes back to the old line and the refused values stay in the edits.
    if (StoreItem(false)) {
      Current = d.list_selection(601);
      ShowItem();
    } else {
      d.list_select(601, Current);
      DrawPreview();
    }
  } else if (id == 201 && code == plat::BN_CLICKED) {
    if (!StoreItem(false)) return 1;
    // StoreItem reads nothing without a selected slot, so the first slot has to be read here. In
    // the other case Edit holds the selected slot and the new one starts as a copy of it.
    if (Current == -1 && !ReadItem(false)) return 1;
    Desc().slots.push_back(Edit);
    Current = int(Desc().slots.size()) - 1;
    FillList();
    ApplyChange();
  } else if (id == 202 && code == plat::BN_CLICKED) {
    if (Current == -1 || Desc().slots.empty()) return 1;
    Current = std::clamp(Current, 0, int(Desc().slots.size()) - 1);
    Desc().slots.erase(Desc().slots.begin() + Current);
    // Keeps the index, which now names the following slot, or steps back at the end: deleting
    // index 2 of three slots leaves 1, and deleting the sole slot leaves -1.
    Current = std::min(Current, int(Desc().slots.size()) - 1);
    FillList();
    ApplyChange();
  } else if ((id == 231 || id == 234) && code == plat::CBN_SELCHANGE) {
    StoreItem(true);
    DrawPreview();
  } else if (id == 232 && code == plat::CBN_SELCHANGE) {
    UpdateCaptions();
    StoreItem(true);
    DrawPreview();
  } else if (id == 233 && code == plat::CBN_SELCHANGE) {
    LengthRuleChanged();
  } else if (id >= 103 && id <= 108 && code == plat::EN_KILLFOCUS) {
    // Active keeps edits that lose the focus while the page is being filled or after it was left
    // from storing.
    if (Active) StoreItem(true), DrawPreview();
  } else {
    return 0;
  }
  return 1;
}

// --- The decorations page

namespace panel_machining_detail {

constexpr int kMachFlagText = 29490;
constexpr double kMachDecorQuery = 213;

// Query 213 into the combo: the names with their ids (8 hexadecimal digits first); the first selected.
void mach_fill_catalogue_list(plat::TmplDialog& d, int id, std::int32_t argument) {
  d.list_reset(id);
  DB_REQUEST r{};
  r.command = 3;
  r.number_a = kMachDecorQuery;
  r.number_b = argument;
  DB_MATERIAL_INFO ignored;
  if (DbBridgeCommand(&ignored, &r) && r.list) {
    const DB_LIST_ANSWER& a = *r.list;
    for (std::int32_t i = 0; i < a.count; ++i) {
      // Each answer line is cut to at most 511 characters; one shorter than 8 holds no complete id
      // and is skipped.
      const std::string line(a.text + a.offsets[i], std::size_t(std::clamp(a.lengths[i], 0, 511)));
      if (line.size() < 8) continue;
      std::int32_t item = 0;
      hex_to_bytes(&item, 4, line.substr(0, 8).c_str());
      d.list_set_data(id, d.list_add(id, line.substr(8).c_str()), item);
    }
  }
  // Tested on its own, so that a list left by a command that reported failure is freed as well.
  if (r.list) DbBridgeFreeAnswer(&r.list, DB_MATERIAL);
  d.list_select(id, 0);
}

}  // namespace panel_machining_detail

using namespace panel_machining_detail;

std::unique_ptr<COrdelPanelPage> MakePanelDecoratePage() { return std::make_unique<COrdelPanelSetDecorateDlg>(); }

// The types are listed before the materials, since the material query depends on the selected
// type. Edit then starts from the selected entries with order 1 and the flag set, which gives the
// first Add a complete record.
bool COrdelPanelSetDecorateDlg::OnInitDialog() {
  plat::TmplDialog& d = *window();
  FillTypeList();
  FillMaterialList();
  mach_fill_maps(d, 233);
  d.list_select(233, 0);
  const auto data = [&](int id) {
    const int sel = d.list_selection(id);
    return sel >= 0 ? std::int32_t(d.list_data(id, sel)) : 0;
  };
  Edit = PanelMark{};
  Edit.first = data(231), Edit.reference = data(232), Edit.face = data(233);
  Edit.key = 1;
  Edit.enabled = 1;
  Current = Desc().marks.empty() ? -1 : 0;
  SetTip(101, "");
  d.set_text(101, "1");
  d.set_check(431, 1);
  return true;
}

void COrdelPanelSetDecorateDlg::FillTypeList() { mach_fill_catalogue_list(*window(), 231, 0); }

void COrdelPanelSetDecorateDlg::FillMaterialList() {
  plat::TmplDialog& d = *window();
  const int type = d.list_selection(231);
  if (type < 0) {
    d.list_reset(232);
    return;
  }
  // The sign of the argument tells the two uses of the query apart: 0 asks for the types, and a
  // negated type id, such as -12 for type 12, for that type's materials.
  mach_fill_catalogue_list(d, 232, -std::int32_t(d.list_data(231, type)));
}

// Builds the line from Edit, so callers put the item there first. It also moves the selection of
// list 233, which ShowItem sets right afterwards. A map code missing from the list is labelled
// with the first pair.
std::string COrdelPanelSetDecorateDlg::ItemLabel() {
  plat::TmplDialog& d = *window();
  const int pairs = d.list_count(233);
  int c = std::max(mach_index_of_data(d, 233, Edit.face), 0);
  c = std::min(c, std::max(pairs - 1, 0));
  d.list_select(233, c);
  const std::string flag = Edit.enabled ? mach_field_text(kMachFlagText, 0) : std::string();
  return plat::c_format("%s №%d %s", mach_field_text(kMachMapPairs, 2 * c).c_str(), int(Edit.key), flag.c_str());
}

// Mode 0 rebuilds the list, 1 appends the last mark, -1 removes the line at Current and -2
// rewrites that line. For modes 1 and -1 the array has to be changed before the call. Edit serves
// as scratch space for ItemLabel, so the item being edited is kept aside and found again by its
// id.
void COrdelPanelSetDecorateDlg::FillList(int mode) {
  plat::TmplDialog& d = *window();
  std::vector<PanelMark>& marks = Desc().marks;
  const PanelMark kept = Edit;
  if (mode == 0) {
    d.list_reset(601);
    MaxUid = PanelMarksNumber(&marks);
    for (const PanelMark& m : marks) {
      Edit = m;
      d.list_add(601, ItemLabel().c_str());
    }
  } else if (mode == 1) {
    if (!marks.empty()) {
      Edit = marks.back();
      d.list_add(601, ItemLabel().c_str());
    }
  } else if (mode == -1) {
    if (Current >= 0) d.list_delete(601, Current);
    Current = std::min(Current, int(marks.size()) - 1);
  } else if (mode == -2 && Current >= 0 && Current < int(marks.size())) {
    Edit = marks[std::size_t(Current)];
    d.list_delete(601, Current);
    d.list_insert(601, Current, ItemLabel().c_str());
  }
  // Numbering may have moved the marks, so the selection follows the id and not the index. An id
  // that is gone, as after a deletion, selects the first line.
  if (PanelMarkUid(kept) != 0) {
    Current = 0;
    for (std::size_t i = 0; i < marks.size(); ++i)
      if (PanelMarkUid(marks[i]) == PanelMarkUid(kept)) {
        Current = int(i);
        Edit = marks[i];
        break;
      }
  } else {
    Current = marks.empty() ? -1 : 0;
    if (!marks.empty()) Edit = marks[0];
  }
  d.list_select(601, Current);
  ShowItem();
  d.enable(202, !marks.empty());
}

void COrdelPanelSetDecorateDlg::ShowItem() {
  plat::TmplDialog& d = *window();
  if (Current < 0 || Current >= int(Desc().marks.size())) return;
  Edit = Desc().marks[std::size_t(Current)];
  d.list_select(231, std::max(mach_index_of_data(d, 231, Edit.first), 0));
  // The materials belong to the type just selected, so they are listed between the two selections.
  FillMaterialList();
  d.list_select(232, std::max(mach_index_of_data(d, 232, Edit.reference), 0));
  d.list_select(233, mach_index_of_data(d, 233, Edit.face));
  SetTip(101, "");
  d.set_text(101, std::to_string(Edit.key).c_str());
  d.set_check(431, Edit.enabled ? 1 : 0);
}

int COrdelPanelSetDecorateDlg::StoreItem() {
  plat::TmplDialog& d = *window();
  // Starts from Edit so that what no control shows, the unique id above all, carries over into the
  // new record.
  PanelMark m = Edit;
  const int type = d.list_selection(231), material = d.list_selection(232), map = d.list_selection(233);
  if (type < 0 || material < 0 || map < 0) return 0;
  m.first = std::int32_t(d.list_data(231, type));
  m.reference = std::int32_t(d.list_data(232, material));
  m.face = std::int32_t(d.list_data(233, map));
  int order = 0;
  if (!EvalInt(101, &order, true)) return 0;
  m.key = std::int16_t(order);
  m.enabled = d.check(431) ? 1 : 0;
  // An unchanged record ends here, which spares the sheet a rebuild each time a control merely
  // loses the focus.
  if (m == Edit) return 1;
  std::vector<PanelMark>& marks = Desc().marks;
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (PanelMarkUid(marks[i]) == PanelMarkUid(Edit)) {
      Current = int(i);
      marks[i] = m;
      Edit = m;
      // Leaving right after this call matters: it may refill the list and reorder the marks being
      // looped over.
      ApplyChange();
      return 1;
    }
  // No mark has this id, so the values are kept in Edit alone, ready for the next Add.
  Edit = m;
  return 1;
}

void COrdelPanelSetDecorateDlg::ApplyChange() {
  if (Sheet->AutoApply) {
    AfterChange();
    FillList(0);
  } else {
    SetModified(true);
  }
}

bool COrdelPanelSetDecorateDlg::OnSetActive() {
  COrdelPanelPage::OnSetActive();
  Active = 1;
  FillList(0);
  return true;
}

// Unlike the slots page, this one can be left when the controls do not check out; the pending
// change is then not stored.
bool COrdelPanelSetDecorateDlg::OnKillActive() {
  StoreItem();
  Active = 0;
  return COrdelPanelPage::OnKillActive();
}

bool COrdelPanelSetDecorateDlg::OnApply() {
  // Lists the catalogue left empty leave nothing to store, and must not keep the sheet from closing;
  // only an order that does not evaluate does.
  plat::TmplDialog& d = *window();
  if (d.list_selection(231) < 0 || d.list_selection(232) < 0 || d.list_selection(233) < 0) return true;
  return StoreItem() != 0;
}

std::intptr_t COrdelPanelSetDecorateDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND || !window()) return 0;
  plat::TmplDialog& d = *window();
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  if (id == 201 && code == plat::BN_CLICKED) {
    if (!StoreItem()) return 1;
    // The new mark copies the edited one with its own id and, when a line is selected, the next
    // order: order 2 with a largest id of 7 gives order 3 and id 8. The id has to be set before
    // FillList, which selects the new line by it.
    if (d.list_selection(601) >= 0) ++Edit.key;
    PanelMarkSetUid(&Edit, ++MaxUid);
    Desc().marks.push_back(Edit);
    Current = int(Desc().marks.size()) - 1;
    FillList(1);
    ApplyChange();
  } else if (id == 202 && code == plat::BN_CLICKED) {
    if (Current < 0 || Current >= int(Desc().marks.size())) return 1;
    Desc().marks.erase(Desc().marks.begin() + Current);
    // Runs before ApplyChange, while Current is still the index of the erased mark's line.
    FillList(-1);
    ApplyChange();
  } else if (id == 601 && code == plat::LBN_SELCHANGE) {
    if (StoreItem()) {
      Current = d.list_selection(601);
      ShowItem();
    }
  } else if (id == 231 && code == plat::CBN_SELCHANGE) {
    // The new type's materials have to be in the list before StoreItem reads one from it.
    FillMaterialList();
    StoreItem();
  } else if (id == 232 && code == plat::CBN_SELCHANGE) {
    StoreItem();
  } else if ((id == 233 && code == plat::CBN_SELCHANGE) || (id == 431 && code == plat::BN_CLICKED) ||
             (id == 101 && code == plat::EN_KILLFOCUS && Active)) {
    // Map, order and flag are part of the line's label, so the line is rewritten; type and
    // material are not, and their handlers leave it alone.
    if (StoreItem()) FillList(-2);
  } else {
    return 0;
  }
  return 1;
}

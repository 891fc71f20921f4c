/*
 * Runs a modal sheet of two pages, form and cutting, that edit one profile description and rebuild
 * the object in the caller's slot. Each page's StoreItem reads the controls into a copy, checks
 * them and, if something changed, writes the copy back and calls ApplyChange, which rebuilds at
 * once or marks the page modified. Leaving a page, losing the focus and Apply all go through
 * StoreItem. Description angles are in radians and the edits in degrees. On the form page the
 * colour list depends on the material picked, so material work comes first. The entry object at
 * the end runs the sheet for the caller.
 */
#include "furniture/dialogs/profile_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/files/filetest.h"
#include "core/settings/opt.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "frame/seams.h"
#include "furniture/catalogue/bridge.h"
#include "furniture/catalogue/requests.h"
#include "furniture/dialogs/swatch.h"
#include "furniture/model/collection_records.h"
#include "furniture/panels/profile_command.h"
#include "platform/text/numfmt.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

// kCutKindTexts is the first of three consecutive text ids: the cut kind, 0 to 2, is added to it.
constexpr int kFormTexts = 28760, kCaptionTexts = 28761, kProfilePictures = 29674, kNoneEntries = 29681,
              kCutKindTexts = 29396, kMsgLength = 12528, kMsgCaving = 12537;
constexpr int kProfilePageKey = 1, kProfileApplyKey = 3;
// The angle tolerance is in radians and is compared after the conversion from degrees.
// kProfileChange has two uses: the smallest change of a length that is stored, and the smallest
// length or caving that ReadValues accepts.
constexpr double kProfilePi = 3.141592653589793, kProfileAngleTolerance = 1e-6, kProfileChange = 0.1;
// Form defaults: a straight length, a chord and caving, two lines, angle and radius, a radius and two angles.
constexpr double kFormDefaults[7] = {300, 10, 300, kProfilePi / 2, 150, 0, kProfilePi / 2};

// Ten significant digits hide the rounding of the degree conversion, so a stored π/2 is shown as
// 90. What is lost is far below the change tolerances for ordinary sizes, so reading the text back
// does not count as an edit.
std::string profile_number(double v) { return plat::c_format("%.10g", v); }
double to_degrees(double radians) { return radians / kProfilePi * 180; }
double to_radians(double degrees) { return degrees / 180 * kProfilePi; }
// A change counts from the step on; the step itself typed (10 to 10.1) counts despite its rounding.
bool profile_changed(double a, double b, double step) { return std::fabs(a - b) >= step * (1 - 1e-9); }

// A bridge list (request 3 of a query) into a combo after its none entry:
// true when the bridge answered; the preselected entry and the number of entries.
bool profile_list(plat::TmplDialog& d, int combo, int query, std::int32_t current, int* preselect, int* entries) {
  DB_REQUEST r{};
  r.command = 3;
  r.number_a = query;
  r.number_b = 1;
  r.ids[1] = db_oid_of(current);
  DB_MATERIAL_INFO ignored{};
  const bool answered = DbBridgeCommand(&ignored, &r) != 0;
  *preselect = 0, *entries = 0;
  // An answer without a list leaves the combo with its none entry, and the return value still
  // tells whether the bridge answered.
  if (!r.list) return answered;
  const DB_LIST_ANSWER& a = *r.list;
  for (std::int32_t i = 0; i < a.count; ++i) {
    // The clamp keeps a negative length from turning into a huge size and limits an entry to 511
    // characters.
    const std::string text(a.text + a.offsets[i], std::size_t(std::clamp(a.lengths[i], 0, 511)));
    std::int32_t key = 0;
    // An entry starts with eight hex digits, the four bytes of its key, and its caption follows. A
    // shorter entry gets key 0 and an empty caption, but is still added, so that combo positions
    // keep matching the list.
    if (text.size() >= 8) hex_to_bytes(&key, 4, text.c_str());
    d.list_set_data(combo, d.list_add(combo, text.size() >= 8 ? text.c_str() + 8 : ""), key);
    ++*entries;
  }
  *preselect = a.marks[0];
  // Comes after the entries and the preselected mark have been read, because both live in the
  // answer being freed.
  DbBridgeFreeAnswer(&r.list, DB_MATERIAL);
  return answered;
}

}  // namespace

// --- The page base

bool COrdelProfilePage::OnSetActive() {
  if (CurPagePtr) *CurPagePtr = PageIndex;
  Active = 1;
  if (window()) window()->invalidate();
  return true;
}

bool COrdelProfilePage::OnKillActive() {
  // The result is ignored: the page may be left with an edit that does not read. In that case the
  // description keeps its former values.
  StoreItem(true);
  // Cleared after the store. A focus message that reaches the page later is then ignored by
  // OnMessage.
  Active = 0;
  HideTips();
  return true;
}

// The store is not quiet, so a bad edit gets the focus, and its page is brought forward if another
// one is shown.
bool COrdelProfilePage::OnApply() {
  if (StoreItem(false)) return true;
  if (sheet() && sheet()->GetActiveIndex() != PageIndex) sheet()->SetActivePage(PageIndex);
  return false;
}

void COrdelProfilePage::ApplyChange() {
  if (Sheet->AutoApply) {
    ProfileSheetRebuild(*Sheet);
    SetModified(false);
  } else {
    SetModified(true);
  }
}

// Nothing is built when the slot is empty: unlike the panel sheet's rebuild, this one needs an
// object to start from.
void ProfileSheetRebuild(ProfileSheetData& data) {
  if (data.Desc && data.ObjectSlot && *data.ObjectSlot) ProfileDescBuildBody(data.Desc, data.ObjectSlot);
}

// --- The profile page

bool COrdelProfileSetDlg::OnInitDialog() {
  plat::TmplDialog& d = *window();
  furn_material_view_make(d, 821, MaterialView);
  // Held to 0..3 because FormSel indexes the form tables below without a further test.
  FormSel = std::clamp(Desc().path_kind, 0, 3);
  d.list_reset(231);
  for (int i = 0; i < txt_res_field_count(kFormTexts); ++i) d.list_add(231, furn_sheet_text(kFormTexts, i).c_str());
  d.list_select(231, FormSel);
  LayoutForm();
  ShowValues();
  d.set_check(432, Desc().texture_along ? 1 : 0);
  ColorSel = MaterialSel = 0;
  PickedColorId = PickedMaterialId = 0;
  // The order matters: filling the material list sets PickedMaterialId, the colour list is asked
  // for only when that is not 0, and PickColor then reads the selection made in the colour list.
  FillMaterialList();
  FillColorList();
  PickColor(nullptr, Desc());
  return true;
}

void COrdelProfileSetDlg::LayoutForm() {
  plat::TmplDialog& d = *window();
  static constexpr int kCaptions[4][5] = {{1, -1, -1, -1, -1}, {8, 9, -1, -1, -1}, {15, 16, 17, 18, 19},
                                          {22, 23, 24, -1, -1}};
  for (int i = 0; i < 4; ++i) {
    const int item = kCaptions[FormSel][i];
    d.show(481 + i, item >= 0), d.show(111 + i, item >= 0);
    if (item >= 0) d.set_text(481 + i, furn_sheet_text(kCaptionTexts, item).c_str());
  }
  // This 431 is a control of the page's own window. The sheet's apply-at-once box has the same
  // number but sits in the sheet's window.
  d.show(431, FormSel == 2);
  if (FormSel == 2) d.set_text(431, furn_sheet_text(kCaptionTexts, kCaptions[2][4]).c_str());
}

void COrdelProfileSetDlg::ShowValues() {
  plat::TmplDialog& d = *window();
  const double* v = Desc().path;
  // Which values are angles, by form.
  static constexpr bool kAngle[4][4] = {{}, {}, {false, false, true, false}, {false, true, true, false}};
  // The hidden edits are filled as well. ReadValues passes over them, since their kind is -1 in
  // its table.
  for (int i = 0; i < 4; ++i)
    d.set_text(111 + i, profile_number(kAngle[FormSel][i] ? to_degrees(v[i]) : v[i]).c_str());
  if (FormSel == 2) d.set_check(431, v[4] != 0 ? 1 : 0);
}

void COrdelProfileSetDlg::FillMaterialList() {
  plat::TmplDialog& d = *window();
  MaterialSel = 0;
  d.list_reset(232);
  d.list_set_data(232, d.list_add(232, furn_sheet_text(kNoneEntries, 5).c_str()), 0);
  int entries = 0;
  materials_listed_ = profile_list(d, 232, 211, Desc().material, &MaterialSel, &entries);
  // Position 0 is the none entry, so the valid positions are 0 to entries. A mark beyond that
  // falls back to none.
  if (MaterialSel > entries) MaterialSel = 0;
  d.list_select(232, MaterialSel);
  // Must follow the selection above, because PickMaterial takes its material from the combo and
  // not from MaterialSel.
  PickMaterial(nullptr, Desc());
}

void COrdelProfileSetDlg::FillColorList() {
  plat::TmplDialog& d = *window();
  ColorSel = 0;
  d.list_reset(233);
  d.list_set_data(233, d.list_add(233, furn_sheet_text(kNoneEntries, 3).c_str()), 0);
  colours_listed_ = false;
  if (PickedMaterialId != 0) {
    int entries = 0;
    colours_listed_ = profile_list(d, 233, 212, Desc().colour, &ColorSel, &entries);
    // A single colour is chosen without asking, whatever mark the bridge gave. PickColor, which
    // the callers run next, carries it into the description.
    if (entries == 1) ColorSel = 1;
    if (ColorSel > entries) ColorSel = 0;
  }
  d.list_select(233, ColorSel);
}

// Works in two ways. With changed null, desc is the live description and a new material is applied
// at once. With changed set, desc is the copy made by StoreItem, and the flag is raised so that
// the caller applies all its changes together.
void COrdelProfileSetDlg::PickMaterial(bool* changed, ProfileDesc& desc) {
  plat::TmplDialog& d = *window();
  PickedMaterialId = 0;
  MaterialSel = 0;
  Material = DB_MATERIAL_INFO{};
  const int i = d.list_selection(232);
  if (i > 0) {
    const OID key = db_oid_of(std::int32_t(d.list_data(232, i)));
    // The list's key is looked up, and the id stored is the one found. A failed lookup leaves the
    // picked id 0 and an empty Material record.
    if (DbBridgeGetMaterial(&Material, &key, 2)) PickedMaterialId = db_oid_number(Material.id);
    else Material = DB_MATERIAL_INFO{};
  }
  MaterialSel = std::max(i, 0);
  // Without a list to choose from the profile keeps its material.
  if (!materials_listed_ && i <= 0) {
    PickedMaterialId = desc.material;
    return;
  }
  if (PickedMaterialId == desc.material) return;
  desc.material = PickedMaterialId;
  if (changed) *changed = true;
  else ApplyChange();
}

void COrdelProfileSetDlg::PickColor(bool* changed, ProfileDesc& desc) {
  plat::TmplDialog& d = *window();
  PickedColorId = 0;
  const int i = d.list_selection(233);
  if (i > 0) {
    const std::int32_t key = std::int32_t(d.list_data(233, i));
    const OID id = db_oid_of(key);
    DB_MATERIAL_INFO resolved{};
    // Unlike a material, a colour that cannot be looked up keeps the key from the list.
    PickedColorId = DbBridgeGetMaterial(&resolved, &id, 2) ? db_oid_number(resolved.id) : key;
  }
  ColorSel = std::max(i, 0);
  // A material kept without a list keeps its colour too.
  if (!colours_listed_ && i <= 0 && PickedMaterialId != 0) {
    PickedColorId = desc.colour;
    return;
  }
  // With no material picked the colour is 0 here, so dropping the material drops the colour stored
  // with it.
  if (PickedColorId == desc.colour) return;
  desc.colour = PickedColorId;
  if (changed) *changed = true;
  else ApplyChange();
}

// Stops at the first bad edit, with its id in failing and the words in error. Values read before
// it may already be in desc, so desc must be a copy that the caller can throw away.
bool COrdelProfileSetDlg::ReadValues(ProfileDesc& desc, bool* changed, std::string* error, int* failing) {
  // Per form: each edit's kind (0 a length, 1 an angle, 2 a caving).
  static constexpr int kKinds[4][4] = {{0, -1, -1, -1}, {0, 2, -1, -1}, {0, 0, 1, 0}, {0, 1, 1, -1}};
  const ProfileDesc& old = Desc();
  for (int i = 0; i < 4; ++i) {
    const int kind = kKinds[FormSel][i];
    if (kind < 0) continue;
    double v = 0;
    if (!EvalDouble(111 + i, &v, true)) {
      *error = Tip(111 + i), *failing = 111 + i;
      return false;
    }
    // A length must be at least 0.1, which turns away negative ones too. A caving may have either
    // sign: -5 passes, 0.05 does not.
    if ((kind == 0 && v < kProfileChange) || (kind == 2 && std::fabs(v) < kProfileChange)) {
      *error = furn_sheet_text(kind == 0 ? kMsgLength : kMsgCaving, 0), *failing = 111 + i;
      return false;
    }
    if (kind == 1) {
      v = to_radians(v);
      // A value within the tolerance leaves the stored one as it is. A typed 90 becomes
      // 1.5707963..., and the rounding of showing and reading it does not creep into the
      // description.
      if (profile_changed(v, old.path[i], kProfileAngleTolerance)) *changed = true, desc.path[i] = v;
    } else if (profile_changed(v, old.path[i], kProfileChange)) {
      *changed = true, desc.path[i] = v;
    }
  }
  if (FormSel == 2) {
    // The box is kept as 1.0 or 0.0 in the fifth path value, next to the four from the edits.
    const double flag = window()->check(431) ? 1.0 : 0.0;
    if (flag != old.path[4]) *changed = true, desc.path[4] = flag;
  }
  return true;
}

// Returns 1 when the edits are acceptable, even if nothing changed, and 0 when one is not. The
// description is replaced as a whole after the checks, so a refusal leaves it untouched.
int COrdelProfileSetDlg::StoreItem(bool quiet) {
  ProfileDesc copy = Desc();
  bool changed = false;
  std::string error;
  int failing = 0;
  if (!ReadValues(copy, &changed, &error, &failing)) {
    if (failing) {
      // An edit that did not evaluate already has this tip. The call is needed for a value below
      // the limits, whose message comes from ReadValues.
      SetTip(failing, error);
      if (!quiet) window()->set_focus(failing);
    }
    return 0;
  }
  // The material goes first here too, because PickColor decides by PickedMaterialId whether a
  // colour may be kept.
  PickMaterial(&changed, copy);
  PickColor(&changed, copy);
  const std::int32_t turn = window()->check(432) ? 1 : 0;
  if (turn != copy.texture_along) copy.texture_along = turn, changed = true;
  if (changed) {
    copy.path_kind = std::clamp(FormSel, 0, 3);
    Desc() = copy;
    ApplyChange();
  }
  return 1;
}

void COrdelProfileSetDlg::OnFormChange() {
  FormSel = std::clamp(window()->list_selection(231), 0, 3);
  // Choosing the same form again keeps the values. Going on would replace them with the defaults.
  if (FormSel == Desc().path_kind) return;
  double* v = Desc().path;
  switch (FormSel) {
    case 0: v[0] = kFormDefaults[0]; break;
    case 1: v[0] = kFormDefaults[0], v[1] = kFormDefaults[1]; break;
    // The edits then show 300, 300, 90 and 150, since the third value is an angle.
    case 2: v[0] = v[1] = kFormDefaults[2], v[2] = kFormDefaults[3], v[3] = kFormDefaults[4]; break;
    default: v[0] = kFormDefaults[4], v[1] = kFormDefaults[5], v[2] = kFormDefaults[6]; break;
  }
  // The defaults are in the description by now, as ShowValues reads them from there. FormSel must
  // be set as well, because both calls choose their table row by it.
  LayoutForm();
  ShowValues();
  Desc().path_kind = FormSel;
  ApplyChange();
}

void COrdelProfileSetDlg::DrawSwatch(plat::Surface2D* surface) {
  if (!frame_seams.matlib.show_look) return;
  // Box 432, stored as texture_along, turns the swatch by 90 degrees. The box is read directly, so
  // the drawing follows it even before a store.
  furn_draw_swatch(*window(), 821, surface, db_oid_of(PickedColorId), window()->check(432) ? 90 : 0,
                   furn_material_view(MaterialView));
}

void COrdelProfileSetDlg::DrawPicture(plat::Surface2D* surface) {
  FurnSheetDrawPicture(*window(), surface, 479, Sheet->PictureLib,
                       "OrdelProfile|" + furn_sheet_text(kProfilePictures, std::clamp(FormSel, 0, 3)));
}

std::intptr_t COrdelProfileSetDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (message == plat::WM_PAINT) {
    // With this message lparam carries the surface to draw on. A null one skips the drawing.
    if (auto* surface = reinterpret_cast<plat::Surface2D*>(lparam)) {
      DrawSwatch(surface);
      DrawPicture(surface);
    }
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  if (code == plat::CBN_SELCHANGE && id == 231) {
    OnFormChange();
  } else if (code == plat::CBN_SELCHANGE && id == 232) {
    // A new material makes the old colour list stale, so the list is refilled and the colour
    // picked anew before the repaint.
    PickMaterial(nullptr, Desc());
    FillColorList();
    PickColor(nullptr, Desc());
    window()->invalidate();
  } else if (code == plat::CBN_SELCHANGE && id == 233) {
    PickColor(nullptr, Desc());
    window()->invalidate();
  } else if (code == plat::BN_CLICKED && (id == 431 || id == 432)) {
    if (id == 432) window()->invalidate();
    StoreItem(false);
  } else if (code == plat::EN_KILLFOCUS && id >= 111 && id <= 114) {
    // Quiet, because pulling the focus back while the user moves to another control would trap
    // them in the edit. A failed value shows as a tip.
    if (Active) StoreItem(true);
  } else {
    return 0;
  }
  return 1;
}

// --- The cutting page

namespace {

// The start cut's and the end cut's controls: captions, then edits.
constexpr int kBegWnds[6] = {480, 481, 482, 110, 111, 112};
constexpr int kEndWnds[6] = {476, 477, 478, 106, 107, 108};

// Value 0 is the angle, and values 1 and 2 are doubles kept as raw bytes at offsets 0 and 8 of
// rest. They are copied with memcpy, as reading a double through a cast byte pointer would break
// the aliasing and alignment rules. The index must be 0 to 2.
double profile_end_value(const ElemEnd& e, int i) {
  if (i == 0) return e.angle;
  double v = 0;
  std::memcpy(&v, e.rest.data() + 8 * (i - 1), sizeof v);
  return v;
}
void profile_set_end_value(ElemEnd& e, int i, double v) {
  if (i == 0) e.angle = v;
  else std::memcpy(e.rest.data() + 8 * (i - 1), &v, sizeof v);
}

}  // namespace

bool COrdelProfileSetCuttingDlg::OnInitDialog() {
  plat::TmplDialog& d = *window();
  // Kinds outside 0..2 are brought into range, because the kind is added to the text id and set as
  // the combo's position.
  BegKind = std::clamp(Desc().start.mitre, 0, 2);
  EndKind = std::clamp(Desc().finish.mitre, 0, 2);
  FillCutKinds();
  ShowCuts(3);
  const bool styled = ColouredCaptions();
  d.show(484, styled), d.show(485, styled);
  if (styled) d.set_text(301, ""), d.set_text(302, "");
  d.set_text(101, profile_number(to_degrees(Desc().section_angle)).c_str());
  d.set_text(102, profile_number(Desc().section_offset[0]).c_str());
  d.set_text(103, profile_number(Desc().section_offset[1]).c_str());
  d.set_text(115, profile_number(Desc().trim_start).c_str());
  d.set_text(116, profile_number(Desc().trim_end).c_str());
  d.set_check(431, Desc().mirror_x ? 1 : 0);
  d.set_check(432, Desc().mirror_y ? 1 : 0);
  return true;
}

void COrdelProfileSetCuttingDlg::FillCutKinds() {
  plat::TmplDialog& d = *window();
  d.list_reset(234);
  d.list_reset(233);
  for (int k = 0; k < 3; ++k) {
    const std::string caption = furn_sheet_text(kCutKindTexts + k, 1);
    d.list_add(234, caption.c_str());
    d.list_add(233, caption.c_str());
  }
  d.list_select(234, BegKind);
  d.list_select(233, EndKind);
}

// The argument is a bit mask: 1 the start cut, 2 the end cut, 3 both. The edits are refilled from
// the description, so typed text that has not been stored is lost.
void COrdelProfileSetCuttingDlg::ShowCuts(int ends) {
  plat::TmplDialog& d = *window();
  for (int end = 0; end < 2; ++end) {
    if (!(ends & (1 << end))) continue;
    const int kind = end == 0 ? BegKind : EndKind;
    const ElemEnd& e = end == 0 ? Desc().start : Desc().finish;
    const int* wnds = end == 0 ? kBegWnds : kEndWnds;
    for (int i = 0; i < 3; ++i) {
      // Kind 0 has no values of its own and its edits are set to 0.
      const double v = kind == 1 || kind == 2 ? profile_end_value(e, i) : 0;
      d.set_text(wnds[3 + i], profile_number(i == 0 ? to_degrees(v) : v).c_str());
    }
    for (int i = 0; i < 6; ++i) d.show(wnds[i], false);
    // The number of edits comes from field 2 of the kind's text, and an empty field gives 0. With
    // 2 there, the captions come from fields 3 and 4 and the third pair stays hidden.
    const int n = std::clamp(std::atoi(furn_sheet_text(kCutKindTexts + kind, 2).c_str()), 0, 3);
    for (int i = 0; i < n; ++i) {
      d.set_text(wnds[i], furn_sheet_text(kCutKindTexts + kind, 3 + i).c_str());
      d.show(wnds[i], true), d.show(wnds[3 + i], true);
    }
  }
}

bool COrdelProfileSetCuttingDlg::ReadCuts(ProfileDesc& desc, bool* changed, int* failing) {
  for (int end = 0; end < 2; ++end) {
    const int kind = end == 0 ? BegKind : EndKind;
    ElemEnd& e = end == 0 ? desc.start : desc.finish;
    const ElemEnd& old = end == 0 ? Desc().start : Desc().finish;
    const int* wnds = end == 0 ? kBegWnds : kEndWnds;
    if (e.mitre != kind) e.mitre = kind, *changed = true;
    for (int i = 0; i < 3; ++i) {
      double v = 0;
      // All three edits are read for these kinds, hidden ones included. ShowCuts gave the hidden
      // ones the stored values, so they normally compare as unchanged.
      if (kind == 1 || kind == 2) {
        if (!EvalDouble(wnds[3 + i], &v, true)) {
          *failing = wnds[3 + i];
          return false;
        }
        if (i == 0) v = to_radians(v);
        const double tolerance = i == 0 ? kProfileAngleTolerance : kProfileChange;
        if (!profile_changed(v, profile_end_value(old, i), tolerance)) continue;
      } else if (profile_end_value(old, i) == 0) {
        continue;
      }
      // Kind 0 gets here with v still 0 when a value is left from an earlier kind, and so clears
      // it.
      profile_set_end_value(e, i, v);
      *changed = true;
    }
  }
  return true;
}

int COrdelProfileSetCuttingDlg::StoreItem(bool quiet) {
  plat::TmplDialog& d = *window();
  ProfileDesc copy = Desc();
  bool changed = false;
  int failing = 0;
  // Evaluates one edit and writes the copy when the change reaches the tolerance: a length going
  // from 10 to 10.05 is not stored, to 10.2 it is. A value that does not read puts its id in
  // failing.
  auto read = [&](int id, double old, double* out, bool angle) {
    double v = 0;
    if (!EvalDouble(id, &v, true)) {
      failing = id;
      return false;
    }
    if (angle) v = to_radians(v);
    if (profile_changed(v, old, angle ? kProfileAngleTolerance : kProfileChange)) *out = v, changed = true;
    return true;
  };
  const ProfileDesc& old = Desc();
  // The chain stops at the first failure, so failing names the first bad edit and the later ones
  // are not evaluated. The cuts are read before the section's angle and offsets.
  bool ok = ReadCuts(copy, &changed, &failing) && read(101, old.section_angle, &copy.section_angle, true) &&
            read(102, old.section_offset[0], &copy.section_offset[0], false) &&
            read(103, old.section_offset[1], &copy.section_offset[1], false);
  if (ok) {
    const std::int32_t mx = d.check(431) ? 1 : 0, my = d.check(432) ? 1 : 0;
    if (mx != copy.mirror_x) copy.mirror_x = mx, changed = true;
    if (my != copy.mirror_y) copy.mirror_y = my, changed = true;
    ok = read(115, old.trim_start, &copy.trim_start, false) && read(116, old.trim_end, &copy.trim_end, false);
  }
  if (!ok) {
    // The evaluator's words are already the edit's tip.
    if (failing && !quiet) d.set_focus(failing);
    return 0;
  }
  if (changed) {
    // One assignment after every check has passed, so the description does not end up with half of
    // the page's values.
    Desc() = copy;
    ApplyChange();
  }
  return 1;
}

std::intptr_t COrdelProfileSetCuttingDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  static constexpr int kEdits[] = {101, 102, 103, 106, 107, 108, 110, 111, 112, 115, 116};
  if (code == plat::CBN_SELCHANGE && (id == 233 || id == 234)) {
    (id == 234 ? BegKind : EndKind) = std::clamp(window()->list_selection(id), 0, 2);
    // Stored before ShowCuts, which overwrites the edits from the description. The other way
    // round, a value typed just before the kind was changed would be lost.
    StoreItem(false);
    ShowCuts(id == 234 ? 1 : 2);
  } else if (code == plat::BN_CLICKED && (id == 431 || id == 432)) {
    StoreItem(false);
  } else if (code == plat::EN_KILLFOCUS && std::find(std::begin(kEdits), std::end(kEdits), id) != std::end(kEdits)) {
    if (Active) StoreItem(true);
  } else {
    return 0;
  }
  return 1;
}

// --- The profile sheet

COrdelProfileDlg::COrdelProfileDlg(const char* caption, ProfileDesc* desc, ENT_HEADER** object_slot)
    : TmplSheet(caption ? caption : "", 0) {
  Data.Desc = desc;
  Data.ObjectSlot = object_slot;
  for (COrdelProfilePage* page : {static_cast<COrdelProfilePage*>(&form_), static_cast<COrdelProfilePage*>(&cutting_)}) {
    page->Sheet = &Data;
    page->CurPagePtr = &Data.CurPage;
    AddPage(page);
  }
  // Done after both pages are added, as the upper bound comes from the page count. A stored index
  // of 5 becomes 1 here.
  Data.CurPage = std::clamp(opt_get_int(furn_sheet_text(TXT_PROFILE_SHEET_CAPTION, kProfilePageKey).c_str(), 0), 0,
                            GetPageCount() - 1);
  SetStartPage(Data.CurPage);
}

bool COrdelProfileDlg::OnInitDialog() {
  Data.PictureLib = CCollectionRecords::PictureLibrary();
  if (!frame_seams.matlib.show_look) return true;
  Data.AutoApply = FurnSheetAutoApplyBox(*this, TXT_PROFILE_SHEET_CAPTION);
  return true;
}

void COrdelProfileDlg::ApplyNow() {
  // Builds from the description and does not read the edits, so a caller that wants them included
  // has to store them first, as the Apply command does.
  ProfileSheetRebuild(Data);
  form_.SetModified(false);
  cutting_.SetModified(false);
  SetActivePage(Data.CurPage);
}

std::intptr_t COrdelProfileDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message == plat::WM_DESTROY) {
    // CurPage has been in range since the constructor, so no test for an unset page is needed
    // before storing it.
    opt_set_int(furn_sheet_text(TXT_PROFILE_SHEET_CAPTION, kProfilePageKey).c_str(), Data.CurPage);
    opt_set_int(furn_sheet_text(TXT_PROFILE_SHEET_CAPTION, kProfileApplyKey).c_str(), Data.AutoApply);
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  if (id == PANEL_SHEET_AUTO_APPLY_ID) {
    if (FurnSheetAutoApplyClicked(*this, &Data.AutoApply)) ApplyNow();
    return 1;
  }
  // If the page refuses, the command still counts as handled, but nothing is rebuilt and the
  // modified marks stay.
  if (id == kApplyId) {
    // The shown page's edits first, as leaving it would.
    if (auto* page = dynamic_cast<COrdelProfilePage*>(GetPage(GetActiveIndex())); page && !page->StoreItem(false))
      return 1;
    ApplyNow();
    return 1;
  }
  return 0;
}

// --- The entry function's object

namespace {

// The values come in another order than for the panel sheet: the description first, then the
// object slot. Both pointers are borrowed from the caller and used until Run returns.
class ProfileSheetEntry final : public DlgEntryObject {
 public:
  void TakeValues(void* const* values, int count) override {
    desc_ = count > 0 ? static_cast<ProfileDesc*>(values[0]) : nullptr;
    slot_ = count > 1 ? static_cast<ENT_HEADER**>(values[1]) : nullptr;
  }
  int Run() override {
    if (!desc_) return DLG_END_FAILED;
    COrdelProfileDlg sheet(furn_sheet_text(TXT_PROFILE_SHEET_CAPTION, 0).c_str(), desc_, slot_);
    return sheet.DoModal(plat::ui().main_window());
  }
  // The description was edited in place.
  void GiveBack(void* const*, int) override {}
  void Destroy() override { delete this; }

 private:
  ProfileDesc* desc_ = nullptr;
  ENT_HEADER** slot_ = nullptr;
};

}  // namespace

void profile_sheet_install() {
  // Each call makes a new object, which its user must end with Destroy, as that is where it
  // deletes itself.
  dlg_entry_seams.COrdelProfileDlg = [](int) -> DlgEntryObject* { return new ProfileSheetEntry; };
}

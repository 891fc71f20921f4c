/*
 * Edits one ElemDesc through dialogs: a property sheet of up to four pages for a plate, and a
 * single template dialog for a profile, a bent element or a baluster. LL2Entry copies the caller's
 * description in, runs the dialog on that working copy and copies the outcome back on request. The
 * pages share one Data, so a long element or material chosen on the first page decides what the
 * edge page offers when it is next activated. Lists come from the catalogue bridge in a fixed
 * order, long elements, then materials, then colours, because each request is narrowed by the
 * choice before it. Group handles obtained from the bridge are held until the OK, Cancel or close
 * path releases them.
 */
#include "furniture/dialogs/ll2_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "furniture/catalogue/bridge.h"
#include "furniture/dialogs/swatch.h"
#include "furniture/model/collection_entry.h"
#include "furniture/options/option_records.h"
#include "furniture/state/module_state.h"
#include "platform/text/numfmt.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr int kSettingsKeyText = 29683, kPictureNamesText = 29389, kPictureLibraryText = 29356;
constexpr int kPageCountAll = 4;

// A missing field becomes an empty string, so callers can concatenate the result or pass its
// c_str() on without a null test.
std::string ll2_text_field(int id, int n) {
  const char* text = txt_res_field(id, n);
  return text ? text : "";
}

// One text is the stem of four option names: the bare stem for the page and the stem plus S, A or
// E for the selections. The sheet's constructor and destructor must use the same suffixes, or a
// remembered value is not found again.
std::string settings_key(const char* suffix) { return ll2_text_field(kSettingsKeyText, 0) + suffix; }

// Keeps the row handed to LongKindSideName within 0 to 2: a sub kind of -1 takes the names of row
// 0 and a sub kind of 7 those of row 2.
int side_row(const ElemDesc& d) { return std::clamp(d.sub_kind, 0, 2); }

// Fifteen significant digits print 0.1 as 0.1 and 300 as 300. Fewer than the 17 digits an exact
// round trip needs, so a value shown in an edit and read back can differ in its last bits.
std::string number_text(double v) { return plat::c_format("%.15g", v); }

}  // namespace

// Evaluates the control's text as an expression and writes *value only on success, so the caller's
// old number survives a bad text. A failure is reported here in a message box; callers must not
// report it a second time.
bool furn_eval_edit(plat::TmplDialog& d, int id, double* value) {
  double v = 0;
  std::string ignored, message;
  if (value_from_text_typed(&v, ignored, d.text(id).c_str(), 5, nullptr, &message) == 5) {
    *value = v;
    return true;
  }
  plat::ui().message_box(d.handle(), message.c_str(), d.caption().c_str(), plat::MB_OK | plat::MB_ICONERROR);
  return false;
}

namespace {

// Every field but the panel part (which owns its arrays and is no page's to edit).
void copy_values(ElemDesc& to, const ElemDesc& from) {
  // The copy is field by field, so a new ElemDesc member has to be added here as well. Otherwise
  // it is lost on the way into the dialog, on the way back to the caller and in Backup.
  to.kind = from.kind, to.sub_kind = from.sub_kind, to.element = from.element, to.reference = from.reference;
  to.common_int = from.common_int, to.common_real = from.common_real;
  to.panel = from.panel, to.profile = from.profile, to.rail = from.rail;
  to.editing = from.editing, to.filled = from.filled, to.ask_size = from.ask_size;
}

}  // namespace

bool CLL2PlatePage::EvalEdit(int id, double* value) { return furn_eval_edit(*window(), id, value); }

// --- Coloured captions and change marks

namespace {

// Red goes into the low byte, the layout of a Windows COLORREF: (255, 204, 102) becomes 0x66CCFF.
std::uint32_t ll2_rgb(int r, int g, int b) { return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16; }

// Paints the label's rectangle in one-pixel columns, from white at the left edge towards the given
// colour. For a channel of 102 and a width of 100, column 50 gets 255 + (-153 * 50) / 100 = 179.
// Nothing is drawn for a null surface or a hidden label.
void ll2_caption_gradient(plat::TmplDialog& d, plat::Surface2D* surface, int id, std::uint32_t to) {
  if (!surface || !d.visible(id)) return;
  const plat::UiRect r = d.rect(id);
  const int w = std::max(r.right - r.left, 1);
  for (int x = r.left; x < r.right; ++x) {
    std::uint32_t c = 0;
    for (int shift : {0, 8, 16}) {
      const int b = int((to >> shift) & 0xFF);
      c |= std::uint32_t(255 + (b - 255) * (x - r.left) / w) << shift;
    }
    surface->fill_rect({x, r.top, x + 1, r.bottom}, c);
  }
}

// The mark is a trailing asterisk in the label's own text and no other state is kept. Setting the
// same state twice therefore changes nothing, and the text is rewritten only when the mark really
// flips.
void ll2_change_mark(plat::TmplDialog& d, int id, bool marked) {
  std::string text = d.text(id);
  const bool has = !text.empty() && text.back() == '*';
  if (has == marked) return;
  if (marked) text += '*';
  else text.pop_back();
  d.set_text(id, text.c_str());
}

}  // namespace

// --- Size and trims

namespace {
constexpr int kRangeText = 13984, kNotPositiveText = 12528, kTitleText = 29671, kSubKindNames = 29310;
constexpr const char* kTrimSumMessage = "Сумма подрезок не может быть больше ширины панели (%s + %s = %s >= %s)";
}  // namespace

namespace {

// A list answer's names, each cut to 511 characters, and its current position (1-based, 0 none); the answer freed.
std::vector<std::string> take_names(DB_REQUEST& r, int slot, int* current) {
  std::vector<std::string> names;
  *current = 0;
  // With no answer there is nothing to free, and the caller sees no names and position 0.
  if (!r.list) return names;
  const DB_LIST_ANSWER& a = *r.list;
  for (std::int32_t i = 0; i < a.count; ++i)
    names.emplace_back(a.text + a.offsets[i], std::size_t(std::clamp(a.lengths[i], 0, 511)));
  *current = a.marks[0];
  // The names are copies, so the answer can go now. A caller that needs more than the first mark
  // has to read r.list before calling, as BandLists does.
  DbBridgeFreeAnswer(&r.list, slot);
  return names;
}

// Clears the buffer and copies at most size - 1 characters, so the result is terminated even when
// the source is cut: a buffer of 8 keeps 7 characters.
void copy_text(char* to, std::size_t size, const char* from) {
  std::memset(to, 0, size);
  std::strncpy(to, from, size - 1);
}

}  // namespace

// Reads the record at a 1-based position of the list FillLongs shows, hence the SelLong + 1 at the
// call sites. The group and sub kind must be those the list was filled with, or the position means
// another element.
bool CLongLists::LongAt(int position, DB_LONG_INFO* out) {
  DB_REQUEST r{};
  r.command = 2;
  r.argument = LongGroup;
  r.number_a = LongDesc->sub_kind;
  r.number_b = position;
  return DbBridgeRequestLong(out, &r) != 0;
}

// Positions count within the category of LongRec, the filter FillMaterialList used. LongRec must
// still belong to the selected long element when this is called, otherwise the same position names
// a different material.
bool CLongLists::MaterialAt(int position, DB_MATERIAL_INFO* out) {
  DB_REQUEST r{};
  r.command = 2;
  r.argument = MaterialGroup;
  r.number_a = position;
  copy_text(r.text, sizeof r.text, LongRec.category);
  return DbBridgeCommand(out, &r) != 0;
}

// Fills combo 231 and loads LongRec for the selected entry. With by_position false the record is
// looked up by the description's own id, as on opening. With true it is read at the selected
// position, which is needed after a group change, when the described element may not be in the new
// list.
void CLongLists::FillLongs(bool by_position) {
  plat::TmplDialog& d = *LongDialog;
  d.list_reset(231);
  SelLong = -1;
  DB_REQUEST r{};
  r.command = 1;
  r.argument = LongGroup;
  r.number_a = LongDesc->sub_kind;
  r.ids[0] = oid_of(LongDesc->element);
  DB_LONG_INFO ignored;
  int current = 0;
  const bool answered = DbBridgeRequestLong(&ignored, &r) != 0;
  // Taken before the failure test so that the bridge's answer is freed on the early return too.
  const std::vector<std::string> names = take_names(r, DB_LONG, &current);
  if (!answered || names.empty()) return;
  for (const std::string& n : names) d.list_add(231, n.c_str());
  // The answer's position is 1-based and the combo's is 0-based: position 3 selects index 2.
  // Position 0, meaning the element is not in the list, falls back to the first entry.
  SelLong = std::max(current - 1, 0);
  const OID own = oid_of(LongDesc->element);
  const bool got = by_position ? LongAt(SelLong + 1, &LongRec) : DbBridgeGetLongById(&LongRec, &own) != 0;
  // Drops the record of the previous choice, whose category would otherwise go on filtering the
  // materials.
  if (!got) LongRec = DB_LONG_INFO{};
  d.list_select(231, SelLong);
}

// Fills combo 232 with the materials of LongRec's category; needs SelLong set first. by_position
// rereads LongRec from the selection, while false trusts the record already loaded. Returns false,
// with SelMaterial at -1, when no long element is selected or the request fails; *sheet is
// untouched if no request was made. An answer without names still returns true.
bool CLongLists::FillMaterialList(bool by_position, OID* sheet) {
  plat::TmplDialog& d = *LongDialog;
  d.list_reset(232);
  SelMaterial = -1;
  d.enable(232, SelLong >= 0);
  if (SelLong < 0 || (by_position && !LongAt(SelLong + 1, &LongRec))) return false;
  DB_REQUEST r{};
  r.command = 1;
  r.argument = MaterialGroup;
  r.ids[0] = oid_of(*LongMaterial);
  copy_text(r.text, sizeof r.text, LongRec.category);
  DB_MATERIAL_INFO ignored;
  int current = 0;
  const bool answered = DbBridgeCommand(&ignored, &r) != 0;
  *sheet = r.ids[1];
  const std::vector<std::string> names = take_names(r, DB_MATERIAL, &current);
  if (!answered) return false;
  if (!names.empty()) {
    SelMaterial = std::max(current - 1, 0);
    for (const std::string& n : names) d.list_add(232, n.c_str());
    d.list_select(232, SelMaterial);
  }
  return true;
}

// Writes the chosen long element and material into the description and returns whether the long
// element could be read. With a long element but no material selected it returns true and leaves
// both ids as they were. If only the material's read fails, the new element is kept beside the old
// material.
bool CLongLists::StoreLongAndMaterial(DB_LONG_INFO* a) {
  const bool got = SelLong >= 0 && LongAt(SelLong + 1, a);
  if (!got) *a = DB_LONG_INFO{};
  if (!got || SelMaterial < 0) return got;
  LongDesc->element = obj_id_of(a->id);
  DB_MATERIAL_INFO m;
  if (MaterialAt(SelMaterial + 1, &m)) *LongMaterial = obj_id_of(m.id);
  if (!furn_module_state.furn_catalogue_db) {
    // The in-memory catalogue ties a long element to its material by number.
    OID element = oid_of(LongDesc->element);
    const std::int32_t material = std::int32_t(db_oid_number(oid_of(*LongMaterial)));
    if (std::int32_t(db_oid_number(element)) != -material) {
      // The element's number is made the negative of the material's: material 57 turns the kind
      // field into the unsigned form of -57. The other parts of the id are kept.
      element.kind = static_cast<std::uint32_t>(-material);
      LongDesc->element = obj_id_of(element);
    }
  }
  return got;
}

// Asks the bridge for a group, starting from the current one, and changes *group only when a
// choice was made, so callers refill their lists on true alone. The callers here use list kind 0
// for long elements, 1 for materials and 2 for bands.
bool CLongLists::ChooseGroup(int list_kind, int* group) {
  int chosen = *group;
  if (!DbBridgeGroupRequest(&chosen, list_kind, 1, *group)) return false;
  *group = chosen;
  return true;
}

// The handles are zeroed after release, so a second call does nothing. This matters because the OK
// path and the cancel path both end here.
void CLongLists::ReleaseGroups() {
  if (LongGroup) DbBridgeGroupRequest(nullptr, 0, 2, LongGroup);
  if (MaterialGroup) DbBridgeGroupRequest(nullptr, 1, 2, MaterialGroup);
  LongGroup = MaterialGroup = 0;
}

// A null id or a failed lookup shows zeros, so the figures of the previously selected material do
// not stay on screen.
void CLL2PlateSetColDlg::ShowDetails(const OID* sheet) {
  DB_SHEET_DETAILS details{};
  const bool got = sheet && DbBridgeGetSheetMaterial(&details, sheet) != 0;
  const double values[3] = {got ? details.d1 : 0, got ? details.d2 : 0, got ? details.d3 : 0};
  const int ids[3] = {101, 102, 106};
  for (int i = 0; i < 3; ++i) window()->set_text(ids[i], number_text(values[i]).c_str());
}

void CLL2PlateSetColDlg::FillMaterials(bool by_position) {
  plat::UiBackend& ui = plat::ui();
  // The cursor is put back before MaterialSelected, which makes its own requests and refills the
  // colours.
  const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
  OID sheet{};
  if (FillMaterialList(by_position, &sheet)) ShowDetails(&sheet);
  ui.set_cursor(kept);
  MaterialSelected();
}

// The colour list is keyed by the material only for the in-memory catalogue; with a database the
// key is 0. MaterialRec must be current before this is called.
std::int32_t CLL2PlateSetColDlg::ColourKey() const {
  return furn_module_state.furn_catalogue_db ? 0 : std::int32_t(db_oid_number(MaterialRec.id));
}

// Fills combo 233 from the material's key and the description's current colour number. Sub kinds
// outside 0 to 2 have no colours, and Store writes 0 for them.
void CLL2PlateSetColDlg::FillColours() {
  plat::TmplDialog& d = *window();
  d.list_reset(233);
  SelColour = -1;
  if (data_.Desc.sub_kind < 0 || data_.Desc.sub_kind > 2) return;
  DB_REQUEST r{};
  r.command = 1;
  r.argument = ColourGroup;
  r.number_a = ColourKey();
  r.number_b = data_.Desc.common_int;
  DB_ANGLE_COVER ignored;
  int current = 0;
  const bool answered = DbBridgeRequestList(&ignored, &r) != 0;
  const std::vector<std::string> names = take_names(r, DB_COVER, &current);
  if (!answered) return;
  for (const std::string& n : names) d.list_add(233, n.c_str());
  // Here the answer's position is used as a combo index without subtracting 1, and Store passes
  // SelColour back the same way. With 5 names, position 2 selects index 2 and position 7 is held
  // at index 4.
  SelColour = names.empty() ? -1 : std::clamp(current, 0, int(names.size()) - 1);
  d.list_select(233, SelColour);
}

// The new selection has to be in SelLong before FillMaterials(true), which reloads LongRec from
// it. Choosing a long element also replaces the eight edge bands with that element's defaults, so
// bands set earlier on the edge page are overwritten.
void CLL2PlateSetColDlg::LongSelected() {
  SelLong = window()->list_selection(231);
  FillMaterials(true);
  // Still needed after FillMaterials: with no material selected, MaterialSelected returns before
  // it reaches the colours.
  FillColours();
  DB_LONG_INFO l;
  if (SelLong < 0 || !LongAt(SelLong + 1, &l)) return;
  if (furn_dialog_options().MarkChanges) {
    const bool other = db_oid_number(l.id) != db_oid_number(oid_of(Backup.element));
    ll2_change_mark(*window(), 481, other);
    ll2_change_mark(*window(), 483, other);
  }
  // The long element's default bands: the four sides, then the four cut edges.
  for (int k = 0; k < 8; ++k) {
    ElemAttach& band = k < 4 ? data_.Desc.panel.sides[k].attach : data_.Desc.panel.corners[k - 4].attach;
    // Bit 0 of the flags says that the edge has a band. It is cleared and set again by mask so
    // that the other bits survive; the band's colour is not touched here.
    band.flags &= std::uint8_t(~1u);
    if (!DbBridgeIsNullOid(&l.ids[k])) {
      band.profile = obj_id_of(l.ids[k]);
      band.flags |= 1;
    } else {
      band.profile = ObjId{};
    }
  }
}

// Loads MaterialRec, on which the swatch, the details and the colour key depend, so the repaint
// and FillColours come last. With no selection it returns at once and leaves MaterialRec alone.
void CLL2PlateSetColDlg::MaterialSelected() {
  SelMaterial = window()->list_selection(232);
  if (SelMaterial < 0) return;
  const bool marks = furn_dialog_options().MarkChanges != 0;
  if (MaterialAt(SelMaterial + 1, &MaterialRec)) {
    if (marks)
      ll2_change_mark(*window(), 482,
                      db_oid_number(MaterialRec.id) != db_oid_number(oid_of(Backup.panel.material)));
    ShowDetails(&MaterialRec.fourth_id);
  } else {
    if (marks) ll2_change_mark(*window(), 482, false);
    ShowDetails(nullptr);
  }
  window()->invalidate();
  FillColours();
}

std::intptr_t CLL2PlateSetColDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (message == plat::WM_PAINT) {
    // The title's colours and the swatch of the selected material's colour.
    if (auto* surface = reinterpret_cast<plat::Surface2D*>(lparam)) {
      if (furn_dialog_options().ColouredCaptions) ll2_caption_gradient(*window(), surface, 479, ll2_rgb(255, 204, 102));
      furn_draw_swatch(*window(), 821, surface, MaterialRec.second_id, 0);
    }
    return 0;
  }
  if (message == plat::WM_COMMAND && plat::hi_word(wparam) == plat::BN_CLICKED) {
    const int id = int(plat::lo_word(wparam));
    if (id == 201 && ChooseGroup(0, &LongGroup)) {
      // A new long element group makes the material list stale as well, so both are refilled. Both
      // go by position because the described element may be missing from the chosen group.
      FillLongs(true);
      FillMaterials(true);
    } else if (id == 202 && ChooseGroup(1, &MaterialGroup)) {
      FillMaterials(true);
    }
    return id == 201 || id == 202 ? 1 : 0;
  }
  if (message != plat::WM_COMMAND || plat::hi_word(wparam) != plat::CBN_SELCHANGE) return 0;
  switch (int(plat::lo_word(wparam))) {
    case 231: LongSelected(); return 1;
    case 232: MaterialSelected(); return 1;
    case 233: SelColour = window()->list_selection(233); return 1;
    default: return 0;
  }
}

bool CLL2PlateSetColDlg::OnInitDialog() {
  plat::TmplDialog& d = *window();
  // CLongLists works through these three pointers, so they must be set before the first Fill call.
  // LongMaterial points into the description itself, and storing a material through it changes the
  // panel directly.
  LongDialog = &d;
  LongDesc = &data_.Desc;
  LongMaterial = &data_.Desc.panel.material;
  stored_ = false;
  // Taken before anything writes to the description, since the change marks compare against it and
  // the Store further down may already alter the element.
  copy_values(Backup, data_.Desc);
  const ElemDesc& desc = data_.Desc;
  char title[512];
  // The text resource is itself the format string and has to take exactly one string, the name of
  // the sub kind.
  std::snprintf(title, sizeof title, ll2_text_field(kTitleText, 0).c_str(),
                ll2_text_field(kSubKindNames, desc.sub_kind).c_str());
  d.set_text(479, title);
  const bool plate = desc.sub_kind >= 0 && desc.sub_kind <= 2;
  d.show(201, plate);
  d.show(233, plate);
  d.show(473, desc.ask_size != 0);
  d.show(103, desc.ask_size != 0);
  for (int id : {101, 102, 106}) d.enable(id, false);
  if (data_.Mode != 0)
    for (int id : {103, 104, 105}) d.enable(id, false);
  d.set_text(103, number_text(desc.panel.sizes[0]).c_str());
  // The trims are crossed over: control 104 and trim1_ belong to sizes[3], control 105 and trim2_
  // to sizes[2]. Store must keep the same pairing or the two trims swap on every visit.
  d.set_text(104, number_text(desc.panel.sizes[3]).c_str());
  d.set_text(105, number_text(desc.panel.sizes[2]).c_str());
  for (int id : {101, 102, 106}) d.set_text(id, "0");
  // Opening looks the record up by id, so LongRec describes the element the caller passed in.
  FillLongs(false);
  FillMaterials(false);
  if (!furn_module_state.furn_catalogue_db) {
    d.enable(233, false);
    d.enable(483, false);
  }
  if (furn_dialog_options().MarkChanges) {
    // Stored at once, as shown: the marks then tell what the lists changed.
    size_ = desc.panel.sizes[0], trim1_ = desc.panel.sizes[3], trim2_ = desc.panel.sizes[2];
    Store();
    const bool other = db_oid_number(oid_of(data_.Desc.element)) != db_oid_number(oid_of(Backup.element));
    ll2_change_mark(d, 481, other);
    ll2_change_mark(d, 483, other);
    ll2_change_mark(d, 482, false);
  }
  return true;
}

bool CLL2PlateSetColDlg::OnSetActive() {
  // Store does nothing while stored_ is set, and OnInitDialog or an earlier visit may have set it.
  // Clearing it lets this visit's edits be stored.
  stored_ = false;
  return CLL2PlatePage::OnSetActive();
}

// Returns false so that Check can report and leave in one statement. The focus goes to the
// offending control, and stored_ is cleared so that the next Store takes effect.
bool CLL2PlateSetColDlg::Fail(int id, const std::string& text) {
  // An evaluation's failure has shown its words already.
  if (!text.empty())
    plat::ui().message_box(window()->handle(), text.c_str(), window()->caption().c_str(),
                           plat::MB_OK | plat::MB_ICONERROR);
  window()->set_focus(id);
  stored_ = false;
  return false;
}

// Evaluates the edits into size_, trim1_ and trim2_ and tests them; Store relies on these members.
// The size must be above 0 when it is asked for. Each trim must lie from 0 up to but not including
// the width, and so must their sum: for a width of 600, trims of 300 and 299 pass while 300 and
// 300 are refused.
bool CLL2PlateSetColDlg::Check() {
  window()->set_focus(231);
  if (data_.Desc.ask_size) {
    if (!EvalEdit(103, &size_)) return Fail(103, {});
    if (size_ <= 0) return Fail(103, ll2_text_field(kNotPositiveText, 0));
  }
  if (!EvalEdit(104, &trim1_)) return Fail(104, {});
  if (!EvalEdit(105, &trim2_)) return Fail(105, {});
  const double width = data_.Desc.panel.sizes[1];
  std::string range;
  value_format_by_unit(range, 7, 0, width);
  if (trim1_ < 0 || trim1_ >= width) return Fail(104, range);
  if (trim2_ < 0 || trim2_ >= width) return Fail(105, range);
  if (trim1_ + trim2_ >= width) {
    const auto f = [](double v) { return plat::c_format("%.3f", v); };
    char text[512];
    std::snprintf(text, sizeof text, kTrimSumMessage, f(trim1_).c_str(), f(trim2_).c_str(), f(trim1_ + trim2_).c_str(),
                  f(width).c_str());
    return Fail(104, text);
  }
  return true;
}

// Writes the checked values and the list choices into the description once per visit; a repeated
// call, such as OnOK after OnKillActive, returns at the flag. Check must have succeeded first.
// With no long element selected only the sizes are written, and the ids and common_int stay as
// they were.
void CLL2PlateSetColDlg::Store() {
  if (stored_) return;
  window()->set_focus(231);
  stored_ = true;
  // The values the check evaluated ("2*150" stores 300).
  if (data_.Desc.ask_size) data_.Desc.panel.sizes[0] = size_;
  data_.Desc.panel.sizes[3] = trim1_;
  data_.Desc.panel.sizes[2] = trim2_;
  if (SelLong < 0) return;
  ElemDesc& desc = data_.Desc;
  desc.common_int = 0;
  DB_LONG_INFO a;
  const bool got = StoreLongAndMaterial(&a);
  std::int32_t key = a.cover_number;
  // A long element renumbered after its material (the in-memory catalogue) keys the colours by the material.
  if (got && SelMaterial >= 0 && db_oid_number(oid_of(desc.element)) != db_oid_number(a.id))
    key = std::int32_t(db_oid_number(oid_of(desc.panel.material)));
  // This key remains only when a colour is selected but its request fails. Success replaces it
  // with the colour's number, and the else branch below sets 0 when there is no colour to read.
  if (!furn_module_state.furn_catalogue_db) desc.common_int = key;
  if (desc.sub_kind >= 0 && desc.sub_kind <= 2 && SelColour >= 0) {
    DB_REQUEST r{};
    r.command = 2;
    r.argument = ColourGroup;
    r.number_a = key;
    r.number_b = SelColour;
    DB_ANGLE_COVER colour;
    if (DbBridgeRequestList(&colour, &r)) desc.common_int = colour.number;
  } else {
    desc.common_int = 0;
  }
}

bool CLL2PlateSetColDlg::OnKillActive() {
  // Check has to run first because Store takes the numbers it evaluated. On a failure nothing is
  // written and the page refuses to be left.
  if (!Check()) return false;
  Store();
  return true;
}

bool CLL2PlateSetColDlg::OnApply() {
  // OnOK does not check anything itself, so the test has to happen here.
  if (!Check()) return false;
  OnOK();
  return true;
}

void CLL2PlateSetColDlg::OnOK() {
  // Does nothing if leaving the page has stored already. It must precede OnCancel, since the reads
  // by position use the groups that OnCancel releases.
  Store();
  OnCancel();
}

// Releases the bridge groups and leaves the description as it is; that is a working copy, which
// reaches the caller only through GiveBack.
void CLL2PlateSetColDlg::OnCancel() {
  ReleaseGroups();
  if (ColourGroup) DbBridgeGroupRequest(nullptr, 4, 2, ColourGroup);
  ColourGroup = 0;
}

// --- Side values

bool CLL2PlateSetSideDlg::OnInitDialog() {
  const int row = side_row(data_.Desc);
  for (int k = 0; k < 4; ++k) {
    // Side k uses label 471 + k and edit 101 + k; Store and the painting below depend on the same
    // offsets.
    window()->set_text(471 + k, (" " + LongKindSideName(row, k) + ":").c_str());
    window()->set_text(101 + k, number_text(data_.Desc.panel.sides[k].value).c_str());
  }
  return true;
}

std::intptr_t CLL2PlateSetSideDlg::OnMessage(unsigned message, std::uintptr_t, std::intptr_t lparam) {
  if (message == plat::WM_PAINT && furn_dialog_options().ColouredCaptions)
    for (int k = 0; k < 4; ++k)
      ll2_caption_gradient(*window(), reinterpret_cast<plat::Surface2D*>(lparam), 471 + k, ll2_rgb(153, 204, 102));
  return 0;
}

void CLL2PlateSetSideDlg::Store() {
  for (int k = 0; k < 4; ++k) {
    double v = 0;
    // The value evaluated is the value stored; a text that does not evaluate keeps the old one.
    if (EvalEdit(101 + k, &v)) data_.Desc.panel.sides[k].value = v;
    // Shows what was actually kept: a text of 2*150 turns into 300, and a text that failed to
    // evaluate is replaced by the old value.
    window()->set_text(101 + k, number_text(data_.Desc.panel.sides[k].value).c_str());
  }
}

bool CLL2PlateSetSideDlg::OnKillActive() {
  // A bad text does not hold the user on this page: Store reports it, restores the old value and
  // the page is left.
  Store();
  return true;
}

void CLL2PlateSetSideDlg::OnOK() { Store(); }

// --- Angle cuts

bool CLL2PlateSetAngleDlg::OnInitDialog() {
  // Filling the edits raises change notifications. While ready_ is false CutEdited ignores them;
  // otherwise opening the page would erase the names of cuts taken from the collection.
  ready_ = false;
  PicCut = 0;
  pic_names_.clear();
  for (int i = 0, n = txt_res_field_count(kPictureNamesText); i < n; ++i)
    pic_names_.push_back(ll2_text_field(kPictureNamesText, i));
  CurCut = std::clamp(data_.CutSel, 0, 3);
  plat::TmplDialog& d = *window();
  for (int k = 0; k < 4; ++k) {
    d.list_reset(231 + k);
    for (int kind : CCollectionRecords::kCutKinds) d.list_add(231 + k, CCollectionRecords::CutKindName(kind).c_str());
    d.list_select(231 + k, 0);
  }
  // Titles in the coloured labels, or in the group boxes; where the cuts come from.
  const DialogOptions options = furn_dialog_options();
  // Remembered for the life of the page, because SetTitle has to write to the same set of labels
  // that is shown here.
  coloured_ = options.ColouredCaptions != 0;
  for (int k = 0; k < 4; ++k) {
    d.show(487 + k, coloured_);
    if (coloured_) d.set_text(301 + k, "");
    // Source 1 disables the buttons that open the collection, leaving entry by hand. Source 2
    // disables the kinds and values instead, leaving the collection.
    if (options.AngleCutSource == 1) d.enable(201 + k, false);
    if (options.AngleCutSource == 2) {
      d.enable(231 + k, false);
      for (int i = 0; i < 4; ++i) {
        // Value i of corner k sits in control 101 + 4 * k + i and its caption in 471 + 4 * k + i,
        // so value 1 of corner 2 is control 110. OnMessage inverts this formula.
        d.enable(101 + 4 * k + i, false);
        d.enable(471 + 4 * k + i, false);
      }
    }
  }
  for (int k = 0; k < 4; ++k) {
    Items[k] = CUT_RECORD{};
    Items[k].Name = data_.Desc.panel.cut_names[k];
  }
  Refresh();
  ShowPicture(0);
  return true;
}

// Corner names follow the four side names, hence 4 + k. The cut's name is measured with strnlen
// because it lives in a fixed-size field, and the parentheses are left out when it is empty.
std::string CLL2PlateSetAngleDlg::Title(int k) const {
  const std::string side = LongKindSideName(side_row(data_.Desc), 4 + k);
  const char* name = data_.Desc.panel.cut_names[k];
  return name[0] ? " " + side + " (" + std::string(name, strnlen(name, ELEM_CUT_NAME_SIZE)) + ") " : " " + side + " ";
}

void CLL2PlateSetAngleDlg::SetTitle(int k) { window()->set_text((coloured_ ? 487 : 301) + k, Title(k).c_str()); }

// Takes the kind from the combo and not from the stored cut, so the combo must be set before the
// call. The edits are hidden first, then as many as the kind has values are shown with their
// captions.
void CLL2PlateSetAngleDlg::ShowKind(int k) {
  plat::TmplDialog& d = *window();
  const ElemCornerCut& cut = data_.Desc.panel.corners[k].cut;
  const int kind = CCollectionRecords::kCutKinds[std::clamp(d.list_selection(231 + k), 0, 6)];
  for (int i = 0; i < 4; ++i) {
    d.show(471 + 4 * k + i, false);
    d.show(101 + 4 * k + i, false);
    // Hidden edits are filled too, because StoreCut reads all four whatever the kind; a stale
    // hidden text would overwrite a stored value.
    d.set_text(101 + 4 * k + i, number_text(cut.v[i]).c_str());
  }
  for (int i = 0; i < CCollectionRecords::CutKindValueCount(kind); ++i) {
    d.set_text(471 + 4 * k + i, CCollectionRecords::CutKindCaption(kind, i).c_str());
    d.show(471 + 4 * k + i, true);
    d.show(101 + 4 * k + i, true);
  }
}

// Brings the four corners' controls in line with the description. Each combo is selected before
// ShowKind reads it, and ready_ stays off throughout so that the texts set here do not count as
// edits.
void CLL2PlateSetAngleDlg::Refresh() {
  ready_ = false;
  for (int k = 0; k < 4; ++k) {
    // A kind the list does not offer shows as the first.
    window()->list_select(231 + k, std::max(CCollectionRecords::CutKindIndex(data_.Desc.panel.corners[k].cut.type), 0));
    ShowKind(k);
    SetTitle(k);
  }
  ready_ = true;
}

void CLL2PlateSetAngleDlg::KindChanged(int k) {
  const int code = CCollectionRecords::kCutKinds[std::clamp(window()->list_selection(231 + k), 0, 6)];
  ElemCornerCut& cut = data_.Desc.panel.corners[k].cut;
  // Choosing the same kind again is no edit, so the name from the collection survives it.
  if (cut.type == code) return;
  // ShowKind sets texts, which would each arrive as an edit. They are muted here, and CutEdited is
  // called once after ready_ is back on, since it does nothing while the flag is off.
  ready_ = false;
  cut.type = code;  // the values are kept
  ShowKind(k);
  ready_ = true;
  CutEdited(k);
  window()->invalidate();
}

// A cut altered by hand is no longer the one taken from the collection, so its name is cleared.
// The picture's title follows only when this corner is the one pictured.
void CLL2PlateSetAngleDlg::CutEdited(int k) {
  if (!ready_) return;
  std::memset(data_.Desc.panel.cut_names[k], 0, ELEM_CUT_NAME_SIZE);
  SetTitle(k);
  if (k == PicCut) window()->set_text(492, Title(k).c_str());
}

void CLL2PlateSetAngleDlg::StoreCut(int k) {
  ElemCornerCut& cut = data_.Desc.panel.corners[k].cut;
  cut.type = CCollectionRecords::kCutKinds[std::clamp(window()->list_selection(231 + k), 0, 6)];
  for (int i = 0; i < 4; ++i) {
    double v = 0;
    // A value that does not evaluate keeps its old number, after furn_eval_edit has shown the
    // message.
    if (EvalEdit(101 + 4 * k + i, &v)) cut.v[i] = v;
  }
}

// Only a result of 1 means that a cut was chosen; any other leaves the corner unchanged and just
// moves the picture to it.
void CLL2PlateSetAngleDlg::FromCollection(int k) {
  CUT_RECORD r;
  if (RunCuttingCollectionApply(&r, data_.Desc.sub_kind) == 1) {
    ElemCornerCut& cut = data_.Desc.panel.corners[k].cut;
    cut.type = r.Kind;
    std::copy(std::begin(r.Values), std::end(r.Values), cut.v);
    Items[k] = r;
    char* name = data_.Desc.panel.cut_names[k];
    std::memset(name, 0, ELEM_CUT_NAME_SIZE);
    // At most ELEM_CUT_NAME_SIZE - 1 bytes are copied over a zeroed field, so a long name is cut
    // but still terminated.
    std::memcpy(name, r.Name.data(), std::min<std::size_t>(r.Name.size(), ELEM_CUT_NAME_SIZE - 1));
    // Must come after the name is stored. It fills the controls with ready_ off, so the new texts
    // do not clear that name again.
    Refresh();
  }
  ShowPicture(k);
}

void CLL2PlateSetAngleDlg::ApplyToAll() {
  // CurCut is the corner whose control last lost the focus, which clicking the button brings
  // about. Its controls are stored first so that the other corners receive what is on screen.
  StoreCut(CurCut);
  const ElemCornerCut from = data_.Desc.panel.corners[CurCut].cut;
  for (int k = 0; k < 4; ++k) {
    if (k == CurCut) continue;
    data_.Desc.panel.corners[k].cut = from;
    Items[k] = Items[CurCut];
  }
  Refresh();
}

void CLL2PlateSetAngleDlg::ShowPicture(int k) {
  const bool other = k != PicCut;
  // The test for a change is made before this assignment, and only a change of corner repaints;
  // the title is rewritten each time because the cut's name may have changed.
  PicCut = std::clamp(k, 0, 3);
  window()->set_text(492, Title(PicCut).c_str());
  if (other) window()->invalidate();
}

void CLL2PlateSetAngleDlg::DrawPicture(plat::Surface2D* surface) {
  plat::UiRect r = window()->rect(491);
  // One pixel is left free on each side, so the fill does not cover the edge of the picture
  // control.
  r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  surface->fill_rect(r, plat::ui().system_color(plat::COLOR_BTNFACE));
  // The picture names are offset by one from the kinds: list index 2 draws pic_names_[3]. When
  // there is no such name, the plain background stays.
  const std::size_t item = std::size_t(std::clamp(window()->list_selection(231 + PicCut), 0, 6) + 1);
  if (item >= pic_names_.size()) return;
  CCollectionRecords::DrawPicture("OrdelPanel|AngleCutting|" + pic_names_[item], surface, r);
}

std::intptr_t CLL2PlateSetAngleDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (message == plat::WM_PAINT) {
    if (auto* surface = reinterpret_cast<plat::Surface2D*>(lparam)) {
      if (coloured_)
        for (int k = 0; k < 4; ++k) ll2_caption_gradient(*window(), surface, 487 + k, ll2_rgb(222, 153, 77));
      DrawPicture(surface);
    }
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  if (id >= 101 && id <= 116) {
    // Four consecutive controls belong to a corner: id 110 gives (110 - 101) / 4 = 2.
    const int k = (id - 101) / 4;
    if (code == plat::EN_SETFOCUS) ShowPicture(k);
    else if (code == plat::EN_KILLFOCUS) CurCut = k;
    else if (code == plat::EN_CHANGE) CutEdited(k);
    return 1;
  }
  if (id >= 231 && id <= 234) {
    const int k = id - 231;
    if (code == plat::CBN_SELCHANGE) KindChanged(k);
    else if (code == plat::CBN_SETFOCUS) ShowPicture(k);
    else if (code == plat::CBN_KILLFOCUS) CurCut = k;
    return 1;
  }
  if (id >= 201 && id <= 204 && code == plat::BN_CLICKED) {
    FromCollection(id - 201);
    return 1;
  }
  if (id == 205 && code == plat::BN_CLICKED) {
    ApplyToAll();
    return 1;
  }
  return 0;
}

bool CLL2PlateSetAngleDlg::OnKillActive() {
  // Typed values reach the description only here, in OnOK and in ApplyToAll, not while typing. A
  // value that fails to evaluate does not stop the page from being left.
  for (int k = 0; k < 4; ++k) StoreCut(k);
  return true;
}

void CLL2PlateSetAngleDlg::OnOK() {
  for (int k = 0; k < 4; ++k) StoreCut(k);
  // Kept in the shared Data, from which the sheet's destructor saves it for the next opening.
  data_.CutSel = CurCut;
}

// --- Edge bands

namespace {
constexpr int kBandEntries = 29681, kApplyTargets = 29684;
// Sent in number_a to say what a band request is about: the bands themselves, or the colours of
// one band.
constexpr double kBandList = 201, kColourList = 205;
}  // namespace

// The single numbering of edges used by this page: 0 to 3 are the sides and 4 to 7 the cut
// corners, so edge 5 is corners[1].
ElemAttach& CLL2PlateSetEdgeColDlg::Band(int e) {
  return e < 4 ? data_.Desc.panel.sides[e].attach : data_.Desc.panel.corners[e - 4].attach;
}

// Sets captions and starting choices only. The band and colour lists wait for OnSetActive, since
// they depend on the material, which the first page can still change.
bool CLL2PlateSetEdgeColDlg::OnInitDialog() {
  plat::TmplDialog& d = *window();
  const int row = side_row(data_.Desc);
  for (int e = 0; e < 8; ++e) d.set_text(471 + e, (" " + LongKindSideName(row, e) + ":").c_str());
  d.list_reset(239);
  for (int i = 0, n = txt_res_field_count(kApplyTargets); i < n; ++i)
    d.list_add(239, ll2_text_field(kApplyTargets, i).c_str());
  ApplyMode = 2;
  d.list_select(239, ApplyMode);
  BandGroup = 0;
  CurEdge = std::clamp(data_.EdgeSel, 0, 7);
  return true;
}

// Fills the four band combos of one group, edges 0 to 3 or 4 to 7, from a single request. The four
// current bands go in together and the answer's four marks tell where each stands in the common
// list.
void CLL2PlateSetEdgeColDlg::BandLists(int group) {
  plat::TmplDialog& d = *window();
  const std::string none = ll2_text_field(kBandEntries, 0);
  for (int e = 4 * group; e < 4 * group + 4; ++e) {
    d.list_reset(231 + e);
    d.list_add(231 + e, none.c_str());
  }
  DB_REQUEST r{};
  r.command = 3;
  r.argument = BandGroup;
  r.number_a = kBandList;
  r.number_b = 4;
  for (int k = 0; k < 4; ++k) r.ids[k] = oid_of(Band(4 * group + k).profile);
  r.ids[4] = oid_of(data_.Desc.panel.material);
  DB_MATERIAL_INFO ignored;
  const bool answered = DbBridgeCommand(&ignored, &r) != 0;
  std::int32_t marks[4] = {0, 0, 0, 0};
  // Copied now because take_names frees the answer and returns just the first mark.
  if (r.list) std::copy(std::begin(r.list->marks), std::end(r.list->marks), marks);
  int current = 0;
  const std::vector<std::string> names = take_names(r, DB_MATERIAL, &current);
  for (int k = 0; k < 4; ++k) {
    const int e = 4 * group + k;
    ElemAttach& band = Band(e);
    int position = 0;
    if (band.flags & 1) {
      // Entry 0 of the combo is the no-band text, so the 1-based mark is already the right index:
      // mark 3 selects the third band.
      position = answered ? marks[k] : 0;
      // A band the list does not hold loses its flag; its id stays.
      if (position == 0) band.flags &= std::uint8_t(~1u);
    }
    for (const std::string& n : names) d.list_add(231 + e, n.c_str());
    d.list_select(231 + e, std::clamp(position, 0, int(names.size())));
  }
}

void CLL2PlateSetEdgeColDlg::BandRead(int e) {
  const int selection = window()->list_selection(231 + e);
  if (selection < 0) return;
  ElemAttach& band = Band(e);
  // The edge is cleared before the request, so a failed read leaves it without a band and not with
  // the previous one. A combo with no selection has returned already and changes nothing.
  band.flags &= std::uint8_t(~1u);
  band.profile = ObjId{};
  if (selection > 0) {
    DB_REQUEST r{};
    r.command = 4;
    r.argument = BandGroup;
    r.number_a = kBandList;
    // No adjustment is needed: entry 0 means no band, so entry 3 is band 3 of the bridge's list.
    r.number_b = selection;
    r.ids[0] = oid_of(data_.Desc.panel.material);
    DB_MATERIAL_INFO m;
    if (DbBridgeCommand(&m, &r)) {
      band.flags |= 1;
      band.profile = obj_id_of(m.id);
    }
  }
  BandSel[e] = selection;
}

// Lists the colours of the edge's current band, so the band's flag and id must be settled first,
// by BandLists or BandRead. An edge without a band ends up with an empty list.
void CLL2PlateSetEdgeColDlg::ColourList(int e) {
  plat::TmplDialog& d = *window();
  d.list_reset(241 + e);
  ColourSel[e] = 0;
  ElemAttach& band = Band(e);
  if (!(band.flags & 1)) return;
  DB_REQUEST r{};
  r.command = 3;
  r.argument = BandGroup;
  r.number_a = kColourList;
  r.number_b = 1;
  r.ids[0] = oid_of(band.profile);
  r.ids[1] = oid_of(band.colour);
  r.ids[4] = oid_of(data_.Desc.panel.material);
  DB_MATERIAL_INFO ignored;
  int current = 0;
  const bool answered = DbBridgeCommand(&ignored, &r) != 0;
  const std::vector<std::string> names = take_names(r, DB_MATERIAL, &current);
  if (!answered || names.empty()) return;
  int selection = 0;
  // Several colours: a choose entry first, then the colours, the current one chosen.
  if (names.size() > 1) {
    d.list_add(241 + e, ll2_text_field(kBandEntries, 3).c_str());
    // The choose entry occupies index 0, so the 1-based position of the current colour is its
    // index as it stands, and 0 leaves the choose entry selected. A single colour has no such
    // entry and sits at index 0 itself.
    selection = std::clamp(current, 0, int(names.size()));
  }
  for (const std::string& n : names) d.list_add(241 + e, n.c_str());
  d.list_select(241 + e, selection);
}

void CLL2PlateSetEdgeColDlg::ColourRead(int e) {
  plat::TmplDialog& d = *window();
  const int selection = d.list_selection(241 + e);
  // An empty colour list has no selection, and the stored colour is then left alone.
  if (selection < 0) return;
  ElemAttach& band = Band(e);
  // A selection above 0 occurs only in a list that starts with the choose entry, so it equals the
  // colour's 1-based number. Selection 0 is either the sole colour or, in a longer list, no choice
  // yet.
  if (selection > 0) {
    DB_REQUEST r{};
    r.command = 4;
    r.argument = BandGroup;
    r.number_a = kColourList;
    r.number_b = selection;
    r.ids[0] = oid_of(band.profile);
    r.ids[1] = oid_of(data_.Desc.panel.material);
    DB_MATERIAL_INFO m;
    band.colour = DbBridgeCommand(&m, &r) ? obj_id_of(m.id) : ObjId{};
  } else {
    // A band of one colour is its own colour.
    band.colour = d.list_count(241 + e) == 1 ? band.profile : ObjId{};
  }
  ColourSel[e] = selection;
}

void CLL2PlateSetEdgeColDlg::Apply() {
  // Maps the single-edge modes to edges: mode 3 gives edge 3 and mode 5 gives edge 0. The order is
  // that of the entries in combo 239, so changing one requires changing the other.
  static constexpr int kSingle[] = {3, 1, 0, 2, 4, 5, 6, 7};  // modes 3..10
  plat::TmplDialog& d = *window();
  // Reads the source edge from its combos first, so that what is shown is what gets copied.
  // CurEdge is the edge whose combo last lost the focus.
  BandRead(CurEdge);
  ColourRead(CurEdge);
  const int band_selection = d.list_selection(231 + CurEdge), colour_selection = d.list_selection(241 + CurEdge);
  std::vector<int> targets;
  if (ApplyMode == 1) targets = {4, 5, 6, 7};
  else if (ApplyMode == 2) targets = {0, 1, 2, 3, 4, 5, 6, 7};
  else if (ApplyMode >= 3 && ApplyMode <= 10) targets = {kSingle[ApplyMode - 3]};
  else targets = {0, 1, 2, 3};
  const ElemAttach from = Band(CurEdge);
  for (int e : targets) {
    if (e == CurEdge) continue;
    ElemAttach& band = Band(e);
    // The band is copied field by field because only bit 0 of the flags belongs to it; assigning
    // the whole structure would also overwrite the target's other members.
    band.flags &= std::uint8_t(~1u);
    band.profile = ObjId{};
    band.colour = ObjId{};
    if (from.flags & 1) {
      band.flags |= 1;
      band.profile = from.profile;
    }
    band.colour = from.colour;
    // Runs after the band and colour are set, because the list is built from them. The band combos
    // share one list of names, so the source's selection index is valid for the target too.
    ColourList(e);
    d.list_select(231 + e, band_selection);
    d.list_select(241 + e, colour_selection);
  }
  d.invalidate();
}

// The order within a group matters: BandLists may drop a band's flag, ColourList builds only for
// flagged bands, and ColourRead then writes back the colour that ended up selected.
void CLL2PlateSetEdgeColDlg::Refill() {
  for (int group = 0; group < 2; ++group) {
    BandLists(group);
    for (int e = 4 * group; e < 4 * group + 4; ++e) ColourList(e);
    for (int e = 4 * group; e < 4 * group + 4; ++e) ColourRead(e);
  }
}

bool CLL2PlateSetEdgeColDlg::OnSetActive() {
  CLL2PlatePage::OnSetActive();
  // Repeated on each activation, because the first page may have changed the material and replaced
  // the default bands since the last visit.
  Refill();
  return true;
}

std::intptr_t CLL2PlateSetEdgeColDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (message == plat::WM_PAINT) {
    if (auto* surface = reinterpret_cast<plat::Surface2D*>(lparam)) {
      const bool coloured = furn_dialog_options().ColouredCaptions != 0;
      for (int e = 0; e < 8; ++e) {
        if (coloured)
          ll2_caption_gradient(*window(), surface, 471 + e, e < 4 ? ll2_rgb(153, 204, 102) : ll2_rgb(222, 153, 77));
        furn_draw_swatch(*window(), 821 + e, surface, oid_of(Band(e).colour), 0);
      }
    }
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  if ((id >= 231 && id <= 238) || (id >= 241 && id <= 248)) {
    const int e = id >= 241 ? id - 241 : id - 231;
    if (code == plat::CBN_KILLFOCUS) CurEdge = e;
    if (code != plat::CBN_SELCHANGE) return 1;
    if (id <= 238) {
      // A new band invalidates the colour list, so the list is rebuilt before ColourRead takes the
      // colour from it. A change in a colour combo goes straight to ColourRead.
      BandRead(e);
      ColourList(e);
    }
    ColourRead(e);
    window()->invalidate();
    return 1;
  }
  if (id == 239 && code == plat::CBN_SELCHANGE) {
    ApplyMode = window()->list_selection(239);
    return 1;
  }
  if (id == 209 && code == plat::BN_CLICKED) {
    Apply();
    return 1;
  }
  if (id >= 201 && id <= 208 && code == plat::BN_CLICKED) {
    // The eight group buttons choose the one band group.
    if (CLongLists::ChooseGroup(2, &BandGroup)) {
      Refill();
      window()->invalidate();
    }
    return 1;
  }
  return 0;
}

bool CLL2PlateSetEdgeColDlg::OnKillActive() {
  for (int e = 0; e < 8; ++e) BandRead(e);
  return true;
}

void CLL2PlateSetEdgeColDlg::OnOK() {
  // Must run before OnCancel, because reading a band by position needs the group that OnCancel
  // releases.
  for (int e = 0; e < 8; ++e) BandRead(e);
  data_.EdgeSel = CurEdge;
  OnCancel();
}

void CLL2PlateSetEdgeColDlg::OnCancel() {
  if (BandGroup) DbBridgeGroupRequest(nullptr, 2, 2, BandGroup);
  BandGroup = 0;
}

// --- The sheet

CLL2SetDlg::CLL2SetDlg(const char* caption, int start_page, int mode)
    : TmplSheet(caption ? caption : "", start_page), first_(Data), sides_(Data), angles_(Data), edges_(Data) {
  Data.Mode = mode;
  AddPage(&first_);
  // A mode other than 0 shows the first page alone and neither reads nor writes the remembered
  // selections.
  if (mode != 0) return;
  // The saved numbers are clamped because they index four sides, four corners and eight edges, and
  // a stored option can hold anything.
  Data.SideSel = std::clamp(opt_get_int(settings_key("S").c_str(), 0), 0, 3);
  Data.CutSel = std::clamp(opt_get_int(settings_key("A").c_str(), 0), 0, 3);
  Data.EdgeSel = std::clamp(opt_get_int(settings_key("E").c_str(), 0), 0, 7);
  AddPage(&sides_);
  AddPage(&angles_);
  AddPage(&edges_);
  // The remembered page: the one of that kind, else the next there is, else the last.
  int page = opt_get_int(settings_key("").c_str(), 0);
  page = page < 1 ? 0 : std::min(page, kPageCountAll - 1);
  const CLL2PlatePage* pages[] = {&first_, &sides_, &angles_, &edges_};
  int index = GetPageCount() - 1;
  // Counting down lets the lowest suitable page win, since a later match overwrites an earlier
  // one. The array has to list the pages in the order they were added.
  for (int i = GetPageCount() - 1; i >= 0; --i)
    if (pages[i]->kind() >= page) index = i;
  Data.CurPage = pages[index]->kind();
  SetStartPage(index);
}

// Runs however the sheet was closed, so the page is remembered after a cancel too; the corner and
// edge change in Data only through their pages' OnOK.
CLL2SetDlg::~CLL2SetDlg() {
  if (Data.Mode != 0) return;
  opt_set_int(settings_key("").c_str(), Data.CurPage);
  opt_set_int(settings_key("S").c_str(), Data.SideSel);
  opt_set_int(settings_key("A").c_str(), Data.CutSel);
  opt_set_int(settings_key("E").c_str(), Data.EdgeSel);
}

// --- Profiles, bent elements and balusters

namespace {

constexpr int kEndKindTexts[2] = {29666, 29667}, kVariantsText = 29682;
constexpr double kEndPi = 3.141592653589793;
// Controls of the two end cuts: kind combo, the three edits and their captions.
constexpr int kEndCombos[2][2] = {{233, 234}, {235, 234}};
// Indexed by baluster or not, then end, then value. A baluster needs other controls for its start
// cut because 106 to 108 hold its variant values and 233 its variant combo; the finish cut uses
// the same controls in both.
constexpr int kEndEdits[2][2][3] = {{{106, 107, 108}, {110, 111, 112}}, {{109, 116, 117}, {110, 111, 112}}};
constexpr int kEndCaptions[2][2][3] = {{{476, 477, 478}, {480, 481, 482}}, {{479, 486, 487}, {480, 481, 482}}};

// Value 0 is the angle; values 1 and 2 are doubles kept in the byte array at offsets 0 and 8.
// memcpy is used because those bytes are no double objects and need not be aligned; set_end_value
// mirrors the layout.
double end_value(const ElemEnd& e, int i) {
  if (i == 0) return e.angle;
  double v = 0;
  std::memcpy(&v, e.rest.data() + 8 * (i - 1), sizeof v);
  return v;
}
void set_end_value(ElemEnd& e, int i, double v) {
  if (i == 0) e.angle = v;
  else std::memcpy(e.rest.data() + 8 * (i - 1), &v, sizeof v);
}

// A baluster's values in its rail block: the two sizes, the five values, the three variant values.
enum : int { RAIL_DIMS = 0, RAIL_VALUES = 2, RAIL_VARIANT = 7 };

}  // namespace

int CLLLongSetDlg::DoModal() {
  const char* name = baluster() ? "#6035" : bent() ? "#6036" : "#6040";
  const int code = dlg_run_template(name, plat::ui().main_window(), &proc, this, 1);
  // The window is gone once the template run returns, so the pointer must not outlive it.
  d_ = nullptr;
  return code;
}

ElemEnd& CLLLongSetDlg::End(int k) {
  if (baluster()) return k == 0 ? Desc.rail.start : Desc.rail.finish;
  return k == 0 ? Desc.profile.start : Desc.profile.finish;
}
int CLLLongSetDlg::EndCombo(int k) const { return kEndCombos[baluster() ? 1 : 0][k]; }
int CLLLongSetDlg::EndEdit(int k, int i) const { return kEndEdits[baluster() ? 1 : 0][k][i]; }
int CLLLongSetDlg::EndCaption(int k, int i) const { return kEndCaptions[baluster() ? 1 : 0][k][i]; }

// Shows the edits that the selected kind of cut needs; the kind comes from the combo, so that must
// be set first. The resource text gives the number of values in field 1 and their captions from
// field 2 on.
void CLLLongSetDlg::ShowEnd(int k) {
  plat::TmplDialog& d = *d_;
  const ElemEnd& e = End(k);
  const int kind = std::clamp(d.list_selection(EndCombo(k)), 0, 1);
  if (e.mitre == 1) {
    // The angle is stored in radians and shown in degrees: a quarter of pi appears as 45.
    // StoreEnds converts back.
    d.set_text(EndEdit(k, 0), number_text(e.angle / kEndPi * 180).c_str());
    for (int i = 1; i < 3; ++i) d.set_text(EndEdit(k, i), number_text(end_value(e, i)).c_str());
  }
  for (int i = 0; i < 3; ++i) {
    d.show(EndEdit(k, i), false);
    d.show(EndCaption(k, i), false);
  }
  const int count = std::clamp(txt_res_field_int(kEndKindTexts[kind], 1), 0, 3);
  for (int i = 0; i < count; ++i) {
    d.set_text(EndCaption(k, i), ll2_text_field(kEndKindTexts[kind], 2 + i).c_str());
    d.show(EndCaption(k, i), true);
    d.show(EndEdit(k, i), true);
  }
}

void CLLLongSetDlg::StoreEnds() {
  for (int k = 0; k < 2; ++k) {
    ElemEnd& e = End(k);
    e.mitre = std::clamp(d_->list_selection(EndCombo(k)), 0, 1);
    // A cut of kind 0 keeps the values it had.
    if (e.mitre != 1) continue;
    double v = 0;
    if (furn_eval_edit(*d_, EndEdit(k, 0), &v)) e.angle = v / 180 * kEndPi;
    for (int i = 1; i < 3; ++i)
      if (furn_eval_edit(*d_, EndEdit(k, i), &v)) set_end_value(e, i, v);
  }
}

// For balusters only: in the other templates controls 106 to 108 belong to the start cut, and
// reading them here would put cut values into the rail block.
void CLLLongSetDlg::ReadVariantValues() {
  for (int i = 0; i < 3; ++i) {
    double v = 0;
    if (furn_eval_edit(*d_, 106 + i, &v)) Desc.rail.dims[RAIL_VARIANT + i] = v;
  }
}

// Rewrites the three edits from the description, so typed text must be saved with
// ReadVariantValues beforehand or it is lost.
void CLLLongSetDlg::ShowVariant() {
  plat::TmplDialog& d = *d_;
  const int variant = std::clamp(Desc.rail.run_form, 0, 1);
  d.set_check(501, variant == 0 ? 1 : 0);
  d.set_check(502, variant == 1 ? 1 : 0);
  for (int i = 0; i < 3; ++i) {
    d.set_text(106 + i, number_text(Desc.rail.dims[RAIL_VARIANT + i]).c_str());
    d.show(106 + i, false);
    d.show(476 + i, false);
  }
  // Each variant takes five fields of the text: its name, its number of values and up to three
  // captions. For variant 1 these are field 5, field 6 and fields 7 to 9.
  const int count = std::clamp(txt_res_field_int(kVariantsText, 5 * variant + 1), 0, 3);
  for (int i = 0; i < count; ++i) {
    d.set_text(476 + i, ll2_text_field(kVariantsText, 5 * variant + 2 + i).c_str());
    d.show(476 + i, true);
    d.show(106 + i, true);
  }
}

void CLLLongSetDlg::ApplyBaluster() {
  // While the dialog is being filled the material's values must not replace those the caller
  // passed in; they apply only after the user changes something.
  if (!ready_) return;
  ReadVariantValues();
  double* dims = Desc.rail.dims;
  for (int i = 0; i < 5; ++i) dims[RAIL_VALUES + i] = baluster_.values[2 + i];
  // A variant value closer to 0 than 0.5 counts as not set and takes the material's: 0.4 is
  // replaced and 0.5 is kept. The third one is taken from the material in every case.
  if (std::fabs(dims[RAIL_VARIANT]) < 0.5) dims[RAIL_VARIANT] = baluster_.values[7];
  if (std::fabs(dims[RAIL_VARIANT + 1]) < 0.5) dims[RAIL_VARIANT + 1] = baluster_.values[8];
  dims[RAIL_VARIANT + 2] = baluster_.values[9];
  for (int i = 0; i < 5; ++i) d_->set_text(101 + i, number_text(dims[RAIL_VALUES + i]).c_str());
  Desc.rail.run_form = std::clamp(Desc.rail.run_form, 0, 1);
  ShowVariant();
}

void CLLLongSetDlg::MarkLong() {
  if (!furn_dialog_options().MarkChanges) return;
  DB_LONG_INFO l;
  const bool got = lists_.SelLong >= 0 && lists_.LongAt(lists_.SelLong + 1, &l);
  ll2_change_mark(*d_, bent() ? 474 : 471, got && db_oid_number(l.id) != db_oid_number(oid_of(Backup.element)));
}

void CLLLongSetDlg::MarkMaterial(bool got) {
  if (!furn_dialog_options().MarkChanges) return;
  // The material's place depends on the element: a baluster keeps it in the rail block, profiles
  // and bent elements in the profile block.
  const ObjId& stored = baluster() ? Backup.rail.material : Backup.profile.profile;
  ll2_change_mark(*d_, bent() ? 475 : 472, got && db_oid_number(lists_.MaterialRec.id) != db_oid_number(oid_of(stored)));
}

void CLLLongSetDlg::LongSelected() {
  lists_.SelLong = d_->list_selection(231);
  if (ready_) MarkLong();
  if (baluster()) {
    // LongRec is loaded here for a baluster because FillMaterials then calls FillMaterialList with
    // by_position false, which does not reread it. Store does not go through StoreLongAndMaterial
    // for balusters either, so the element's id is written at once.
    const bool got = lists_.SelLong >= 0 && lists_.LongAt(lists_.SelLong + 1, &lists_.LongRec);
    if (!got) {
      lists_.LongRec = DB_LONG_INFO{};
      d_->enable(plat::IDOK, false);
    }
    Desc.element = obj_id_of(lists_.LongRec.id);
  }
  FillMaterials();
}

void CLLLongSetDlg::FillMaterials() {
  OID sheet{};
  lists_.FillMaterialList(!baluster(), &sheet);
  if (!baluster()) {
    // A profile or bent element needs no more than the common selection step; its material is
    // written to the description by Store.
    MaterialSelected();
    return;
  }
  // The material is taken at once, with the baluster material's values.
  const bool got = lists_.SelMaterial >= 0 && lists_.MaterialAt(lists_.SelMaterial + 1, &lists_.MaterialRec);
  if (!got) lists_.MaterialRec = DB_MATERIAL_INFO{};
  if (got) Desc.rail.material = obj_id_of(lists_.MaterialRec.id);
  // Details left from another material must not survive, since Store copies the first two of them
  // into the rail block.
  if (!got || !DbBridgeGetBalusterMaterial(&baluster_, &lists_.MaterialRec.fourth_id)) baluster_ = DB_BALUSTER_DETAILS{};
  else ApplyBaluster();
  d_->enable(plat::IDOK, got);
}

void CLLLongSetDlg::MaterialSelected() {
  lists_.SelMaterial = d_->list_selection(232);
  const bool got = lists_.SelMaterial >= 0 && lists_.MaterialAt(lists_.SelMaterial + 1, &lists_.MaterialRec);
  if (!got) lists_.MaterialRec = DB_MATERIAL_INFO{};
  if (ready_) MarkMaterial(got);
  if (baluster()) {
    bool ok = got;
    if (got) Desc.rail.material = obj_id_of(lists_.MaterialRec.id);
    if (!got || !DbBridgeGetBalusterMaterial(&baluster_, &lists_.MaterialRec.fourth_id)) {
      baluster_ = DB_BALUSTER_DETAILS{};
      ok = false;
    } else {
      ApplyBaluster();
    }
    d_->enable(plat::IDOK, ok);
  } else if (!bent()) {
    DB_PROFILE_DETAILS details{};
    // The lookup uses the id inside MaterialRec, so it is tried only when that record was read;
    // otherwise edit 113 shows 0.
    const bool detail = got && DbBridgeGetProfile(&details, &lists_.MaterialRec.fourth_id) != 0;
    d_->set_text(113, number_text(detail ? details.sizes[2] : 0).c_str());
  }
  d_->invalidate();
}

void CLLLongSetDlg::OnInit() {
  plat::TmplDialog& d = *d_;
  // Must precede every change to the description, because the marks compare with it and the
  // clamping and storing below already alter Desc.
  copy_values(Backup, Desc);
  lists_.LongDialog = &d;
  lists_.LongDesc = &Desc;
  lists_.LongMaterial = baluster() ? &Desc.rail.material : &Desc.profile.profile;
  char title[512];
  std::snprintf(title, sizeof title, ll2_text_field(kTitleText, 0).c_str(),
                ll2_text_field(kSubKindNames, Desc.sub_kind).c_str());
  d.set_text(483, title);
  // Off until the controls are filled, which keeps ApplyBaluster and the change marks quiet while
  // the lists select their first entries.
  ready_ = false;
  if (baluster()) {
    for (int i = 0; i < 5; ++i) d.set_text(101 + i, number_text(Desc.rail.dims[RAIL_VALUES + i]).c_str());
    Desc.rail.run_form = std::clamp(Desc.rail.run_form, 0, 1);
  } else if (bent()) {
    for (int i = 0; i < 3; ++i) d.set_text(101 + i, number_text(Desc.profile.arc[i]).c_str());
  } else {
    d.enable(113, false);
    d.set_text(103, number_text(Desc.profile.length).c_str());
    for (int id : {103, 473, 303}) d.show(id, Desc.ask_size != 0);
  }
  for (int k = 0; k < 2; ++k) {
    // The combo has just two entries, so the stored kind is forced to 0 or 1 before it is used as
    // an index.
    End(k).mitre = std::clamp(End(k).mitre, 0, 1);
    d.list_reset(EndCombo(k));
    for (int kind = 0; kind < 2; ++kind) d.list_add(EndCombo(k), ll2_text_field(kEndKindTexts[kind], 0).c_str());
    d.list_select(EndCombo(k), End(k).mitre);
  }
  if (baluster()) {
    d.list_reset(233);
    for (int v = 0; v < 2; ++v) d.list_add(233, ll2_text_field(kVariantsText, 5 * v).c_str());
    d.list_select(233, Desc.rail.run_form);
    ShowVariant();
  }
  lists_.FillLongs(false);
  FillMaterials();
  for (int k = 0; k < 2; ++k) ShowEnd(k);
  // The end cuts' titles in the coloured labels, or in their group boxes.
  coloured_ = furn_dialog_options().ColouredCaptions != 0;
  for (int k = 0; k < 2; ++k) {
    if (coloured_) {
      // The group box's own text is moved to the coloured label, so it must be read before the
      // next line empties it.
      d.set_text(484 + k, (" " + d.text(301 + k) + " ").c_str());
      d.set_text(301 + k, "");
    }
    d.show(484 + k, coloured_);
  }
  ready_ = true;
  if (mode_ != 0) {
    for (int id : {101, 102, 103, 104, 105, 233, 234, 235, 106, 107, 108}) d.enable(id, false);
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < 3; ++i) d.enable(EndEdit(k, i), false);
  }
  if (furn_dialog_options().MarkChanges) {
    // Stored at once: the marks then tell what the lists changed.
    Store();
    ll2_change_mark(d, bent() ? 474 : 471,
                    db_oid_number(oid_of(Desc.element)) != db_oid_number(oid_of(Backup.element)));
    ll2_change_mark(d, bent() ? 475 : 472, false);
  }
}

// Moves the controls into the description and returns whether the dialog may be confirmed. A text
// that fails to evaluate keeps the old value and does not by itself make the result false.
bool CLLLongSetDlg::Store() {
  double v = 0;
  if (baluster()) {
    Desc.rail.run_form = std::clamp(d_->list_selection(233), 0, 1);
    ReadVariantValues();
    StoreEnds();
    // The two sizes have no edits; they come from the material details loaded last.
    Desc.rail.dims[RAIL_DIMS] = baluster_.values[0];
    Desc.rail.dims[RAIL_DIMS + 1] = baluster_.values[1];
    for (int i = 0; i < 5; ++i)
      if (furn_eval_edit(*d_, 101 + i, &v)) Desc.rail.dims[RAIL_VALUES + i] = v;
    // The fifth value counts whole: below 1 it is none, and the baluster cannot be confirmed.
    if (static_cast<long long>(Desc.rail.dims[RAIL_VALUES + 4]) == 0) {
      d_->set_focus(105);
      return false;
    }
    return true;
  }
  StoreEnds();
  if (!bent() && Desc.ask_size && furn_eval_edit(*d_, 103, &v)) Desc.profile.length = v;
  // Without a long element a bent element cannot be confirmed, but a profile can, keeping the ids
  // it had.
  if (lists_.SelLong < 0) return !bent();
  DB_LONG_INFO a;
  lists_.StoreLongAndMaterial(&a);
  if (bent())
    for (int i = 0; i < 3; ++i)
      if (furn_eval_edit(*d_, 101 + i, &v)) Desc.profile.arc[i] = v;
  return true;
}

std::intptr_t CLLLongSetDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                  void* context) {
  auto* self = static_cast<CLLLongSetDlg*>(context);
  if (message == plat::WM_PAINT) {
    if (auto* surface = reinterpret_cast<plat::Surface2D*>(lparam)) {
      if (self->coloured_) {
        ll2_caption_gradient(d, surface, 483, ll2_rgb(255, 204, 102));
        for (int id : {484, 485}) ll2_caption_gradient(d, surface, id, ll2_rgb(127, 127, 212));
      }
      furn_draw_swatch(d, 821, surface, self->lists_.MaterialRec.second_id, 0);
    }
    return 0;
  }
  if (message == plat::WM_INITDIALOG) {
    self->d_ = &d;
    self->OnInit();
    return 1;
  }
  if (message == plat::WM_CLOSE) {
    // The three ways out, close, OK and Cancel, each release the groups before ending, because
    // nothing after DoModal does it.
    self->lists_.ReleaseGroups();
    d.end(plat::IDCANCEL);
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  const unsigned code = plat::hi_word(wparam);
  if (id == plat::IDOK) {
    // A store that fails keeps the dialog open, but a profile's never does.
    if (self->Store() || !(self->bent() || self->baluster())) {
      self->lists_.ReleaseGroups();
      d.end(plat::IDOK);
    }
    return 1;
  }
  if (id == plat::IDCANCEL) {
    self->lists_.ReleaseGroups();
    d.end(plat::IDCANCEL);
    return 1;
  }
  if (code == plat::BN_CLICKED && (id == 201 || id == 202)) {
    if (id == 201 && CLongLists::ChooseGroup(0, &self->lists_.LongGroup)) {
      self->lists_.FillLongs(true);
      // FillLongs only selects an entry; the materials, and for a baluster the element's id,
      // follow from this call.
      self->LongSelected();
    } else if (id == 202 && CLongLists::ChooseGroup(1, &self->lists_.MaterialGroup)) {
      self->FillMaterials();
    }
    return 1;
  }
  if (code != plat::CBN_SELCHANGE) return 0;
  if (id == 231) {
    self->LongSelected();
  } else if (id == 232) {
    self->MaterialSelected();
  } else if (id == 233 && self->baluster()) {
    // The typed values are saved before the variant changes, because ShowVariant refills the edits
    // from the description. The baluster test matters: in the profile's template control 233 is
    // the combo of the start cut.
    self->ReadVariantValues();
    self->Desc.rail.run_form = std::clamp(d.list_selection(233), 0, 1);
    self->ShowVariant();
  } else if (id == self->EndCombo(0) || id == self->EndCombo(1)) {
    const int k = id == self->EndCombo(0) ? 0 : 1;
    // Set before ShowEnd, which writes the stored values into the edits only when mitre is 1.
    self->End(k).mitre = std::clamp(d.list_selection(id), 0, 1);
    self->ShowEnd(k);
  } else {
    return 0;
  }
  return 1;
}

// --- The entry function's object

namespace {

// Adapts the dialogs to the entry table. TakeValues has to come before Run, and GiveBack after it,
// since that copies what Run left in result_.
class LL2Entry final : public DlgEntryObject {
 public:
  explicit LL2Entry(int variant) : variant_(variant) {}
  void TakeValues(void* const* values, int count) override {
    // The first value is the description and the optional second one the mode, 0 when absent. The
    // pointer is kept, so the caller's description must still exist when GiveBack runs.
    caller_ = count > 0 ? static_cast<ElemDesc*>(values[0]) : nullptr;
    mode_ = count > 1 && values[1] ? *static_cast<const int*>(values[1]) : 0;
  }
  int Run() override {
    if (!caller_) return DLG_END_FAILED;
    if (variant_ != LONG_ELEMENT_LL2) {
      CLLLongSetDlg dialog(variant_, mode_);
      copy_values(dialog.Desc, *caller_);
      const int code = dialog.DoModal();
      copy_values(result_, dialog.Desc);
      return code;
    }
    CLL2SetDlg sheet(ll2_text_field(TXT_LONG_ELEMENT_CAPTION, 0).c_str(), 0, mode_);
    // Filled after the sheet is built but before DoModal, because the pages read the description
    // when they are initialised.
    copy_values(sheet.Data.Desc, *caller_);
    const int code = sheet.DoModal(plat::ui().main_window());
    // Copied whatever the closing code was; the code is returned so that the caller can decide
    // whether to ask for GiveBack.
    copy_values(result_, sheet.Data.Desc);
    return code;
  }
  // The working copy over the caller's description (its panel part stays as it is).
  void GiveBack(void* const*, int) override {
    if (caller_) copy_values(*caller_, result_);
  }
  // The object deletes itself, so it has to come from new, as it does in
  // long_element_dialogs_install, and must not be used afterwards.
  void Destroy() override { delete this; }

 private:
  int variant_;
  ElemDesc* caller_ = nullptr;
  int mode_ = 0;
  ElemDesc result_;
};

}  // namespace

// Puts a maker into the entry table's slot. Each call makes a fresh object for the given variant,
// and its receiver has to end it with Destroy.
void long_element_dialogs_install() {
  dlg_entry_seams.CLongElementDlg = [](int variant) -> DlgEntryObject* {
    return new LL2Entry(variant);
  };
}

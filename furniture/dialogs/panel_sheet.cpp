/*
 * Runs a modal sheet of pages that edit one panel description in place and rebuild the caller's
 * object from it. The entry object near the end takes the caller's pointers, builds the sheet on
 * the stack, runs it and keeps its results for later questions. Sheet and pages share one
 * PanelSheetData: CurPage is the index shown, and -1 while a page validates. An accepted edit goes
 * through AfterChange, which either rebuilds at once or leaves the page marked for Apply. The
 * makers must be installed before a sheet is constructed. The text, check box and picture helpers
 * also serve the profile sheet.
 */
#include "furniture/dialogs/panel_sheet.h"

#include <algorithm>
#include <cmath>

#include "core/files/filetest.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "furniture/elements/seams.h"
#include "furniture/model/collection_records.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/state/module_state.h"
#include "frame/seams.h"
#include "geom/model/o_record.h"
#include "core/containers/bstream.h"
#include "geom/surface/surf_state.h"
#include "input/drawq.h"
#include "input/rubber.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

// Fields of the sheets' texts: caption, last-page key, box caption, auto-apply key.
enum : int { PSHEET_CAPTION = 0, PSHEET_PAGE_KEY = 1, PSHEET_BOX_CAPTION = 2, PSHEET_APPLY_KEY = 3 };

}  // namespace

// A null answer becomes an empty string, since building a std::string from a null pointer is
// undefined. Callers can therefore take c_str() of the result without a test.
std::string furn_sheet_text(int id, int field) {
  const char* text = txt_res_field(id, field);
  return text ? text : "";
}

// Needs the sheet's window to exist, so the sheets call it from OnInitDialog. The return value is
// the starting AutoApply, and Apply is shown exactly when that is 0.
int FurnSheetAutoApplyBox(uitmpl::TmplSheet& sheet, int text_id) {
  plat::TmplDialog& d = *sheet.window();
  // The box on the OK button's row, from the left edge to the OK button.
  const plat::UiRect client = d.rect(0), ok = d.rect(plat::IDOK);
  plat::TmplControl box;
  box.id = PANEL_SHEET_AUTO_APPLY_ID;
  box.cls = plat::TmplClass::Button;
  box.style = plat::BS_AUTOCHECKBOX | plat::WS_TABSTOP;
  const int height = ok.bottom - ok.top;
  // The box is as high as the OK button and keeps 6 units from the edges and from the button. With
  // a client from 0 to 200 in height and an OK button 20 high whose left is 210, it runs from (6,
  // 174) to (204, 194).
  box.rect = {client.left + 6, client.bottom - 6 - height, ok.left - 6, client.bottom - 6};
  box.text = furn_sheet_text(text_id, PSHEET_BOX_CAPTION);
  if (d.add_control(box)) d.set_font(PANEL_SHEET_AUTO_APPLY_ID, plat::ui().dialog_font());
  const int on = opt_get_int(furn_sheet_text(text_id, PSHEET_APPLY_KEY).c_str(), 0) != 0 ? 1 : 0;
  d.set_check(PANEL_SHEET_AUTO_APPLY_ID, on);
  d.show(uitmpl::TmplSheet::kApplyId, !on);
  d.set_tooltip(plat::IDOK, "Ctrl+Enter");
  d.set_tooltip(plat::IDCANCEL, "Esc");
  return on;
}

bool FurnSheetAutoApplyClicked(uitmpl::TmplSheet& sheet, int* auto_apply) {
  plat::TmplDialog& d = *sheet.window();
  *auto_apply = d.check(PANEL_SHEET_AUTO_APPLY_ID) ? 1 : 0;
  d.show(uitmpl::TmplSheet::kApplyId, !*auto_apply);
  return *auto_apply != 0;
}

void FurnSheetDrawPicture(plat::TmplDialog& d, plat::Surface2D* surface, int control, const std::string& library,
                          const std::string& name) {
  plat::UiRect r = d.rect(control);
  r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  // Filled before the library is tested, so a missing file leaves a blank area and not the picture
  // drawn there earlier.
  surface->fill_rect(r, plat::ui().system_color(plat::COLOR_BTNFACE));
  if (library.empty() || !file_exists(library.c_str(), 0)) return;
  CCollectionRecords::DrawPicture(name, surface, r);
}

// --- The page base

PanelDesc& COrdelPanelPage::Desc() const { return *Sheet->Desc; }

// Null when the page is in no sheet or in a sheet of another type, so the result has to be tested,
// as AfterChange does.
COrdelPanelDlg* COrdelPanelPage::Panel() const { return dynamic_cast<COrdelPanelDlg*>(sheet()); }

bool COrdelPanelPage::OnSetActive() {
  // The value -1 is left alone: it marks a check running in ApplyChecked. It is also the starting
  // value, so an activation before OnInitDialog has set CurPage records nothing.
  if (CurPagePtr && *CurPagePtr != -1) *CurPagePtr = PageIndex;
  if (window()) window()->invalidate();
  return true;
}

bool COrdelPanelPage::OnKillActive() {
  ClearPreview();
  HideTips();
  return true;
}

// The description must already hold the new value when this is called, because RebuildBody makes
// the object from the description and not from the edits.
void COrdelPanelPage::AfterChange() {
  if (Sheet && Sheet->AutoApply) {
    if (COrdelPanelDlg* panel = Panel()) panel->RebuildBody();
    SetModified(false);
  } else {
    SetModified(true);
  }
}

// CurPagePtr is read without a test, so the page must have been added by the sheet first. The old
// index is put back whatever the check answers.
bool COrdelPanelPage::ApplyChecked(const std::function<bool()>& check) {
  const int kept = *CurPagePtr;
  *CurPagePtr = -1;
  const bool ok = check();
  *CurPagePtr = kept;
  // CurPage has its index back by now. While it still held -1, OnSetActive would not have recorded
  // the page brought forward here.
  if (!ok && sheet() && sheet()->GetActiveIndex() != PageIndex) sheet()->SetActivePage(PageIndex);
  return ok;
}

// The value is written when the evaluator answers with the same 5 it was given, and is untouched
// on failure. That lets callers pass a variable holding the present value.
bool CFurnSheetPage::EvalDouble(int id, double* value, bool quiet) {
  if (!window()) return false;
  double v = 0;
  std::string ignored, message;
  if (value_from_text_typed(&v, ignored, window()->text(id).c_str(), 5, nullptr, &message) == 5) {
    *value = v;
    return true;
  }
  SetTip(id, message);
  if (!quiet) window()->set_focus(id);
  return false;
}

// The fraction is cut towards zero, so 2.9 gives 2 and -2.9 gives -2. The clamp comes before the
// cast because converting a double outside the range of int is undefined: 1e12 ends as 2147483647.
bool CFurnSheetPage::EvalInt(int id, int* value, bool quiet) {
  double v = 0;
  if (!EvalDouble(id, &v, quiet)) return false;
  *value = int(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
  return true;
}

// Keeps the map and the window's hint in step. The map changes even without a window, so Tip still
// answers then.
void CFurnSheetPage::SetTip(int id, const std::string& text) {
  if (text.empty()) tips_.erase(id);
  else tips_[id] = text;
  if (window()) window()->set_tooltip(id, text.c_str());
}

std::string CFurnSheetPage::Tip(int id) const {
  const auto it = tips_.find(id);
  return it == tips_.end() ? std::string() : it->second;
}

// SetTip with an empty text erases the entry, so each pass shortens the map until the loop ends.
// Taking the first entry anew avoids holding an iterator to an erased one.
void CFurnSheetPage::HideTips() {
  while (!tips_.empty()) SetTip(tips_.begin()->first, "");
}

void COrdelPanelPage::ClearPreview() {
  if (drawq_slot_get(PANEL_PREVIEW_SLOT)) drawq_clear(PANEL_PREVIEW_SLOT);
}

bool CFurnSheetPage::ColouredCaptions() { return furn_dialog_options().ColouredCaptions != 0; }
bool CFurnSheetPage::MarkChanges() { return furn_dialog_options().MarkChanges != 0; }
int CFurnSheetPage::AngleCutSource() { return furn_dialog_options().AngleCutSource; }

// --- The panel sheet

COrdelPanelDlg::COrdelPanelDlg(const char* caption, int selector, PanelDesc* desc, ENT_HEADER** object_slot)
    : TmplSheet(caption ? caption : "", selector) {
  Data.Desc = desc;
  Data.ObjectSlot = object_slot;
  Data.Selector = selector;
  // The member's own initialiser gives zeros, and 0 is a valid sheet index. Without this fill, a
  // kind that was not added would seem to be the first page.
  PageOfKind.fill(-1);
  for (int kind = 0; kind < PANEL_PAGE_KINDS; ++kind) {
    const PanelPageMaker make = Makers[std::size_t(kind)];
    // The maker runs even for a kind that is not added below. Such a page stays in pages_ with no
    // Sheet set, which is why PageOf tests PageOfKind and not the pointer.
    pages_[std::size_t(kind)] = make ? make() : nullptr;
    bool add = selector == kind || (selector == -1 && kind != PANEL_PAGE_MILLS);
    // This also overrules a selector that asks for the angle page alone, which leaves a free
    // panel's sheet with no page. The code below has to cope with a page count of 0.
    if (kind == PANEL_PAGE_ANGLES && desc && desc->shape == PANEL_FREE) add = false;
    COrdelPanelPage* page = pages_[std::size_t(kind)].get();
    if (!add || !page) continue;
    page->Sheet = &Data;
    page->CurPagePtr = &Data.CurPage;
    page->ChosenPtr = &Data.ChosenElement;
    // Read before AddPage, so the count is the index the page is about to get. For a free panel
    // with selector -1 the main page gets 0 and the incuts, kind 2, get 1.
    page->PageIndex = GetPageCount();
    PageOfKind[std::size_t(kind)] = page->PageIndex;
    AddPage(page);
  }
}

COrdelPanelDlg::~COrdelPanelDlg() {
  if (drawq_slot_get(PANEL_PREVIEW_SLOT)) drawq_clear(PANEL_PREVIEW_SLOT);
}

// Null for a kind out of range and for a page that was made but not added.
COrdelPanelPage* COrdelPanelDlg::PageOf(int kind) const {
  if (kind < 0 || kind >= PANEL_PAGE_KINDS || PageOfKind[std::size_t(kind)] < 0) return nullptr;
  return pages_[std::size_t(kind)].get();
}

bool COrdelPanelDlg::OnInitDialog() {
  Data.PictureLib = CCollectionRecords::PictureLibrary();
  if (!frame_seams.matlib.show_look) return true;
  const int pages = GetPageCount();
  Data.CurPage = Data.Selector == -1 ? opt_get_int(furn_sheet_text(TXT_PANEL_SHEET_CAPTION, PSHEET_PAGE_KEY).c_str(), 0) : 0;
  // The stored index may come from a sheet with more pages: a stored 7 becomes 6 when a free panel
  // leaves 7 pages. An empty sheet is handled apart, since std::clamp with a high bound of -1
  // below 0 is undefined.
  Data.CurPage = pages > 0 ? std::clamp(Data.CurPage, 0, pages - 1) : 0;
  // CurPage must hold an index before this call, because OnSetActive does not replace -1.
  if (pages > 0) SetActivePage(Data.CurPage);
  Data.AutoApply = FurnSheetAutoApplyBox(*this, TXT_PANEL_SHEET_CAPTION);
  return true;
}

std::intptr_t COrdelPanelDlg::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message == plat::WM_DESTROY) {
    // A sheet that never tracked its page (no material library manager) keeps the stored one.
    if (Data.Selector == -1 && Data.CurPage >= 0)
      opt_set_int(furn_sheet_text(TXT_PANEL_SHEET_CAPTION, PSHEET_PAGE_KEY).c_str(), Data.CurPage);
    opt_set_int(furn_sheet_text(TXT_PANEL_SHEET_CAPTION, PSHEET_APPLY_KEY).c_str(), Data.AutoApply);
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam));
  if (id == PANEL_SHEET_AUTO_APPLY_ID) {
    // Ticking the box applies what is pending at once. Clearing it just brings Apply back.
    if (FurnSheetAutoApplyClicked(*this, &Data.AutoApply)) ApplyNow();
    return 1;
  }
  if (id == kApplyId) {
    ApplyNow();
    return 1;
  }
  return 0;
}

void COrdelPanelDlg::ApplyNow() {
  COrdelPanelPage* page = nullptr;
  for (int kind = 0; kind < PANEL_PAGE_KINDS; ++kind)
    if (PageOfKind[std::size_t(kind)] == Data.CurPage) page = pages_[std::size_t(kind)].get();
  // A page without a window has no edits to check and passes. When OnApply refuses, the object
  // stays as it was and the pages keep their modified marks.
  if (!page || !page->window() || page->OnApply()) {
    RebuildBody();
    for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->SetModified(false);
  }
  if (GetPage(Data.CurPage)) SetActivePage(Data.CurPage);
}

// Runs no page check and no rebuild itself. EditContour or Reopen must be in Data by the time the
// modal loop returns, as the entry object copies them right after it.
void COrdelPanelDlg::EndWithOK() {
  if (drawq_slot_get(PANEL_PREVIEW_SLOT)) drawq_clear(PANEL_PREVIEW_SLOT);
  if (window()) window()->end(plat::IDOK);
}

// The new object is made before the old one is destroyed, so a failed build leaves the slot as it
// was. The slot may start out empty. After a success, pointers to the old object are dead.
void COrdelPanelDlg::RebuildBody() {
  if (!Data.Desc || !Data.ObjectSlot) return;
  ENT_HEADER* made = PanelDescMakeObject(Data.Desc, nullptr);
  if (!made) return;
  if (*Data.ObjectSlot) obj_destroy(*Data.ObjectSlot, nullptr);
  *Data.ObjectSlot = made;
}

int PanelPreviewSegments(double size1, double q, int current) {
  if (!(size1 > 0)) return current;
  const double arg = (size1 - 0.05 * std::fabs(q)) / size1;
  if (!(arg >= -1 && arg <= 1)) return current;
  const double angle = std::acos(arg);
  if (!(angle > 0)) return current;
  const double n = 1 - std::trunc(-2 * M_PI / angle);
  return int(std::clamp(n, 4.0, 360.0));
}

// The count goes up after the write has succeeded, so a failed write is not counted. The count
// pointer may be null.
int PanelPreviewPutLine(BSTREAM* stream, int* count, const D_POINT& a, const D_POINT& b) {
  const D_POINT line[2] = {a, b};
  if (!stream || !bstream_write(stream, std::int32_t(sizeof line), line)) return 0;
  if (count) ++*count;
  return 1;
}

void COrdelPanelDlg::DrawElementPreview(BSTREAM* stream, int count, int solid, const D_POINT points[3], double size1,
                                        double size2, const PanelPreviewSection& section) {
  (void)points, (void)size2;
  if (count < 1 || !stream || !stream->write_chunk) return;
  if (solid && section.kind == 4) {
    // The solid's arcs are made with the count of the bend; the core's own count comes back after.
    const std::int16_t kept = surf_state.segment_count_setting;
    surf_state.segment_count_setting = std::int16_t(PanelPreviewSegments(size1, section.q, kept));
    surf_state.segment_count_setting = kept;
  }
  if (!drawq_slot_get(PANEL_PREVIEW_SLOT)) return;
  if (stream->total < std::int32_t(count * 2 * sizeof(D_POINT))) return;
  // bstream_read names no stream, so the reading position is shared state. The scope object is
  // made before the reader is opened and lives until the last line is read.
  BstreamReaderScope keep_reader;
  bstream_reader_open({stream->chunks.first, std::uint16_t(BSTREAM_HEAD)});
  for (int i = 0; i < count; ++i) {
    D_POINT line[2];
    bstream_read(std::int32_t(sizeof line), line);
    inp_rubber_segment(PANEL_PREVIEW_SLOT, &line[0], &line[1]);
  }
}

namespace {

// The text with its first "%d" or "%s" put in by value.
std::string panel_fill(std::string text, const std::string& value) {
  // npos is the largest value of its type, so the smaller of the two results is the placeholder
  // that comes first, or npos when there is neither.
  const std::size_t at = std::min(text.find("%d"), text.find("%s"));
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

std::string COrdelPanelDlg::GetElementName(std::int32_t element, int edge) const {
  constexpr int kNames = 29495, kEdgeNames = 29388;
  if (!Data.Desc) return {};
  PanelDesc& d = *Data.Desc;
  const bool outline = element == d.outline_item;
  if (outline && edge == -1) return furn_sheet_text(kNames, 8);
  if (outline) {
    if (d.outline_kind == PANEL_FREE) return panel_fill(furn_sheet_text(kNames, 7), std::to_string(edge));
    // The position in this table picks the text: edge 3 stands at n = 1 and gets field 2. An edge
    // that is not in the table falls through to the numbered text below.
    static constexpr int kOrder[8] = {7, 3, 1, 5, 8, 2, 4, 6};
    for (int n = 0; n < 8; ++n)
      if (kOrder[n] == edge) return furn_sheet_text(kEdgeNames, n + 1);
    return panel_fill(furn_sheet_text(kNames, 7), std::to_string(edge));
  }
  PNL_OP* op = nullptr;
  PNL_PAIR pair{};
  std::int32_t index = 0;
  int field = 11;
  // Field 11 stays when the section has no operation for the element. An operation with the add
  // flag gets 16 even if the cut flag is set too, one with the cut flag alone 9, and one with
  // neither 17.
  if (pnl_op_find_by_item(&d.section, element, &op, &pair, &index) && op)
    field = (op->place.flags & PNL_ADD) ? 16 : (op->place.flags & PNL_CUT) ? 9 : 17;
  const std::string name = panel_fill(furn_sheet_text(kNames, field), std::to_string(element));
  if (edge == -1) return name;
  // The inner call uses up the first placeholder for the name, so the outer one finds the next for
  // the edge number.
  return panel_fill(panel_fill(furn_sheet_text(kNames, 18), name), std::to_string(edge));
}

// --- The entry function's object

namespace {

// Works in the order TakeValues, Run, Flag, Destroy. The pointers are borrowed from the caller and
// must stay valid through Run.
class PanelSheetEntry final : public DlgEntryObject {
 public:
  void TakeValues(void* const* values, int count) override {
    slot_ = count > 0 ? static_cast<ENT_HEADER**>(values[0]) : nullptr;
    // The selector comes as a pointer to an int and is copied here. A missing or null one means
    // -1, the sheet with the usual set of pages.
    selector_ = count > 1 && values[1] ? *static_cast<const int*>(values[1]) : -1;
    desc_ = count > 2 ? static_cast<PanelDesc*>(values[2]) : nullptr;
    chosen_ = count > 3 ? static_cast<std::int32_t*>(values[3]) : nullptr;
  }
  int Run() override {
    if (!desc_) return DLG_END_FAILED;
    COrdelPanelDlg sheet(furn_sheet_text(TXT_PANEL_SHEET_CAPTION, PSHEET_CAPTION).c_str(), selector_, desc_, slot_);
    if (chosen_) sheet.Data.ChosenElement = *chosen_;
    const int code = sheet.DoModal(plat::ui().main_window());
    // The sheet is a local and ends with this function, while Flag is answered from these copies
    // afterwards.
    edit_contour_ = sheet.Data.EditContour;
    reopen_ = sheet.Data.Reopen;
    chosen_value_ = sheet.Data.ChosenElement;
    return code;
  }
  // The description was edited in place; the element goes back through the entry's result.
  void GiveBack(void* const*, int) override {}
  int Flag(int which) override {
    switch (which) {
      case DLG_FLAG_FIRST_RESULT: return edit_contour_;
      case DLG_FLAG_SECOND_RESULT: return reopen_;
      case DLG_VALUE_RESULT: return chosen_value_;
      default: return 0;
    }
  }
  void Destroy() override { delete this; }

 private:
  ENT_HEADER** slot_ = nullptr;
  int selector_ = -1;
  PanelDesc* desc_ = nullptr;
  std::int32_t* chosen_ = nullptr;
  int edit_contour_ = 0, reopen_ = 0;
  std::int32_t chosen_value_ = 0;
};

}  // namespace

// Starts with null makers, so a sheet constructed before panel_sheets_install has run gets no
// pages.
std::array<PanelPageMaker, PANEL_PAGE_KINDS> COrdelPanelDlg::Makers{};

void panel_sheet_install() {
  dlg_entry_seams.COrdelPanelDlg = [](int) -> DlgEntryObject* { return new PanelSheetEntry; };
  furn_elem_seams.panel_command.sheet_run = [](PanelDesc* d, ENT_HEADER** preview, int page, std::int32_t* item) {
    int chosen = item ? *item : 0;
    // The element goes through a local int and is written back for result 2, the contour request.
    // With other results the caller's item keeps its value.
    const int r = RunPanelPropertySheet(d, preview, page, &chosen);
    if (r == 2 && item) *item = chosen;
    return r;
  };
}

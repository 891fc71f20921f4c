/*
 * Runs a modal window over the module's open library and keeps the list box, the fields and the
 * preview in step with it. proc receives the dialog messages and passes them to the member
 * functions, using the object that DoModal hands over as context. List positions are not library
 * indexes, because the list is sorted and leaves out removed records, so handlers take the entry's
 * text and look its index up with material_of_name. Adding and editing go through the
 * material_properties slot, and other code reaches this window through the material_list slot,
 * which a static initializer fills.
 */
#include "libs/texvault/matlist_dlg.h"

#include <algorithm>
#include <cstdio>

#include "libs/texvault/state.h"
#include "libs/texvault/texts.h"
#include "platform/text/codepage.h"

namespace texvault {

namespace {

// These must stay distinct from plat::IDOK and plat::IDCANCEL, which are cases of the same switch
// in proc.
enum : int {
  ID_LIST = 201,
  ID_TITLE = 202,
  ID_TOTAL = 203,
  ID_NUMBER = 204,
  ID_PREVIEW = 205,
  ID_PICTURE = 206,
  ID_ADD = 207,
  ID_CHANGE = 208,
  ID_REMOVE = 209,
  ID_OK = 210,
};

// The list's order: letters without regard to case, then the bytes.
bool list_before(const std::string& a, const std::string& b) {
  // Lowers byte by byte in Windows-1251; the unsigned char cast keeps bytes above 0x7F from
  // turning negative.
  const auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string la = lower(a), lb = lower(b);
  // The byte comparison settles names that differ only in case: "Steel" comes before "steel"
  // because 'S' (0x53) is below 's' (0x73).
  return la != lb ? la < lb : a < b;
}

CMatLibrary* library() { return module_state().library.get(); }

}  // namespace

int material_of_name(const CMatLibrary& lib, const std::string& name) {
  for (int i = 0; i < lib.count(); ++i)
    if (lib.index_record(i).name == name) return i;
  return -1;
}

int CMatListDlg::DoModal(plat::WindowHandle owner) {
  // Clears the number left by an earlier run of the same object.
  chosen_ = 0;
  if (!library()) return plat::IDCANCEL;
  const int code = run_template(owner, "#201", &proc, this);
  return code == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

// With records "b", a removed one and "A", the list shows "A", "b": position 0 is then index 2,
// material number 3.
void CMatListDlg::FillNames(plat::TmplDialog& d) {
  d.list_reset(ID_LIST);
  std::vector<std::string> names;
  for (int i = 0; i < library()->count(); ++i) {
    const MatIndexRecord r = library()->index_record(i);
    if (!r.removed()) names.push_back(r.name);
  }
  std::stable_sort(names.begin(), names.end(), list_before);
  for (const std::string& name : names) d.list_add(ID_LIST, name.c_str());
}

void CMatListDlg::FillList(plat::TmplDialog& d) {
  FillNames(d);
  char total[64];
  // The text serves as the printf format, so it must hold exactly one int conversion. The total
  // comes from the list and so leaves out removed slots.
  std::snprintf(total, sizeof total, text(TXT_TOTAL).c_str(), d.list_count(ID_LIST));
  d.set_text(ID_TITLE, library()->title().c_str());
  d.set_text(ID_TOTAL, total);
}

// Reads the record and its picture from the library's files on each call, WM_PAINT included. The
// number is set before the record is read, so it stands even when that read fails.
void CMatListDlg::ShowSelection(plat::TmplDialog& d) {
  const int position = d.list_selection(ID_LIST);
  if (position < 0 || !library()) return;
  const int i = material_of_name(*library(), d.list_text(ID_LIST, position));
  if (i < 0) return;
  chosen_ = i + 1;
  d.set_int(ID_NUMBER, chosen_);
  MatRecord record;
  if (!library()->ReadMatRecord(i, record)) return;
  view_.ShowMaterial(record);
  plat::DecodedImage picture;
  // texture_of gives 0 for a picture number outside 1..M, such as -1, and the frame is then drawn
  // with a null picture.
  const int k = library()->texture_of(record);
  const bool decoded = k > 0 && library()->ReadPicture(k, picture);
  draw_texture_frame(d, ID_PICTURE, decoded ? &picture : nullptr);
}

void CMatListDlg::Reselect(plat::TmplDialog& d, int position) {
  if (position < 0 || position >= d.list_count(ID_LIST)) {
    d.list_select(ID_LIST, -1);
    return;
  }
  d.list_select(ID_LIST, position);
  ShowSelection(d);
}

// OK does not require a selection: chosen_ may still be 0 when the dialog ends with IDOK.
void CMatListDlg::OnOK(plat::TmplDialog& d) {
  const std::string title = d.text(ID_TITLE).substr(0, kTitleLength);
  library()->SetTitle(title);
  d.end(plat::IDOK);
}

void CMatListDlg::OnDoubleClick(plat::TmplDialog& d) {
  const int position = d.list_selection(ID_LIST);
  if (position < 0) return;
  const int i = material_of_name(*library(), d.list_text(ID_LIST, position));
  if (i < 0) return;
  if (selection_mode) {
    chosen_ = i + 1;
    d.end(plat::IDOK);
    return;
  }
  // The slot takes the zero-based index, not the material number; OnAdd passes -1 instead. A null
  // slot makes the call do nothing.
  const auto properties = editor_slots().material_properties;
  if (properties == nullptr || properties(d.handle(), i) != plat::IDOK) return;
  FillNames(d);
  Reselect(d, position);
}

void CMatListDlg::OnAdd(plat::TmplDialog& d) {
  const auto properties = editor_slots().material_properties;
  if (properties != nullptr && properties(d.handle(), -1) == plat::IDOK) FillList(d);
}

void CMatListDlg::OnChange(plat::TmplDialog& d) {
  // Taken before OnDoubleClick, which may reset and refill the list.
  const int position = d.list_selection(ID_LIST);
  OnDoubleClick(d);
  Reselect(d, position);
}

void CMatListDlg::OnRemove(plat::TmplDialog& d) {
  const int position = d.list_selection(ID_LIST);
  if (position < 0) return;
  const std::string name = d.list_text(ID_LIST, position);
  const int i = material_of_name(*library(), name);
  if (i < 0) return;
  // Removing cannot be taken back: the user confirms it first.
  const std::string question = text(TXT_REMOVE_MATERIAL) + " \"" + name + "\"?";
  if (plat::ui().message_box(d.handle(), question.c_str(), text(TXT_PROJECT).c_str(),
                             plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
    return;
  library()->RemoveMaterial(i);
  FillList(d);
  // The following entry moves into the freed position and is shown. After removing the last of 5
  // entries, position 4 no longer exists and the selection is cleared.
  Reselect(d, position);
}

std::intptr_t CMatListDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                void* context) {
  auto* self = static_cast<CMatListDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      // The preview must exist before ShowSelection first draws a material on it.
      self->view_.Create(d, ID_PREVIEW, kViewerPlace);
      self->FillList(d);
      if (self->selection_mode)
        for (int id : {ID_ADD, ID_CHANGE, ID_REMOVE}) d.show(id, false);
      return 1;
    case plat::WM_PAINT: self->ShowSelection(d); return 0;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      switch (id) {
        case ID_LIST:
          if (code == plat::LBN_SELCHANGE) self->ShowSelection(d);
          else if (code == plat::LBN_DBLCLK) self->OnDoubleClick(d);
          return 1;
        case ID_OK:
        case plat::IDOK: self->OnOK(d); return 1;
        // Cancel drops only the typed title; materials added, changed or removed meanwhile are
        // already in the library.
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        case ID_ADD: self->OnAdd(d); return 1;
        case ID_CHANGE: self->OnChange(d); return 1;
        case ID_REMOVE: self->OnRemove(d); return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

namespace {

// chosen must not be null: it is written on every outcome, with 0 for anything but IDOK.
int run_material_list(plat::WindowHandle owner, bool choose, int* chosen) {
  CMatListDlg dialog;
  dialog.selection_mode = choose;
  const int code = dialog.DoModal(owner);
  *chosen = code == plat::IDOK ? dialog.chosen() : 0;
  return code;
}

// The object runs the list through its slot from the library's load on.
[[maybe_unused]] const bool g_slot_filled = (editor_slots().material_list = &run_material_list, true);

}  // namespace

}  // namespace texvault

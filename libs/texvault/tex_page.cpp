/*
 * Shows and edits the texture part of the material record that the host dialog holds, and changes
 * the library's pictures directly. OnShowPage fills the controls from the record; after that
 * OnCommand sends each control's notification to a handler that writes back to the record or calls
 * the library. The list ties it together: row 0 stands for no texture and row k for picture k, so
 * a row number is stored as the picture number without conversion. Any change to the library's
 * pictures therefore has to be followed by FillList before rows are used again.
 */
#include "libs/texvault/tex_page.h"

#include "libs/texvault/state.h"
#include "libs/texvault/texts.h"
#include "platform/text/codepage.h"

namespace texvault {

namespace {

enum : int {
  ID_LIST = 201,
  ID_WIDTH = 202,
  ID_HEIGHT = 211,
  ID_SHIFT_H = 212,
  ID_SHIFT_V = 1032,
  ID_TRANSPARENT = 223,
  ID_EYEDROPPER = 224,
  ID_COLOUR = 209,
  ID_ADD = 207,
  ID_REMOVE = 208,
  ID_EXTRACT = 225,
};

// Null while no library is open, so callers test it before use. It is asked for anew each time
// rather than kept in the page.
CMatLibrary* library() { return module_state().library.get(); }

}  // namespace

// Scans the materials in index order and stops at the first match. The removed mark is tested
// before the record is read, so a removed material does not hold on to its picture. Row 0 and an
// empty selection give -1 at once.
int CTexturePage::user_of(int k) const {
  const CMatLibrary* lib = library();
  if (!lib || k < 1) return -1;
  for (int i = 0; i < lib->count(); ++i) {
    MatRecord r;
    if (!lib->index_record(i).removed() && lib->ReadMatRecord(i, r) && r.picture == k) return i;
  }
  return -1;
}

// Resets the list, which is why callers select a row again afterwards. Pictures are added from 1
// upwards behind the "no texture" row, which keeps row and picture numbers equal.
void CTexturePage::FillList() {
  plat::TmplDialog& d = *window();
  d.list_reset(ID_LIST);
  d.list_add(ID_LIST, text(TXT_NO_TEXTURE).c_str());
  if (!library()) return;
  for (int k = 1; k <= library()->picture_count(); ++k) d.list_add(ID_LIST, library()->picture_record(k).name.c_str());
}

// Depends on the current selection and on what the materials use, so it runs after either may have
// changed.
void CTexturePage::UpdateButtons() {
  plat::TmplDialog& d = *window();
  const int k = d.list_selection(ID_LIST);
  d.enable(ID_REMOVE, k >= 1 && user_of(k) < 0);
  d.enable(ID_EXTRACT, k != 0);
}

// Takes the list as the source and overwrites the record's picture, even with -1 when no row is
// selected; the preview is redrawn only for a real row.
void CTexturePage::ApplySelection() {
  if (!library()) return;
  const int k = window()->list_selection(ID_LIST);
  host_.record().picture = k;
  if (k >= 0) host_.UpdatePreview(true);
  UpdateButtons();
}

// Keeps the check box, the colour button, the eyedropper bitmap and bit 0 of the flags in step.
// The other bits survive: flags 6 become 7 when switched on and 6 again when switched off.
void CTexturePage::ShowTransparent(bool on) {
  plat::TmplDialog& d = *window();
  d.set_check(ID_TRANSPARENT, on ? 1 : 0);
  // The eyedropper stays enabled: a colour may be picked while it is not in use.
  d.enable(ID_COLOUR, on);
  draw_bitmap(d, ID_EYEDROPPER, on ? "213" : "215");
  MatRecord& r = host_.record();
  r.flags = on ? (r.flags | 1u) : (r.flags & ~1u);
}

// Static because the hook is a plain function pointer; the context is the page that OnShowPage
// passed as this. Messages other than the left button press return 0.
std::intptr_t CTexturePage::eyedropper_hook(plat::TmplDialog&, unsigned message, std::uintptr_t, std::intptr_t,
                                             void* context) {
  if (message != plat::WM_LBUTTONDOWN) return 0;
  static_cast<CTexturePage*>(context)->PickColour();
  return 1;
}

void CTexturePage::PickColour() {
  plat::TmplDialog& d = *window();
  MatRecord& r = host_.record();
  draw_bitmap(d, ID_EYEDROPPER, "215");
  // The backend's colour choice picks from the screen where the platform
  // lets it (the Qt colour dialog's screen pick); the answer script answers
  // headless.
  std::uint32_t custom[16] = {};
  const long chosen = plat::ui().choose_color(d.handle(), static_cast<long>(r.transparent_color), custom);
  // A negative answer means no colour was chosen, and the record keeps its old one.
  if (chosen >= 0) r.transparent_color = static_cast<std::uint32_t>(chosen);
  // Brings back the bitmap that matches the transparency flag, whether or not a colour was picked.
  draw_bitmap(d, ID_EYEDROPPER, (r.flags & 1u) ? "213" : "215");
}

void CTexturePage::OnShowPage() {
  plat::TmplDialog& d = *window();
  d.set_hook(ID_EYEDROPPER, &eyedropper_hook, this);
  for (NumField& f : fields_) f.Attach();
  MatRecord& r = host_.record();
  FillList();
  // The list must be filled by now, because its row count is the upper limit: with 3 pictures
  // there are 4 rows, so 0 to 3 are accepted and 4 selects nothing.
  d.list_select(ID_LIST, r.picture >= 0 && r.picture < d.list_count(ID_LIST) ? r.picture : -1);
  ApplySelection();
  // Written as a negated comparison so that NaN is replaced by 1 as well as zero and negative
  // sizes.
  if (!(r.width > 0)) r.width = 1;
  if (!(r.height > 0)) r.height = 1;
  // Setting a field can raise EN_CHANGE, which OnCommand would take for typing and write back to
  // the record. The flag holds that off until all four fields are filled.
  loading_ = true;
  const int ids[4] = {ID_WIDTH, ID_HEIGHT, ID_SHIFT_H, ID_SHIFT_V};
  const float values[4] = {r.width, r.height, r.shift_h, r.shift_v};
  for (int n = 0; n < 4; ++n) {
    TmplEditAccess access(d, ids[n]);
    CNumEdit(access).SetValue(values[n]);
  }
  loading_ = false;
  UpdateButtons();
  ShowTransparent((r.flags & 1u) != 0);
}

void CTexturePage::OnAdd() {
  if (!library()) return;
  plat::TmplDialog& d = *window();
  // FillList loses the selection, so the row is remembered and selected again. ApplySelection is
  // not called: adding a picture leaves the material's own choice alone.
  const int kept = d.list_selection(ID_LIST);
  if (editor_slots().picture_choice != nullptr) editor_slots().picture_choice(d.handle());
  FillList();
  d.list_select(ID_LIST, kept);
  UpdateButtons();
}

void CTexturePage::OnRemove() {
  CMatLibrary* lib = library();
  if (!lib) return;
  plat::TmplDialog& d = *window();
  const int k = d.list_selection(ID_LIST);
  if (k < 1) return;
  // Checked here as well as in UpdateButtons, so a picture in use is kept whatever the button's
  // state; the message names the first material that uses it.
  if (const int user = user_of(k); user >= 0) {
    show_message(text(TXT_USED_IN) + lib->index_record(user).name);
    return;
  }
  lib->RemovePicture(k);
  FillList();
  // Row k - 1 exists even when the last picture went: removing picture 1 selects row 0, no
  // texture. ApplySelection then stores that row in the record.
  d.list_select(ID_LIST, k - 1);
  ApplySelection();
}

void CTexturePage::OnExtract() {
  CMatLibrary* lib = library();
  plat::TmplDialog& d = *window();
  const int k = d.list_selection(ID_LIST);
  if (!lib || k <= 0) return;
  const std::string name = d.list_text(ID_LIST, k);
  plat::UiFileDialog dialog;
  dialog.title = text(TXT_SAVE_IMAGE);
  dialog.filter = "File (*.jpg)|*.jpg|All Files|*.*||";
  dialog.save = true;
  dialog.path = name + ".jpg";
  if (!plat::ui().choose_file(d.handle(), dialog) || dialog.path.empty()) return;
  // The library is asked by picture name, not number. The dialog's path is Windows-1251 and is
  // converted to UTF-8 for the file system.
  lib->ExtractPicture(name, plat::cp1251_to_utf8(dialog.path));
}

void CTexturePage::OnCommand(int id, unsigned code) {
  plat::TmplDialog& d = *window();
  MatRecord& r = host_.record();
  switch (id) {
    case ID_LIST:
      if (code == plat::LBN_SELCHANGE) ApplySelection();
      return;
    case ID_WIDTH:
    case ID_HEIGHT:
    case ID_SHIFT_H:
    case ID_SHIFT_V: {
      if (code != plat::EN_CHANGE || loading_) return;
      TmplEditAccess access(d, id);
      // The id picks both the control that is read and the record field that receives the value,
      // so a new number field needs a place in both this case list and the choice below.
      const float value = CNumEdit(access).GetValue();
      (id == ID_WIDTH ? r.width : id == ID_HEIGHT ? r.height : id == ID_SHIFT_H ? r.shift_h : r.shift_v) = value;
      return;
    }
    case ID_TRANSPARENT:
      if (code == plat::BN_CLICKED) ShowTransparent(d.check(ID_TRANSPARENT) == 1);
      return;
    case ID_COLOUR: {
      if (code != plat::BN_CLICKED) return;
      // The colour chosen here is the transparent colour too.
      std::uint32_t custom[16] = {};
      const long chosen = plat::ui().choose_color(d.handle(), static_cast<long>(r.transparent_color), custom);
      if (chosen >= 0) r.transparent_color = static_cast<std::uint32_t>(chosen);
      return;
    }
    case ID_ADD: OnAdd(); return;
    case ID_REMOVE: OnRemove(); return;
    case ID_EXTRACT: OnExtract(); return;
    default: return;
  }
}

namespace {

// The page keeps a reference to the host, so the host has to outlive it.
std::unique_ptr<CHostedPage> make_texture_page(CMatPropsDlg& host) { return std::make_unique<CTexturePage>(host); }

// The properties dialog makes its texture page through its slot from the library's load on.
[[maybe_unused]] const bool g_slot_filled = (editor_slots().texture_page = &make_texture_page, true);

}  // namespace

}  // namespace texvault

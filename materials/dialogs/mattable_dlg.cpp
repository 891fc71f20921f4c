/*
 * Shows the material manager's items in a tree with a preview sphere and carries out the load,
 * paste, delete and edit buttons. The window procedure passes a button to Command, which works
 * through the tree object, then shows the new selection and refreshes the views if Command
 * answered nonzero. busy_ is held around filling and commands, so paint and selection messages
 * that arrive in between do not show a half-changed tree. Changes take effect at once, so the end
 * code only tells how the dialog was closed.
 */
#include "materials/dialogs/mattable_dlg.h"

#include <cstdint>
#include <string>

#include "materials/dialogs/selectmat_page.h"
#include "materials/manager/manager.h"
#include "platform/ui/ui.h"
#include "render/screen/screen_maps.h"
#include "ui/dialogs/dlg_entries.h"

MATTABLE_SEAMS mattable_seams{};

namespace {

constexpr int kPasteNameLength = 29;
constexpr plat::UiRect kSpherePlace{316, 8, 180, 150};

}  // namespace

int CMatTableDlg::Run() {
  return plat::tmpl_host().run_modal(nullptr, ("#" + std::to_string(kTemplate)).c_str(), &proc, this, 0);
}

void CMatTableDlg::Colours(const MaterialColors* c, int no_colours, void* context) {
  // Plain function given to mat_show_item; its context is the dialog whose sphere receives the
  // colours.
  CSelectMatDlg::SetPreviewColours(c, no_colours, &static_cast<CMatTableDlg*>(context)->sphere_);
}

void CMatTableDlg::ShowSelection(plat::TmplDialog& d, plat::Surface2D* surface, bool painting) {
  MatShowWindows w;
  w.dialog = &d;
  // A paint message that brings no surface passes 0 in place of the picture control, while a call
  // outside painting names the control even without a surface.
  w.preview = painting && !surface ? 0 : ID_PICTURE;
  w.surface = surface;
  w.background = plat::ui().system_color(plat::COLOR_BTNFACE);
  w.path = ID_PATH;
  w.file = ID_FILE;
  w.size = ID_SIZE;
  w.delete_button = ID_DELETE;
  w.edit_button = ID_EDIT;
  w.colours = &Colours;
  w.colours_data = this;
  mat_show_item(tree_.SelectedIndex(), w);
}

int CMatTableDlg::Command(plat::TmplDialog& d, int id) {
  // Without a material manager the buttons do nothing and no redraw is asked for.
  MatLibManager* m = matlib_manager();
  if (!m) return 0;
  int duplicate = 0;
  switch (id) {
    case ID_LOAD:
      tree_.LoadFileByDialog(1, &duplicate);
      // The duplicate flag serves as the redraw answer, so a load refreshes the views only when it
      // reports a duplicate.
      return duplicate;
    case ID_LOAD_PICTURE:
      tree_.LoadFileByDialog(0, &duplicate);
      return duplicate;
    case ID_PASTE: {
      const std::string name = d.text(ID_PASTE_NAME).substr(0, kPasteNameLength);
      std::size_t size = 0;
      // Without a clipboard function the paste goes ahead with a null block of size 0.
      const void* dib = mattable_seams.clipboard_dib ? mattable_seams.clipboard_dib(&size) : nullptr;
      tree_.PastePicture(dib, size, name.c_str());
      return 0;
    }
    case ID_DELETE:
      tree_.DeleteSelected(0);
      return 1;
    case ID_EDIT: {
      const std::string path = d.text(ID_FILE);
      // Editing needs both a file path on display and a library the manager calls editable.
      if (path.empty() || !m->EditableLibrary(tree_.SelectedIndex())) return 0;
      // Its failures pass: the library is read again from its file all the same.
      material_library_edit(d.handle(), path.c_str());
      // The path was copied from its control beforehand, because the reload still needs it after
      // the item is gone from the tree.
      tree_.DeleteSelected(1);
      tree_.LoadFileByPath(path.c_str(), &duplicate);
      return 1;
    }
    default: return 0;
  }
}

std::intptr_t CMatTableDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context) {
  auto* self = static_cast<CMatTableDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      // The member starts out with no dialog, so it must be tied to the real window before Fill
      // uses it.
      self->tree_ = MatTreeView(&d, ID_TREE);
      self->sphere_.Create(d, ID_SPHERE, kSpherePlace);
      self->busy_ = 1;
      self->tree_.Fill(-1, 0);
      self->busy_ = 0;
      d.set_text(ID_PASTE_NAME, "ClpBrd");
      // An empty tree has no visible item, and then nothing is selected before the details are
      // shown.
      if (const int first = d.tree_visible_item(ID_TREE, 0)) d.tree_select(ID_TREE, first);
      self->ShowSelection(d);
      return 1;
    case plat::WM_PAINT:
      if (!self->busy_) self->ShowSelection(d, reinterpret_cast<plat::Surface2D*>(lparam), true);
      return 0;
    case plat::WM_NOTIFY: {
      const auto* n = reinterpret_cast<const plat::TreeViewNotify*>(lparam);
      // mat_tree_filling is tested besides busy_, so a selection made while a tree is being filled
      // is ignored too.
      if (n->hdr.id == ID_TREE && n->hdr.code == plat::TVN_SELCHANGED && !self->busy_ && !mat_tree_filling)
        self->ShowSelection(d);
      return 0;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (plat::hi_word(wparam) != plat::BN_CLICKED) return 0;
      if (id == plat::IDOK || id == plat::IDCANCEL) {
        d.end(id);
        return 1;
      }
      // Clicks on other controls leave here, before they could touch busy_ or cause a needless
      // update.
      if (id != ID_LOAD && id != ID_LOAD_PICTURE && id != ID_PASTE && id != ID_DELETE && id != ID_EDIT) return 0;
      self->busy_ = 1;
      const int redraw = self->Command(d, id);
      // Cleared before the details are shown, so later paint messages are answered again.
      self->busy_ = 0;
      self->ShowSelection(d);
      if (redraw) view_refresh_all();
      return 1;
    }
    default: return 0;
  }
}

namespace {

class MatTableEntry final : public DlgEntryObject {
 public:
  // The table takes no values and gives none back, since its commands work on the manager
  // directly.
  void TakeValues(void* const*, int) override {}
  int Run() override { return dialog_.Run(); }
  void GiveBack(void* const*, int) override {}
  void Destroy() override { delete this; }

 private:
  ~MatTableEntry() = default;
  CMatTableDlg dialog_;
};

}  // namespace

void mattable_dialog_install() {
  dlg_entry_seams.CMatTableDlg = [](int) -> DlgEntryObject* { return new MatTableEntry(); };
}

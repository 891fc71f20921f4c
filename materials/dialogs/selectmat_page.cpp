/*
 * Keeps a tree of looks and the details beside it in step. ShowSelected names the dialog's items
 * in a MatShowWindows and hands it to mat_show_item with the chosen item; the colours reach the
 * sphere through the Colours callback. While updating_ is set the page ignores its own paint and
 * tree messages, so code that alters the tree refreshes the details itself afterwards.
 * WM_INITDIALOG has to come first: until it sets window_, Show and SetTitle do nothing and Read
 * reports no look.
 */
#include "materials/dialogs/selectmat_page.h"

#include "platform/ui/ui.h"

namespace {

constexpr plat::UiRect kSelectSpherePlace{316, 26, 176, 150};

}  // namespace

void CSelectMatDlg::SetPreviewColours(const MaterialColors* c, int no_colours, CNvxViewCtrl* sphere) {
  if (!sphere || !sphere->bound()) return;
  // Either sign of missing colours is enough, and the colours set earlier stay in the control,
  // merely hidden by full transparency.
  if (no_colours || !c) {
    sphere->Nvx_SetSphTransparent(1);
    return;
  }
  sphere->Nvx_SetSphColorF(c->ambient[0], c->ambient[1], c->ambient[2]);
  sphere->Nvx_SetSphDiffuseF(c->diffuse[0], c->diffuse[1], c->diffuse[2]);
  sphere->Nvx_SetSphSpecularF(c->specular[0], c->specular[1], c->specular[2]);
  sphere->Nvx_SetSphEmissionF(c->emission[0], c->emission[1], c->emission[2]);
  // The fourth ambient component carries the transparency, on the same scale where 1 hides the
  // sphere.
  sphere->Nvx_SetSphTransparent(c->ambient[3]);
  sphere->Nvx_SetSphShininnes(c->shininess);
}

// A plain function pointer has no object, so the page travels as colours_data and comes back here
// as self.
void CSelectMatDlg::Colours(const MaterialColors* colours, int no_colours, void* self) {
  SetPreviewColours(colours, no_colours, &static_cast<CSelectMatDlg*>(self)->sphere_);
}

void CSelectMatDlg::ShowSelected(plat::Surface2D* surface, bool painting) {
  if (!window_) return;
  MatShowWindows w;
  w.dialog = window_;
  w.path = ID_PATH;
  w.size = ID_SIZE;
  // A paint without a surface draws no picture (and asks for no paint again).
  w.preview = painting && !surface ? 0 : ID_PICTURE;
  w.surface = surface;
  w.background = plat::ui().system_color(plat::COLOR_BTNFACE);
  w.colours = &Colours;
  w.colours_data = this;
  // The labelled nodes (-1, 0) have no item: everything empty, no colours.
  const std::int32_t index = tree_.SelectedIndex();
  mat_show_item(index > 0 ? index : 0, w);
}

void CSelectMatDlg::SetTitle(const char* title) {
  if (window_) window_->set_text(ID_TITLE, title ? title : "");
}

void CSelectMatDlg::Show(std::int32_t mask, std::int32_t look) {
  if (!window_) return;
  // With the mask bit clear the look number is ignored and -1 is looked up instead. A look without
  // a node leaves the selection as it was.
  const int node = tree_.NodeOfLook((mask & kHasLook) ? look : -1);
  if (!node) return;
  updating_ = 1;
  window_->tree_select(ID_TREE, node);
  updating_ = 0;
  // The selection notice was ignored under updating_, so the details are still those of the former
  // node.
  ShowSelected();
}

void CSelectMatDlg::Read(std::int32_t* mask, std::int32_t* look) {
  if (!mask || !look) return;
  const std::int32_t chosen = window_ ? tree_.SelectedLook() : -1;
  // Without a look only bit 0 of the mask is cleared; the caller's look number and other bits stay
  // untouched.
  if (chosen == -1) {
    *mask &= ~kHasLook;
    return;
  }
  *mask |= kHasLook;
  *look = chosen;
}

std::intptr_t CSelectMatDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                  void* context) {
  auto* self = static_cast<CSelectMatDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->window_ = &d;
      self->tree_ = MatTreeView(&d, ID_TREE);
      self->sphere_.Create(d, ID_SPHERE, kSelectSpherePlace);
      self->updating_ = 1;
      self->tree_.Fill(-1, 1);
      self->updating_ = 0;
      self->ShowSelected();
      return 1;
    case plat::WM_PAINT:
      if (!self->updating_) self->ShowSelected(reinterpret_cast<plat::Surface2D*>(lparam), true);
      return 0;
    case plat::WM_NOTIFY: {
      const auto* n = reinterpret_cast<const plat::TreeViewNotify*>(lparam);
      // Filling a tree also moves its selection, and mat_tree_filling covers fills that this
      // page's own flag does not.
      if (n->hdr.id != ID_TREE || self->updating_ || mat_tree_filling) return 0;
      if (n->hdr.code == plat::TVN_SELCHANGED) {
        // The details are refreshed before the owner is told, so a callback that calls Read finds
        // page and tree in agreement.
        self->ShowSelected();
        if (self->change_) self->change_(0, self->owner_);
        if (self->selection_) self->selection_(0, self->owner_);
        return 1;
      }
      // A double click beside the nodes has a null item and is not reported.
      if (n->hdr.code == plat::NM_DBLCLK && reinterpret_cast<const plat::TreeClickNotify*>(lparam)->item) {
        if (self->double_click_) self->double_click_(0, self->owner_);
        return 1;
      }
      return 0;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (plat::hi_word(wparam) == plat::BN_CLICKED && (id == plat::IDOK || id == plat::IDCANCEL)) {
        if (self->close_) self->close_(id == plat::IDOK ? 1 : 0, self->owner_);
        return 1;
      }
      return 0;
    }
    default: (void)wparam; return 0;
  }
}

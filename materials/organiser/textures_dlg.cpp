#include "materials/organiser/textures_dlg.h"

#include "materials/manager/looks.h"
#include "materials/organiser/organiser_entry.h"

int CRivEdedaduzoTsDlg::Run() {
  const int code =
      plat::tmpl_host().run_modal(nullptr, ("#" + std::to_string(kTemplate)).c_str(), &proc, this, 0);
  d_ = nullptr;
  return code;
}

void CRivEdedaduzoTsDlg::OnInit() {
  initialising_ = true;
  // The material linked to the element's look, when one is.
  std::string linked;
  if (set_ && element_ >= 0 && element_ < set_->variant_count) {
    const char* look = MatLibLookName(set_->entries[element_].material);
    STR_ITEM record{};
    picker_.Init(*d_, library_, kMenuText);
    const std::int32_t id = look ? matorg_material_of_look(look) : -1;
    if (id >= 0 && picker_.ReadById(id, record)) {
      picker_.current = record;
      linked = record.path;
      *path_ = linked;
    }
  } else {
    picker_.Init(*d_, library_, kMenuText);
  }
  picker_.ShowLabel(picker_.NodeOf(picker_.SelectPath(linked)));
  initialising_ = false;
  picker_.ShowPreview();
}

void CRivEdedaduzoTsDlg::Apply() {
  if (initialising_ || !set_ || element_ < 0 || element_ >= set_->variant_count) return;
  matorg_apply(picker_.current.id, set_, element_, element_ == 0);
}

void CRivEdedaduzoTsDlg::OnChosen(VRT_NODE* node) {
  picker_.ShowLabel(node);
  STR_ITEM record{};
  // A folder only shows its path.
  if (!picker_.ReadMaterial(node, record)) return;
  picker_.current = record;
  *previous_ = *path_;
  *path_ = record.path;
  Apply();
  picker_.ShowPreview();
}

void CRivEdedaduzoTsDlg::Reselect(const std::string& path) {
  VRT_NODE* node = picker_.NodeOf(picker_.SelectPath(path));
  STR_ITEM record{};
  if (picker_.ReadMaterial(node, record) && record.id != picker_.current.id) OnChosen(node);
  else picker_.ShowLabel(node);
  Apply();
  picker_.ShowPreview();
}

void CRivEdedaduzoTsDlg::OnCommand(int id) {
  if (picker_.Expand(id)) return;
  switch (id) {
    case COrgPicker::CMD_CURRENT: Reselect(*path_); return;
    case COrgPicker::CMD_PREVIOUS: Reselect(std::string(*previous_)); return;
    case COrgPicker::CMD_NONE:
      picker_.current = STR_ITEM{};
      Apply();
      picker_.ShowPreview();
      return;
    case plat::IDOK: d_->end(plat::IDOK); return;
    case plat::IDCANCEL: d_->end(plat::IDCANCEL); return;
    default: return;
  }
}

std::intptr_t CRivEdedaduzoTsDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                       std::intptr_t lparam, void* context) {
  auto* self = static_cast<CRivEdedaduzoTsDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->d_ = &d;
      self->OnInit();
      return 1;
    case plat::WM_PAINT:
      if (!self->initialising_) self->picker_.ShowPreview(reinterpret_cast<plat::Surface2D*>(lparam), true);
      return 0;
    case plat::WM_NOTIFY: {
      const auto* n = reinterpret_cast<const plat::TreeViewNotify*>(lparam);
      if (!n || n->hdr.id != COrgPicker::ID_TREE || self->initialising_) return 0;
      if (n->hdr.code == plat::TVN_SELCHANGED) self->OnChosen(self->picker_.NodeOf(n->new_item));
      return 0;
    }
    case plat::WM_COMMAND:
      if (plat::hi_word(wparam) != plat::BN_CLICKED) return 0;
      self->OnCommand(int(plat::lo_word(wparam)));
      return 1;
    default: return 0;
  }
}

void textures_dialog_install() {
  matorg_seams.textures_dialog = [](CAnyStrLibVrt* library, MAPSET* set, int index, std::string* path,
                                    std::string* previous) {
    CRivEdedaduzoTsDlg dialog(library, set, index, path, previous);
    return dialog.Run() == plat::IDOK ? 1 : 0;
  };
}

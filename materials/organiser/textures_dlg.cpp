/*
 * Links one element of a mapping set to a material chosen from the library. At the start the
 * element's present look is traced back to its material, which is selected in the tree. Each later
 * choice updates the picker's record and the caller's paths, and Apply then writes it into the
 * set.
 */
#include "materials/organiser/textures_dlg.h"

#include "materials/manager/looks.h"
#include "materials/organiser/organiser_entry.h"

void CRivEdedaduzoTsDlg::OnInit() {
  picker_.Init(*d_, library_, kMenuText);
  // The material linked to the element's look, when one is.
  std::string linked;
  if (set_ && element_ >= 0 && element_ < set_->variant_count) {
    const char* look = MatLibLookName(set_->entries[element_].material);
    // If any step from look to material fails, linked stays empty and the caller's path is
    // unchanged.
    const std::int32_t id = look ? matorg_material_of_look(look) : -1;
    STR_ITEM record{};
    if (id >= 0 && picker_.ReadById(id, record)) {
      picker_.current = record;
      linked = record.path;
      *path_ = linked;
    }
  }
  picker_.ShowLabel(picker_.NodeOf(picker_.SelectPath(linked)));
}

void CRivEdedaduzoTsDlg::Apply() {
  if (initialising_ || !set_ || element_ < 0 || element_ >= set_->variant_count) return;
  matorg_apply(picker_.current.id, set_, element_, element_ == 0);
}

void CRivEdedaduzoTsDlg::OnLibraryChoice(VRT_NODE* node) {
  picker_.ShowLabel(node);
  STR_ITEM record{};
  // A node that gives no material changes only the label.
  if (!picker_.ReadMaterial(node, record)) return;
  picker_.current = record;
  *previous_ = *path_;
  *path_ = record.path;
  Apply();
  picker_.ShowPreview();
}

void textures_dialog_install() {
  matorg_seams.textures_dialog = [](CAnyStrLibVrt* library, MAPSET* set, int index, std::string* path,
                                    std::string* previous) {
    CRivEdedaduzoTsDlg dialog(library, set, index, path, previous);
    return dialog.Run() == plat::IDOK ? 1 : 0;
  };
}

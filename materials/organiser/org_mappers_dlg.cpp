/*
 * Lets the user put library materials into the elements of the caller's parameter sets. BuildSets
 * gives each tree item a value that encodes its set and element, and OnSetChoice decodes it and
 * shows the material the element has now. Choosing or double-clicking in the library tree makes a
 * material the current record, which Apply writes straight into the caller's sets, marking the
 * changed items with a star.
 */
#include "materials/organiser/org_mappers_dlg.h"

#include <algorithm>
#include <cstdio>

#include "core/params/mapper.h"
#include "materials/manager/looks.h"
#include "materials/organiser/organiser_entry.h"

namespace {

// The factor of the tree values: element 5 of set 2 is 2 * 256 + 5 = 517. Elements from 256 on get
// no item, as their values would run into the next set's.
constexpr int kElementsPerSet = 256;

}  // namespace

void CRivEdedaduzoMappersDlg::BuildSets() {
  d_->tree_reset(ID_SETS);
  items_.assign(std::size_t(std::max(count_, 0)), {});
  int first = 0;
  for (int s = 0; s < count_; ++s) {
    const MAPSET& set = sets_[s];
    std::vector<int>& items = items_[std::size_t(s)];
    // There is at least one slot even for a set without variants, because slot 0 holds the set's
    // own item.
    items.assign(std::size_t(std::max(set.variant_count, 1)), 0);
    char name[MAPPER_NAME_SIZE] = "";
    // A set whose mapper gives no name is listed by its code number.
    if (!mapper_variant_name(set.mapper_code, 0, name)) std::snprintf(name, sizeof name, "%d", set.mapper_code);
    const int top = d_->tree_add(ID_SETS, 0, name, std::intptr_t(s) * kElementsPerSet);
    items[0] = top;
    if (!first) first = top;
    for (int e = 1; e < set.variant_count && e < kElementsPerSet; ++e) {
      // An element the mapper does not name is left out.
      if (!mapper_variant_name(set.mapper_code, e, name)) continue;
      items[std::size_t(e)] = d_->tree_add(ID_SETS, top, name, std::intptr_t(s) * kElementsPerSet + e);
    }
    d_->tree_expand(ID_SETS, top, true);
  }
  if (first) {
    d_->tree_select(ID_SETS, first);
    // Value 0 is element 0 of set 0, the item just selected.
    OnSetChoice(0);
  }
}

void CRivEdedaduzoMappersDlg::OnInit() {
  d_->set_check(ID_WHOLE, whole_ ? 1 : 0);
  picker_.Init(*d_, library_, kMenuText);
  BuildSets();
}

// Splits the value again: 517 gives set 517 / 256 = 2 and element 517 % 256 = 5. A value outside
// the sets, or an element the set does not have, leaves -1, which makes Apply do nothing.
void CRivEdedaduzoMappersDlg::OnSetChoice(std::intptr_t value) {
  d_->set_text(COrgPicker::ID_LABEL, "");
  set_ = int(value / kElementsPerSet);
  element_ = int(value % kElementsPerSet);
  if (set_ < 0 || set_ >= count_) set_ = element_ = -1;
  else if (element_ >= sets_[set_].variant_count) element_ = -1;
  if (set_ < 0 || element_ < 0) return;
  picker_.current = STR_ITEM{};
  picker_.preview_cleared = false;
  std::string found;
  const std::int32_t look = sets_[set_].entries[element_].material;
  const char* name = look ? MatLibLookName(look) : nullptr;
  // Goes from look to name to library material. If a step fails, the id is -1, the current record
  // stays empty and the path becomes empty.
  const std::int32_t id = name ? matorg_material_of_look(name) : -1;
  STR_ITEM record{};
  if (id >= 0 && picker_.ReadById(id, record)) {
    picker_.current = record;
    found = record.path;
  }
  *previous_ = *path_;
  *path_ = found;
  picker_.SelectPath(found);
  picker_.ShowPreview();
}

// When no material can be read from the node, only the preview is cleared; the current record and
// both paths stay.
void CRivEdedaduzoMappersDlg::OnLibraryChoice(VRT_NODE* node) {
  picker_.ShowLabel(node);
  STR_ITEM record{};
  picker_.preview_cleared = !picker_.ReadMaterial(node, record);
  if (!picker_.preview_cleared) {
    picker_.current = record;
    *previous_ = *path_;
    *path_ = record.path;
  }
  picker_.ShowPreview();
}

// Adds the star once, however often a material is applied. Item 0, an element left out of the
// tree, is skipped.
void CRivEdedaduzoMappersDlg::Mark(int item) {
  if (!item) return;
  const std::string text = d_->tree_text(ID_SETS, item);
  if (text.empty() || text.back() != '*') d_->tree_set_text(ID_SETS, item, (text + "*").c_str());
}

void CRivEdedaduzoMappersDlg::Apply() {
  if (initialising_ || set_ < 0 || set_ >= count_ || element_ < 0) return;
  MAPSET& set = sets_[set_];
  const std::vector<int>& items = items_[std::size_t(set_)];
  const std::int32_t id = picker_.current.id;
  // Element 0 is the set's own item, so any higher number means a single element.
  if (element_ > 0) {
    if (matorg_apply(id, &set, element_, whole_)) Mark(items[std::size_t(element_)]);
    return;
  }
  // The set itself: its element 0 with the set-wide values as 431 says, then
  // every other element without them.
  if (!matorg_apply(id, &set, 0, whole_)) return;
  for (int e = 1; e < set.variant_count; ++e) matorg_apply(id, &set, e, false);
  for (int item : items) Mark(item);
}

void CRivEdedaduzoMappersDlg::OnCommand(int id) {
  if (SharedCommand(id)) return;
  if (id == ID_WHOLE) {
    whole_ = d_->check(ID_WHOLE) != 0;
  } else if (id == plat::IDOK) {
    // The library item selected last is where the dialog opens next time.
    VRT_NODE* node = picker_.SelectedNode();
    STR_ITEM record{};
    // The node's tag is the material's id. For the root, or a node whose id cannot be read, the
    // path stays as it was.
    if (node && node != library_->GetLibraryRoot() && picker_.ReadById(node->data.tag, record)) *path_ = record.path;
    d_->end(plat::IDOK);
  }
}

void CRivEdedaduzoMappersDlg::OnNotify(const plat::NotifyHeader& header, std::intptr_t lparam) {
  if (header.id == ID_SETS && header.code == plat::TVN_SELCHANGED) {
    OnSetChoice(reinterpret_cast<const plat::TreeViewNotify*>(lparam)->new_data);
  } else if (header.id == COrgPicker::ID_TREE && header.code == plat::NM_DBLCLK) {
    STR_ITEM record{};
    // Reads the node under the double-click itself, so Apply uses the material clicked and not an
    // earlier choice.
    if (picker_.ReadMaterial(picker_.NodeOf(reinterpret_cast<const plat::TreeClickNotify*>(lparam)->item), record)) {
      picker_.current = record;
      Apply();
    }
  }
}

// The hook returns 1 for OK and 0 for any other end. Apply writes into the caller's sets at once
// and this class keeps no copy of them, so 0 does not mean that they are unchanged.
void org_mappers_dialog_install() {
  matorg_seams.mappers_dialog = [](CAnyStrLibVrt* library, MAPSET* sets, int count, std::string* path,
                                   std::string* previous) {
    CRivEdedaduzoMappersDlg dialog(library, sets, count, path, previous);
    return dialog.Run() == plat::IDOK ? 1 : 0;
  };
}

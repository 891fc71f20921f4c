/*
 * Keeps all materials, pictures and folders in one tree under the top folders In, Rt, At and Lb,
 * and binds each look to its item by dotted path. Adding runs from KeptFolder, which finds or
 * creates the parent, through AddItem, which places a copy in the tree, to AddLookItem, which
 * registers the path. Deleting on request goes through DeletableRoot and DeleteItem to Removed,
 * which unbinds the look. The free functions at the end work on a single shared manager, which
 * MatLibCreate must have made; without it they return 0.
 */
#include "materials/manager/manager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/app/product.h"
#include "core/msg/lang_text.h"
#include "core/text/textutil.h"

namespace {

MatLibManager* g_manager = nullptr;

struct KeptSpec {
  const char* name;
  int text;
};
// In, Rt, Rt.Tx, At, At.Tx, Lb
constexpr KeptSpec kKept[] = {{"In", 6272}, {"Rt", 6268}, {"Tx", 6257}, {"At", 6269}, {"Tx", 6257}, {"Lb", 6258}};

}  // namespace

MatLibManager::MatLibManager() {
  // Each slot is large enough for the biggest item type, because PlaceCopy builds items of
  // different types in the same kind of slot.
  tree_.set_up(static_cast<int>(mt_item_max_size()), true);
  empty_.marker = 0;
}

MatLibManager::~MatLibManager() { Clear(); }

MT_ITEM* MatLibManager::ItemAt(std::int32_t index) {
  auto* item = index > 0 ? static_cast<MT_ITEM*>(tree_.payload(index)) : nullptr;
  // Accepts a slot only if its marker and its own index both agree. The result is never null, but
  // it may be the shared empty item, so check the index before writing through it.
  return item && item->marker == MT_ITEM_MARKER && item->own_index == index ? item : &empty_;
}

MT_ITEM* MatLibManager::LookItem(std::int32_t look) {
  const LOOK_ENTRY* e = MatLibValidEntry(look);
  return e && e->item ? e->item : &empty_;
}

int MatLibManager::IsValidItem(std::int32_t index) { return ItemAt(index) != &empty_ ? 1 : 0; }

// Writes the item itself first and its top folder last. A chain longer than size is cut at the top
// end, and the last entry is then not the top folder.
int MatLibManager::GetAncestors(std::int32_t index, std::int32_t* out, int size) {
  int n = 0;
  for (std::int32_t i = IsValidItem(index) ? index : 0; i != 0 && n < size; tree_.parent(i, &i)) out[n++] = i;
  return n;
}

// Built to its full length: a path cut at a fixed size could make two items
// share a look name and bind the wrong one.
int MatLibManager::GetItemPath(std::int32_t index, char* out, int size) {
  std::int32_t chain[64];
  int n = 0;
  for (std::int32_t i = IsValidItem(index) ? index : 0; i != 0 && n < 64; tree_.parent(i, &i)) chain[n++] = i;
  std::string path;
  // The chain runs upwards, so it is read backwards: {Oak, Wood_iml, Lb} gives "Lb.Wood_iml.Oak".
  for (int k = n - 1; k >= 0; --k) {
    const MT_ITEM* item = ItemAt(chain[k]);
    if (!path.empty()) path += '.';
    path += item->name ? item->name : "";
  }
  if (out && size > 0) text_copy_term(out, path.c_str(), size);
  // The full length, even when out is null or too small, which lets callers measure first and then
  // allocate.
  return static_cast<int>(path.size());
}

std::int32_t MatLibManager::FindChild(std::int32_t folder, const char* name) {
  if (!name) return 0;
  std::int32_t i = 0;
  for (void* p = tree_.first_child(folder, &i); p; p = tree_.next(i, &i)) {
    const MT_ITEM* item = static_cast<MT_ITEM*>(p);
    if (item->name && text_cmp_nocase(item->name, name) == 0) return i;
  }
  return 0;
}

std::int32_t MatLibManager::AddItem(const MT_ITEM& prototype, std::int32_t parent, const char* name,
                                    const char* display_text) {
  if (parent != 0 && !IsValidItem(parent)) return 0;
  // Texture folders are inserted at the parent's first child, ahead of the materials.
  const bool textures_first = (prototype.FolderKind() & MT_KIND_TEXTURES) != 0;
  std::int32_t before = 0;
  if (textures_first) tree_.first_child(parent, &before);
  std::int32_t index = 0;
  void* slot = tree_.add(before, &index, nullptr, 0, parent);
  if (!slot) return 0;
  MT_ITEM* item = prototype.PlaceCopy(slot);
  // Set after the copy, since these fields belong to this one item and must not come from the
  // prototype. The look stays 0 until AddLookItem registers one.
  item->marker = MT_ITEM_MARKER;
  item->own_index = index;
  item->look = 0;
  item->tree_handle = nullptr;
  if (name) item->SetName(name);
  if (display_text) item->SetDisplayText(display_text);
  return index;
}

std::int32_t MatLibManager::AddLookItem(const MT_ITEM& prototype, std::int32_t parent, const char* name,
                                        const char* display_text) {
  const std::int32_t index = AddItem(prototype, parent, name, display_text);
  if (!index) return 0;
  // The look is named by the full path, so the item must already be in the tree before the path
  // can be built.
  const int length = GetItemPath(index, nullptr, 0);
  std::string path(static_cast<std::size_t>(length) + 1, '\0');
  GetItemPath(index, path.data(), length + 1);
  bool duplicate = false;
  MT_ITEM* item = ItemAt(index);
  item->look = MatLibRegisterLook(path.c_str(), item, [](MT_ITEM* old) { old->Release(); }, &duplicate);
  if (duplicate) duplicate_met = 1;
  return index;
}

std::int32_t MatLibManager::KeptFolder(Kept which, bool create) {
  // The remembered index is checked each time, because the folder may have been deleted since.
  if (kept_[which] && IsValidItem(kept_[which])) return kept_[which];
  kept_[which] = 0;
  if (!create) return 0;
  std::int32_t parent = 0;
  if (which == kRtTx || which == kAtTx) {
    // The two Tx folders need their parent first. The recursion ends after one step, as Rt and At
    // are top folders.
    parent = KeptFolder(which == kRtTx ? kRt : kAt, true);
    if (!parent) return 0;
  }
  const KeptSpec& spec = kKept[which];
  // A buffer of its own: the shared text buffers may hold the caller's text.
  char text[TXT_BUFFER_SIZE];
  txt_lang_string(spec.text, text, sizeof text);
  const char* display = *text ? text : nullptr;
  kept_[which] = which == kRtTx || which == kAtTx ? AddItem(MT_TEXFOLDER{}, parent, spec.name, display)
                                                  : AddItem(MT_FOLDER{}, parent, spec.name, display);
  return kept_[which];
}

int MatLibManager::TopFolderIs(std::int32_t index, Kept which) {
  std::int32_t chain[MATLIB_MAX_ANCESTORS];
  const int n = GetAncestors(index, chain, MATLIB_MAX_ANCESTORS);
  return n > 0 && kept_[which] != 0 && chain[n - 1] == kept_[which];
}

// 0 stands for In itself, which is created if needed. Anything else must be a folder within In, or
// the result is 0 and the callers add nothing.
std::int32_t MatLibManager::InternalFolder(std::int32_t folder) {
  if (folder == 0) return KeptFolder(kIn, true);
  return IsValidItem(folder) && ItemAt(folder)->FolderKind() != 0 && TopFolderIs(folder, kIn) ? folder : 0;
}

std::int32_t MatLibManager::AddInternalFolder(std::int32_t parent, const char* name, const char* display_text) {
  const std::int32_t folder = InternalFolder(parent);
  if (!folder) return 0;
  // A group without a key is named by its title, so that its materials' paths stay whole.
  return AddItem(MT_FOLDER{}, folder, name && *name ? name : display_text, display_text);
}

std::int32_t MatLibManager::AddInternalMaterial(std::int32_t folder, const char* name, const char* display_text,
                                                const float v[17]) {
  const std::int32_t parent = InternalFolder(folder);
  if (!parent || !v) return 0;
  MT_MAT material;
  MaterialColors& c = material.colours;
  // The input holds three groups of three values, then v[9], then the fourth value of each group
  // in v[10] to v[12]; v[13] to v[16] form a complete group. v[9] is scaled by 128, so 0.5 becomes
  // 64.
  c = MaterialColors{{v[3], v[4], v[5], v[11]}, {v[0], v[1], v[2], v[10]}, {v[6], v[7], v[8], v[12]},
                     {v[13], v[14], v[15], v[16]}, v[9] * 128.0f};
  const std::int32_t index = AddLookItem(material, parent, name, display_text);
  return index ? ItemAt(index)->look : 0;
}

// Finds what really has to go when index is deleted, or 0 if it may not be. list_flag is set for
// items under At and Lb, whose removal changes the stored list.
std::int32_t MatLibManager::DeletableRoot(std::int32_t index, int* list_flag) {
  if (list_flag) *list_flag = 0;
  std::int32_t chain[MATLIB_MAX_ANCESTORS];
  const int n = GetAncestors(index, chain, MATLIB_MAX_ANCESTORS);
  if (n == 0) return 0;
  const std::int32_t top = chain[n - 1];
  int flag = 0;
  if (top == kept_[kIn]) return 0;
  if (top == kept_[kRt]) flag = 0;
  else if (top == kept_[kAt]) flag = 1;
  else if (top == kept_[kLb]) {
    if (n > 2) return 0;  // inside a library: its textures, pictures and materials stay with it
    flag = 1;
  } else {
    return 0;
  }
  // Emptied folders go with their last item.
  int k = 0;
  while (k + 1 < n && tree_.child_count(chain[k + 1]) == 1) ++k;
  if (list_flag) *list_flag = flag;
  // For the only picture in Rt.Tx, with Tx the only child of Rt, the loop climbs twice and the
  // result is Rt itself.
  return chain[k];
}

std::int32_t MatLibManager::EditableLibrary(std::int32_t index) {
  std::int32_t chain[MATLIB_MAX_ANCESTORS];
  const int n = GetAncestors(index, chain, MATLIB_MAX_ANCESTORS);
  // Only a direct child of Lb has a chain of exactly two entries ending there.
  return n == 2 && chain[1] == kept_[kLb] && (ItemAt(index)->FolderKind() & MT_KIND_LIBRARY) ? index : 0;
}

namespace {

// Returns 0 to stop the search at a match and 1 to go on.
int is_library_material(std::int32_t, void* payload, void* n) {
  const auto* item = static_cast<MT_ITEM*>(payload);
  return item->IsMaterial() && item->LibraryNumber() == *static_cast<std::int32_t*>(n) ? 0 : 1;
}

}  // namespace

// Material numbers may repeat between libraries; the first match in the walk below Lb wins.
std::int32_t MatLibManager::FindLibraryMaterial(std::int32_t n) {
  const std::int32_t lb = KeptFolder(kLb, false);
  if (!lb || n <= 0) return 0;
  const std::int32_t found = tree_.find_first(is_library_material, &n, true, lb);
  return found ? ItemAt(found)->look : 0;
}

std::int32_t MatLibManager::FindMaterialInLibrary(std::int32_t n, const char* library_folder) {
  const std::int32_t lb = KeptFolder(kLb, false);
  const std::int32_t library = lb ? FindChild(lb, library_folder) : 0;
  if (!library || n <= 0) return 0;
  const std::int32_t found = tree_.find_first(is_library_material, &n, true, library);
  return found ? ItemAt(found)->look : 0;
}

void MatLibManager::Removed(std::int32_t, void* payload, void*) {
  auto* item = static_cast<MT_ITEM*>(payload);
  item->Release();
  // The look may have passed to a newer item with the same path. Unbinding without this check
  // would cut that item off from its number.
  if (const LOOK_ENTRY* e = MatLibValidEntry(item->look); e && e->item == item) matlib_look_unbind(item->look);
  item->marker = 0;
  item->own_index = 0;
  item->look = 0;
  item->name = item->display_text = nullptr;
  item->tree_handle = nullptr;
  // The item was built in the tree's memory, so its destructor is called by hand and nothing is
  // freed here. It comes last, after all use of the fields.
  item->~MT_ITEM();
}

void MatLibManager::DeleteItem(std::int32_t index) {
  if (!IsValidItem(index)) return;
  tree_.remove(index, Removed, this);
  // The deleted branch may have held kept folders. DeletableRoot and TopFolderIs compare with
  // these indexes directly, so none may be left pointing at a removed item.
  for (int k = 0; k < kKeptCount; ++k)
    if (kept_[k] && !IsValidItem(kept_[k])) kept_[k] = 0;
}

int MatLibManager::DeleteRequested(std::int32_t index) {
  int flag = 0;
  const std::int32_t root = DeletableRoot(index, &flag);
  if (!root) return 0;
  DeleteItem(root);
  // Set only after the deletion, and only for branches that belong to the stored list.
  if (flag) list_changed = 1;
  return 1;
}

void MatLibManager::Clear() {
  std::int32_t i = 0;
  while (tree_.first_child(0, &i)) tree_.remove(i, Removed, this);
  std::fill(std::begin(kept_), std::end(kept_), 0);
  matlib_map_clear();
}

MatLibManager* matlib_manager() { return g_manager; }

void MatLibCreate() {
  MatLibDestroy();
  matlib_looks_reset();
  g_manager = new MatLibManager();
}

void MatLibDestroy() {
  // The manager goes first, because its destructor unbinds the items' looks through the table that
  // is emptied next.
  delete g_manager;
  g_manager = nullptr;
  matlib_looks_reset();
}

std::int32_t MatLibResolveLookId(std::int32_t n) {
  if (!g_manager) return 0;
  char library[300] = {};
  app_product_info(15, library);
  std::int32_t look = 0;
  if (*library) {
    // Builds the folder name the loader gives such a file: "Wood" becomes "Wood_iml", the item
    // name of "Wood.iml".
    std::string folder = std::string(library) + "_iml";
    MatLibDotsToUnderscores(folder.data());
    look = g_manager->FindMaterialInLibrary(n, folder.c_str());
  } else {
    look = g_manager->FindLibraryMaterial(n);
  }
  // A number that is not found comes back negated, so 7 gives -7 and the caller can still tell
  // which material was meant. Zero and negative numbers give 0.
  return look == 0 && n > 0 ? -n : look;
}

std::int32_t MatLibAddBuiltinFolder(std::int32_t parent, const char* name, const char* display_text) {
  return g_manager ? g_manager->AddInternalFolder(parent, name, display_text) : 0;
}

// The folder is a tree index as returned by MatLibAddBuiltinFolder, or 0 for In, while the result
// is a look number.
std::int32_t MatLibAddBuiltinMaterial(std::int32_t folder, const char* name, const char* display_text,
                                      const float values[17]) {
  return g_manager ? g_manager->AddInternalMaterial(folder, name, display_text, values) : 0;
}

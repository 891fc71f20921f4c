#include "materials/manager/scene_looks.h"

#include <string>

#include "core/files/bfs.h"
#include "core/scenefile/materials.h"
#include "geom/model/o_seams.h"
#include "materials/manager/looks.h"
#include "materials/manager/manager.h"

namespace {

constexpr std::uint8_t kLooksByName = 1, kLooksUnderRt = 2, kLooksFromLibrary = 3;
// A material's texture may be a material again only by a damaged file; the chain is cut there.
constexpr int kLooksChainLimit = 8;

// The entry's item when it lies under Rt (its data go with the scene), else null.
MT_ITEM* looks_item_in_rt(const LOOK_ENTRY* e) {
  MatLibManager* m = matlib_manager();
  if (!m || !e->item) return nullptr;
  const std::int32_t rt = m->KeptFolder(MatLibManager::kRt, false);
  std::int32_t chain[MATLIB_MAX_ANCESTORS];
  const int n = m->GetAncestors(e->item->own_index, chain, MATLIB_MAX_ANCESTORS);
  return rt != 0 && n > 1 && chain[n - 1] == rt ? e->item : nullptr;
}

// Kind 3's item name, "<library folder>_<item>": it must outlive entry_used
// until the writer has written the entry, which it does at once.
std::string g_library_path_name;

// The entry's item when it lies inside a loaded library and the manager keeps
// library items with the scene's data, else null.
MT_ITEM* looks_item_in_library(const LOOK_ENTRY* e) {
  MatLibManager* m = matlib_manager();
  if (!m || !m->store_library_items || !e->item || e->item->FolderKind() != 0) return nullptr;
  const std::int32_t folder = m->LibraryFolderOf(e->item->own_index);
  if (!folder) return nullptr;
  g_library_path_name = std::string(m->ItemAt(folder)->name) + "_" + e->item->name;
  return e->item;
}

int looks_entry_count(void*) { return matlib_look_count(); }

int looks_entry_used(void*, int index, MATERIAL_ENTRY_INFO* out) {
  const LOOK_ENTRY* e = MatLibValidEntry(index + 1);
  if (!e || e->save_number != -1) return 0;
  *out = MATERIAL_ENTRY_INFO{};
  MT_ITEM* own = looks_item_in_rt(e);
  MT_ITEM* library = own ? nullptr : looks_item_in_library(e);
  out->kind = own ? kLooksUnderRt : library ? kLooksFromLibrary : kLooksByName;
  out->has_item = e->item ? 1 : 0;
  out->is_picture = e->item && e->item->IsPicture() ? 1 : 0;
  out->name = e->name;
  out->path_name = own ? own->name : library ? g_library_path_name.c_str() : nullptr;
  out->title = own ? own->display_text : library ? library->display_text : nullptr;
  return 1;
}

void looks_entry_set_number(void*, int index, std::int32_t number) {
  if (LOOK_ENTRY* e = MatLibValidEntry(index + 1)) e->save_number = number;
}

int looks_item_write(void*, int index, BFS* stream) {
  const LOOK_ENTRY* e = MatLibValidEntry(index + 1);
  return e && e->item ? e->item->WriteStream(stream) : 0;
}

// A name only: its look, made without item when no library has it yet.
std::int32_t looks_find_by_name(void*, const char* name) { return MatLibRegisterLook(name, nullptr, nullptr, nullptr); }

std::int32_t looks_find_bound(void*, const char* name) {
  const std::int32_t look = MatLibFindLook(name);
  const LOOK_ENTRY* e = MatLibValidEntry(look);
  return e && e->item ? look : 0;
}

std::int32_t looks_find_item(void* manager, const char* key) { return looks_find_bound(manager, key); }

std::int32_t looks_create_item(void*, const char*, const char* path_name, const char* title, int is_picture,
                               BFS* stream, std::uint32_t length) {
  MatLibManager* m = matlib_manager();
  if (!m || !path_name || !*path_name) return 0;
  const std::uint32_t start = bfs_tell(stream);
  MT_PIC picture;
  MT_MAT material;
  MT_ITEM& item = is_picture ? static_cast<MT_ITEM&>(picture) : static_cast<MT_ITEM&>(material);
  // Read into the prototype first: a damaged entry leaves no item and no look.
  if (!item.ReadStream(stream) || bfs_tell(stream) > start + length) {
    item.Release();
    return 0;
  }
  // Data longer than this program reads are passed over.
  const std::uint32_t rest = start + length - bfs_tell(stream);
  if (rest && bfs_read(stream, nullptr, rest) != rest) {
    item.Release();
    return 0;
  }
  const std::int32_t parent = m->KeptFolder(is_picture ? MatLibManager::kRtTx : MatLibManager::kRt, true);
  const std::int32_t index = parent ? m->AddLookItem(item, parent, path_name, title && *title ? title : nullptr) : 0;
  if (!index) {
    item.Release();
    return 0;
  }
  return m->ItemAt(index)->look;
}

void looks_mark_used(void*, std::int32_t look) { MatLibMarkUsed(look); }

std::int32_t looks_id_to_number(std::int32_t look) { return MatLibSaveNumber(look); }

}  // namespace

void MatLibMarkUsed(std::int32_t look) {
  for (int depth = 0; depth < kLooksChainLimit; ++depth) {
    LOOK_ENTRY* e = MatLibValidEntry(look);
    if (!e || e->save_number != 0) return;
    e->save_number = -1;
    if (!e->item || !e->item->IsMaterial()) return;
    look = static_cast<const MT_MAT*>(e->item)->texture_look;
  }
}

void MatLibReleaseLook(std::int32_t look) {
  for (int depth = 0; depth < kLooksChainLimit; ++depth) {
    LOOK_ENTRY* e = MatLibValidEntry(look);
    if (!e || e->save_number != -1) return;
    e->save_number = 0;
    if (!e->item || !e->item->IsMaterial()) return;
    look = static_cast<const MT_MAT*>(e->item)->texture_look;
  }
}

std::int32_t MatLibSaveNumber(std::int32_t look) {
  const LOOK_ENTRY* e = MatLibValidEntry(look);
  return e && e->save_number > 0 ? e->save_number : 0;
}

std::int32_t MatLibLookOfSaveNumber(std::int32_t n) { return matlib_map_get(n); }

void matlib_scene_looks_install() {
  material_section_seam = MATERIAL_SECTION_SEAM{looks_entry_count,  looks_entry_used, looks_entry_set_number,
                                                looks_item_write,   looks_find_by_name, looks_find_item,
                                                looks_create_item,  looks_mark_used,  looks_find_bound};
  model_seams.mat_id_to_number = looks_id_to_number;
  model_seams.mat_number_to_id = MatLibLookOfSaveNumber;
  model_seams.mat_release = MatLibReleaseLook;
}

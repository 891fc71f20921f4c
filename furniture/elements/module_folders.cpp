/*
 * Finds the module's folders and loads models and contours from them, offering both to other
 * element code through the hooks of furn_elem_seams. module_folders_install fills the hooks.
 * Loaders ask the data folder hook first and use ModuleDataFolder while it is empty, whereas
 * FindProfileSectionFolder simply leaves out the profile folder when its hook is empty. Stored
 * names are Windows-1251 and are converted to UTF-8 for the file search.
 */
#include "furniture/elements/module_folders.h"

#include <cstdio>
#include <cstring>

#include "furniture/catalogue/memory/setting_texts.h"
#include "furniture/elements/item_params.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/section_files.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/blocks/block_insert.h"

namespace {

constexpr int kProfileText = 1;

// The catalogue item's section file (its text "S3").
int item_section_file(std::int32_t material, char name[256]) {
  // Emptied first, so each failing return leaves a valid empty string.
  name[0] = '\0';
  if (!furn_elem_seams.items.item_param) return 0;
  int kind = 0;
  double number = 0;
  std::string text;
  if (!furn_elem_seams.items.item_param(material, "S3", &kind, &number, &text) || kind != ITEM_PARAM_TEXT ||
      text.empty())
    return 0;
  // A text longer than 255 bytes is cut to leave room for the terminator.
  std::snprintf(name, 256, "%s", text.c_str());
  return 1;
}

std::string data_folder() {
  return furn_elem_seams.folders.data_folder ? furn_elem_seams.folders.data_folder() : ModuleDataFolder();
}

// A model file of the data folder: its one object, or its objects in a new group.
ENT_HEADER* data_model(const char* name) {
  if (!name || !*name) return nullptr;
  const auto path = plat::find_data_file(data_folder(), plat::cp1251_to_utf8(name));
  if (!path || path->size() > 255) return nullptr;
  ENT_LIST inserted;
  lst_init(&inserted);
  const std::string file = plat::utf8_to_cp1251(*path);
  if (block_insert_from_file(file.c_str(), 0, nullptr, 0, &inserted, 0, nullptr) != 3 || !inserted.first) {
    obj_destroy_list(&inserted);
    return nullptr;
  }
  if (inserted.count > 1) return obj_make_group(&inserted);
  ENT_HEADER* only = inserted.first;
  // The list is local, so the object must be unlinked from it before being handed out.
  lst_remove(&inserted, only);
  return only;
}

int data_contour(const char* name, CONTOUR* out) { return section_contour_in_folder(data_folder(), name, out); }

}  // namespace

std::string ModuleDataFolder() { return catmem_data_folder(); }

std::string ModuleProfileFolder() {
  std::string source;
  int mode = 0;
  // A source that is not found and an empty text both end at the default folder below.
  if (RdtLocateSource(&source, &mode)) {
    const std::string text = RdtReadClean(kProfileText, source, mode);
    if (!text.empty()) return plat::path_with_trailing_separator(catmem_native_path(text));
  }
  return ModuleDataFolder() + "Data/Profiles/";
}

std::string ModuleProtoFolder() { return ModuleDataFolder() + "Data/Proto/"; }

std::string FindProfileSectionFolder(const char* name) {
  if (!name || !*name) return std::string();
  const std::string stored = plat::cp1251_to_utf8(name);
  const std::string profiles =
      furn_elem_seams.folders.profile_folder ? furn_elem_seams.folders.profile_folder() : std::string();
  // The order sets the priority: a file present in both places gives the scene's folder. The
  // folder is returned, not the file's path.
  for (const std::string& folder : {section_folder(), profiles})
    if (!folder.empty() && plat::find_data_file(folder, stored)) return folder;
  return std::string();
}

void module_folders_install() {
  furn_elem_seams.folders.profile_folder = &ModuleProfileFolder;
  furn_elem_seams.folders.data_folder = &ModuleDataFolder;
  // The other four hooks are overwritten on each call; this one keeps a function set earlier, so
  // the order of installation matters.
  if (!furn_elem_seams.materials.section_file) furn_elem_seams.materials.section_file = &item_section_file;
  furn_elem_seams.files.load_model = &data_model;
  furn_elem_seams.files.load_contour = &data_contour;
}

// The manager's start and end: the built-in materials, the stored list of
// library files and linked pictures ("MatFilesCount", "MatFile<n>" under the
// program's registry key, or the furniture module's own list through hooks
// 44 and 45), the default library and the remembered folder of library files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/app/appsvc.h"
#include "core/app/hooks.h"
#include "core/text/ftype.h"
#include "frame/std_materials.h"
#include "materials/manager/manager.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace {

using MaterialFilesLoadFn = int (*)(void* manager);
using MaterialFilesStoreFn = int (*)(int count, void* list);

constexpr const char* kCountValue = "MatFilesCount";
constexpr const char* kFileValue = "MatFile";
constexpr const char* kDefaultValue = "DefTexvault";
constexpr const char* kStoreLibraryValue = "MatSaveLibData";

// Numbers start at 1, so the first value is "MatFile1".
std::string file_value_name(int n) { return kFileValue + std::to_string(n); }

// The first "*.iml" of the program folder (no regard to case), in name order
// so that the choice does not depend on the folder's listing order.
std::string first_library_in_program_folder() {
  // The error_code forms keep the filesystem calls from throwing: an unreadable folder gives an
  // empty result, a listing that breaks off gives the best name so far.
  std::error_code ec;
  std::string best;
  for (std::filesystem::directory_iterator it(plat::program_folder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The length test passes over a file named just ".iml".
    if (name.size() <= 4 || !plat::cp1251_equal_nocase(name.substr(name.size() - 4), ".iml")) continue;
    if (!it->is_regular_file(ec)) continue;
    if (best.empty() || name < best) best = name;
  }
  return best.empty() ? std::string() : plat::program_folder() + best;
}

// A picture inside a library gives no path of its own, so it is not listed beside its library.
int collect_file_path(std::int32_t, void* payload, void* list) {
  const auto* item = static_cast<MT_ITEM*>(payload);
  if (const char* path = item->FilePath(); path && *path) static_cast<std::vector<std::string>*>(list)->push_back(path);
  return 1;
}

}  // namespace

// The stored default wins only while it resolves and exists; otherwise the program folder is
// searched. The result is in Windows-1251. A null out merely asks whether there is a default.
int MatLibDefaultLibraryPath(std::string* out) {
  char stored[261] = {};
  reg_read_text(kDefaultValue, nullptr, stored, "");
  std::string full;
  if (*stored && path_resolve(stored, full) && plat::file_exists(plat::cp1251_to_utf8(full))) {
    if (out) *out = full;
    return 1;
  }
  const std::string found = first_library_in_program_folder();
  if (found.empty()) return 0;
  if (out) *out = plat::utf8_to_cp1251(found);
  return 1;
}

void MatLibManager::LoadFileList() {
  // Read ahead of the hook, so the setting holds even when the hook supplies the list.
  store_library_items = reg_read_int(kStoreLibraryValue, 0) != 0 ? 1 : 0;
  if (auto hook = hook_get<MaterialFilesLoadFn>(HOOK_MATERIAL_FILES_LOAD); hook && hook(this)) {
    list_changed = 0;
    return;
  }
  // The -1 tells a list never stored from a stored empty one. Only the former gets the default
  // library, so a user who removed every file does not find it back at the next start.
  long count = reg_read_int(kCountValue, -1);
  if (count < 0) {
    std::string library;
    if (MatLibDefaultLibraryPath(&library)) {
      reg_write_int(kCountValue, 1);
      reg_write_string(file_value_name(1).c_str(), library.c_str());
      count = 1;
    } else {
      reg_write_int(kCountValue, 0);
      count = 0;
    }
  }
  // An empty value is skipped, and a file that fails to load does not stop those after it; its
  // error text is dropped.
  for (long n = 1; n <= count; ++n) {
    char path[261] = {};
    reg_read_text(file_value_name(static_cast<int>(n)).c_str(), nullptr, path, "");
    if (!*path) continue;
    int error = 0;
    std::string error_text;
    LoadFile(path, nullptr, &error, &error_text);
  }
  // Loading the stored list is not a change to it. Clearing the flag also keeps a file that could
  // not be loaded this time in the registry until the list is really changed.
  list_changed = 0;
}

void MatLibManager::SaveFileList() {
  if (!list_changed) return;
  list_changed = 0;
  std::vector<std::string> paths;
  if (const std::int32_t lb = KeptFolder(kLb, false)) {
    std::int32_t i = 0;
    for (void* p = tree_.first_child(lb, &i); p; p = tree_.next(i, &i)) collect_file_path(i, p, &paths);
  }
  if (const std::int32_t at = KeptFolder(kAt, false)) tree_.find_first(collect_file_path, &paths, true, at);
  // These pointers lead into the strings of paths, which must stay unaltered until the hook
  // returns.
  std::vector<const char*> list;
  for (const std::string& p : paths) list.push_back(p.c_str());
  if (auto hook = hook_get<MaterialFilesStoreFn>(HOOK_MATERIAL_FILES_STORE);
      hook && hook(static_cast<int>(list.size()), list.data()))
    return;
  // The count limits what LoadFileList reads: when five files shrink to three, leftover values 4
  // and 5 are ignored.
  reg_write_int(kCountValue, static_cast<long>(paths.size()));
  for (std::size_t n = 0; n < paths.size(); ++n)
    reg_write_string(file_value_name(static_cast<int>(n + 1)).c_str(), paths[n].c_str());
}

// Does nothing without a manager, so the manager must exist before this is called.
void MatLibStartup() {
  if (!matlib_manager()) return;
  app_add_standard_materials();
  matlib_manager()->LoadFileList();
}

void MatLibSaveFileList() {
  if (matlib_manager()) matlib_manager()->SaveFileList();
}

std::int32_t MatLibLoadFile(const char* path, const char* display_text) {
  if (!matlib_manager()) return 0;
  int error = 0;
  std::string error_text;
  return matlib_manager()->LoadFile(path, display_text, &error, &error_text);
}

// The working folder is only a fallback and is not remembered, so the answer follows it until a
// folder is set.
std::string MatLibLastFolderGet() {
  if (matlib_manager() && !matlib_manager()->last_folder.empty()) return matlib_manager()->last_folder;
  std::error_code ec;
  const std::string here = std::filesystem::current_path(ec).string();
  return ec ? std::string() : plat::utf8_to_cp1251(plat::path_with_trailing_separator(here));
}

// Null or an empty text forgets the folder, which brings the fallback back.
void MatLibLastFolderSet(const char* folder) {
  if (matlib_manager()) matlib_manager()->last_folder = folder ? folder : "";
}

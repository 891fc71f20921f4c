#include "platform/libraries/dynlib.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <utility>

#include "platform/files/paths.h"

namespace plat {
namespace {

bool ends_with_nocase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  s.remove_prefix(s.size() - suffix.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

std::string last_dl_error(const std::string& fallback) {
  const char* e = dlerror();
  return e != nullptr ? std::string(e) : fallback;
}

// The file that the dynamic loader actually opened for a handle.
std::string loaded_file(void* handle, const std::string& fallback) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
      map->l_name[0] != '\0')
    return map->l_name;
  return fallback;
}

}  // namespace

// A name already ending in ".so" is a shared-object name and stays as it is;
// backslashes in the folder part become '/' (stored names are Windows paths).
std::string shared_object_name(std::string_view dll_name) {
  if (dll_name.empty()) return {};
  const std::size_t slash = dll_name.find_last_of("/\\");
  std::string folder(slash == std::string_view::npos ? std::string_view() : dll_name.substr(0, slash + 1));
  for (char& c : folder)
    if (c == '\\') c = '/';
  std::string_view file = slash == std::string_view::npos ? dll_name : dll_name.substr(slash + 1);

  if (file.size() > 3 && file.ends_with(".so")) return folder + std::string(file);
  if (ends_with_nocase(file, ".dll")) file.remove_suffix(4);
  return folder + "lib" + std::string(file) + ".so";
}

DynLib::DynLib(DynLib&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

DynLib& DynLib::operator=(DynLib&& other) noexcept {
  if (this != &other) {
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
  }
  return *this;
}

// A name with a folder part goes by that path, which must be absolute. A plain
// name is taken from the program folder when the file is there (its load error,
// if any, is the answer: falling back to another copy would hide it; a program
// folder that is not absolute is refused like any relative path), else from the
// system's search by plain name, which does not look in the current folder
// unless LD_LIBRARY_PATH names it.
DynLib DynLib::load(std::string_view name) {
  const std::string so = shared_object_name(name);
  if (so.empty()) {
    DynLib lib;
    lib.error_ = "empty library name";
    return lib;
  }
  if (so.find('/') != std::string::npos) return load_path(so);

  const std::string local = program_folder() + so;
  return file_exists(local) ? load_path(local) : open(so);
}

DynLib DynLib::load_path(const std::string& path) {
  if (path.empty() || path[0] != '/') {
    DynLib lib;
    lib.error_ = path + ": not an absolute path; libraries are never loaded relative to the current folder";
    return lib;
  }
  return open(path);
}

// A path or, without '/', a plain name for the system's search.
DynLib DynLib::open(const std::string& file) {
  DynLib lib;
  dlerror();
  lib.handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib.handle_ == nullptr)
    lib.error_ = last_dl_error(file + ": cannot be loaded");
  else
    lib.path_ = loaded_file(lib.handle_, file);
  return lib;
}

void* DynLib::symbol(const char* name) const {
  if (handle_ == nullptr || name == nullptr) return nullptr;
  return dlsym(handle_, name);
}

void* DynLib::own_symbol(const char* name) const {
  void* address = symbol(name);
  if (address == nullptr) return nullptr;
  link_map* self = nullptr;
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &self) != 0 || self == nullptr) return nullptr;
  Dl_info info{};
  link_map* owner = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 || owner == nullptr)
    return nullptr;
  return owner == self ? address : nullptr;
}

bool DynLib::version(DLLVERSIONINFO& info) const {
  static_assert(sizeof(DLLVERSIONINFO) == 20, "DLLVERSIONINFO crosses the library boundary");
  // Called as returning nothing: the result lives in a register this side ignores.
  const auto get_version = function<void (*)(DLLVERSIONINFO*)>("DllGetVersion");
  if (get_version == nullptr) return false;
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof(DLLVERSIONINFO);
  get_version(&info);
  return true;
}

void DynLib::close() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
}

}  // namespace plat

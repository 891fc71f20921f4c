// Shared libraries bound at run time by the Windows file names the program
// knows them by: "X.dll" is the shared object "libX.so" in the program folder.
#pragma once

#include <string>
#include <string_view>

#include "platform/types/wintypes.h"

namespace plat {

// "Dabrix.dll" -> "libDabrix.so"; the extension is matched without regard to
// case, a name without ".dll" just gets the prefix and ".so" ("Dabrix" ->
// "libDabrix.so"), a name already ending in ".so" stays as it is. A folder part
// is kept, with '\\' turned into '/'. An empty name stays empty.
// This is also the name that messages show.
std::string shared_object_name(std::string_view dll_name);

// A loaded shared object. Loading never unloads on destruction: nothing relies on
// a library actually going away, and exported pointers may outlive the handle.
class DynLib {
 public:
  DynLib() = default;
  DynLib(const DynLib&) = delete;
  DynLib& operator=(const DynLib&) = delete;
  DynLib(DynLib&& other) noexcept;
  DynLib& operator=(DynLib&& other) noexcept;
  ~DynLib() = default;

  // By a library name ("X.dll" or "libX.so"): the program folder first, then the
  // system's search by plain name; never relative to the current folder. When
  // the file is in the program folder but fails to load, that failure stands.
  // A name with a folder part is loaded by that path, which must be absolute.
  // On failure !loaded() and error() holds the reason.
  static DynLib load(std::string_view name);
  // By an absolute path only (a relative path is refused).
  static DynLib load_path(const std::string& path);

  bool loaded() const { return handle_ != nullptr; }
  explicit operator bool() const { return loaded(); }
  void* symbol(const char* name) const;             // null when missing or not loaded
  template <typename F> F function(const char* name) const { return reinterpret_cast<F>(symbol(name)); }
  // A symbol defined in the library itself: plain lookup also searches its
  // dependencies, which must never hand out a function of libc or another library.
  void* own_symbol(const char* name) const;
  template <typename F> F own_function(const char* name) const { return reinterpret_cast<F>(own_symbol(name)); }
  void* native_handle() const { return handle_; }
  const std::string& path() const { return path_; }  // the file actually loaded
  const std::string& error() const { return error_; }  // the loader's message after a failure

  // Calls the library's DllGetVersion export with a cleared record (size 20);
  // false when the export is missing. What it returns is not looked at: the
  // suite's libraries differ there (a result code, or the record's address),
  // and callers judge the version by the record's fields alone.
  bool version(DLLVERSIONINFO& info) const;

  // Releases the handle (dlclose). Only for libraries the program loads and drops
  // by design, such as the language library.
  void close();

 private:
  static DynLib open(const std::string& file);

  void* handle_ = nullptr;
  std::string path_;
  std::string error_;
};

}  // namespace plat

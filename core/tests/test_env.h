// Shared set-up of the core's tests: a private user folder and the language library.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/msg/txt.h"
#include "platform/paths.h"

namespace test_env {

// A fresh folder under the system's temporary folder, removed by the destructor.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag) {
    path_ = std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(getpid()) + "_" + std::to_string(++count_));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
  static inline int count_ = 0;
};

// Points the per-user state folder (journal and the like) at a folder of the test.
inline void use_state_folder(const TempFolder& folder) { setenv("XDG_STATE_HOME", folder.str().c_str(), 1); }

// The user folder of the program inside that state folder.
inline std::string user_folder(const TempFolder& folder) { return folder.str() + "Vorn/Ordel/"; }

// Loads the Russian language library built beside the program.
inline bool load_language() { return txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()) == 1; }

}  // namespace test_env

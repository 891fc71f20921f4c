// The build's and the sources' files a test program uses. Their paths are compiled
// in relative to the build folder and found from the running program (test
// programs live in <build>/tests), so that a clone in another folder compiles to
// the same objects and the compiler cache serves it (cmake: ordel_test_path).
#pragma once

#include <filesystem>
#include <string>

namespace ordel_test {

inline const std::filesystem::path& build_folder() {
  static const std::filesystem::path folder =
      std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
  return folder;
}

// `relative` as ordel_test_path gave it; a trailing '/' is kept.
inline std::string build_path(const char* relative) {
  return (build_folder() / relative).lexically_normal().string();
}

}  // namespace ordel_test

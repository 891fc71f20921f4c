// Contour sets keep their pieces in files made in $TMPDIR: the tests point it
// at a folder of their own for their lifetime and count the files left there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/temp_folder.h"

namespace cntr_test {

class SetFolder : public ordel_test::TempFolder {
 public:
  explicit SetFolder(const std::string& tag) : TempFolder(tag) {
    const char* old = std::getenv("TMPDIR");
    had_ = old != nullptr;
    saved_ = old ? old : "";
    setenv("TMPDIR", path().c_str(), 1);
  }
  ~SetFolder() {
    if (had_)
      setenv("TMPDIR", saved_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  // Set files (named j7…) in the folder.
  int set_files() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path()))
      n += entry.path().filename().string().rfind("j7", 0) == 0;
    return n;
  }

 private:
  std::string saved_;
  bool had_ = false;
};

}  // namespace cntr_test

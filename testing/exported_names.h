// The names a shared object exports, as `nm -D --defined-only` lists them.
#pragma once

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/run_program.h"

namespace ordel_test {

// Sorted; nullopt when nm cannot be run (the output says why in `why`).
inline std::optional<std::vector<std::string>> exported_names(const std::string& library, std::string* why = nullptr) {
  const ProgramRun nm = run_program("/usr/bin/nm", {"-D", "--defined-only", library});
  if (nm.status != 0) {
    if (why) *why = nm.output;
    return std::nullopt;
  }
  std::vector<std::string> names;
  std::istringstream lines(nm.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t blank = line.rfind(' ');
    if (blank != std::string::npos) names.push_back(line.substr(blank + 1));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ordel_test

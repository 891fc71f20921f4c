// TEMPORARY stand-in until the lead's paths.cpp is merged; deleted before the branch is handed over.
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"

namespace {
std::string g_override;
}

void plat::set_program_folder(const std::string& folder) { g_override = folder; }

std::string plat::program_folder() {
  std::string f = g_override;
  if (f.empty())
    if (const char* env = std::getenv("ORDEL_PROGRAM_DIR")) f = env;
  if (!f.empty()) {
    if (f.back() != '/') f += '/';
    return f;
  }
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string exe(buf, static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/') + 1);
}

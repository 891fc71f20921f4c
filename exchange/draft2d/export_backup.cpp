#include "exchange/draft2d/export_backup.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "ui/prompts/fileprompt.h"

namespace {

std::string g_backup;

// An entry at the path, a dangling link included.
bool entry_exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found && !ec;
}

}  // namespace

int export_backup_output(const char* path) {
  g_backup.clear();
  if (!path || !path[0]) return 1;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return 1;
  char backup[300];
  prompt_backup_name(path, backup);
  // A link at the backup name is removed, never followed.
  if (entry_exists(backup)) std::filesystem::remove(backup, ec);
  if (!ec) std::filesystem::rename(path, backup, ec);
  if (ec) {
    msg_show(5259, path, 0);
    return 0;
  }
  g_backup = backup;
  return 1;
}

void export_restore_output(const char* path) {
  if (g_backup.empty() || !path) return;
  std::error_code ec;
  if (std::filesystem::exists(g_backup, ec)) {
    std::filesystem::remove(path, ec);
    std::filesystem::rename(g_backup, path, ec);
  }
  g_backup.clear();
}

void export_forget_backup() { g_backup.clear(); }

const char* export_backup_name() { return g_backup.c_str(); }

int is_bitmap_export_format(int code) { return code == 7 || code == 305 || code == 306 || code == 307 ? 1 : 0; }

int export2d_picture_side(int pixels) { return std::clamp(pixels, 2, 5000); }

int export2d_border_width_check(const char* typed) {
  char* end = nullptr;
  errno = 0;
  const long v = typed ? std::strtol(typed, &end, 10) : 0;
  const bool whole = typed && end != typed && errno == 0;
  while (whole && end && (*end == ' ' || *end == '\t')) ++end;
  if (whole && end && *end == '\0' && v >= -50 && v <= 50) return 1;
  const std::string fields = txt_load(13980) ? txt_load(13980) : "";
  const std::size_t a = fields.find('~');
  const std::size_t b = a == std::string::npos ? a : fields.find('~', a + 1);
  msg_show(13001, a == std::string::npos ? fields.c_str() : fields.substr(a + 1, b - a - 1).c_str(), 0);
  return 0;
}

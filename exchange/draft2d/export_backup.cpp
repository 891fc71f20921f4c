/*
 * Serves one export at a time: the backup call remembers the name it renamed the output to, and
 * restore or forget ends the round by clearing g_backup, the state they share.
 */
#include "exchange/draft2d/export_backup.h"

#include <filesystem>
#include <string>
#include <system_error>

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
  // ec still holds a failed removal, so the rename is tried only after a clean one; either failure
  // leads to the message and 0.
  if (!ec) std::filesystem::rename(path, backup, ec);
  if (ec) {
    msg_show(5259, path, 0);
    return 0;
  }
  g_backup = backup;
  return 1;
}

void export_restore_output(const char* path) {
  // Without a remembered backup nothing is touched, not even a partial file.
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

// A connection's share mode on its database file, as Jet keeps it between
// programs: what the connection does with the file (reads, writes) and what it
// denies everyone else (reading, writing). Kept by open-file-description locks
// on four bytes far past the file's data and past the bytes SQLite locks, so
// connections of one process hold them apart as well.
#pragma once

#include <string>

namespace dbx {

struct ShareMode {
  bool read = true, write = true;
  bool deny_read = false, deny_write = false;
};

// The share mode of an ADO ConnectModeEnum value: adModeUnknown reads and
// writes and denies nothing, as Jet opens by default.
ShareMode share_mode_of(int ado_mode);

class ShareLock {
 public:
  ShareLock() = default;
  ShareLock(const ShareLock&) = delete;
  ShareLock& operator=(const ShareLock&) = delete;
  ShareLock(ShareLock&& other) noexcept;
  ShareLock& operator=(ShareLock&& other) noexcept;
  ~ShareLock() { release(); }

  enum class Result { kTaken, kInUse, kNoFile };
  // Takes the mode's share of the file (UTF-8 path). kInUse when a holder
  // elsewhere denies what the mode does, or does what the mode denies; both
  // of two that open at the same moment may be refused, never both let in.
  // A file system without these locks keeps no share modes (kTaken). Shares
  // hold between a process and the children it forks, either way.
  Result take(const std::string& path, const ShareMode& mode);
  void release() noexcept;

 private:
  int fd_ = -1;
  unsigned long long dev_ = 0, ino_ = 0;
  int opener_ = 0;  // the process that took the share: a child made by fork() holds none of it
};

}  // namespace dbx

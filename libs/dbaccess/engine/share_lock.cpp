#include "libs/dbaccess/engine/share_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

#include "dabrix/ado_enums.h"

namespace dbx {
namespace {

// One byte each: the holder reads, writes, denies reading, denies writing.
// Far past any data and past SQLite's own lock bytes (from 1 GiB on).
constexpr off_t kBase = 0x7000000000000000LL;
enum Marker : off_t { kReads, kWrites, kDeniesRead, kDeniesWrite, kMarkers };

// Closing any descriptor of a file drops every POSIX lock this process holds
// on it, SQLite's included. So a descriptor opened for share locks is never
// closed: when its connection ends it is unlocked and kept for the next
// connection to the same file. A child made by fork() inherits the
// descriptors, and with them the open file descriptions that the locks belong
// to: it takes none of its parent's and opens its own, and what it inherited
// it leaves alone.
struct Spare {
  unsigned long long dev, ino;
  int fd;
  pid_t opener;
};
std::mutex g_spares_mutex;
std::vector<Spare> g_spares;

int spare_for(unsigned long long dev, unsigned long long ino) {
  const std::lock_guard<std::mutex> guard(g_spares_mutex);
  const pid_t self = getpid();
  for (auto it = g_spares.begin(); it != g_spares.end(); ++it) {
    if (it->dev != dev || it->ino != ino || it->opener != self) continue;
    const int fd = it->fd;
    g_spares.erase(it);
    return fd;
  }
  return -1;
}

// Without memory for the list the descriptor stays open, unused.
void keep_spare(unsigned long long dev, unsigned long long ino, int fd) noexcept {
  const std::lock_guard<std::mutex> guard(g_spares_mutex);
  try {
    g_spares.push_back({dev, ino, fd, getpid()});
  } catch (...) {
  }
}

int set_lock(int fd, short type, off_t at, off_t length) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = kBase + at;
  l.l_len = length;
  int rc;
  while ((rc = fcntl(fd, F_OFD_SETLK, &l)) != 0 && errno == EINTR) {
  }
  return rc;
}

// Whether a holder other than this descriptor keeps the marker.
bool held_elsewhere(int fd, Marker m) {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = kBase + m;
  l.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

}  // namespace

ShareMode share_mode_of(int ado_mode) {
  using namespace ado;
  ShareMode m;
  const int access = ado_mode & adModeReadWrite;
  m.read = access == 0 || (access & adModeRead) != 0;
  m.write = access == 0 || (access & adModeWrite) != 0;
  m.deny_read = (ado_mode & adModeShareDenyRead) != 0;
  m.deny_write = (ado_mode & adModeShareDenyWrite) != 0;
  return m;
}

ShareLock::ShareLock(ShareLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), dev_(other.dev_), ino_(other.ino_), opener_(other.opener_) {}

ShareLock& ShareLock::operator=(ShareLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    dev_ = other.dev_;
    ino_ = other.ino_;
    opener_ = other.opener_;
  }
  return *this;
}

ShareLock::Result ShareLock::take(const std::string& path, const ShareMode& mode) {
  release();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Result::kNoFile;
  const auto dev = static_cast<unsigned long long>(st.st_dev), ino = static_cast<unsigned long long>(st.st_ino);
  int fd = spare_for(dev, ino);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result::kNoFile;
  opener_ = getpid();

  // The holder's own markers first, then the others' are looked at: of two
  // holders that open together, each sees the other's.
  const bool marks[kMarkers] = {mode.read, mode.write, mode.deny_read, mode.deny_write};
  for (int m = kReads; m < kMarkers; ++m) {
    if (!marks[m] || set_lock(fd, F_RDLCK, m, 1) == 0) continue;
    const bool unsupported = errno == EINVAL || errno == ENOLCK || errno == EOPNOTSUPP;
    set_lock(fd, F_UNLCK, 0, kMarkers);
    keep_spare(dev, ino, fd);
    return unsupported ? Result::kTaken : Result::kInUse;
  }
  const bool in_use = (mode.read && held_elsewhere(fd, kDeniesRead)) ||
                      (mode.write && held_elsewhere(fd, kDeniesWrite)) ||
                      (mode.deny_read && held_elsewhere(fd, kReads)) ||
                      (mode.deny_write && held_elsewhere(fd, kWrites));
  if (in_use) {
    set_lock(fd, F_UNLCK, 0, kMarkers);
    keep_spare(dev, ino, fd);
    return Result::kInUse;
  }
  fd_ = fd;
  dev_ = dev;
  ino_ = ino;
  return Result::kTaken;
}

void ShareLock::release() noexcept {
  if (fd_ < 0) return;
  // Inherited through fork(): the locks are the parent's.
  if (opener_ != getpid()) {
    fd_ = -1;
    return;
  }
  set_lock(fd_, F_UNLCK, 0, kMarkers);
  keep_spare(dev_, ino_, std::exchange(fd_, -1));
}

}  // namespace dbx

/*
 * Takes shared locks on a descriptor's own bytes first and only then probes the opposite bytes, so
 * of two racing opens at least one sees the other.
 */
#include "core/records/dbf/share.h"

#include <fcntl.h>

namespace {

constexpr off_t kLockBase = 0x7FFFFFFF00000000LL;
enum LockByte : int { kHoldRead = 0, kHoldWrite = 1, kDenyRead = 2, kDenyWrite = 3 };

struct flock lock_of(int which, short type, off_t length = 1) {
  // Zeroing also clears l_pid, which the F_OFD commands require to be 0.
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + which;
  fl.l_len = length;
  return fl;
}

// A read lock, so several opens can hold the same byte at once.
bool lock_byte(int fd, int which) {
  struct flock fl = lock_of(which, F_RDLCK);
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another open of the file holds the byte.
bool byte_held_by_other(int fd, int which) {
  // A write lock conflicts with another open's read lock, but not with locks of this same open.
  struct flock fl = lock_of(which, F_WRLCK);
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

}  // namespace

bool file_share_take(int fd, bool read, bool write, bool deny_read, bool deny_write) {
  if ((read && !lock_byte(fd, kHoldRead)) || (write && !lock_byte(fd, kHoldWrite)) ||
      (deny_read && !lock_byte(fd, kDenyRead)) || (deny_write && !lock_byte(fd, kDenyWrite)))
    return false;
  if (read && byte_held_by_other(fd, kDenyRead)) return false;
  if (write && byte_held_by_other(fd, kDenyWrite)) return false;
  if (deny_read && byte_held_by_other(fd, kHoldRead)) return false;
  if (deny_write && byte_held_by_other(fd, kHoldWrite)) return false;
  return true;
}

void file_share_drop(int fd) {
  struct flock fl = lock_of(kHoldRead, F_UNLCK, 4);
  fcntl(fd, F_OFD_SETLK, &fl);
}

/*
 * Pins how errno values turn into Win32 error codes, by a table for the plain conversion and by
 * failing system calls for the reader of the current errno.
 */
#include "platform/files/winerr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct ErrnoCase {
  int err;
  std::uint32_t win;
};

TEST(WinErr, Table) {
  // Several errno values may share one code, such as EMFILE and ENFILE; EAGAIN and EWOULDBLOCK are
  // the same number on Linux, so their rows must agree.
  const ErrnoCase cases[] = {
      {0, 0},
      {ENOENT, 2},
      {ENOTDIR, 3},
      {EMFILE, 4},
      {ENFILE, 4},
      {EACCES, 5},
      {EPERM, 5},
      {EISDIR, 5},
      {EBADF, 6},
      {ENOMEM, 8},
      {EXDEV, 17},
      {EROFS, 19},
      {EIO, 31},
      {ENXIO, 21},
      {EAGAIN, 33},
      {EWOULDBLOCK, 33},
      {EEXIST, 80},
      {EINVAL, 87},
      {EPIPE, 109},
      {ENOSPC, 112},
      {EDQUOT, 112},
      {ENOSYS, 120},
      {ENOTEMPTY, 145},
      {EBUSY, 170},
      {ENAMETOOLONG, 206},
      {ETIMEDOUT, 1460},
      {EOPNOTSUPP, 50},
      // Not in the table: a general failure.
      {ECHILD, 31},
      {EDOM, 31},
      {-1, 31},
      {100000, 31},
  };
  for (const ErrnoCase& c : cases)
    EXPECT_EQ(plat::win_error_from_errno(c.err), c.win) << "errno " << c.err;
}

TEST(WinErr, LastErrorReadsErrno) {
  ASSERT_EQ(::open("/nonexistent-folder-of-ordel/file", O_RDONLY), -1);
  EXPECT_EQ(plat::win_last_error(), plat::kErrorFileNotFound);  // ENOENT
  // No descriptor is ever -1, so this sets errno to EBADF without touching an open file.
  ASSERT_EQ(::close(-1), -1);
  EXPECT_EQ(plat::win_last_error(), plat::kErrorInvalidHandle);
  errno = 0;
  EXPECT_EQ(plat::win_last_error(), plat::kErrorSuccess);
}

}  // namespace

#include "platform/files/winerr.h"

#include <cerrno>

#include "platform/text/numfmt.h"

namespace plat {
namespace {

struct ErrnoMapping {
  int err;
  std::uint32_t win;
};

// The one table. Several errno values may share a Windows number; the first
// matching row wins (EWOULDBLOCK equals EAGAIN on Linux, so its row is inert there).
constexpr ErrnoMapping kErrnoTable[] = {
    {0, kErrorSuccess},
    // Also a missing folder on the way, which Windows reports as 3; a caller
    // that must tell the two apart looks at the folder.
    {ENOENT, kErrorFileNotFound},
    {ENOTDIR, kErrorPathNotFound},  // a path component is not a folder
    {EMFILE, kErrorTooManyOpenFiles},
    {ENFILE, kErrorTooManyOpenFiles},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    // Windows answers opening, writing or deleting a folder as if it were a
    // file with "access denied", not ERROR_DIRECTORY (267), which means "a
    // folder name was expected"; the program's file messages expect 5 there.
    {EISDIR, kErrorAccessDenied},
    {EBADF, kErrorInvalidHandle},
    {ENOMEM, kErrorNotEnoughMemory},
    {EXDEV, kErrorNotSameDevice},
    {EROFS, kErrorWriteProtect},
    {EIO, kErrorGenFailure},
    // A FIFO that nobody reads, opened for writing without waiting, or a
    // device whose hardware is not there.
    {ENXIO, kErrorNotReady},
    // A lock held by someone else (F_OFD_SETLK answers EAGAIN): the lock
    // violation that the program's lock retries wait out.
    {EAGAIN, kErrorLockViolation},
    {EWOULDBLOCK, kErrorLockViolation},
    {ENOSPC, kErrorDiskFull},
    {EDQUOT, kErrorDiskFull},  // to the user an exhausted quota is a full disk
    {EEXIST, kErrorFileExists},
    {EINVAL, kErrorInvalidParameter},
    {EPIPE, kErrorBrokenPipe},
    {ENAMETOOLONG, kErrorFilenameExcedRange},
    {ENOTEMPTY, kErrorDirNotEmpty},
    {EBUSY, kErrorBusy},
    {ETIMEDOUT, kErrorTimeout},
    {ENOSYS, kErrorCallNotImplemented},
    {EOPNOTSUPP, kErrorNotSupported},
};

}  // namespace

std::uint32_t win_error_from_errno(int err) {
  for (const ErrnoMapping& m : kErrnoTable)
    if (m.err == err) return m.win;
  return kErrorGenFailure;
}

std::uint32_t win_last_error() {
  return win_error_from_errno(errno);
}

std::string file_error_message(int err, const std::string& path) {
  switch (err) {
    case ENOENT: case ENOTDIR: return c_format("%s was not found.", path.c_str());
    case EACCES: case EPERM: return c_format("Access to %s was denied.", path.c_str());
    case EMFILE: case ENFILE: return c_format("Too many open files while accessing %s.", path.c_str());
    case EISDIR: return c_format("%s contains an invalid path.", path.c_str());
    default: return c_format("An unexpected error occurred while accessing %s.", path.c_str());
  }
}

}  // namespace plat

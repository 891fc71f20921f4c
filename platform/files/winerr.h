// Windows error numbers that the program's messages and codes use, and the one
// table that maps errno to them.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

enum WinError : std::uint32_t {
  kErrorSuccess = 0,
  kErrorInvalidFunction = 1,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorInvalidHandle = 6,
  kErrorNotEnoughMemory = 8,
  kErrorInvalidData = 13,
  kErrorOutOfMemory = 14,
  kErrorNotSameDevice = 17,
  kErrorWriteProtect = 19,
  kErrorNotReady = 21,
  kErrorSeek = 25,
  kErrorWriteFault = 29,
  kErrorReadFault = 30,
  kErrorGenFailure = 31,
  kErrorSharingViolation = 32,
  kErrorLockViolation = 33,
  kErrorSharingBufferExceeded = 36,
  kErrorHandleEof = 38,
  kErrorHandleDiskFull = 39,
  kErrorNotSupported = 50,
  kErrorFileExists = 80,
  kErrorCannotMake = 82,
  kErrorInvalidParameter = 87,
  kErrorBrokenPipe = 109,
  kErrorOpenFailed = 110,
  kErrorBufferOverflow = 111,
  kErrorDiskFull = 112,
  kErrorCallNotImplemented = 120,
  kErrorInsufficientBuffer = 122,
  kErrorInvalidName = 123,
  kErrorModNotFound = 126,
  kErrorProcNotFound = 127,
  kErrorDirNotEmpty = 145,
  kErrorBusy = 170,
  kErrorAlreadyExists = 183,
  kErrorFilenameExcedRange = 206,
  kErrorFileTooLarge = 223,
  kErrorDirectory = 267,
  kErrorNotALink = 4390,
  kErrorTimeout = 1460,
};

// The Windows error number for an errno value (0 gives kErrorSuccess);
// kErrorGenFailure for values the table does not know.
std::uint32_t win_error_from_errno(int err);

// The last OS error (errno) as a Windows error number.
std::uint32_t win_last_error();

// The standard message of a failed file operation on path, by its errno.
std::string file_error_message(int err, const std::string& path);

}  // namespace plat

// Failures of the archive engine and their cause numbers.
#include "libs/pack/ziperror.h"

#include <zlib.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "squeza/workzip.h"

namespace squeza {
namespace {

// Shared by every archive object of the process; one thread at a time.
std::int32_t g_last_cause = kZipCauseNone;

// The text belongs to the error object, so it is copied into the string before zip_error_fini
// releases it.
std::string describe(int zip_code, int system_code) {
  zip_error_t error;
  zip_error_init(&error);
  zip_error_set(&error, zip_code, system_code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Both cause_of and throw_zip_error consult this list, so a code added here changes its exception
// to std::system_error and its cause to none in one step.
bool is_file_error(int zip_code) {
  switch (zip_code) {
    case ZIP_ER_RENAME: case ZIP_ER_CLOSE: case ZIP_ER_SEEK: case ZIP_ER_READ:
    case ZIP_ER_WRITE: case ZIP_ER_NOENT: case ZIP_ER_OPEN: case ZIP_ER_TMPOPEN:
    case ZIP_ER_REMOVE: case ZIP_ER_RDONLY: case ZIP_ER_TELL:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Reading clears the value, so a second call without a new archive failure in between returns
// kZipCauseNone.
std::int32_t take_last_cause() {
  const std::int32_t cause = g_last_cause;
  g_last_cause = kZipCauseNone;
  return cause;
}

std::int32_t cause_of(int zip_code, int system_code) {
  // zlib's statuses in the order their cause numbers run.
  static constexpr int kZlibStatuses[] = {Z_STREAM_END, Z_NEED_DICT,  Z_ERRNO,     Z_STREAM_ERROR,
                                          Z_DATA_ERROR, Z_MEM_ERROR, Z_BUF_ERROR, Z_VERSION_ERROR};
  auto zlib_cause = [](int status) -> std::int32_t {
    // The position in the table is the offset: Z_DATA_ERROR sits at index 4 and gives
    // kZipCauseZlibFirst + 4. The bound must match the table's length, and reordering the table
    // renumbers the causes.
    for (std::int32_t i = 0; i < 8; ++i)
      if (kZlibStatuses[i] == status) return kZipCauseZlibFirst + i;
    return kZipCauseOther;
  };
  if (zip_code == ZIP_ER_MEMORY || is_file_error(zip_code)) return kZipCauseNone;
  switch (zip_code) {
    case ZIP_ER_CRC: return kZipCauseCrc;
    case ZIP_ER_COMPNOTSUPP: case ZIP_ER_ENCRNOTSUPP: return kZipCauseUnsupportedMethod;
    case ZIP_ER_WRONGPASSWD: return kZipCauseWrongPassword;
    case ZIP_ER_ZLIB: return zlib_cause(system_code);
    case ZIP_ER_COMPRESSED_DATA: return zlib_cause(Z_DATA_ERROR);  // libzip's name for zlib's
    default: return kZipCauseOther;
  }
}

void throw_zip_error(int zip_code, int system_code) {
  if (zip_code == ZIP_ER_MEMORY) throw std::bad_alloc();
  if (is_file_error(zip_code)) {
    zip_error_t error;
    zip_error_init(&error);
    zip_error_set(&error, zip_code, system_code);
    // The system code is an errno value only for codes of type ZIP_ET_SYS; for ZIP_ER_ZLIB, say,
    // it is a zlib status. A ZIP_ER_OPEN that carries 0 therefore falls through to EIO.
    const bool has_errno = zip_error_system_type(&error) == ZIP_ET_SYS && system_code != 0;
    zip_error_fini(&error);
    // libzip tells a missing file by its own code alone.
    const int err = has_errno ? system_code : zip_code == ZIP_ER_NOENT ? ENOENT : EIO;
    throw std::system_error(err, std::generic_category(), describe(zip_code, system_code));
  }
  // Only this path stores a cause. Memory and file errors have thrown above and leave an earlier,
  // untaken cause in place.
  throw_archive_failure(cause_of(zip_code, system_code), describe(zip_code, system_code).c_str());
}

void throw_zip_error(const zip_error_t* error) {
  throw_zip_error(zip_error_code_zip(error), zip_error_code_system(error));
}

void throw_archive_failure(std::int32_t cause, const char* what) {
  g_last_cause = cause;
  throw std::runtime_error(std::string("archive: ") + what);
}

}  // namespace squeza

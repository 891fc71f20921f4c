/*
 * Gives the program Windows-style file access on POSIX descriptors: opens with share modes, reads
 * and writes with a retry, and whole-file helpers built on these. Names arrive in Windows-1251 and
 * pass through file_native_name before a system call. Failures are kept as Windows error codes in
 * one shared variable, read through file_last_error. Descriptors from file_open_raw belong to the
 * caller and go back through file_close_raw. The end of the file turns file details and failures
 * into text for the user and answers material queries through a hook.
 */
#include "core/files/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/app_time.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/records/dbf/share.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace {

// Holds the code of the latest recorded failure. A success does not reset it, so it means
// something only right after a call that reported failure.
std::uint32_t g_last_error = 0;

// The share bits name what others may still do, while file_share_take is handed the opposite.
// FILE_SHARE_READ alone passes false for reading and true for writing; a share of 0 passes true
// for both.
bool take_share(int fd, bool read, bool write, std::uint32_t share) {
  return file_share_take(fd, read, write, !(share & FILE_SHARE_READ), !(share & FILE_SHARE_WRITE));
}

// Call it straight after the failed system call, before a close() that could change errno.
void fail_errno() { g_last_error = plat::win_last_error(); }

// These are the clashes with another holder that may pass in a moment; other errors are not tried
// again.
bool retryable(std::uint32_t error) {
  return error == plat::kErrorSharingViolation || error == plat::kErrorLockViolation ||
         error == plat::kErrorSharingBufferExceeded;
}

// The digits of n grouped by three with sep.
std::string grouped(std::uint64_t n, char sep) {
  // A separator goes in wherever the digits still to come are a multiple of three: 1234567 gets
  // one before index 1 (6 left) and index 4 (3 left), giving 1 234 567 with a blank. The i > 0
  // test keeps 123456 from starting with one.
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string file_native_name(const char* name) {
  return plat::path_to_native(plat::cp1251_to_utf8(name ? name : ""));
}

std::uint32_t file_last_error() { return g_last_error; }

void file_wait_ms(int ms) {
  // 1250 ms becomes 1 s and 250000000 ns. nanosleep() writes the time left back into ts, so after
  // a signal only the remainder is waited for.
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
void file_set_last_error(std::uint32_t error) { g_last_error = error; }

// Answers a descriptor, or FILE_INVALID with the shared error code set. FILE_MODE_RW alone opens
// or creates a file and keeps its contents; together with FILE_MODE_CREATE it empties it; mode 0
// only reads and never creates. The order matters: look at the name, open, look at the opened
// file, take the share, and only then truncate.
int file_open_raw(const char* name, std::uint32_t mode, std::int16_t, std::uint32_t share) {
  const std::string path = file_native_name(name);
  if (path.empty()) {
    g_last_error = plat::kErrorPathNotFound;
    return FILE_INVALID;
  }
  int flags = O_CLOEXEC;
  bool write = true;
  if (mode & FILE_MODE_CREATE) {
    write = (mode & FILE_MODE_RW) != 0;
    flags |= O_CREAT | O_TRUNC | (write ? O_RDWR : O_RDONLY);
  } else if (mode & FILE_MODE_RW) {
    flags |= O_CREAT | O_RDWR;
  } else {
    write = false;
    flags |= O_RDONLY | O_NONBLOCK | O_NOCTTY;
  }
  // Only a regular file is read: a stream takes its length at the open, so a
  // FIFO or a device would give nothing after waiting for a writer, maybe for
  // ever. They are refused as a folder is, looked at before they are opened.
  struct stat st;
  // If stat() itself fails nothing is decided here, and the open() below reports the cause.
  if (!write && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    g_last_error = plat::kErrorAccessDenied;
    return FILE_INVALID;
  }
  // A file written here is a table or a document written in parts: a link to
  // nothing (which would make a file where it points), a folder, a device or a
  // FIFO (whose open would wait for a reader) is refused before the open.
  if (flags & O_CREAT) {
    if (const int refusal = plat::write_target_refusal(path)) {
      g_last_error = plat::win_error_from_errno(refusal == ENODEV ? EACCES : refusal);
      // Set last, so a caller that reads errno, such as CDirObj::CreateFile, sees the exact
      // refusal. The Windows code above is coarser, as ENODEV is turned into access denied.
      errno = refusal;
      return FILE_INVALID;
    }
    flags |= O_NONBLOCK | O_NOCTTY;  // the name may have changed since: still nothing waits
  }
  // Truncation waits until the share check has passed: a clashing open must not
  // empty the file of the process that holds it.
  const bool truncate = flags & O_TRUNC;
  const int fd = open(path.c_str(), flags & ~O_TRUNC, 0644);
  if (fd < 0) {
    fail_errno();
    return FILE_INVALID;
  }
  // Asks the open descriptor, not the name, so a file swapped in between the first look and the
  // open is still caught.
  if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    close(fd);
    g_last_error = plat::kErrorAccessDenied;
    return FILE_INVALID;
  }
  // The flag was needed only so that the open could not hang; later reads and writes are to block
  // as usual.
  if (flags & O_NONBLOCK) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (!take_share(fd, true, write, share)) {
    close(fd);
    g_last_error = plat::kErrorSharingViolation;
    return FILE_INVALID;
  }
  // From here the share is held. A failed truncation gives up the descriptor too, and its error is
  // recorded before close() can alter errno.
  if (truncate && ftruncate(fd, 0) != 0) {
    fail_errno();
    close(fd);
    return FILE_INVALID;
  }
  return fd;
}

// Lets a caller test a target without opening it: 0 means go on, 1 means refused and the user has
// already been told.
int file_write_target_refused(const char* name) {
  const std::string path = file_native_name(name);
  const int refusal = plat::write_target_refusal(path);
  if (!refusal) return 0;
  file_say_not_written(name, refusal);
  return 1;
}

void file_say_not_written(const char* name, int err) {
  // The name is shown as the caller gave it, while the native form is passed beside it. The text
  // is composed in UTF-8 and converted back for msg_show.
  const std::string shown = plat::cp1251_to_utf8(name ? name : "");
  const std::string text = plat::write_failure_text(shown, file_native_name(name), err);
  msg_show(TXT_ID_BARE, plat::utf8_to_cp1251(text).c_str(), 0);
}

int file_close_raw(int handle) {
  // Closing a handle that was never opened counts as success, so clean-up code need not test for
  // it.
  if (handle == FILE_INVALID) return 1;
  if (close(handle) != 0) {
    fail_errno();
    return 0;
  }
  return 1;
}

namespace {

// One read or write at `offset`, or at the file's position when it is negative.
ssize_t io_read(int handle, void* buffer, std::size_t n, std::int64_t offset) {
  return offset < 0 ? read(handle, buffer, n) : pread(handle, buffer, n, static_cast<off_t>(offset));
}
ssize_t io_write(int handle, const void* buffer, std::size_t n, std::int64_t offset) {
  return offset < 0 ? write(handle, buffer, n) : pwrite(handle, buffer, n, static_cast<off_t>(offset));
}

// Answers the bytes read, which may be fewer than n; one successful read is not continued. A
// failure gives 0, just as the end of the file does. A sharing or lock clash gets one more try
// after 100 ms, while a read broken off by a signal is repeated at once.
std::int32_t read_with_retry(int handle, void* buffer, std::int32_t n, std::int64_t offset) {
  if (n <= 0) return 0;
  for (int attempt = 0;; ++attempt) {
    ssize_t got;
    do got = io_read(handle, buffer, static_cast<std::size_t>(n), offset);
    while (got < 0 && errno == EINTR);
    if (got >= 0) return static_cast<std::int32_t>(got);
    fail_errno();
    if (attempt > 0 || !retryable(g_last_error)) return 0;
    file_wait_ms(100);
  }
}

// Unlike the read, this goes on after a partial write until all n bytes are out or a write fails.
// A result below n means the data is incomplete.
std::int32_t write_with_retry(int handle, const void* buffer, std::int32_t n, std::int64_t offset) {
  if (n <= 0) return 0;
  for (int attempt = 0;; ++attempt) {
    const char* p = static_cast<const char*>(buffer);
    std::int32_t done = 0;
    while (done < n) {
      // A negative offset stays -1, as the file's own position moves along with each write.
      // Otherwise the place is worked out: offset 512 with 100 bytes done continues at 612.
      const ssize_t put = io_write(handle, p + done, static_cast<std::size_t>(n - done), offset < 0 ? -1 : offset + done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      done += static_cast<std::int32_t>(put);
    }
    if (done == n) return done;
    if (done == 0) fail_errno();
    // Once some bytes are out there is no second attempt, because the retry starts again from the
    // first byte and would write them twice at the file's position.
    if (done > 0 || attempt > 0 || !retryable(g_last_error)) return done;
    file_wait_ms(100);
  }
}

}  // namespace

std::int32_t file_read_raw(int handle, void* buffer, std::int32_t n) { return read_with_retry(handle, buffer, n, -1); }

std::int32_t file_write_raw(int handle, const void* buffer, std::int32_t n) {
  return write_with_retry(handle, buffer, n, -1);
}

std::int32_t file_read_at(int handle, void* buffer, std::int32_t n, std::int64_t offset) {
  return read_with_retry(handle, buffer, n, offset);
}

std::int32_t file_write_at(int handle, const void* buffer, std::int32_t n, std::int64_t offset) {
  return write_with_retry(handle, buffer, n, offset);
}

// Origin 1 counts from the current position, 2 goes to the end itself whatever the distance, and
// other values count from the start. Answers the new position, or -1.
std::int64_t file_seek_raw(int handle, std::int64_t distance, int origin) {
  off_t pos;
  if (origin == 1)
    pos = lseek(handle, static_cast<off_t>(distance), SEEK_CUR);
  else if (origin == 2)
    pos = lseek(handle, 0, SEEK_END);
  else
    pos = lseek(handle, static_cast<off_t>(distance), SEEK_SET);
  if (pos < 0) {
    fail_errno();
    return -1;
  }
  return pos;
}

// A failure answers 0, the same as an empty file; only the shared error code tells of it.
std::uint64_t file_size64(int handle) {
  struct stat st;
  if (fstat(handle, &st) != 0) {
    fail_errno();
    return 0;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

// Keeps the low 32 bits. Code that must notice larger files asks file_size64, as file_read_whole
// does.
std::uint32_t file_size(int handle) { return static_cast<std::uint32_t>(file_size64(handle)); }

// Answers -1 when the file cannot be opened for reading, so a missing file differs from an empty
// one, which gives 0.
std::int64_t file_size_of_name(const char* name) {
  const int fd = file_open_raw(name, 0, 0, FILE_SHARE_READ);
  if (fd == FILE_INVALID) return -1;
  const std::uint32_t size = file_size(fd);
  file_close_raw(fd);
  return size;
}

int file_find_folder(const char* path) {
  // Final slashes are dropped, but a lone "/" is kept, so the root can still be found.
  std::string native = file_native_name(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return !native.empty() && plat::folder_exists(native) ? 1 : 0;
}

// Answers 0 for success and 1 for failure, the reverse of CDirObj's operations. An empty name
// fails without touching the error code.
int file_delete(const char* name) {
  const std::string path = file_native_name(name);
  if (path.empty() || unlink(path.c_str()) != 0) {
    if (!path.empty()) fail_errno();
    return 1;
  }
  return 0;
}

// Also 0 for success. There is no copy across file systems here, so such a move fails, where
// CDirObj::MoveFile would go on.
int file_move(const char* old_name, const char* new_name) {
  const std::string from = file_native_name(old_name), to = file_native_name(new_name);
  if (from.empty() || to.empty()) return 1;
  // A move never replaces an existing file.
  struct stat st;
  // rename() would silently replace the target, hence this look first. lstat() also counts a link
  // that points nowhere as existing.
  if (lstat(to.c_str(), &st) == 0) {
    g_last_error = plat::kErrorAlreadyExists;
    return 1;
  }
  if (rename(from.c_str(), to.c_str()) != 0) {
    fail_errno();
    return 1;
  }
  return 0;
}

// Opened with no sharing, so other holders are kept out while it is written. Answers -1 if the
// file could not be opened, else the bytes written, which the caller must compare with n.
std::int32_t file_write_whole(const char* name, const void* data, std::int32_t n) {
  const int fd = file_open_raw(name, FILE_MODE_CREATE | FILE_MODE_RW, 0, 0);
  if (fd == FILE_INVALID) return -1;
  const std::int32_t written = file_write_raw(fd, data, n);
  file_close_raw(fd);
  return written;
}

// On success the caller owns *block, which comes from VMalloc and goes back through VFree. An
// empty file succeeds with 0 and a null block. Both outputs are cleared first and filled only
// after a full read, so a failure never hands out a partial block.
std::int32_t file_read_whole(const char* name, void** block, std::int32_t* size) {
  *block = nullptr;
  *size = 0;
  const int fd = file_open_raw(name, 0, 0, FILE_SHARE_READ);
  if (fd == FILE_INVALID) return -1;
  const std::uint64_t total = file_size64(fd);
  // The size must fit the signed 32-bit result, so 2147483647 bytes is the largest accepted.
  if (total > 0x7FFFFFFF) {
    g_last_error = plat::kErrorFileTooLarge;
    file_close_raw(fd);
    return -1;
  }
  const auto n = static_cast<std::int32_t>(total);
  if (n > 0) {
    void* data = VMalloc(n);
    const std::int32_t got = file_read_raw(fd, data, n);
    // A short read counts as a failure, for instance when the file shrank after its size was
    // taken.
    if (got != n) {
      VFree(data);
      file_close_raw(fd);
      return -1;
    }
    *block = data;
  }
  *size = n;
  file_close_raw(fd);
  return n;
}

// Both buffers must hold 64 bytes and are emptied first, so a failed open leaves two empty
// strings. If only the time conversion fails the answer is 0 with the size already filled in.
int file_info_text(const char* name, char* size_text, char* date_text) {
  size_text[0] = date_text[0] = '\0';
  const int fd = file_open_raw(name, 0, 0, FILE_SHARE_READ);
  if (fd == FILE_INVALID) return 0;
  struct stat st;
  const bool ok = fstat(fd, &st) == 0;
  file_close_raw(fd);
  if (!ok) return 0;
  // The first character of this text separates the digit groups; a blank is used when the text is
  // empty.
  const char* sep_text = txt_load(4161);
  const std::string size = grouped(static_cast<std::uint32_t>(st.st_size), sep_text[0] ? sep_text[0] : ' ');
  // The size and its unit, cut to the caller's 64 bytes.
  const std::string with_unit = size + txt_load(5309);
  // 63 characters at most, which leaves one byte for the terminating zero.
  const std::size_t n = std::min<std::size_t>(with_unit.size(), 63);
  std::memcpy(size_text, with_unit.data(), n);
  size_text[n] = '\0';
  std::tm local{};
  const std::time_t when = st.st_mtime;
  if (!localtime_r(&when, &local)) return 0;
  char date[32], time[32];
  // tm_mon counts from 0 and tm_year from 1900, so 0 and 100 become month 1 of 2000.
  date_format_digits(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, date);
  time_format_digits(local.tm_hour, local.tm_min, local.tm_sec, time);
  std::snprintf(date_text, 64, "%s %s", date, time);
  return 1;
}

// The application's own composer takes over when one is set; the texts below serve only without
// it. Codes from 200 up are file errors shifted by 200, so 203 is shown as file error 3. A null
// arg drops the colon, and a long one is cut to the buffer.
void file_report(int code, const char* arg) {
  if (app_seams.msg_compose_by_type) {
    app_seams.msg_compose_by_type(code, arg);
    return;
  }
  char text[300];
  if (code == 105)
    std::snprintf(text, sizeof text, "Неожиданный конец файла");
  else if (code >= 200)
    std::snprintf(text, sizeof text, "Ошибка файла %d%s%s", code - 200, arg ? ": " : "", arg ? arg : "");
  else
    std::snprintf(text, sizeof text, "Ошибка %d%s%s", code, arg ? ": " : "", arg ? arg : "");
  msg_show(TXT_ID_BARE, text, 0);
}

void matinfo(const MAT_VALUE args[3], MAT_VALUE* result) {
  *result = args[2];
  // The third argument is the default answer: it is already in result and stays there if the
  // argument types do not fit, no hook is set, or the hook finds nothing.
  if (args[0].type != MAT_VALUE_NUMBER || args[1].type != MAT_VALUE_TEXT || !app_seams.material_info_hook) return;
  // Goes in and comes back: it carries the second argument to the hook and is read afterwards as
  // the answer. Longer text is cut to 255 characters.
  char value[256];
  std::snprintf(value, sizeof value, "%s", args[1].text);
  int kind = 0;
  if (!app_seams.material_info_hook(static_cast<int>(args[0].number), value, &kind)) return;
  // Kinds 1 to 3 are turned into a number from the answer's text; other kinds are handed on as
  // text. The field not in use is cleared, so nothing of the default remains in it.
  if (kind >= 1 && kind <= 3) {
    result->type = MAT_VALUE_NUMBER;
    result->number = plat::c_atof(value);
    result->text[0] = '\0';
  } else {
    result->type = MAT_VALUE_TEXT;
    result->number = 0;
    std::snprintf(result->text, sizeof result->text, "%s", value);
  }
}

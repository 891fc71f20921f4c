/*
 * Writes texts as lines to the journal file in the user folder, opening and closing it for each
 * one. The shared jou_settings hold the on switch, the file name and the continue flag; a static
 * object fills them with defaults at program start. jou_append opens the native path and names the
 * other one in its failure message.
 */
#include "core/msg/jou.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/msg/txt.h"
#include "platform/text/codepage.h"

JOU_SETTINGS jou_settings;
std::int32_t jou_param_changes = 0;

namespace {

// Set while the journal reports its own failure: the box may be journalled
// too, and that attempt must not report again.
bool g_reporting = false;

struct DefaultSettings {
  DefaultSettings() { jou_settings_default(); }
} g_defaults;

bool write_all(int fd, const char* data, std::size_t size) {
  // write may take only part of the data or be interrupted by a signal, so the loop goes on with
  // what is left.
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int open_failed(const char* path) {
  if (!g_reporting) {
    g_reporting = true;
    msg_box_by_id(nullptr, plat::MB_OK | plat::MB_ICONWARNING, 4278, path);
    g_reporting = false;
  }
  return 0;
}

}  // namespace

void jou_settings_default() {
  std::memset(&jou_settings, 0, sizeof jou_settings);
  jou_settings.on = 1;
  jou_settings.keep = 0;
  jou_settings.mode_to_journal[3] = 1;
  std::strcpy(jou_settings.file_name, "j7w.jou");
  jou_settings.continue_flag = 0;
}

char* jou_path(char* out, int size) {
  std::snprintf(out, static_cast<std::size_t>(size), "%s%s", app_user_folder(), jou_settings.file_name);
  return out;
}

std::string jou_native_path() {
  return app_user_folder_native() + plat::cp1251_to_utf8(jou_settings.file_name);
}

int jou_append(const char* text, int append, int cont) {
  if (!jou_settings.on || g_reporting) return 0;
  char path[APP_PATH_SIZE + sizeof jou_settings.file_name];
  jou_path(path, sizeof path);
  const std::string native = jou_native_path();

  int fd;
  if (append && access(native.c_str(), F_OK) == 0) {
    // Opened for reading too, because the tail check below uses pread.
    fd = open(native.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return open_failed(path);
    off_t end = lseek(fd, 0, SEEK_END);
    if (jou_settings.continue_flag || cont) {
      // Step back over the last line's CR LF so the text continues that line.
      char tail[2];
      if (end >= 2 && pread(fd, tail, 2, end - 2) == 2 && tail[0] == '\r' && tail[1] == '\n')
        end = lseek(fd, -2, SEEK_END);
      // The flag serves one append only. In a file "abc\r\n" the position is now 3, so the next
      // write replaces the CR LF.
      jou_settings.continue_flag = 0;
      if (cont && !write_all(fd, " ", 1)) end = -1;
    }
    if (end < 0) {
      close(fd);
      return 0;
    }
  } else {
    fd = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return open_failed(path);
  }
  const bool ok = write_all(fd, text, std::strlen(text)) && write_all(fd, "\r\n", 2);
  // close stands first so that the file is closed even when a write failed.
  return (close(fd) == 0 && ok) ? 1 : 0;
}

/*
 * Answers whether a name is a file, may be accessed or can be created, asking the file system
 * afresh on each call. The existence and access tests share stat_file, which counts a folder as no
 * file. For an archive item, the archive itself must pass as a plain file before the item is
 * looked up.
 */
#include "core/files/filetest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/filelib/ziplib.h"
#include "core/files/fileio.h"

namespace {

bool stat_file(const char* name, struct stat* st) {
  const std::string path = file_native_name(name);
  return !path.empty() && stat(path.c_str(), st) == 0 && !S_ISDIR(st->st_mode);
}

}  // namespace

int file_exists(const char* name, int look_into_archives) {
  struct stat st;
  if (!name) return 0;
  const char* bar = look_into_archives ? std::strchr(name, '|') : nullptr;
  if (!bar) return stat_file(name, &st) ? 1 : 0;
  const std::string archive(name, static_cast<std::size_t>(bar - name));
  const FILE_NAME_RECORD record{archive.c_str()};
  return file_exists_of(&record, 0) && zip_item_exists(archive.c_str(), bar + 1) ? 1 : 0;
}

int file_access_check(const char* name, int mode) {
  struct stat st;
  if (!name || !stat_file(name, &st)) return -1;
  // The permission bits decide rather than access(), which would let root write a 0444 file.
  if (mode == 6 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return -1;
  return 0;
}

int file_can_create(const char* name, int replace) {
  const std::string path = file_native_name(name);
  if (path.empty()) return 0;
  if (replace && access(path.c_str(), F_OK) == 0 && file_delete(name) != 0) return 0;
  // O_EXCL fails on a name that is already there, so the unlink below only removes the file
  // created here.
  const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  close(fd);
  return unlink(path.c_str()) == 0 ? 1 : 0;
}

int file_exists_of(const FILE_NAME_RECORD* record, int flag) {
  return record && record->name ? file_exists(record->name, flag) : 0;
}

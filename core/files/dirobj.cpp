/*
 * Does whole-file and whole-folder work straight on the POSIX file calls, keeping paths in
 * Windows-1251 and converting them to UTF-8 only at each system call. The public operations clear
 * error_, pass their paths through Normalize and, on failure, end in Fail, which stores the text
 * and answers 0. They also call one another, and each inner call clears and sets the same error_,
 * so a caller that gets 0 from one simply returns 0 and keeps the inner text. Tree operations rest
 * on ListFolders, whose order puts parents before children: copying walks it forwards, removal
 * backwards.
 */
#include "core/files/dirobj.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "core/files/fileio.h"
#include "core/text/ftype.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace {

constexpr const char* kInternalError = "CDirObj internal error";

// Path checks, splitting and mask matching work on the Windows-1251 text, one byte to a letter;
// only the argument of a system call goes through here.
std::string native(const std::string& path) { return plat::cp1251_to_utf8(path); }

// lstat() judges the name itself, so a link to a folder answers false. Pass the path without a
// final '/', because with one the system follows the link before looking.
bool is_dir_nofollow(const std::string& native_path) {
  struct stat st;
  return lstat(native_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies one file; a symbolic link is copied as a link. 0, or the errno.
int copy_entry(const std::string& from, const std::string& to, bool link_as_link) {
  // lstat() sees a link even when its target is gone. When link_as_link is false a link falls
  // through to the open() below, which follows it, so the contents are copied under the new name.
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode) && link_as_link) {
    std::string target(PATH_MAX, '\0');
    // readlink() writes no terminating zero; the count it returns is the only length, hence the
    // resize.
    const ssize_t n = readlink(from.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    target.resize(static_cast<std::size_t>(n));
    // symlink() never replaces an existing name, so the old entry goes first. ENOENT only means
    // there was nothing to remove.
    if (::unlink(to.c_str()) != 0 && errno != ENOENT) return errno;
    return symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  // Only a regular file is copied: a FIFO would wait for a writer, a device
  // might never end.
  const int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat src, dst;
  if (fstat(in, &src) != 0 || !S_ISREG(src.st_mode)) {
    close(in);
    return EINVAL;
  }
  // Non-blocking mode served only to keep the open from waiting; the copy loop expects ordinary
  // blocking reads.
  fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK);
  // stat() follows links, so a target that is a link back to the source shows the same device and
  // inode and is caught below. This must be known before the open with O_TRUNC, which empties the
  // file at once.
  const bool target_known = stat(to.c_str(), &dst) == 0;
  // Copying a file onto itself would empty it.
  if (target_known && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
    close(in);
    return EINVAL;
  }
  // A device or FIFO at the target is no file to copy into, by the
  // platform's one writer's rules: refused before it is opened.
  if (target_known && !S_ISREG(dst.st_mode) && !S_ISDIR(dst.st_mode)) {
    close(in);
    return ENODEV;
  }
  // A link naming nothing is refused: no file appears where it points.
  if (!target_known && plat::write_target_refusal(to) == ENOENT) {
    close(in);
    return ENOENT;
  }
  // Without waiting, should a FIFO have taken the name since.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, src.st_mode & 07777);
  if (out < 0) {
    // Saved first, since close() may change errno.
    const int err = errno;
    close(in);
    return err;
  }
  fcntl(out, F_SETFL, fcntl(out, F_GETFL) & ~O_NONBLOCK);
  int err = 0;
  char buf[65536];
  for (;;) {
    const ssize_t got = read(in, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      err = errno;
      break;
    }
    if (got == 0) break;
    // write() may take only part of the block. With got at 65536 and a first write of 40000, the
    // next one starts at buf + 40000 with 25536 bytes left.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(out, buf + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        // A write that takes nothing without an error is told as a full disk; going on would loop
        // without end.
        err = put < 0 ? errno : ENOSPC;
        break;
      }
      done += put;
    }
    if (err) break;
  }
  close(in);
  // Some file systems report a failed write only at close, so its result counts too, unless an
  // earlier error is already held.
  if (close(out) != 0 && !err) err = errno;
  return err;
}

// rename(), or a copy and a delete across file systems. 0, or the errno.
int move_entry(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) == 0) return 0;
  // Only EXDEV, two different file systems, leads to the copy. The source is unlinked after the
  // copy has fully succeeded, so a failure leaves it in place.
  if (errno != EXDEV) return errno;
  if (const int err = copy_entry(from, to, true)) return err;
  return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

// Matches the whole name, not a part of it. A '*' tries the remaining mask at each later position,
// the end included, so it may stand for nothing: for "*b" and "ab", "b" fails against "ab", then
// matches at "b". A '?' needs one character, and letters compare in Windows-1251 lower case.
bool match_from(const unsigned char* m, const unsigned char* n) {
  for (; *m; ++m, ++n) {
    if (*m == '*') {
      while (m[1] == '*') ++m;
      // This loop leaves the function either way, so the single-character tests below never see a
      // '*'.
      for (const unsigned char* rest = n;; ++rest) {
        if (match_from(m + 1, rest)) return true;
        if (!*rest) return false;
      }
    }
    if (!*n) return false;
    if (*m != '?' && plat::cp1251_to_lower(*m) != plat::cp1251_to_lower(*n)) return false;
  }
  return *n == 0;
}

// Whether `inner` is `outer` or lies below it (both folder paths ending with '/').
bool within(const std::string& inner, const std::string& outer) {
  // The final '/' on both sides keeps whole names apart: "/a/bc/" does not begin with "/a/b/",
  // while "/a/b/c/" does.
  return inner.compare(0, outer.size(), outer) == 0;
}

// Resolves links so that two spellings of one folder can be compared. realpath() fails for a
// folder that does not exist yet, and then the path is compared as it was given.
std::string real_or_same(const std::string& native_path) {
  char buf[PATH_MAX];
  return realpath(native_path.c_str(), buf) ? std::string(buf) + "/" : native_path;
}

}  // namespace

// The "*.*" test must come before the general match, which would demand a dot and so miss a name
// such as "README". A null mask or name matches nothing.
bool dir_mask_match(const char* mask, const char* name) {
  if (!mask || !name) return false;
  if (std::strcmp(mask, "*.*") == 0) return true;
  return match_from(reinterpret_cast<const unsigned char*>(mask), reinterpret_cast<const unsigned char*>(name));
}

// Gives the one form the other methods build on: a folder ends with '/', a file does not. "/a/b/"
// asked for as a file becomes "/a/b", and "/" fails because no name is left. Wildcards and ':' are
// refused here, so masks must be passed separately from the path.
bool CDirObj::Normalize(const char* path, bool folder, std::string& out) {
  if (!path_resolve(path, out) || out.find_first_of(":*?") != std::string::npos) return false;
  if (folder) {
    if (out.back() != '/') out += '/';
  } else {
    if (out.back() == '/') out.pop_back();
    if (out.empty()) return false;
  }
  return true;
}

// Always answers 0, so an operation can store its text, show the box if there is an owner, and
// return in one statement.
int CDirObj::Fail(const std::string& text) {
  error_ = text;
  if (owner) plat::ui().message_box(owner, error_.c_str(), "DirObj Error", plat::MB_OK | plat::MB_ICONERROR);
  return 0;
}

// The error number is passed by value, so the conversions made here cannot disturb it. strerror()
// text is converted because error_ is kept in Windows-1251.
int CDirObj::FailSystem(int err, const std::string& what) {
  return Fail(plat::utf8_to_cp1251(std::strerror(err)) + " " + what);
}

int CDirObj::FailInternal() { return Fail(kInternalError); }

// A path that fails Normalize gives an empty string and leaves error_ as it was. "/a/b.txt" gives
// "b.txt" here and "/a/" from FolderOf.
std::string CDirObj::FileNameOf(const char* path) {
  std::string p;
  if (!Normalize(path, false, p)) return {};
  return p.substr(p.rfind('/') + 1);
}

std::string CDirObj::FolderOf(const char* path) {
  std::string p;
  if (!Normalize(path, false, p)) return {};
  return p.substr(0, p.rfind('/') + 1);
}

// A folder is refused by name before unlink(), whose own errno for folders differs between
// systems. A link to a folder passes the check, and only the link is removed.
int CDirObj::RemoveFile(const char* path) {
  error_.clear();
  std::string p;
  if (!Normalize(path, false, p)) return FailInternal();
  if (is_dir_nofollow(native(p))) return FailSystem(EISDIR, p);
  if (::unlink(native(p).c_str()) != 0) return FailSystem(errno, p);
  return 1;
}

// Tries a real read-only open, so a file that cannot be read, or that another holder does not
// share, also answers 0. In that case Error() stays empty, which tells it apart from a path that
// failed the checks.
int CDirObj::FileExist(const char* path) {
  error_.clear();
  std::string p;
  if (!Normalize(path, false, p)) return FailInternal();
  const int fd = file_open_raw(p.c_str(), 0, 0, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (fd == FILE_INVALID) return 0;
  file_close_raw(fd);
  return 1;
}

// Makes the missing folders above the file first. A file already there is emptied, since
// FILE_MODE_CREATE truncates once the share check has passed.
int CDirObj::CreateFile(const char* path) {
  error_.clear();
  std::string p;
  if (!Normalize(path, false, p)) return FailInternal();
  const std::string folder = p.substr(0, p.rfind('/') + 1);
  if (!CreateFolder(folder.c_str())) return 0;
  const int fd = file_open_raw(p.c_str(), FILE_MODE_CREATE | FILE_MODE_RW, 0, FILE_SHARE_READ | FILE_SHARE_WRITE);
  // file_open_raw can refuse a file without any system call having failed, so EACCES stands in
  // when errno is zero.
  if (fd == FILE_INVALID) return FailSystem(errno ? errno : EACCES, p);
  file_close_raw(fd);
  return 1;
}

int CDirObj::CopyFile(const char* source, const char* target_folder, const char* target_name) {
  error_.clear();
  std::string from, folder;
  if (!Normalize(source, false, from) || !Normalize(target_folder, true, folder)) return FailInternal();
  // Without a target name the copy keeps the source's own. The test below refuses separators, so a
  // given name cannot lead into another folder.
  std::string name = target_name && *target_name ? target_name : from.substr(from.rfind('/') + 1);
  if (name.find_first_of("/\\:*?") != std::string::npos) return FailInternal();
  struct stat st;
  if (stat(native(from).c_str(), &st) != 0 || S_ISDIR(st.st_mode))
    return FailSystem(S_ISDIR(st.st_mode) ? EISDIR : errno, from);
  if (!CreateFolder(folder.c_str())) return 0;
  const std::string to = folder + name;
  // With false a source link is followed and its contents are copied, unlike in CopyFlat, which
  // keeps links as links.
  if (const int err = copy_entry(native(from), native(to), false)) {
    // What lies at the target and keeps the copy out is told by name and cause.
    if (err == ENODEV) return Fail(plat::utf8_to_cp1251(plat::write_failure_text(native(to), native(to), err)));
    return FailSystem(err, from + " -> " + to);
  }
  return 1;
}

int CDirObj::RenameFile(const char* path, const char* new_name) {
  error_.clear();
  std::string from;
  if (!Normalize(path, false, from) || !new_name || !*new_name ||
      std::strpbrk(new_name, "/\\:*?") != nullptr)
    return FailInternal();
  // Only the last part changes: "/a/b.txt" with "c.txt" gives "/a/c.txt". As with rename(), a file
  // already bearing the new name is replaced; file_move refuses that case.
  const std::string to = from.substr(0, from.rfind('/') + 1) + new_name;
  if (is_dir_nofollow(native(from))) return FailSystem(EISDIR, from);
  if (const int err = move_entry(native(from), native(to))) return FailSystem(err, from + " -> " + to);
  return 1;
}

int CDirObj::MoveFile(const char* source, const char* target) {
  error_.clear();
  std::string from, to;
  if (!Normalize(source, false, from) || !Normalize(target, false, to)) return FailInternal();
  if (is_dir_nofollow(native(from))) return FailSystem(EISDIR, from);
  struct stat st;
  // Checked before CreateFolder, so a missing source does not leave new empty folders at the
  // target.
  if (lstat(native(from).c_str(), &st) != 0) return FailSystem(errno, from);
  if (!CreateFolder(to.substr(0, to.rfind('/') + 1).c_str())) return 0;
  if (const int err = move_entry(native(from), native(to))) return FailSystem(err, from + " -> " + to);
  return 1;
}

int CDirObj::FolderExist(const char* folder) {
  error_.clear();
  std::string p;
  if (!Normalize(folder, true, p)) return FailInternal();
  struct stat st;
  // stat() follows links, so a link to a folder counts. The folder must also be enterable by this
  // process; otherwise the answer is 0 with no error text.
  return stat(native(p).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(native(p).c_str(), X_OK) == 0 ? 1 : 0;
}

// Makes each level in turn, as mkdir() needs the parent to exist. For "/a/b/" the slashes at
// positions 2 and 4 give "/a" and "/a/b"; position 0 is the root and is skipped. Levels made
// before a failure stay.
int CDirObj::CreateFolder(const char* folder) {
  error_.clear();
  std::string p;
  if (!Normalize(folder, true, p)) return FailInternal();
  for (std::size_t pos = 1; pos < p.size(); ++pos) {
    if (p[pos] != '/') continue;
    const std::string level = native(p.substr(0, pos));
    if (mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) return FailSystem(errno, p);
  }
  // EEXIST above also comes back when a plain file holds the name, so the finished path is checked
  // to be a folder.
  struct stat st;
  if (stat(native(p).c_str(), &st) != 0) return FailSystem(errno, p);
  if (!S_ISDIR(st.st_mode)) return FailSystem(ENOTDIR, p);
  return 1;
}

// Appends the bare names in whatever order the system gives them; callers sort. On false errno
// still holds the cause from opendir(), and callers report it.
bool CDirObj::ListInto(const std::string& folder, std::vector<std::string>& out) {
  DIR* dir = opendir(native(folder).c_str());
  if (!dir) return false;
  while (const dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    out.push_back(plat::utf8_to_cp1251(e->d_name));
  }
  closedir(dir);
  return true;
}

// Adds to out without clearing it, and sorts only the new names. Nothing is added when the folder
// cannot be read. A link to a folder is listed as a file, which is how EmptyFolder comes to remove
// it.
int CDirObj::ListFiles(const char* mask, const char* folder, std::vector<std::string>& out, bool full) {
  error_.clear();
  std::string p;
  if (!Normalize(folder, true, p)) return FailInternal();
  const std::string m = mask && *mask ? mask : "*.*";
  std::vector<std::string> names;
  if (!ListInto(p, names)) return FailSystem(errno, p + m);
  std::vector<std::string> found;
  for (const std::string& name : names) {
    if (is_dir_nofollow(native(p + name)) || !dir_mask_match(m.c_str(), name.c_str())) continue;
    found.push_back(name);
  }
  std::sort(found.begin(), found.end());  // byte-wise
  for (const std::string& name : found) out.push_back(full ? p + name : name);
  return 1;
}

int CDirObj::ListFolders(const char* folder, std::vector<std::string>& out, bool relative) {
  error_.clear();
  std::string start;
  if (!Normalize(folder, true, start)) return FailInternal();
  // Entries the caller already had in out are left alone when the paths are shortened at the end.
  const std::size_t first = out.size();
  // Pre-order, depth first; a link to a folder is not a folder here.
  std::vector<std::string> stack{start};
  while (!stack.empty()) {
    const std::string current = stack.back();
    stack.pop_back();
    if (current != start) out.push_back(current);
    std::vector<std::string> names;
    if (!ListInto(current, names)) return FailSystem(errno, current);
    std::sort(names.begin(), names.end());
    // Pushed in reverse so that the smallest name is popped first. With sub-folders "a" and "b", b
    // is pushed, then a; a and everything below it come out before b.
    for (auto it = names.rbegin(); it != names.rend(); ++it)
      if (is_dir_nofollow(native(current + *it))) stack.push_back(current + *it + "/");
  }
  // With start "/x/", the entry "/x/a/b/" of 7 characters loses 3 in front and 1 at the end,
  // leaving "a/b".
  if (relative)
    for (std::size_t i = first; i < out.size(); ++i) out[i] = out[i].substr(start.size(), out[i].size() - start.size() - 1);
  return 1;
}

int CDirObj::FindFiles(const char* mask, const char* folder, std::vector<std::string>& out, bool relative,
                       bool recurse) {
  error_.clear();
  std::string start;
  if (!Normalize(folder, true, start)) return FailInternal();
  const std::size_t first = out.size();
  // The start folder's own files come first, then those of each sub-folder in ListFolders order.
  // That list leaves out the start folder, so no file appears twice.
  if (!ListFiles(mask, start.c_str(), out, true)) return 0;
  if (recurse) {
    std::vector<std::string> folders;
    if (!ListFolders(start.c_str(), folders, false)) return 0;
    for (const std::string& f : folders)
      if (!ListFiles(mask, f.c_str(), out, true)) return 0;
  }
  // All paths were built from the normalized start, so cutting its length is enough: "/x/a/f.txt"
  // under "/x/" becomes "a/f.txt".
  if (relative)
    for (std::size_t i = first; i < out.size(); ++i) out[i] = out[i].substr(start.size());
  return 1;
}

// Removes files and links in this folder only; real sub-folders stay. It stops at the first file
// that cannot be removed, with the earlier ones already gone.
int CDirObj::EmptyFolder(const char* folder, const char* mask) {
  error_.clear();
  std::string p;
  if (!Normalize(folder, true, p)) return FailInternal();
  std::vector<std::string> files;
  if (!ListFiles(mask, p.c_str(), files, false)) return 0;
  for (const std::string& name : files)
    if (::unlink(native(p + name).c_str()) != 0) return FailSystem(errno, p + name);
  return 1;
}

int CDirObj::RemoveFolder(const char* folder, int mode) {
  error_.clear();
  std::string p;
  if (!Normalize(folder, true, p)) return FailInternal();
  if (mode == 1) {
    std::vector<std::string> folders;
    if (!ListFolders(p.c_str(), folders, false)) return 0;
    // Walking the parents-first list backwards empties children before their parents: a, a/b, c is
    // removed as c, a/b, a. Each call uses mode 0, as its sub-folders are gone by then.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
      if (!RemoveFolder(it->c_str(), 0)) return 0;
  }
  // In mode 0 a sub-folder still inside makes the rmdir() below fail, after the files have been
  // removed.
  if (!EmptyFolder(p.c_str(), "*.*")) return 0;
  std::string dir = native(p);
  dir.pop_back();
  if (rmdir(dir.c_str()) != 0) return FailSystem(errno, p);
  return 1;
}

int CDirObj::RenameFolder(const char* folder, const char* new_name) {
  error_.clear();
  std::string from;
  if (!new_name || !*new_name || std::strpbrk(new_name, "/\\:*?") != nullptr || !Normalize(folder, true, from) ||
      from == "/")
    return FailInternal();
  // The final '/' must go before the name can be split: "/a/b/" becomes "/a/b", whose parent part
  // "/a/" takes the new name. The root has no name to change and is refused above.
  const std::string bare = from.substr(0, from.size() - 1);
  const std::string to = bare.substr(0, bare.rfind('/') + 1) + new_name;
  if (rename(native(bare).c_str(), native(to).c_str()) != 0) return FailSystem(errno, bare + " -> " + to);
  return 1;
}

// Both paths must already end with '/', since names are simply appended. The source is listed
// before the target is made, so an unreadable source creates no folder.
int CDirObj::CopyFlat(const std::string& source, const std::string& target) {
  std::vector<std::string> names;
  if (!ListFiles("*.*", source.c_str(), names, false)) return 0;
  if (!CreateFolder(target.c_str())) return 0;
  for (const std::string& name : names)
    if (const int err = copy_entry(native(source + name), native(target + name), true))
      return FailSystem(err, source + name + " -> " + target + name);
  return 1;
}

int CDirObj::CopyFolder(const char* source, const char* target, int mode) {
  error_.clear();
  std::string from, to;
  if (!Normalize(source, true, from) || !Normalize(target, true, to)) return FailInternal();
  // The final '/' is cut off so that lstat() sees a link as a link; a source that is only a link
  // to a folder is refused.
  if (!is_dir_nofollow(native(from).substr(0, native(from).size() - 1))) return FailSystem(ENOENT, from);
  // A copy into its own subtree would copy itself without end.
  if (within(to, from) || within(real_or_same(native(to)), real_or_same(native(from))))
    return FailSystem(EINVAL, from + " -> " + to);
  if (mode == 1) return CopyFlat(from, to);
  // ListFolders appends without clearing, so the source itself stays first and the top level is
  // handled like the others. The list is complete before the first folder is made.
  std::vector<std::string> folders{from};
  if (!ListFolders(from.c_str(), folders, false)) return 0;
  for (const std::string& f : folders) {
    // The source's prefix is swapped for the target's: from "/x/" to "/y/", "/x/a/" becomes
    // "/y/a/", and the source itself becomes "/y/".
    const std::string dest = to + f.substr(from.size());
    if (mode == 2 ? !CreateFolder(dest.c_str()) : !CopyFlat(f, dest)) return 0;
  }
  return 1;
}

int CDirObj::MoveFolder(const char* source, const char* target) {
  error_.clear();
  std::string from, to;
  if (!source || !*source || !target || !*target) return FailInternal();
  if (!Normalize(source, true, from) || !Normalize(target, true, to)) return FailInternal();
  // Paths that differ only in letter case count as the same folder and are refused.
  if (plat::cp1251_equal_nocase(from, to)) return FailSystem(EINVAL, from + " -> " + to);
  // The source goes only after the whole copy is there; a failed copy takes
  // away what it made, so one whole tree is left.
  // A target that was there before (or is a link) is not the copy's to take away.
  const std::string bare_target = native(to).substr(0, native(to).size() - 1);
  struct stat st;
  // lstat() also sees a link that points nowhere, so such a name counts as having been there.
  const bool target_was_there = lstat(bare_target.c_str(), &st) == 0;
  if (!CopyFolder(from.c_str(), to.c_str(), 0)) {
    // RemoveFolder clears error_ when it starts, so the reason for the failed copy is kept aside
    // and put back.
    const std::string copy_error = error_;
    if (!target_was_there && is_dir_nofollow(bare_target)) RemoveFolder(to.c_str(), 1);
    error_ = copy_error;
    return 0;
  }
  // If this removal fails the answer is 0, though the target already holds the full copy.
  return RemoveFolder(from.c_str(), 1);
}

// All names are gathered before the first deletion, so the walk never runs over a folder that is
// changing. If the listing fails nothing is deleted. A file that cannot be deleted is passed over
// and the rest still go.
int file_delete_tree_mask(const char* folder, const char* mask) {
  CDirObj dir;
  std::vector<std::string> files;
  if (!dir.FindFiles(mask, folder, files, false, true)) return 1;
  for (const std::string& f : files) file_delete(f.c_str());
  return 1;
}

/*
 * Builds and takes apart paths, finds the program's and the user's folders, looks files up
 * regardless of letter case, and reads and replaces whole files. Path functions accept both '/'
 * and '\\', since stored names may use either. A write first decides which name it really reaches,
 * following symbolic links if asked, and then goes through a temporary file and a rename. Failures
 * are reported through the return value, with errno set by the file functions for
 * write_failure_text to explain. The only shared state is the folder override, which has no lock.
 */
#include "platform/files/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"

namespace plat {
namespace {

// A local static is constructed on first use, so the override works even when other static objects
// ask for it during start-up.
std::string& folder_override() {
  static std::string folder;
  return folder;
}

// $VAR, else $HOME + fallback; the suite's folder "Vorn" and `sub` below it.
std::string xdg_folder(const char* var, const char* fallback, std::string_view sub) {
  std::string base;
  // Only an absolute value counts; a relative one would depend on the current folder and is
  // treated as unset.
  if (const char* v = std::getenv(var); v && *v == '/') {
    base = v;
  } else {
    const char* home = std::getenv("HOME");
    // With HOME=/home/u and the fallback /.config the result is /home/u/.config/Vorn/, followed by
    // `sub` when given.
    base = std::string(home && *home ? home : "/tmp") + fallback;
  }
  std::string folder = path_join(base, "Vorn");
  if (!sub.empty()) folder = path_join(folder, sub);
  folder = path_with_trailing_separator(folder);
  // The outcome is not reported: the path is returned even if the folder could not be made, and
  // the caller notices when using it.
  make_folders(folder);
  return folder;
}

std::size_t last_separator(std::string_view path) {
  const std::size_t a = path.rfind('/');
  const std::size_t b = path.rfind('\\');
  // npos is the largest value of its type, so a missing separator must be sorted out before the
  // two positions are compared.
  if (a == std::string_view::npos) return b;
  if (b == std::string_view::npos) return a;
  return a > b ? a : b;
}

}  // namespace

std::string program_file() {
  char buf[4096];
  // readlink adds no terminating zero, so the text is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string program_folder() {
  // An explicit override wins over the environment, and that over the executable's own folder. The
  // last is empty if the link to the executable cannot be read.
  if (!folder_override().empty()) return folder_override();
  if (const char* env = std::getenv("ORDEL_PROGRAM_DIR"); env && *env) return path_with_trailing_separator(env);
  return path_folder(program_file());
}

void set_program_folder(const std::string& folder) {
  // An empty folder clears the override. It needs its own case because adding a separator to an
  // empty text would give "/", the root.
  folder_override() = folder.empty() ? std::string() : path_with_trailing_separator(folder);
}

std::string user_config_folder(std::string_view sub) { return xdg_folder("XDG_CONFIG_HOME", "/.config", sub); }
std::string user_state_folder(std::string_view sub) { return xdg_folder("XDG_STATE_HOME", "/.local/state", sub); }

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

std::string path_to_native(std::string_view path) {
  // Drops a drive letter, so C:\data\x becomes /data/x, and C:x becomes the relative x.
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    path.remove_prefix(2);
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string path_join(std::string_view folder, std::string_view name) {
  // Without a folder the name comes back as it is, including any leading separator.
  if (folder.empty()) return std::string(name);
  std::string out(folder);
  // Exactly one separator joins the two: "a/" with "/b" gives a/b, so a name with a leading
  // separator still lands below the folder.
  if (!is_path_separator(out.back())) out += '/';
  while (!name.empty() && is_path_separator(name.front())) name.remove_prefix(1);
  out += name;
  return out;
}

std::string path_folder(std::string_view path) {
  const std::size_t cut = last_separator(path);
  // The separator stays with the folder, so path_folder followed by path_file_name gives the path
  // again. A bare name has an empty folder.
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

std::string_view path_file_name(std::string_view path) {
  const std::size_t cut = last_separator(path);
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view path_extension(std::string_view path) {
  // Only the last component is searched, so a dot in a folder name does not count: "a.b/c" has no
  // extension.
  const std::string_view name = path_file_name(path);
  const std::size_t dot = name.rfind('.');
  // The dot is part of the result: "x.tar.gz" gives ".gz". A name whose only dot comes first is
  // all extension.
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string path_without_extension(std::string_view path) {
  return std::string(path.substr(0, path.size() - path_extension(path).size()));
}

std::string path_with_trailing_separator(std::string_view folder) {
  std::string out(folder);
  if (out.empty() || !is_path_separator(out.back())) out += '/';
  return out;
}

bool file_exists(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a regular file counts as a file.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folder_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool make_folders(const std::string& path) {
  const std::string native = path_to_native(path);
  // Starts at 1 to step over the slash of an absolute path, then creates each prefix in turn: /a,
  // /a/b and so on.
  for (std::size_t pos = 1; pos <= native.size(); ++pos) {
    if (pos != native.size() && native[pos] != '/') continue;
    const std::string part = native.substr(0, pos);
    // EEXIST is also reported when a file has that name, which is why the last line checks for a
    // folder. An empty path creates nothing and returns false.
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return folder_exists(native);
}

std::optional<std::string> find_file_nocase(const std::string& folder, std::string_view name) {
  const std::string exact = path_join(folder, name);
  // The exact name is tried first, so it wins over spellings that differ in case and saves reading
  // the folder.
  if (file_exists(exact)) return exact;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  const std::string wanted(name);
  while (const dirent* e = readdir(dir)) {
    // If several entries differ only in case, the first one readdir delivers is taken, and that
    // order is not defined.
    if (strcasecmp(e->d_name, wanted.c_str()) == 0 && file_exists(path_join(folder, e->d_name))) {
      found = path_join(folder, e->d_name);
      break;
    }
  }
  closedir(dir);
  return found;
}

namespace {

// Decodes both texts to code points, so Cyrillic letters match across case as well as Latin ones.
bool equal_nocase_utf8(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (cp1251_lower_code_point(utf8_next(a, i)) != cp1251_lower_code_point(utf8_next(b, j))) return false;
  // Both must be used up, otherwise a name would equal any longer one that begins with it.
  return i == a.size() && j == b.size();
}

// The entry of the folder for one component: exact, else by letter case.
std::optional<std::string> find_entry(const std::string& folder, const std::string& name, bool last) {
  // Components on the way must be folders and the last one a regular file; an entry of the wrong
  // sort is passed over even if its name matches.
  const auto fits = [last](const std::string& path) { return last ? file_exists(path) : folder_exists(path); };
  const std::string exact = path_join(folder, name);
  if (fits(exact)) return exact;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* e = readdir(dir)) {
    if (equal_nocase_utf8(e->d_name, name) && fits(path_join(folder, e->d_name))) {
      found = path_join(folder, e->d_name);
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

std::optional<std::string> find_data_file(const std::string& folder, std::string_view stored) {
  // A stored name must be relative to the folder, so absolute ones are refused here and ones with
  // a drive letter below.
  if (stored.empty() || is_path_separator(stored.front())) return std::nullopt;
  if (stored.size() >= 2 && stored[1] == ':') return std::nullopt;
  // Begins with one empty part, and each separator opens another. "a//b" or a trailing separator
  // therefore leaves an empty part, which is refused along with "..".
  std::vector<std::string> parts(1);
  for (char c : stored) {
    if (is_path_separator(c)) parts.emplace_back();
    else parts.back() += c;
  }
  for (const std::string& part : parts)
    if (part.empty() || part == "..") return std::nullopt;
  std::string at = folder;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::optional<std::string> next = find_entry(at, parts[k], k + 1 == parts.size());
    if (!next) return std::nullopt;
    // Goes on with the spelling found on disk: a stored Data\X.TXT can resolve to data/x.txt below
    // the folder.
    at = *next;
  }
  return at;
}

namespace {

constexpr int kMaxLinks = 40;  // as the system follows them

// The folder of a native path, up to and including its last '/'.
std::string native_folder(const std::string& path) {
  // Only '/' counts here, since a backslash is an ordinary character in a name of this file
  // system.
  const std::size_t cut = path.rfind('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// What a write to the name reaches: the end of its chain of symbolic links (a
// relative link read from the link's folder), with its status in *st when it
// exists (st_mode 0 when it does not). Nothing, errno set, when a link cannot
// be read or the chain does not end (ELOOP).
std::optional<std::string> final_target(std::string path, struct stat* st) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    if (lstat(path.c_str(), st) != 0) {
      // Any failure of lstat, not just a missing name, is reported as a target that does not
      // exist.
      st->st_mode = 0;
      return path;
    }
    if (!S_ISLNK(st->st_mode)) return path;
    char to[4096];
    const ssize_t n = readlink(path.c_str(), to, sizeof to);
    if (n < 0) return std::nullopt;
    // A full buffer may mean that the link's text was cut off, so it is refused rather than
    // followed to a wrong name.
    if (static_cast<std::size_t>(n) == sizeof to) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    const std::string link(to, static_cast<std::size_t>(n));
    // From /d/a a link to "b" leads to /d/b, while a link to "/x/b" replaces the whole path.
    path = !link.empty() && link.front() == '/' ? link : native_folder(path) + link;
  }
  errno = ELOOP;
  return std::nullopt;
}

// Writes all of data; false with errno set. Tests fail it mid-way through the
// fault point "file.write".
bool write_all(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    if (fault_code("file.write") != S_OK) {
      errno = ENOSPC;
      return false;
    }
    const ssize_t n = write(fd, p, left);
    // Interrupted by a signal before anything was written, so the same piece is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 leaves errno alone; a code is set so that the caller never reports
      // a stale one.
      if (n == 0) errno = EIO;
      return false;
    }
    // write may take only part of the data; the loop goes on with the rest.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// A new file beside the path (made exclusively under a name nobody can
// foresee, with the mode of the regular file it replaces), renamed over it.
bool replace_by_rename(const std::string& path, std::string_view data, const struct stat* old) {
  const std::string name = path.substr(native_folder(path).size());
  // The temporary file sits in the same folder because rename does not work across file systems.
  std::string temp = native_folder(path) + "." + name + ".XXXXXX";
  // mkostemp replaces the X characters in temp itself, so temp holds the real name afterwards.
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp creates the file for its owner alone, so the permissions are set explicitly. fchmod
  // is not subject to the umask.
  fchmod(fd, old && S_ISREG(old->st_mode) ? (old->st_mode & 07777) : 0644);
  // The data is forced to disk before the rename, so that a crash does not leave the name pointing
  // at contents that were never stored.
  bool ok = write_all(fd, data) && fsync(fd) == 0;
  // Kept because close can change errno.
  const int saved = errno;
  ok = (close(fd) == 0) && ok;
  // rename swaps the name in one step: a reader opens either the whole old file or the whole new
  // one.
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
  const int err = ok ? errno : saved;
  // Every failure after the temporary file was made removes it again; errno is restored because
  // unlink may overwrite it.
  unlink(temp.c_str());
  errno = err;
  return false;
}

}  // namespace

bool write_file_atomic(const std::string& path, std::string_view data, WriteTarget target) {
  struct stat st {};
  if (target == WriteTarget::replace_name) {
    const bool known = lstat(path.c_str(), &st) == 0;
    // No link is followed: if the name is a symbolic link, the rename replaces the link itself and
    // its target stays untouched.
    return replace_by_rename(path, data, known ? &st : nullptr);
  }
  const std::optional<std::string> end = final_target(path, &st);
  if (!end) return false;
  // The chain ended at a missing name other than the one given, so the path is a dangling link. A
  // missing path itself is just a new file.
  if (st.st_mode == 0 && *end != path) {
    errno = ENOENT;
    return false;
  }
  // A folder, device, FIFO or socket is no file to write: refused before
  // anything is opened, so nothing waits and nothing goes into a device.
  if (st.st_mode != 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    return false;
  }
  // Writes at the end of the chain, so the links leading there remain in place.
  return replace_by_rename(*end, data, st.st_mode != 0 ? &st : nullptr);
}

// Makes the same checks in the same order as write_file_atomic does when it follows links, but
// writes nothing. The two must be changed together; 0 means only that none of these refusals
// applies.
int write_target_refusal(const std::string& path) {
  struct stat st {};
  const std::optional<std::string> end = final_target(path, &st);
  if (!end) return errno;
  if (st.st_mode == 0) return *end == path ? 0 : ENOENT;
  if (S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
}

std::string write_failure_text(const std::string& name, const std::string& path, int err) {
  // A u8 literal consists of char8_t, which std::string does not take, hence the cast to char.
  const auto text = [](const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); };
  struct stat st {};
  const bool is_link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  struct stat end {};
  // lstat above describes the name itself, stat here what it leads to; a link that is not reached
  // is dangling.
  const bool reached = stat(path.c_str(), &end) == 0;
  std::string cause;
  // The order matters: ENOENT from a dangling link has to be caught before the general ENOENT
  // further down, which blames a missing folder. What the path is now also counts, not just err.
  if (err == ENOENT && is_link && !reached) cause = text(u8"символьная ссылка ведёт к несуществующему файлу");
  else if (err == EISDIR || (reached && S_ISDIR(end.st_mode))) cause = text(u8"под этим именем папка");
  else if (err == ENXIO || (reached && S_ISFIFO(end.st_mode)))
    cause = text(u8"под этим именем канал (FIFO), а не файл");
  else if (err == ENODEV || (reached && (S_ISCHR(end.st_mode) || S_ISBLK(end.st_mode) || S_ISSOCK(end.st_mode))))
    cause = text(u8"под этим именем устройство, а не файл");
  else if (err == ENOSPC || err == EDQUOT) cause = text(u8"нет места на диске");
  else if (err == EACCES || err == EPERM) cause = text(u8"нет прав на запись");
  else if (err == EROFS) cause = text(u8"диск только для чтения");
  else if (err == ELOOP) cause = text(u8"цепочка символьных ссылок не кончается");
  else if (err == ENOENT || err == ENOTDIR) cause = text(u8"нет такой папки");
  else cause = std::strerror(err);
  return text(u8"Файл \u00ab") + name + text(u8"\u00bb не записан: ") + cause;
}

std::optional<std::string> read_file(const std::string& path, std::uint64_t limit, ReadFailure* why) {
  struct stat st;
  const auto fail = [why, &st](ReadFailure reason) -> std::optional<std::string> {
    // For these two reasons no system call has failed, so errno is set here. ReadFailure::system
    // keeps the errno of the call that failed.
    if (reason == ReadFailure::not_regular) errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (reason == ReadFailure::too_large) errno = EFBIG;
    if (why) *why = reason;
    return std::nullopt;
  };
  const auto fits = [](const struct stat& s, std::uint64_t most) {
    return !S_ISREG(s.st_mode) ? ReadFailure::not_regular
           : static_cast<std::uint64_t>(s.st_size) > most ? ReadFailure::too_large
                                                          : ReadFailure::none;
  };
  // Checked before opening, so a FIFO or device normally is not opened at all.
  if (stat(path.c_str(), &st) != 0) return fail(ReadFailure::system);
  if (const ReadFailure f = fits(st, limit); f != ReadFailure::none) return fail(f);
  // The name may have changed since stat. O_NONBLOCK keeps the open from waiting on a FIFO, and
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail(ReadFailure::system);
  const auto close_keeping_errno = [fd] {
    const int err = errno;
    close(fd);
    errno = err;
  };
  if (fstat(fd, &st) != 0) {
    close_keeping_errno();
    return fail(ReadFailure::system);
  }
  // Repeated on the opened file, because only fstat describes what will really be read.
  if (const ReadFailure f = fits(st, limit); f != ReadFailure::none) {
    // A plain close is enough, as fail sets errno itself for these reasons.
    close(fd);
    return fail(f);
  }
  std::string data;
  // Only saves reallocations; the loop reads to the end of the file, whatever size was reported.
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close_keeping_errno();
      return fail(ReadFailure::system);
    }
    if (n == 0) break;
    // Tested before appending, so data never exceeds the limit; a file of exactly that size is
    // accepted.
    if (data.size() + static_cast<std::size_t>(n) > limit) {  // grown since it was opened
      close(fd);
      return fail(ReadFailure::too_large);
    }
    data.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  if (why) *why = ReadFailure::none;
  return data;
}

}  // namespace plat

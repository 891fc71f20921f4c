// The installer's set-up file and the folders the updater derives from it.
// Texts are Windows-1251 (the file may be UTF-8 with a byte-order mark).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/settings/profile.h"

namespace afterset {

// The longest value the set-up file may hold.
constexpr std::size_t kMaxSetupValue = 255;

// One initialisation file. A relative name is taken in the program folder when
// asked; an empty one is the executable's name with ".ini".
class CIniFile {
 public:
  CIniFile(std::string_view name, bool relative_to_program);

  const std::string& path() const { return path_; }  // UTF-8
  const std::string& section() const { return section_; }  // the one read last

  // A value trimmed of blanks; `fallback` when missing.
  std::string ReadString(const char* section, const char* key, const char* fallback = "");
  // The number at the start of the value (the atoi rule): 0 when there is none,
  // `fallback` when the key is missing.
  int ReadInt(const char* section, const char* key, int fallback = 0);

  // The whole file checked before anything is done with it.
  plat::ProfileProblem Check() const { return plat::profile_check(path_, kMaxSetupValue); }
  // The message for a problem Check() found (Windows-1251), naming the file and line.
  std::string Describe(const plat::ProfileProblem& problem) const;

 private:
  std::string path_;
  std::string section_;
};

// The five folders every stage reads by index: 0 the Windows folder (empty
// here), 1 the root without its trailing separator, 2 with it, 3 the program
// folder, 4 the main database.
class PathList {
 public:
  enum : int { kWindows = 0, kRoot = 1, kRootSep = 2, kBin = 3, kMainDb = 4 };

  // From RootPath (trimmed); false, and the list empty, when it is empty. The
  // separator the updater adds is the root's own: its last '\' or '/', '\'
  // when it has none; a trailing one of either counts as the one to drop or add.
  bool Build(std::string_view root_path);
  void Clear();
  bool empty() const { return entries_[kRoot].empty(); }

  const std::string& operator[](int index) const { return entries_[static_cast<std::size_t>(index)]; }
  char separator() const { return sep_; }
  // The root with a relative path whose '\' are written as the root's separator:
  // Under("Base\\J7BaseV6.mdb").
  std::string Under(std::string_view relative) const;

 private:
  std::array<std::string, 5> entries_;
  char sep_ = '\\';
};

// "%WINDIR%" becomes entry 0, then "%TARGETDIR%" entry 1: case-sensitive, left
// to right, inserted text not searched again.
void ReplacePathMacros(std::string& text, const PathList& paths);

// Whether a database path names a file that can be read: not empty, no ':',
// '*' or '?' in its folder, name or extension (a drive letter aside), either
// separator, relative to the current folder.
class CDirObj {
 public:
  static bool FileExists(std::string_view path);
  // The path as this system opens it (UTF-8, '/'), found without regard to the
  // file name's letter case; empty when FileExists would fail.
  static std::string Locate(std::string_view path);
};

}  // namespace afterset

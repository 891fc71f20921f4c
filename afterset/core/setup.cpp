/*
 * Reads values from the set-up file, turns the root path into the folders the stages use, and
 * finds database files on disk. PathList::Build derives its later entries from the root, so the
 * root comes first; Under and ReplacePathMacros then read them and need a list that was built. The
 * derived paths stay in Windows-1251 until CDirObj::Locate converts them to UTF-8 for the file
 * system.
 */
#include "afterset/core/setup.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace afterset {

namespace {

std::string_view trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool has_drive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

CIniFile::CIniFile(std::string_view name, bool relative_to_program) {
  std::string file(name);
  if (file.empty()) file = std::string(plat::path_file_name(plat::program_file())) + ".ini";
  // A leading separator or a drive letter counts as absolute, so "C:set.ini" is not joined to the
  // program folder.
  const bool absolute = !file.empty() && (plat::is_path_separator(file[0]) || has_drive(file));
  path_ = relative_to_program && !absolute ? plat::path_join(plat::program_folder(), file) : file;
}

std::string CIniFile::ReadString(const char* section, const char* key, const char* fallback) {
  section_ = section;
  return std::string(trim(plat::profile_string(path_, section, key, fallback)));
}

int CIniFile::ReadInt(const char* section, const char* key, int fallback) {
  section_ = section;
  // A marker as the fallback tells a missing key from an empty value: with fallback 5, no key
  // gives 5 and "Key=" gives 0.
  static const char kMissing[] = "\x01";
  const std::string value = plat::profile_string(path_, section, key, kMissing);
  if (value == kMissing) return fallback;
  // The atoi rule, without its overflow.
  const long number = std::strtol(value.c_str(), nullptr, 10);
  // Where long is wider than int, "3000000000" gives INT_MAX instead of a wrapped number; "12abc"
  // gives 12.
  return number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
}

std::string CIniFile::Describe(const plat::ProfileProblem& problem) const {
  const std::string file = plat::utf8_to_cp1251(path_);
  switch (problem.fault) {
    case plat::ProfileFault::none: return {};
    case plat::ProfileFault::unreadable: return plat::c_format("Не удается прочитать файл установки %s", file.c_str());
    case plat::ProfileFault::stray_line:
      return plat::c_format("%s, строка %d: не секция, не запись \"имя=значение\" и не комментарий", file.c_str(),
                            problem.line);
    case plat::ProfileFault::open_section:
      return plat::c_format("%s, строка %d: в строке секции нет \"]\"", file.c_str(), problem.line);
    case plat::ProfileFault::long_value:
      return plat::c_format("%s, строка %d: значение длиннее %d символов", file.c_str(), problem.line,
                            static_cast<int>(kMaxSetupValue));
  }
  return {};
}

bool PathList::Build(std::string_view root_path) {
  Clear();
  const std::string_view root = trim(root_path);
  if (root.empty()) return false;
  const std::size_t last = root.find_last_of("\\/");
  // With "D:\App/" the last separator is '/', so the program folder becomes "D:\App/Bin/": the
  // root's own text is not rewritten.
  sep_ = last == std::string_view::npos ? '\\' : root[last];
  const bool trailing = plat::is_path_separator(root.back());
  entries_[kRoot] = std::string(trailing ? root.substr(0, root.size() - 1) : root);
  entries_[kRootSep] = trailing ? std::string(root) : std::string(root) + sep_;
  // Under needs kRootSep and sep_ set by now. Root "D:\App" gives "D:\App\Bin\" and then
  // "D:\App\Bin\R3xMain.mdb".
  entries_[kBin] = Under("Bin\\");
  entries_[kMainDb] = entries_[kBin] + "R3xMain.mdb";
  return true;
}

void PathList::Clear() {
  for (std::string& e : entries_) e.clear();
  sep_ = '\\';
}

std::string PathList::Under(std::string_view relative) const {
  std::string out = entries_[kRootSep];
  for (char c : relative) out += c == '\\' ? sep_ : c;
  return out;
}

void ReplacePathMacros(std::string& text, const PathList& paths) {
  const auto replace_all = [&text](std::string_view macro, const std::string& by) {
    for (std::size_t at = text.find(macro); at != std::string::npos; at = text.find(macro, at + by.size()))
      text.replace(at, macro.size(), by);
  };
  replace_all("%WINDIR%", paths[PathList::kWindows]);
  // The root goes in without its trailing separator, so "%TARGETDIR%\Data" becomes "D:\App\Data"
  // with a single one.
  replace_all("%TARGETDIR%", paths[PathList::kRoot]);
}

std::string CDirObj::Locate(std::string_view path) {
  if (path.empty()) return {};
  // The drive's own colon must not count in the search for forbidden characters.
  const std::string_view rest = has_drive(path) ? path.substr(2) : path;
  if (rest.find_first_of(":*?") != std::string_view::npos) return {};
  std::string native = plat::path_to_native(plat::cp1251_to_utf8(path));
  if (native.empty()) return {};
  // A relative name is made absolute so that the search by letter case below has a folder to look
  // in.
  if (native[0] != '/') native = (std::filesystem::current_path() / native).lexically_normal().string();
  // The exact name wins over one that differs in letter case.
  if (plat::file_exists(native)) return native;
  const std::optional<std::string> found =
      plat::find_file_nocase(plat::path_folder(native), plat::path_file_name(native));
  return found && plat::file_exists(*found) ? *found : std::string();
}

bool CDirObj::FileExists(std::string_view path) { return !Locate(path).empty(); }

}  // namespace afterset

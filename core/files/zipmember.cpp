/*
 * Lets the user pick a macro member of a ZIP archive, and reads such a member whole into memory.
 * Choosing joins archive and member into one '|' path, and reading takes a path of that form apart
 * again. Both go through open_archive, whose masks name the macro kinds. The outcome is a status,
 * which zip_member_message turns into a message number.
 */
#include "core/files/zipmember.h"

#include <cstring>
#include <vector>

#include "core/app/appsvc.h"
#include "core/filelib/ziplib.h"
#include "core/text/ftype.h"
#include "platform/ui/ui.h"

namespace {

constexpr std::size_t kPathMax = 259;
constexpr int kKindMacro = 3, kKindMacroObject = 44;

// The archive opened for the macro kinds; false when it cannot be.
bool open_archive(CZipFileLibVrt& lib, const std::string& path) {
  const std::string masks = std::string("*") + ftype_ext(kKindMacro) + ",*" + ftype_ext(kKindMacroObject);
  return lib.Open(path.c_str(), "", masks.c_str(), ZIP_MEMBER_SEPARATOR) == 1;
}

std::string file_part(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int zip_member_message(ZipMemberStatus status) {
  switch (status) {
    case ZipMemberStatus::ok:
    case ZipMemberStatus::cancelled: return 0;
    case ZipMemberStatus::read_error: return 5399;
    case ZipMemberStatus::too_large: return 13281;
    default: return 13007;
  }
}

bool zip_member_split(const char* path, std::string& archive, std::string& entry) {
  const char* bar = path ? std::strchr(path, ZIP_MEMBER_SEPARATOR) : nullptr;
  if (!bar || bar == path || !bar[1]) return false;
  // "/w/lib.zip|sub|m.mac" gives the archive "/w/lib.zip" and the entry "sub\m.mac".
  archive.assign(path, bar);
  entry = bar + 1;
  for (char& c : entry)
    if (c == ZIP_MEMBER_SEPARATOR) c = '\\';
  return true;
}

ZipMemberStatus zip_member_choose(const char* archive_path, std::string& joined) {
  const std::string archive = archive_path ? archive_path : "";
  if (archive.size() > kPathMax) return ZipMemberStatus::too_long;
  CZipFileLibVrt lib;
  if (!open_archive(lib, archive)) return ZipMemberStatus::no_archive;
  std::vector<std::string> names;
  lib.ListEntries(names);
  // The names are the vector's own strings, so the archive need not stay open while the user
  // decides.
  lib.Close();
  if (names.empty()) return ZipMemberStatus::no_member;

  plat::UiListDialog dialog;
  dialog.caption = file_part(archive);
  for (std::size_t i = 0; i < names.size(); ++i) dialog.items.push_back({names[i], static_cast<std::intptr_t>(i)});
  dialog.selected = 0;
  const int chosen = plat::ui().choose_list_item(nullptr, dialog);
  // The choice is used as an index into names; a result outside that range counts as cancelled.
  if (chosen < 0 || chosen >= static_cast<int>(names.size())) return ZipMemberStatus::cancelled;

  std::string member = names[static_cast<std::size_t>(chosen)];
  for (char& c : member)
    if (c == '\\' || c == '/') c = ZIP_MEMBER_SEPARATOR;
  const std::string path = archive + ZIP_MEMBER_SEPARATOR + member;
  // The length is tested before joined is assigned, so a refused path leaves the caller's string
  // as it was.
  if (path.size() > kPathMax) return ZipMemberStatus::too_long;
  joined = path;
  return ZipMemberStatus::ok;
}

ZipMemberStatus zip_member_read(const char* path, const char* password, std::uint32_t max_size, std::string& bytes) {
  bytes.clear();
  // A null path passes this test and is refused by zip_member_split just below, as no_member.
  if (path && std::strlen(path) > kPathMax) return ZipMemberStatus::too_long;
  std::string archive, entry;
  if (!zip_member_split(path, archive, entry)) return ZipMemberStatus::no_member;
  CZipFileLibVrt lib;
  if (!open_archive(lib, archive)) return ZipMemberStatus::no_archive;
  // Only the macro kinds, whatever the archive holds besides.
  const std::size_t slash = entry.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
  lib.SetArchivePassword(password ? password : "");
  if (!lib.MatchesMask(name.c_str()) || !lib.OpenEntry(entry.c_str())) {
    lib.Close();
    return ZipMemberStatus::no_member;
  }
  const std::int32_t length = lib.GetLength();
  // The sign is tested before the cast: -1 would turn into 4294967295, which a max_size of that
  // value would let through.
  if (length < 0 || static_cast<std::uint32_t>(length) > max_size) {
    lib.CloseItem();
    lib.Close();
    return ZipMemberStatus::too_large;
  }
  bytes.resize(static_cast<std::size_t>(length));
  std::int32_t got = 0;
  ZipMemberStatus status = ZipMemberStatus::ok;
  while (got < length) {
    // A read may give fewer bytes than asked for, so the loop goes on from got. A negative result
    // is a read error; 0 leaves the status ok, and the check after the loop makes it short_read.
    const std::int32_t n = lib.Read(bytes.data() + got, length - got);
    if (n < 0) status = ZipMemberStatus::read_error;
    if (n < 1) break;
    got += n;
  }
  if (status == ZipMemberStatus::ok && got < length) status = ZipMemberStatus::short_read;
  // The archive checks the member's CRC when the reading ends: bytes of a
  // wrong password that passed the cipher's one-byte check may fail only here.
  if (!lib.CloseItem() && status == ZipMemberStatus::ok) status = ZipMemberStatus::read_error;
  lib.Close();
  // Bytes read before a failure are dropped, so the caller gets either the whole member or an
  // empty string.
  if (status != ZipMemberStatus::ok) bytes.clear();
  return status;
}

std::string zip_member_default_password() {
  char text[260];
  reg_read_text("MacroArchivePassword", nullptr, text, "");
  return text;
}

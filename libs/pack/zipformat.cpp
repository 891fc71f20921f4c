// Entry names, DOS date and time, folder attributes, the empty archive file and
// the names that may be extracted.
#include "libs/pack/zipformat.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/text/codepage.h"

namespace squeza {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Low byte first, as ZIP fields are laid out: 0x1234 is appended as 34 12. Bits above the
// sixteenth are dropped.
void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}

}  // namespace

StoredName stored_name(std::string_view name) { return stored_name_utf8(plat::cp1251_to_utf8(name)); }

StoredName stored_name_utf8(std::string_view utf8) {
  std::string slashes(utf8);
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  StoredName out{plat::utf8_to_cp866(slashes), false};
  // Converting back shows whether a character was lost on the way to code page 866. The second
  // test catches 866 bytes that happen to form valid UTF-8, which unicode_name would otherwise
  // decode wrongly. Plain ASCII passes both and stays unflagged.
  if (plat::cp866_to_utf8(out.bytes) != slashes || reads_as_utf8(out)) out = {std::move(slashes), true};
  return out;
}

bool reads_as_utf8(const StoredName& stored) {
  if (stored.utf8) return true;
  bool beyond_ascii = false;
  for (std::size_t i = 0; i < stored.bytes.size();) {
    const std::size_t at = i;
    const char32_t cp = plat::utf8_next(stored.bytes, i);
    // A name may really contain U+FFFD, so that result counts as malformed only when the bytes at
    // its start are not the character's own encoding.
    if (cp == 0xFFFD && stored.bytes.compare(at, 3, "\xEF\xBF\xBD") != 0) return false;  // malformed
    beyond_ascii = beyond_ascii || cp >= 0x80;
  }
  return beyond_ascii;
}

std::string unicode_name(const StoredName& stored) {
  return reads_as_utf8(stored) ? stored.bytes : plat::cp866_to_utf8(stored.bytes);
}

ReportedName reported_name(std::string_view unicode) {
  ReportedName out{plat::utf8_to_cp1251(unicode), true};
  // Compared before the slashes are turned, since otherwise every name with a folder would count
  // as inexact.
  out.exact = plat::cp1251_to_utf8(out.text) == unicode;
  out.text = with_backslashes(out.text);
  return out;
}

// With n = 2, "a\b.txt" becomes "a\b~2.txt". A folder's closing backslash is set aside first and
// put back last, so "old.d\" becomes "old~2.d\".
std::string numbered_name(std::string_view reported, int n) {
  const bool folder = !reported.empty() && reported.back() == '\\';
  const std::string_view path = folder ? reported.substr(0, reported.size() - 1) : reported;
  const std::size_t part = path.find_last_of('\\') + 1;  // 0 without a folder
  std::size_t dot = path.find_last_of('.');
  // A dot in an earlier folder, or one that opens the last part, starts no extension: "a\.cfg" has
  // part and dot both 2 and becomes "a\.cfg~2".
  if (dot == std::string_view::npos || dot <= part) dot = path.size();
  std::string out(path.substr(0, dot));
  out += '~';
  out += std::to_string(n);
  out += path.substr(dot);
  if (folder) out += '\\';
  return out;
}

std::string with_backslashes(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::string stored_comment(std::string_view text) {
  std::string out(text);
  if (!out.empty()) plat::cp1251_to_866_buf(out.data(), out.data(), out.size());
  return out;
}

DosTime dos_time(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) return {0, 1 << 5 | 1};  // 1 January 1980
  // tm_year counts from 1900, so 207 is 2107. Later times become 23:59:58 on 31 December 2107, the
  // largest value the fields can hold.
  if (tm.tm_year > 207) return {23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31};
  // 5 March 2024, 14:30:11 gives time 14 << 11 | 30 << 5 | 5 = 29637 and date 44 << 9 | 3 << 5 | 5
  // = 22629; the odd second is lost.
  return {static_cast<std::uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2),
          static_cast<std::uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday)};
}

bool is_folder(std::uint8_t opsys, std::uint32_t attributes, std::string_view stored) {
  constexpr std::uint32_t kDosFolder = 0x10;
  constexpr std::uint8_t kUnix = 3;
  if (!stored.empty() && stored.back() == '/') return true;
  if (attributes & kDosFolder) return true;
  // The upper 16 bits hold a Unix mode only when the entry was made on Unix: 0x41ED0000 shifts
  // down to octal 040755, a directory.
  return opsys == kUnix && S_ISDIR(attributes >> 16);
}

std::string empty_archive(std::string_view comment) {
  // The length field has 16 bits, so a longer comment is cut to 65535 bytes to keep field and text
  // in agreement.
  const std::size_t length = std::min<std::size_t>(comment.size(), 0xFFFF);
  std::string out = "PK\x05\x06";
  for (int i = 0; i < 4; ++i) put16(out, 0);  // disk numbers and entry counts
  for (int i = 0; i < 4; ++i) put16(out, 0);  // directory size and offset, 32 bits each
  put16(out, static_cast<unsigned>(length));
  out.append(comment.substr(0, length));
  return out;
}

std::optional<std::vector<std::string>> extraction_parts(std::string_view name) {
  if (name.empty() || is_separator(name[0])) return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive, "C:" or "C:name"
  std::vector<std::string> parts;
  std::size_t start = 0;
  // A start equal to the size yields one last empty part after a closing separator, which is
  // dropped; "a//./b/" gives "a" and "b".
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !is_separator(name[end])) ++end;
    const std::string_view part = name.substr(start, end - start);
    // Refused wherever it stands, so even "a/../b", which would stay inside the folder, yields
    // nothing.
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

}  // namespace squeza

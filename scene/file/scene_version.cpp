/*
 * Reads the version mark and the table of type names. Two 10-byte marks are known: one is followed
 * by two decimal digits, the other by a 16-bit code, and both lead to one numeric code.
 * scene_code_adjusted then corrects that code by the header's version.
 */
#include "scene/file/scene_version.h"

#include <cstring>

#include "core/files/bfs.h"
#include "core/msg/kerr.h"
#include "geom/model/o_model.h"
#include "core/files/bfs_le.h"

namespace {

constexpr char kSverWindowsMark[] = "WINDOWS V1";
constexpr char kSverModelMark[] = "O_MODEL V1";
constexpr std::size_t kSverMarkBytes = sizeof kSverWindowsMark - 1;
static_assert(sizeof kSverModelMark - 1 == kSverMarkBytes);
constexpr int kSverWindowsBase = 13621;
constexpr int kSverWindowsLast = 17;
constexpr int kSverCountOneShort = 13626;
constexpr int kSverBadSection = 4;

}  // namespace

int scene_read_version(BFS* s, std::int32_t* code) {
  char mark[kSverMarkBytes];
  if (!bfs_read_exact(s, kSverMarkBytes, mark)) return 0;
  if (std::memcmp(mark, kSverWindowsMark, kSverMarkBytes) == 0) {
    char digits[2];
    if (!bfs_read_exact(s, 2, digits)) return 0;
    if (digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9') return 0;
    // The digits "05" give 13626; the highest accepted, "17", gives 13638.
    const int n = (digits[0] - '0') * 10 + (digits[1] - '0');
    if (n > kSverWindowsLast) return 0;
    *code = kSverWindowsBase + n;
    return 1;
  }
  if (std::memcmp(mark, kSverModelMark, kSverMarkBytes) != 0) return 0;
  std::uint16_t v = 0;
  if (!sf::get_u16(s, &v) || v < SCENE_CODE_OLDEST || v > SCENE_CODE_NEWEST) return 0;
  *code = v;
  return 1;
}

std::int32_t scene_read_version_checked(BFS* s) {
  std::int32_t code = 0;
  if (scene_read_version(s, &code)) return code;
  err_report_read_failure(kSverBadSection);
  return -1;
}

std::int32_t scene_code_adjusted(std::int32_t code, int header_version) {
  // With header version 172, 13630 becomes 13631 while 13625 stays as it is.
  return code >= kSverCountOneShort && header_version <= 172 ? code + 1 : code;
}

int scene_read_type_names(int skip, BFS* s, std::vector<std::int32_t>* map) {
  std::uint32_t count = 0;
  if (!sf::get_u32(s, &count) || count < 1 || count > SCENE_TYPE_NAMES_MAX) return 0;
  if (!skip && map) map->clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    char name[256];
    std::uint8_t length = 0;
    if (!bfs_read_string_len(s, name, &length) || length < 2) return 0;
    // Entry i holds the type found for the file's i-th name. When skipping, names are still read,
    // so the stream ends up past the table.
    if (!skip && map) map->push_back(omod_type_by_name(name));
  }
  return 1;
}

/*
 * Saves the parameter blocks marked for configuration files, loads them back, and swaps one
 * configuration for another. Saving and loading both build or refresh the block table first, then
 * handle header, block list and closing byte count in that same order. Loading writes straight
 * into the registered variables, so applying a file first saves the current values to a temporary
 * copy and loads that copy again if the new file is refused. The header reader and the block
 * search work on an open stream, and the search must start exactly where the header reader stops.
 */
#include "scene/params/config_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/files/bfs.h"
#include "core/files/fileio.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/text/ftype.h"
#include "platform/text/codepage.h"
#include "scene/file/scene_version.h"
#include "core/files/bfs_le.h"
#include "scene/info/scene_stamp.h"
#include "scene/params/param_blocks.h"

CONFIG_SEAMS config_seams{};

namespace {

constexpr char kConfigMark[] = "CONFIGVERSION";
// The terminating zero is left out, so 13 bytes go to the file, not 14.
constexpr std::uint32_t kConfigMarkBytes = sizeof kConfigMark - 1;
constexpr char kBodyVersion[] = "WINDOWS V117";
constexpr std::int32_t kCodeFirst = 13628;
constexpr std::int32_t kCodeLast = 13638;
constexpr int kConfigMask = 1;
constexpr int kRestoreFailed = 5326;

int write_config(BFS* s) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(PARAM_CONFIG_VERSION));
  if (!bfs_write(s, kConfigMarkBytes, kConfigMark) || !bfs_write(s, 2, digits) ||
      !bfs_write(s, sizeof kBodyVersion - 1, kBodyVersion) ||
      !sf::put_u32(s, static_cast<std::uint32_t>(prog_version_numbers[0])) ||
      !sf::put_u32(s, static_cast<std::uint32_t>(prog_version_numbers[1])) || !param_blocks_write(s, kConfigMask))
    return 0;
  // The position is taken before the field is written, so the count leaves out its own four bytes.
  // With a 35-byte header and an empty list of 2 bytes it stores 37 in a file of 41.
  return sf::put_u32(s, bfs_tell(s));
}

bool has_folder_part(const char* path) { return std::strpbrk(path, "/\\:") != nullptr; }

void copy_path(char* out, const std::string& path) { std::snprintf(out, APP_PATH_SIZE, "%s", path.c_str()); }

// A new empty file in the system's temporary folder; its program name, or "" when none could be made.
std::string make_temp_file() {
  const char* folder = std::getenv("TMPDIR");
  // mkstemp puts the real name over the six X's, so the string must be writable and is converted
  // only afterwards.
  std::string native = std::string(folder && *folder ? folder : "/tmp") + "/ordel_cfg_XXXXXX";
  const int fd = mkstemp(native.data());
  if (fd < 0) return {};
  close(fd);
  return plat::utf8_to_cp1251(native);
}

}  // namespace

int config_file_save(const char* path) {
  if (!param_blocks_build()) return 0;
  BFS s{};
  if (!bfs_open_replace(&s, path)) return 0;
  if (!write_config(&s)) {
    bfs_abandon(&s);
    return 0;
  }
  return bfs_close(&s);
}

int config_file_read_header(BFS* s, std::int32_t* config_version, std::int32_t* version1, std::int32_t* version2,
                            std::int32_t* version_code) {
  char mark[kConfigMarkBytes];
  char digits[2];
  if (!bfs_read_exact(s, kConfigMarkBytes, mark) || std::memcmp(mark, kConfigMark, kConfigMarkBytes) != 0 ||
      !bfs_read_exact(s, 2, digits))
    return 0;
  if (digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9') return 0;
  // The two bytes have no terminator, so they are converted by hand: "07" gives 0 * 10 + 7 = 7.
  const int version = (digits[0] - '0') * 10 + (digits[1] - '0');
  if (version < 1 || version > PARAM_CONFIG_VERSION) return 0;
  std::int32_t code = 0;
  if (!scene_read_version(s, &code) || code < kCodeFirst || code > kCodeLast) return 0;
  // The results are handed over only after the last read succeeds; on failure the caller's
  // variables keep their values.
  std::int32_t v1 = 0, v2 = 0;
  if (!sf::get_i32(s, &v1) || !sf::get_i32(s, &v2)) return 0;
  *config_version = version;
  *version1 = v1;
  *version2 = v2;
  *version_code = code;
  return 1;
}

int config_file_find_block(BFS* s, std::uint16_t id, std::uint16_t* length) {
  std::int16_t n = 0;
  if (!sf::get_i16(s, &n) || n < 0) return 0;
  for (int i = 0; i < n; ++i) {
    std::uint16_t at = 0, bytes = 0;
    if (!sf::get_u16(s, &at) || !sf::get_u16(s, &bytes)) return 0;
    if (at == id) {
      if (length) *length = bytes;
      return 1;
    }
    // A null buffer makes the read pass over the content. If an id occurs twice, the first one is
    // found.
    if (bytes && bfs_read(s, nullptr, bytes) != bytes) return 0;
  }
  return 0;
}

int config_file_load(const char* path) {
  if (!param_blocks_build()) return 0;
  BFS s{};
  if (!bfs_open(&s, path, 1)) return 0;
  const std::uint32_t size = s.length;
  std::int32_t version = 0, v1 = 0, v2 = 0, code = 0;
  std::uint32_t before = 0;
  // The order matters: program version number 1 is compared before any block is stored, so a
  // mismatch there changes nothing, while a wrong closing count shows up only after the blocks
  // have new values. The sum is made in 64 bits so that a huge count cannot wrap round to the
  // file's size.
  const int ok = config_file_read_header(&s, &version, &v1, &v2, &code) && v1 == prog_version_numbers[0] &&
                 param_blocks_read(&s, kConfigMask, version, v2) && sf::get_u32(&s, &before) &&
                 static_cast<std::uint64_t>(before) + 4 == size;
  bfs_close(&s);
  return ok;
}

int config_file_apply(const char* folder, char* path) {
  // Kept because path is overwritten below, while the folder lookup needs the name as the caller
  // gave it.
  const std::string given = path;
  char full[APP_PATH_SIZE];
  copy_path(full, path_full(given.c_str(), full) ? std::string(full) : given);
  copy_path(path, full);
  if (!file_exists(path, 0)) {
    if (!folder || !*folder || has_folder_part(given.c_str())) return CONFIG_NOT_FOUND;
    std::string joined = folder;
    if (joined.back() != '/' && joined.back() != '\\') joined += '/';
    joined += given;
    copy_path(path, path_full(joined.c_str(), full) ? std::string(full) : joined);
    if (!file_exists(path, 0)) return CONFIG_NOT_FOUND;
  }
  if (access(file_native_name(path).c_str(), R_OK) != 0) return CONFIG_NOT_READABLE;

  // The configuration in force, to go back to.
  const std::string saved = make_temp_file();
  if (saved.empty()) return CONFIG_LOAD_FAILED;
  // Must come before the load, which overwrites the variables. Without a complete copy the new
  // file is not tried at all.
  if (!config_file_save(saved.c_str())) {
    file_delete(saved.c_str());
    return CONFIG_LOAD_FAILED;
  }
  if (config_file_load(path)) {
    file_delete(saved.c_str());
    if (config_seams.interface_font_recreate) config_seams.interface_font_recreate();
    if (config_seams.panels_rebuild_all) config_seams.panels_rebuild_all();
    if (app_record) copy_path(app_record->config_path, path);
    return CONFIG_APPLIED;
  }
  // The program goes on with what it has, told so.
  if (!config_file_load(saved.c_str())) msg_show(kRestoreFailed, path, 0);
  file_delete(saved.c_str());
  return CONFIG_LOAD_FAILED;
}

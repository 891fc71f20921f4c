/*
 * Reads the start of a scene file in stream order: signature, access check, optional frame table,
 * then the two extent corners. The first step that fails ends the reading, and scene_read_header
 * shows one message for it. The table is kept in file-level state, so scene_header_frame_table has
 * to be called before the next header read replaces it.
 */
#include "core/files/scene_header.h"

#include <cstring>

#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"

namespace {

constexpr int kBadScene = 12576;
constexpr std::uint32_t kExtraBlock = SCENE_FRAME_TABLE_SIZE;

// The frame's table of the last header read: its count and bytes.
std::uint16_t g_table_count = 0;
std::uint8_t g_table[SCENE_FRAME_TABLE_SIZE] = {};

bool read_point(BFS* s, SCENE_EXTENT_POINT* p) {
  std::uint8_t bytes[24];
  if (!bfs_read_exact(s, sizeof bytes, bytes)) return false;
  double v[3];
  for (int i = 0; i < 3; ++i) {
    std::uint64_t bits = 0;
    // The doubles are stored low byte first; going from byte 7 down to byte 0 leaves byte 0 in the
    // lowest place.
    for (int b = 7; b >= 0; --b) bits = (bits << 8) | bytes[i * 8 + b];
    std::memcpy(&v[i], &bits, sizeof bits);
  }
  *p = {v[0], v[1], v[2]};
  return true;
}

bool read_header(BFS* s, SCENE_EXTENT_POINT* min, SCENE_EXTENT_POINT* max, void* info, std::uint8_t* version) {
  std::uint8_t block[34];
  if (!app_seams.scene_check_signature || !app_seams.scene_check_signature(s, info, version, block)) return false;
  if (!app_seams.scene_check_access || !app_seams.scene_check_access(block, 1)) return false;
  if (*version >= 172) {
    std::uint8_t field[2];
    if (!bfs_read_exact(s, 2, field)) return false;
    if ((field[0] | field[1]) != 0) {
      // It must be there whole; the scene loader decides whether it is taken.
      if (!bfs_read_exact(s, kExtraBlock, g_table)) return false;
      // The count is low byte first as well: bytes 2 and 1 give 2 | (1 << 8) = 258. While s->skip
      // is set the count stays 0, so the table is reported as absent.
      if (!s->skip) g_table_count = static_cast<std::uint16_t>(field[0] | (field[1] << 8));
    }
  }
  if (!read_point(s, min) || !read_point(s, max)) return false;
  if (max->x < min->x) {
    *min = {-100, -100, -100};
    *max = {100, 100, 100};
  }
  return true;
}

}  // namespace

int scene_read_header(BFS* stream, SCENE_EXTENT_POINT* min, SCENE_EXTENT_POINT* max, void* info,
                      std::uint8_t* version) {
  app_state.scene_error_code = 0;
  g_table_count = 0;
  std::uint8_t ver = 0;
  if (read_header(stream, min, max, info, version ? version : &ver)) return 1;
  msg_show(app_state.scene_error_code ? app_state.scene_error_code : kBadScene, nullptr, 0);
  return 0;
}

int scene_header_frame_table(std::uint8_t out[SCENE_FRAME_TABLE_SIZE]) {
  if (g_table_count) std::memcpy(out, g_table, sizeof g_table);
  return g_table_count;
}

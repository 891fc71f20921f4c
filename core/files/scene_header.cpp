#include "core/files/scene_header.h"

#include <cstring>

#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"

namespace {

constexpr int kBadScene = 12576;
constexpr std::uint32_t kExtraBlock = 324;

bool read_point(BFS* s, SCENE_EXTENT_POINT* p) {
  std::uint8_t bytes[24];
  if (!bfs_read_exact(s, sizeof bytes, bytes)) return false;
  double v[3];
  for (int i = 0; i < 3; ++i) {
    std::uint64_t bits = 0;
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
      // Passed over, but it must be there whole.
      const std::uint8_t skip = s->skip;
      s->skip = 1;
      const bool whole = bfs_read(s, nullptr, kExtraBlock) == kExtraBlock;
      s->skip = skip;
      if (!whole) return false;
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
  std::uint8_t ver = 0;
  if (read_header(stream, min, max, info, version ? version : &ver)) return 1;
  msg_show(app_state.scene_error_code ? app_state.scene_error_code : kBadScene, nullptr, 0);
  return 0;
}

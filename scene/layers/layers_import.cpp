// Finding the layer section in scene and configuration files.

#include "core/files/bfs.h"
#include "core/files/scene_header.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_version.h"
#include "scene/layers/layers_internal.h"
#include "scene/params/config_file.h"

namespace {

constexpr std::int32_t kCodeLayersInSceneBody = 13631;  // bodies carry the layer table from here on
constexpr std::uint16_t kConfigLayerBlock = 1010;

}  // namespace

// Reads forward through header, version and type names, in file order, since each read leaves the
// stream where the next one begins.
int layer_seek_scene_section(BFS* s) {
  SCENE_INFO* info = scene_info_new();
  if (!info) return 0;
  SCENE_EXTENT_POINT min{}, max{};
  std::uint8_t header_version = 0;
  const int header = scene_read_header(s, &min, &max, info, &header_version);
  // The record is only scratch space for the header reader, so it goes before any result is
  // tested.
  vfree_if_set(info);
  std::int32_t code = 0;
  if (!header || !scene_read_version(s, &code)) return 0;
  code = scene_code_adjusted(code, header_version);
  // Bodies from this code on hold type names ahead of the layers, which must be consumed first.
  if (code >= SCENE_CODE_TYPE_NAMES && !scene_read_type_names(1, s)) return 0;
  return code >= kCodeLayersInSceneBody;
}

int layer_seek_config_section(BFS* s) {
  std::int32_t version = 0, v1 = 0, v2 = 0, code = 0;
  // The block search runs only after the header was read.
  return config_file_read_header(s, &version, &v1, &v2, &code) && config_file_find_block(s, kConfigLayerBlock);
}

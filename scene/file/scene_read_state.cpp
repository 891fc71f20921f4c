// The reader state of the body being read and the mappings it keeps.
#include <algorithm>
#include <utility>

#include "core/files/bfs.h"
#include "core/files/fileio.h"
#include "core/msg/kerr.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "scene/file/scene_read.h"

namespace scene_read_state_detail {
// Keeps the state of the body being read: the lists that turn file numbers into program numbers,
// and the limit of the current record. Saving moves the state out and leaves a fresh one, so a
// nested load can run before the outer state is restored. The refusing functions show a message
// and return 0, which callers pass on as their own result.
constexpr int kEndOfFile = 105;
}  // namespace scene_read_state_detail

void scene_reader_state_save(SCENE_READER_STATE* saved) {
  *saved = std::move(scene_file_state.scene_reader);
  scene_file_state.scene_reader = SCENE_READER_STATE{};
}

void scene_reader_state_restore(SCENE_READER_STATE* saved) {
  scene_file_state.scene_reader = std::move(*saved);
  *saved = SCENE_READER_STATE{};
}

// File numbers count from 1; 0 and unknown numbers give 0, meaning no item.
std::uint32_t scene_map_shared(std::uint32_t file_number) {
  const auto& m = scene_file_state.scene_reader.shared;
  return file_number >= 1 && file_number <= m.size() ? m[file_number - 1] : 0;
}

// Running out of memory becomes a 0 result, not an exception.
int scene_shared_append(std::uint32_t program_number) {
  try {
    scene_file_state.scene_reader.shared.push_back(program_number);
  } catch (...) {
    return 0;
  }
  return 1;
}

std::int32_t scene_map_type(std::int32_t file_type) {
  const auto& m = scene_file_state.scene_reader.types;
  return file_type >= 0 && static_cast<std::size_t>(file_type) < m.size() ? m[static_cast<std::size_t>(file_type)]
                                                                         : -1;
}

// 255 passes unchanged, as does every layer when no table was read; a layer beyond the table falls
// to 0.
std::uint8_t scene_map_layer(std::uint8_t file_layer) {
  if (file_layer == 255 || scene_file_state.scene_reader.layers.empty()) return file_layer;
  return file_layer < scene_file_state.scene_reader.layers.size() ? scene_file_state.scene_reader.layers[file_layer]
                                                                  : 0;
}

int scene_line_style(std::uint32_t index, std::uint8_t* line_type, double* width) {
  if (index >= scene_file_state.scene_reader.line_styles.size()) return 0;
  *line_type = scene_file_state.scene_reader.line_styles[index].line_type;
  *width = scene_file_state.scene_reader.line_styles[index].width;
  return 1;
}

// Consumes nothing. With the limit at 1000 and the stream at 980, three items of 8 bytes need 24
// and are refused as damage. A limit of 0 means none.
int scene_read_room(BFS* stream, std::uint64_t count, std::uint64_t size) {
  // count and size each fit 32 bits in every caller; the product cannot wrap.
  const bool huge = count > 0xFFFFFFFFull || size > 0xFFFFFFFFull;
  const std::uint64_t need = huge ? UINT64_MAX : count * size;
  const std::uint64_t at = bfs_tell(stream);
  // The record being read ends first: what it says it holds does not fit it.
  if (scene_file_state.scene_reader.limit &&
      need > (scene_file_state.scene_reader.limit > at ? scene_file_state.scene_reader.limit - at : 0))
    return scene_read_damaged(scene_file_state.scene_reader.limit_part);
  if (need > bfs_bytes_left(stream)) {
    if (!stream->quiet_eof) file_report(scene_read_state_detail::kEndOfFile, nullptr);
    return 0;
  }
  return 1;
}

int scene_read_refuse(int section) {
  msg_show(SCENE_TXT_SECTION_REFUSED, txt_res_field(SCENE_TXT_SECTION_NAMES, section), 0);
  return 0;
}

int scene_read_damaged(int part) {
  msg_show(SCENE_TXT_DAMAGED, txt_res_field(SCENE_TXT_PART_NAMES, part), 0);
  return 0;
}

// The whole scene file: header, scene frame and body, the frame's extents
// measured on the body's walk that marks what the objects use, written
// through a new file that takes the target's name only once it is complete.
#include <cstdint>

#include "core/files/bfs.h"
#include "geom/model/scene_state.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_write_io.h"
#include "scene/objops/objops.h"

namespace scene_save_detail {

// The frame, its box filled in once the body has measured the objects; the
// box's place in *box_at.
int write_frame(BFS* stream, int whole, std::uint32_t* box_at) {
  SceneOut out(stream);
  std::uint8_t table[324] = {};
  const int count = whole && scene_file_seams.construction_table ? scene_file_seams.construction_table(table) : 0;
  out.u16(static_cast<std::uint32_t>(count > 0 ? count : 0));
  if (count > 0) out.bytes(sizeof table, table);
  *box_at = out.tell();
  const D_POINT none[2] = {};
  return out.box(none).ok() ? 1 : 0;
}

// The measured extents, or a box about the origin when no object had any,
// written over the frame's box.
int fill_frame_box(BFS* stream, std::uint32_t box_at, D_POINT box[2]) {
  if (box[1].x < box[0].x) {
    box[0] = D_POINT{-100, -100, -100};
    box[1] = D_POINT{100, 100, 100};
  }
  if (!bfs_seek(stream, box_at)) return 0;
  SceneOut out(stream);
  return out.box(box).ok() && bfs_seek(stream, -1) ? 1 : 0;
}

}  // namespace scene_save_detail

int scene_save(const char* path, int selection, std::int32_t* count, SCENE_INFO* info, const MAT4* before,
               const MAT4* after) {
  using namespace scene_save_detail;
  std::int32_t written = 0;
  if (count) *count = 0;
  scene_file_state.scene_saving_selection = selection ? 1 : 0;
  ENT_LIST* list = selection ? &scene_state.scene_selection : &scene_state.scene_objects;
  const int slot = selection ? 1 : 0;
  if (info && !selection && scene_file_seams.preview_render) scene_file_seams.preview_render(info);
  BFS stream{};
  if (!bfs_open_replace(&stream, path)) return 0;
  // The header counts the save; a save that leaves no file does not count.
  const std::int32_t saves = info ? std::int32_t{info->save_count} : 0;
  D_POINT box[2];
  std::uint32_t box_at = 0;
  const int ok = scene_write_header(&stream, info) && write_frame(&stream, !selection, &box_at) &&
                 scene_write_body(&stream, list, slot, &written, before, after, box) &&
                 fill_frame_box(&stream, box_at, box);
  if (count) *count = written;
  if (!ok) bfs_abandon(&stream);
  if (!ok || !bfs_close(&stream)) {
    if (info) info->save_count = saves;
    return 0;
  }
  if (info) scene_info_file_time_by_name(path, info);
  return 1;
}

// The whole scene file: extents, header, scene frame and body, written
// through a new file that takes the target's name only once it is complete.
#include <cstdint>

#include "core/files/bfs.h"
#include "geom/model/o_extents.h"
#include "geom/model/scene_state.h"
#include "geom/solid/cntr.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_write_io.h"
#include "scene/objops/objops.h"

namespace scene_save_detail {

// The box of every object of the list, each measured between the two
// transforms; 0 at the first object that has none.
int measure(ENT_LIST* list, int slot, const MAT4* before, const MAT4* after, D_POINT box[2]) {
  box[0] = D_POINT{1e35, 1e35, 1e35};
  box[1] = D_POINT{-1e35, -1e35, -1e35};
  // A body's walk loads its pieces into the shared work record; held for the
  // whole list, it is made once rather than once a body.
  if (!cntr_work_acquire()) return 0;
  struct WorkHeld {
    ~WorkHeld() { cntr_work_release(); }
  } held;
  for (ENT_HEADER* e = list->first; e; e = e->links[slot].next) {
    if (before) obj_transform_tree(e, before);
    D_POINT lo, hi;
    const int ok = obj_extents(e, &lo, &hi);
    // Undone also when the object has no extents: the scene stays as it was.
    if (after) obj_transform_tree(e, after);
    if (!ok) return 0;
    // A hidden object has an empty box, which would stretch the scene's over everything.
    if (lo.x > hi.x) continue;
    box_extend(&lo, box);
    box_extend(&hi, box);
  }
  if (!list->first || box[1].x < box[0].x) {
    box[0] = D_POINT{-100, -100, -100};
    box[1] = D_POINT{100, 100, 100};
  }
  return 1;
}

int write_frame(BFS* stream, int whole, const D_POINT box[2]) {
  SceneOut out(stream);
  std::uint8_t table[324] = {};
  const int count = whole && scene_file_seams.construction_table ? scene_file_seams.construction_table(table) : 0;
  out.u16(static_cast<std::uint32_t>(count > 0 ? count : 0));
  if (count > 0) out.bytes(sizeof table, table);
  return out.box(box).ok() ? 1 : 0;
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
  D_POINT box[2];
  if (!measure(list, slot, before, after, box)) return 0;
  if (info && !selection && scene_file_seams.preview_render) scene_file_seams.preview_render(info);
  BFS stream{};
  if (!bfs_open_replace(&stream, path)) return 0;
  // The header counts the save; a save that leaves no file does not count.
  const std::int32_t saves = info ? std::int32_t{info->save_count} : 0;
  const int ok = scene_write_header(&stream, info) && write_frame(&stream, !selection, box) &&
                 scene_write_body(&stream, list, slot, &written, before, after);
  if (count) *count = written;
  if (!ok) bfs_abandon(&stream);
  if (!ok || !bfs_close(&stream)) {
    if (info) info->save_count = saves;
    return 0;
  }
  if (info) scene_info_file_time_by_name(path, info);
  return 1;
}

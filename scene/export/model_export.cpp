#include "scene/export/model_export.h"

#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"

MODEL_EXPORT_SEAMS model_export_seams{};
MODEL_EXPORT_STATE model_export_state{};

namespace {

int model_export_write(const char* path, int (*head)(BFS*), int (*objects)(BFS*, int), int (*end)(BFS*),
                       int whole_scene) {
  if (!path || !*path || !head || !objects || !end) return 0;
  BFS stream{};
  stream.handle = -1;
  if (!bfs_open_replace(&stream, path)) return 0;
  if (!head(&stream) || !objects(&stream, whole_scene) || !end(&stream)) {
    bfs_abandon(&stream);
    return 0;
  }
  return bfs_close(&stream);
}

}  // namespace

int export_stl(const char* path) {
  const MODEL_EXPORT_SEAMS& s = model_export_seams;
  model_export_state.stl_problem = 0;
  const int ok = model_export_write(path, s.stl_head, s.stl_objects, s.stl_end, model_export_state.stl_whole_scene);
  if (model_export_state.stl_problem) msg_show(13001, txt_res_field(5001, 0), 0);
  return ok;
}

int export_polygon_dump(const char* path) {
  const MODEL_EXPORT_SEAMS& s = model_export_seams;
  return model_export_write(path, s.dump_head, s.dump_objects, s.dump_end, model_export_state.dump_whole_scene);
}

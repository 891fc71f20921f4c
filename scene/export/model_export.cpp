/*
 * Exports a scene to one file through writers plugged into the seams table. The entry for each
 * format passes its writers to one shared routine, which opens a replacement file, runs the
 * opening steps, the objects and the closing step, and gives the file up at the first step that
 * answers 0. A format with fewer parts fills the gap with a step that does nothing.
 */
#include "scene/export/model_export.h"

#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"

MODEL_EXPORT_SEAMS model_export_seams{};
MODEL_EXPORT_STATE model_export_state{};

namespace {

using ExportStep = int (*)(BFS*);

// The steps in order: two before the objects, one after; each present.
int model_export_write(const char* path, ExportStep first, ExportStep second, int (*objects)(BFS*, int),
                       ExportStep last, int whole_scene) {
  // The seams start out null, so an export asked for before they are filled ends here, before a
  // file is opened.
  if (!path || !*path || !first || !second || !objects || !last) return 0;
  BFS stream{};
  stream.handle = -1;
  if (!bfs_open_replace(&stream, path)) return 0;
  if (!first(&stream) || !second(&stream) || !objects(&stream, whole_scene) || !last(&stream)) {
    bfs_abandon(&stream);
    return 0;
  }
  return bfs_close(&stream);
}

int nothing_more(BFS*) { return 1; }

}  // namespace

int export_stl(const char* path) {
  const MODEL_EXPORT_SEAMS& s = model_export_seams;
  model_export_state.stl_problem = 0;
  const int ok = model_export_write(path, s.stl_head, &nothing_more, s.stl_objects, s.stl_end,
                                     model_export_state.stl_whole_scene);
  // Shown even when the export failed, unlike the DXF warnings below, which need a written file.
  if (model_export_state.stl_problem) msg_show(13001, txt_res_field(5001, 0), 0);
  return ok;
}

int export_polygon_dump(const char* path) {
  const MODEL_EXPORT_SEAMS& s = model_export_seams;
  return model_export_write(path, s.dump_head, &nothing_more, s.dump_objects, s.dump_end,
                            model_export_state.dump_whole_scene);
}

int dxf3d_export_file(const char* path) {
  const MODEL_EXPORT_SEAMS& s = model_export_seams;
  model_export_state.dxf3d_warnings = 0;
  const int ok = model_export_write(path, s.dxf_header, s.dxf_entities, s.dxf_objects, &nothing_more,
                                    model_export_state.dxf3d_whole_scene);
  if (ok && model_export_state.dxf3d_warnings) msg_show(13001, txt_res_field(5001, 0), 0);
  return ok;
}

int vrml_export_file(const char* path) {
  const MODEL_EXPORT_SEAMS& s = model_export_seams;
  return model_export_write(path, s.vrml_header, s.vrml_lights, s.vrml_objects, &nothing_more, 1);
}

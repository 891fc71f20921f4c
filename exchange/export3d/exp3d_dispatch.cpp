/*
 * Connects the 3D export formats to the program. exp3d_install fills the shared seams with the
 * formats' writer steps and puts exp3d_dispatch into the export slot, so it has to run before an
 * export is asked for through that slot. A dispatch stores the scene-or-selection choice for the
 * formats that have one, then calls the entry for the code. The DXF steps share one context,
 * g_dxf, which the header step starts and the objects step clears.
 */
#include "exchange/export3d/exp3d_dispatch.h"

#include "exchange/export3d/dxf_writer.h"
#include "exchange/export3d/export_walk.h"
#include "exchange/export3d/polydump.h"
#include "exchange/export3d/stl_writer.h"
#include "exchange/export3d/vrml_writer.h"
#include "geom/model/o_slots.h"
#include "geom/model/scene_state.h"
#include "geom/model/stl_mesh.h"
#include "scene/export/mesh_storage.h"
#include "scene/export/model_export.h"

namespace {

int stl_head(BFS* stream) { return stl_write_begin(stream); }
int stl_end(BFS* stream) { return stl_write_end(stream); }
int nothing(BFS*) { return 1; }

// The 3D DXF file in the entry's three steps, over one context.
DXF_EXPORT_CONTEXT g_dxf;
int dxf_header(BFS* stream) {
  dxf_context_begin(&g_dxf, stream);
  return dxf_write_header(1);
}
int dxf_tables(BFS*) { return dxf_write_tables(); }
int dxf_objects(BFS*, int whole_scene) {
  const int ok = dxf_write_objects(whole_scene);
  // The skipped faces must be looked at before the context is reset below. However many there are,
  // the warning count rises by one.
  if (g_dxf.faces_skipped) ++model_export_state.dxf3d_warnings;
  dxf_context = nullptr;
  g_dxf = DXF_EXPORT_CONTEXT{};
  return ok;
}

int stl_mesh_facet(const D_POINT* normal, const D_POINT* a, const D_POINT* b, const D_POINT* c) {
  const double n[3] = {normal->x, normal->y, normal->z};
  // Packed corner by corner as x, y, z, because stl_write_facet reads corner i from position 3 *
  // i.
  const double corners[9] = {a->x, a->y, a->z, b->x, b->y, b->z, c->x, c->y, c->z};
  return stl_write_facet(n, corners);
}

}  // namespace

int exp3d_dispatch(int code, const char* path, ENT_LIST* objects) {
  switch (code) {
    case EXP3D_DXF:
      model_export_state.dxf3d_whole_scene = exp3d_option(EXP_DXF_ALL) ? 1 : 0;
      return dxf3d_export_file(path);
    case EXP3D_VRML:
      return vrml_export_file(path);
    case EXP3D_TEXT_STORAGE:
      return mesh_storage_export(objects ? objects : &scene_state.scene_objects, path);
    case EXP3D_STL:
      model_export_state.stl_whole_scene = exp3d_option(EXP_STL_ALL) ? 1 : 0;
      return export_stl(path);
    case EXP3D_POLYGON_DUMP:
      model_export_state.dump_whole_scene = polydump_options.all_objects ? 1 : 0;
      return export_polygon_dump(path);
    default:
      return 0;
  }
}

void exp3d_install() {
  MODEL_EXPORT_SEAMS& s = model_export_seams;
  s.stl_head = stl_head;
  s.stl_objects = stl_write_objects;
  s.stl_end = stl_end;
  // The dump needs no step of its own here, as polygon_dump_write puts the leading count out
  // itself.
  s.dump_head = nothing;
  s.dump_objects = polygon_dump_write;
  s.dump_end = nothing;
  s.dxf_header = dxf_header;
  s.dxf_entities = dxf_tables;
  s.dxf_objects = dxf_objects;
  s.vrml_header = vrml_write_header;
  s.vrml_lights = vrml_write_lights;
  s.vrml_objects = vrml_write_objects;
  stl_mesh_seams.facet = stl_mesh_facet;
  slot_set_export_3d(exp3d_dispatch);
}

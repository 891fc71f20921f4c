/*
 * Writes ASCII STL text to the stream held in stl_context, which the begin, objects and end steps
 * each set, because the facet callbacks are given no stream. Objects take one of two ways, chosen
 * by the EXP_STL_TOLERANCE_MESH option: the tolerance mesher, or a model walk whose pieces go
 * through the tessellator. In the second way stl_write_mesh_facet turns each triangle it is handed
 * into a call of stl_write_facet.
 */
#include "exchange/export3d/stl_writer.h"

#include <cstring>

#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "exchange/export3d/brep_tess.h"
#include "exchange/export3d/export_walk.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/stl_mesh.h"
#include "geom/solid/cntr.h"
#include "geom/solid/solid_state.h"
#include "scene/export/model_export.h"
#include "scene/import/dxf_groups.h"

STL_EXPORT_CONTEXT stl_context{};

namespace {

int put(const char* text) { return bfs_write(stl_context.stream, static_cast<std::uint32_t>(std::strlen(text)), text); }

// A face the tessellator refused is left out and reported after the export.
int stl_face_error_note(const CNTR*, int, int failed) {
  if (failed) model_export_state.stl_problem = 1;
  return 1;
}

int stl_walk_geometry(ENT_HEADER*, OMOD_WALK* walk) {
  CNTR* r = solid_state.cntr_work;
  // Closed and open shells only (the walk's closure answer 0 or 1), not bodies that are neither.
  if (walk->type != OT_BREP || !r || !r->faces || (walk->mark != 0 && walk->mark != 1)) return 3;
  if (walk->transform)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
  if (!cntr_check(r)) return 0;
  // The hooks are global and shared with the VRML writer, so they are cleared before use and again
  // before the result is returned.
  brep_tess_hooks = BREP_TESS_HOOKS{};
  brep_tess_hooks.triangle = stl_write_mesh_facet;
  brep_tess_hooks.face_end = stl_face_error_note;
  const int ok = brep_tessellate(r);
  brep_tess_hooks = BREP_TESS_HOOKS{};
  return ok;
}

int stl_write_object(ENT_HEADER* object, void*) {
  if (exp3d_option(EXP_STL_TOLERANCE_MESH)) {
    STL_MESH_OPTIONS o;
    o.step = exp3d_option_real(EXP_STL_CHORD);
    o.force = exp3d_option(EXP_STL_MESH_FLAG);
    return stl_mesh_object(object, &o);
  }
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.element = stl_walk_geometry;
  // Only 0 is a failure; an object that holds nothing to cut doesn't end the export.
  return omod_walk_object(object, &walk) != 0;
}

}  // namespace

int stl_write_begin(BFS* stream) {
  stl_context.stream = stream;
  return put("solid\r\n");
}

int stl_write_end(BFS* stream) {
  stl_context.stream = stream;
  return put("endsolid\r\n");
}

int stl_write_xyz(const double* xyz) {
  // Starts as an empty string, which strcat needs, with room for three numbers and their
  // two-character endings.
  char text[3 * (TEXT_NUMBER_SIZE + 2)] = {};
  for (int i = 0; i < 3; ++i) {
    char number[TEXT_NUMBER_SIZE];
    std::strcat(text, export_format_real(xyz[i], number));
    std::strcat(text, i < 2 ? "  " : "\r\n");
  }
  return put(text);
}

int stl_write_facet(const double* normal, const double* corners) {
  if (!put("  facet normal   ") || !stl_write_xyz(normal) || !put("    outer loop\r\n")) return 0;
  // Corner i starts at 3 * i, so the second vertex is read from numbers 3 to 5. A failed write
  // leaves the facet unfinished in the stream.
  for (int i = 0; i < 3; ++i)
    if (!put("      vertex   ") || !stl_write_xyz(corners + 3 * i)) return 0;
  return put("    endloop\r\n") && put("  endfacet\r\n");
}

int stl_write_mesh_facet(const CNTR* r, int face, const int* corners, unsigned) {
  const CNTR_PLANE& p = r->planes[face];
  // Taken from the plane and not from the corners, so the triangles of one face all carry the same
  // normal.
  const double normal[3] = {p.a, p.b, p.c};
  double c[9];
  for (int i = 0; i < 3; ++i) {
    const D_POINT& v = r->verts[corners[i]];
    c[3 * i] = v.x, c[3 * i + 1] = v.y, c[3 * i + 2] = v.z;
  }
  return stl_write_facet(normal, c);
}

int stl_write_objects(BFS* stream, int whole_scene) {
  stl_context.stream = stream;
  return exp3d_write_list(whole_scene, txt_load(5045), stl_write_object, nullptr);
}

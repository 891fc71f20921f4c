/*
 * Writes the scene or the selection as VRML 1.0 text. vrml_write_object builds one object in a
 * VrmlObject, which the walk callback vrml_body and the tessellator hooks reach through g_obj. A
 * body is written as a primitive where that is possible, otherwise its triangles join the object's
 * one face set, with points going to one string and indices to the other. The strings are joined
 * after the walk and sent with a single write, so an object whose walk fails leaves no text in the
 * file.
 */
#include "exchange/export3d/vrml_writer.h"

#include <cstring>
#include <string>

#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "exchange/export3d/brep_tess.h"
#include "exchange/export3d/export_walk.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "geom/solid/solid_state.h"
#include "geom/surface/prim_make.h"
#include "platform/text/numfmt.h"
#include "render/palette/palette.h"

namespace {

// Text gathered for one object: what goes to the file and the face set's
// indices, which follow its points (kept in memory, no temporary file).
struct VrmlObject {
  std::string out;
  std::string indices;
  bool face_set = false;
  // Added to a vertex number counted from 1 to give an index counted from 0. It starts at -1, so
  // vertex 1 becomes 0; after a piece of 8 vertices it is 7, and vertex 1 of the next piece
  // becomes 8.
  std::int32_t point_base = -1;
  const ENT_HEADER* primitive_done = nullptr;  // the body last written as a primitive
};
// Points to a local of vrml_write_object and is set only while that object is being walked.
VrmlObject* g_obj = nullptr;

void vrml_write_text(std::string* s, const char* text) { s->append(text); }
void vrml_write_line(std::string* s, const char* text) { s->append(text).append("\r\n"); }
void vrml_write_real(std::string* s, double v) {
  char t[400];
  // The trailing blank separates the numbers. Four decimals are kept, so 0.00004 comes out as
  // 0.0000.
  plat::c_snprintf(t, sizeof t, "%.4f ", v);
  s->append(t);
}
void vrml_write_int(std::string* s, long v) {
  char t[32];
  plat::c_snprintf(t, sizeof t, "%ld ", v);
  s->append(t);
}
void vrml_write_vec3(std::string* s, double x, double y, double z) {
  vrml_write_real(s, x), vrml_write_real(s, y), vrml_write_real(s, z);
}
void vrml_close_brace(std::string* s) { vrml_write_line(s, "}"); }

int put(BFS* stream, const std::string& s) {
  return bfs_write(stream, static_cast<std::uint32_t>(s.size()), s.data());
}

int vrml_write_points(const CNTR* r) {
  for (int i = 1; i <= r->nv; ++i) {
    vrml_write_vec3(&g_obj->out, r->verts[i].x, r->verts[i].y, r->verts[i].z);
    vrml_write_line(&g_obj->out, ",");
  }
  return 1;
}
int vrml_count_points(const CNTR* r) {
  // Must follow the triangles of the piece, whose indices still need the old base.
  g_obj->point_base += r->nv;
  return 1;
}
int vrml_write_face_indices(const CNTR*, int, const int* corners, unsigned) {
  for (int i = 0; i < 3; ++i) {
    vrml_write_int(&g_obj->indices, corners[i] + g_obj->point_base);
    vrml_write_text(&g_obj->indices, ",");
  }
  // In an IndexedFaceSet, -1 ends the polygon.
  vrml_write_line(&g_obj->indices, "-1 ,");
  return 1;
}

// The body's placement: line i holds column i of the matrix.
void vrml_matrix(std::string* s, const MAT4* m) {
  MAT4 id;
  mat4_identity(&id);
  if (!m) m = &id;
  vrml_write_line(s, "MatrixTransform {");
  vrml_write_text(s, "matrix ");
  for (int i = 0; i < 4; ++i) {
    // The matrix is stored row by row, so the last line holds elements 3, 7, 11 and 15.
    for (int r = 0; r < 4; ++r) vrml_write_real(s, m->m[4 * r + i]);
    vrml_write_line(s, "");
  }
  vrml_close_brace(s);
}

// A box, cylinder or sphere as its primitive, in a Separator of its own so
// that its placement does not reach the object's other bodies.
bool vrml_primitive(const ENT_HEADER* body, const BREP_STREAM* entry, const MAT4* m) {
  std::string& s = g_obj->out;
  double dims[3] = {};
  if (entry->kind == BREP_KIND_BOX) {
    D_POINT size;
    std::uint8_t faces[6];
    // This and the other refusals come before any text is added, so the caller can still write the
    // body as triangles.
    if (!brep_box_params(entry, &size, faces)) return false;
    dims[0] = size.x, dims[1] = size.y, dims[2] = size.z;
  } else {
    const std::uint8_t* blob = prim_body_blob(body);
    std::uint16_t length = 0;
    if (!blob) return false;
    // The blob starts with a 16-bit length, followed by the dimensions as doubles: radius and
    // height for kind 2, the radius alone for the sphere. They are copied out with memcpy, as the
    // doubles start at byte 2 and need not be aligned.
    std::memcpy(&length, blob, 2);
    const std::size_t need = entry->kind == 2 ? 16 : 8;
    if (length < need) return false;
    std::memcpy(dims, blob + 2, need);
  }
  vrml_write_line(&s, "Separator {");
  vrml_matrix(&s, m);
  switch (entry->kind) {
    case 1:
      vrml_write_line(&s, "Translation { ");
      vrml_write_text(&s, "translation ");
      // A VRML Cube is centred on its origin, while this box starts at its corner: sizes 2, 4, 6
      // are moved by 1, 2, 3.
      vrml_write_vec3(&s, dims[0] / 2, dims[1] / 2, dims[2] / 2);
      vrml_close_brace(&s);
      vrml_write_line(&s, "Cube { ");
      vrml_write_text(&s, "width "), vrml_write_real(&s, dims[0]);
      vrml_write_text(&s, "height "), vrml_write_real(&s, dims[1]);
      vrml_write_text(&s, "depth "), vrml_write_real(&s, dims[2]);
      break;
    case 2:
      vrml_write_line(&s, "Transform {");
      // A VRML Cylinder stands along Y around its centre. A quarter turn about X lays its axis
      // along Z, and half the height lifts its base to z 0.
      vrml_write_text(&s, "translation "), vrml_write_vec3(&s, 0, 0, dims[1] / 2);
      vrml_write_text(&s, "rotation "), vrml_write_vec3(&s, 1, 0, 0), vrml_write_real(&s, 1.5708);
      vrml_write_line(&s, "");
      vrml_close_brace(&s);
      vrml_write_line(&s, "Cylinder {");
      vrml_write_text(&s, "radius "), vrml_write_real(&s, dims[0]);
      vrml_write_text(&s, "height "), vrml_write_real(&s, dims[1]);
      break;
    default:
      vrml_write_line(&s, "Sphere {");
      vrml_write_text(&s, "radius "), vrml_write_real(&s, dims[0]);
      break;
  }
  vrml_close_brace(&s);
  vrml_close_brace(&s);
  return true;
}

int vrml_body(ENT_HEADER*, OMOD_WALK* walk) {
  CNTR* r = solid_state.cntr_work;
  if (walk->type != OT_BREP || !r) return 3;
  const ENT_HEADER* body = walk->object;
  if (body == g_obj->primitive_done) return 1;  // a primitive's further pieces
  const BREP_STREAM* entry = body ? brep_stream_at(ent_data_as<const BREP_DATA>(body)->stream) : nullptr;
  // Once the face set has been opened, out ends inside the point list, where a Separator can't
  // stand. From then on boxes, cylinders and spheres go in as triangles too.
  if (!g_obj->face_set && entry && entry->kind >= 1 && entry->kind <= 3 && vrml_primitive(body, entry, walk->transform)) {
    g_obj->primitive_done = body;
    return 1;
  }
  if (!r->faces) return 3;
  if (!g_obj->face_set) {
    g_obj->face_set = true;
    g_obj->point_base = -1;
    // Both lists stay open for the pieces that follow; vrml_write_object closes them after the
    // walk.
    vrml_write_line(&g_obj->out, "Coordinate3 {");
    vrml_write_line(&g_obj->out, "point [");
    vrml_write_line(&g_obj->indices, "IndexedFaceSet {");
    vrml_write_line(&g_obj->indices, "coordIndex [");
  }
  if (walk->transform)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
  if (!cntr_check(r)) return 0;
  brep_tess_hooks = BREP_TESS_HOOKS{};
  brep_tess_hooks.vertex_list = vrml_write_points;
  brep_tess_hooks.triangle = vrml_write_face_indices;
  brep_tess_hooks.vertex_count = vrml_count_points;
  // The result is kept so that the global hooks can be cleared before returning.
  const int ok = brep_tessellate(r);
  brep_tess_hooks = BREP_TESS_HOOKS{};
  return ok;
}

int vrml_write_object(ENT_HEADER* object, void* user) {
  VrmlObject o;
  g_obj = &o;
  vrml_write_text(&o.out, "Separator { ");
  vrml_write_line(&o.out, "Material {");
  const std::uint32_t rgb = pal_rgb_of_index(omod_walk_top_colour(object));
  vrml_write_text(&o.out, "diffuseColor ");
  vrml_write_vec3(&o.out, pal_red(rgb) / 255.0, pal_green(rgb) / 255.0, pal_blue(rgb) / 255.0);
  vrml_close_brace(&o.out);
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.element = vrml_body;
  const int walked = omod_walk_object(object, &walk);
  // Cleared before the first return, as the object it points to ends with this call.
  g_obj = nullptr;
  if (walked == 0) return 0;
  if (o.face_set) {
    vrml_write_line(&o.out, "]");
    vrml_close_brace(&o.out);
    vrml_write_line(&o.indices, "]");
    vrml_close_brace(&o.indices);
    // The indices come after the coordinates, because a face set uses the Coordinate3 that stands
    // before it.
    o.out += o.indices;
  }
  vrml_close_brace(&o.out);
  return put(static_cast<BFS*>(user), o.out);
}

}  // namespace

// VRML 1.0 readers know the format by this line, so it has to be the first in the file.
int vrml_write_header(BFS* stream) { return put(stream, "#VRML V1.0 ascii \r\n"); }

int vrml_write_lights(BFS* stream) {
  // Both directions along each axis, so that faces are lit from whichever side they point to.
  static constexpr double kDirections[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
  std::string s;
  for (const auto& d : kDirections) {
    vrml_write_line(&s, "DirectionalLight {");
    vrml_write_text(&s, "direction ");
    vrml_write_vec3(&s, d[0], d[1], d[2]);
    vrml_close_brace(&s);
  }
  return put(stream, s);
}

int vrml_write_objects(BFS* stream, int whole_scene) {
  return exp3d_write_list(whole_scene, txt_load(5045), vrml_write_object, stream);
}

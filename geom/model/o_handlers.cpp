// The core types' own cells of the handler rows.
#include "geom/model/o_handlers.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/scene_state.h"
#include "geom/model/o_light.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"

int omod_default_describe(ENT_HEADER* object, char* buffer, int size) {
  // The type's cell in the name row holds a text number rather than a routine, hence the cast; the
  // text is cut to the buffer's size.
  text_copy_term(buffer, txt_load(static_cast<int>(omod_method(object->type, omod_ops.omod_op_name_text))), size);
  return 1;
}

// Resets the contour work set shared through solid_state, if there is one, so that its earlier
// contents do not linger; the object is not read.
int omod_default_empty_piece(ENT_HEADER*, void*) {
  if (solid_state.cntr_work) cntr_reset(solid_state.cntr_work);
  return 1;
}

// Byte for byte, only for data without pointers.
int omod_default_write(ENT_HEADER* object, BFS* stream) {
  if (!omod_type_valid(object->type)) return 0;
  // Raw bytes would store addresses that mean nothing when read back, so a type with pointers
  // needs a write cell of its own and is refused here with a message.
  if (omod_table.has_pointers[object->type]) {
    msg_show(13004, "omod_default_write", 0);
    return 0;
  }
  return bfs_write(stream, omod_table.sizes[object->type], ent_data(object));
}

int omod_default_frame(ENT_HEADER*, MAT4* frame) {
  mat4_identity(frame);
  return 1;
}

// Gives back the object's hold on its stream entry, the counterpart of the reference
// omod_copy_brep adds.
int omod_release_brep(ENT_HEADER* object) {
  brep_stream_release(ent_data_as<BREP_DATA>(object)->stream);
  return 1;
}

int omod_make_brep(const CNTR_SHELL* shell, ENT_LIST* list) {
  ENT_HEADER* e = obj_alloc(OT_BREP);
  if (!e) return 0;
  auto* d = ent_data_as<BREP_DATA>(e);
  mat4_identity(&d->xform);
  d->box[0] = {shell->box[0], shell->box[1], shell->box[2]};
  d->box[1] = {shell->box[3], shell->box[4], shell->box[5]};
  d->open = shell->open;
  d->next_id = shell->next_id;
  d->stream = -1;  // no entry yet: destroying the object releases nothing
  // The entry enters the table only once its object exists.
  BREP_STREAM entry{};
  entry.pieces = shell->pieces;
  entry.chunks = shell->chunks;
  std::int32_t index = -1;
  if (!brep_stream_add(&entry, &index)) {
    obj_destroy(e, nullptr);
    return 0;
  }
  // From here on omod_release_brep gives the entry back when the object is destroyed.
  d->stream = index;
  if (list) lst_append(list, e);
  return 1;
}

int omod_release_spline(ENT_HEADER* object) {
  auto* s = ent_data_as<SPLINE_DATA>(object);
  mem_free_null(&s->points);
  mem_free_null(&s->extra);
  mem_free_null(&s->knots);
  return 1;
}

int omod_release_polyline(ENT_HEADER* object) {
  cnt_free_points(ent_data_as<CONTOUR>(object));
  return 1;
}

int omod_release_frame(ENT_HEADER* object) {
  bstream_free(&ent_data_as<FRAME_DATA>(object)->items);
  return 1;
}

int omod_reverse_arc(ENT_HEADER* object) {
  auto* a = ent_data_as<ARC_DATA>(object);
  a->sweep = -a->sweep;
  return 1;
}

int omod_reverse_toggle(ENT_HEADER* object) {
  object->flags2 ^= ENT2_REVERSED;
  return 1;
}

int omod_reverse_insert(ENT_HEADER* object) {
  object->flags2 ^= ENT2_REVERSED;
  return 3;
}

int omod_transform_matrix(void* data, const MAT4* m) {
  mat4_premultiply(&static_cast<PLACED_DATA*>(data)->placement, m);
  return 1;
}

int omod_transform_point(void* data, const MAT4* m) {
  auto* p = static_cast<D_POINT*>(data);
  mat4_xform_point(m, p, p);
  return 1;
}

int omod_transform_line(void* data, const MAT4* m) {
  auto* l = static_cast<LINE_DATA*>(data);
  mat4_xform_point(m, &l->start, &l->start);
  mat4_xform_point(m, &l->end, &l->end);
  return 1;
}

namespace {

// Moves the circle part: the centre as a point, the radius by the image of a
// unit vector in its plane, the normal as the image of the plane's two axes
// crossed, so that the turning sense about it stays the same.
bool transform_circle_part(CIRCLE_DATA* c, const MAT4* m) {
  MAT4 to_local, to_world;
  if (!mat4_from_frame_record(c, &to_local, &to_world)) return false;
  // Columns 0 and 1 of to_world are the plane's two unit axes; the matrix is stored row by row, so
  // a column is every fourth element.
  D_POINT u = {to_world[0], to_world[4], to_world[8]}, v = {to_world[1], to_world[5], to_world[9]};
  D_POINT mu, mv, n;
  mat4_xform_vector(m, &u, &mu);
  mat4_xform_vector(m, &v, &mv);
  // The image of one unit axis gives the scale, so the matrix must scale alike in all directions
  // of the plane: doubling makes a radius of 5 into 10.
  const double scale = std::sqrt(vec3_dot(&mu, &mu));
  // Mirroring across z = 0 leaves both axes of a circle in that plane, and so its normal,
  // unchanged; moving the normal as a vector would flip it and reverse the turning sense.
  vec3_cross(&mu, &mv, &n);
  // The plane collapsed under the matrix. Nothing in the circle has been written yet, so it stays
  // as it was.
  if (!vec3_normalize(&n)) return false;
  // The normal keeps its stored length, whatever the matrix scales.
  const double length = std::sqrt(vec3_dot(&c->normal, &c->normal));
  c->normal = {n.x * length, n.y * length, n.z * length};
  mat4_xform_point(m, &c->centre, &c->centre);
  c->radius *= scale;
  return true;
}

}  // namespace

int omod_transform_circle(void* data, const MAT4* m) {
  return transform_circle_part(static_cast<CIRCLE_DATA*>(data), m) ? 1 : 0;
}

int omod_transform_arc(void* data, const MAT4* m) {
  auto* a = static_cast<ARC_DATA*>(data);
  if (!transform_circle_part(a, m)) return 0;
  mat4_xform_point(m, &a->start, &a->start);
  mat4_xform_point(m, &a->end, &a->end);
  MAT4 to_local, to_world;
  // The frame built from the moved normal may choose other axes in the plane, so the start angle
  // is measured again from the moved start point. The sweep stays, since the turning sense about
  // the normal is kept.
  if (!mat4_from_frame_record(a, &to_local, &to_world)) return 0;
  D_POINT s;
  mat4_xform_point(&to_local, &a->start, &s);
  a->start_angle = angle_of_xy(s.x, s.y);
  return 1;
}

// Tangents (directions anchored at their control points) first, then the points.
int omod_transform_spline(void* data, const MAT4* m) {
  auto* s = static_cast<SPLINE_DATA*>(data);
  // Without bit 0x200 in kind, each extra entry is a vector tied to a control point by index; with
  // it the entries are left alone.
  if (!(s->kind & 0x200) && s->extra)
    for (int i = 0; i < s->extra_count; ++i) {
      const int k = s->extra[i].index;
      // An index outside the control points has no anchor, so its vector is left as it is.
      if (k < 0 || k >= s->point_count) continue;
      // The anchor must be the point before the move, which is why the points are moved in a later
      // loop.
      D_POINT p = s->points[k];
      mat4_xform_point_dir(m, &p, &s->extra[i].v);
    }
  for (int i = 0; i < s->point_count; ++i) mat4_xform_point(m, &s->points[i], &s->points[i]);
  return 1;
}

int omod_transform_note(void* data, const MAT4* m) {
  auto* n = static_cast<NOTE_DATA*>(data);
  MAT4 placement;
  // The matrix and the points are worked on in aligned local copies, so nothing here relies on how
  // the fields lie in the record.
  std::memcpy(&placement, &n->placement, sizeof placement);
  mat4_premultiply(&placement, m);
  std::memcpy(&n->placement, &placement, sizeof placement);
  auto* points = reinterpret_cast<std::uint8_t*>(n) + offsetof(NOTE_DATA, points);
  for (int i = 0; i < 2; ++i) {
    D_POINT q;
    std::memcpy(&q, points + i * sizeof q, sizeof q);
    mat4_xform_point(m, &q, &q);
    std::memcpy(points + i * sizeof q, &q, sizeof q);
  }
  return 1;
}

int omod_transform_light(void* data, const MAT4* m) {
  light_transform(static_cast<LIGHT_DATA*>(data), m);
  return 1;
}

// Only for types whose data begins with their matrix: the first bytes are copied without a look at
// the type.
int omod_frame_leading(ENT_HEADER* object, MAT4* frame) {
  std::memcpy(frame, ent_data(object), sizeof *frame);
  return 1;
}

int omod_frame_dim(ENT_HEADER* object, MAT4* frame) {
  std::memcpy(frame, &ent_data_as<DIM_DATA>(object)->plane, sizeof *frame);
  return 1;
}

int omod_frame_point(ENT_HEADER* object, MAT4* frame) {
  mat4_identity(frame);
  mat4_translate(frame, ent_data_as<D_POINT>(object));
  return 1;
}

// The first axis along the line, the third square to it (taken from the
// world axis the line is least along), origin at the start.
int omod_frame_line(ENT_HEADER* object, MAT4* frame) {
  const auto* l = ent_data_as<LINE_DATA>(object);
  D_POINT x;
  vec3_sub(&l->end, &l->start, &x);
  // A line without length has no direction, so it answers 0 and leaves the frame unwritten.
  if (!vec3_normalize(&x)) return 0;
  *frame = mat4_frame_along(l->start, x);
  return 1;
}

int omod_frame_circle(ENT_HEADER* object, MAT4* frame) {
  MAT4 to_local;
  return mat4_from_frame_record(ent_data_as<CIRCLE_DATA>(object), &to_local, frame) ? 1 : 0;
}

// Copies the type data only, not the header, and both objects must be of the same type. Pointers
// inside the data are then shared, so the cells of types that own blocks call this first and
// replace them afterwards.
int omod_copy_bytes(const ENT_HEADER* source, ENT_HEADER* copy) {
  std::memcpy(ent_data(copy), ent_data(source), omod_type_memory_size(source->type));
  return 1;
}

int omod_copy_composite(const ENT_HEADER* source, ENT_HEADER* copy) {
  omod_copy_bytes(source, copy);
  // The copied list head still points at the source's members; the copy starts without members
  // instead.
  lst_init(&ent_data_as<COMPOSITE_DATA>(copy)->members);
  return 1;
}

int omod_copy_brep(const ENT_HEADER* source, ENT_HEADER* copy) {
  omod_copy_bytes(source, copy);
  // Both objects now name the same stream entry, so it needs one more reference, or releasing one
  // object would take the entry from the other.
  return brep_stream_add_ref(ent_data_as<BREP_DATA>(copy)->stream);
}

int omod_copy_insert(const ENT_HEADER* source, ENT_HEADER* copy) {
  omod_copy_bytes(source, copy);
  // The copy is one more user of the block definition; an index without a definition counts
  // nothing.
  if (BLOCK_DEF* b = block_at(ent_data_as<INSERT_DATA>(copy)->block)) ++b->uses;
  return 3;
}

int omod_copy_frame(const ENT_HEADER* source, ENT_HEADER* copy) {
  omod_copy_bytes(source, copy);
  const BSTREAM& from = ent_data_as<FRAME_DATA>(source)->items;
  BSTREAM& to = ent_data_as<FRAME_DATA>(copy)->items;
  if (!bstream_copy(&from, &to)) return 0;
  // The copy goes on writing where the source would.
  to.total = from.total;
  // The source's write pointer leads into the source's own chunk, so the copy takes its own last
  // chunk instead; the offset within it is the same. A null pointer stays null.
  to.write_chunk = from.write_chunk ? to.chunks.last : nullptr;
  to.write_offset = from.write_offset;
  return 1;
}

namespace {

template <typename T>
T* dup_array(const T* p, int n) {
  // Null or an empty count gives null, so no block is made for nothing; mem_dup takes its size in
  // bytes.
  return p && n > 0 ? static_cast<T*>(mem_dup(p, static_cast<std::int32_t>(n * sizeof(T)))) : nullptr;
}

}  // namespace

int omod_copy_spline(const ENT_HEADER* source, ENT_HEADER* copy) {
  omod_copy_bytes(source, copy);
  auto* s = ent_data_as<SPLINE_DATA>(copy);
  // After the byte copy these pointers are still the source's, so each is read once to duplicate
  // its array and then overwritten; otherwise releasing both objects would free the same arrays
  // twice.
  s->points = dup_array(s->points, s->point_count);
  s->extra = dup_array(s->extra, s->extra_count);
  s->knots = dup_array(s->knots, s->knot_count);
  return 1;
}

// An empty polyline copies as empty; otherwise points and starts in one new block.
int omod_copy_polyline(const ENT_HEADER* source, ENT_HEADER* copy) {
  omod_copy_bytes(source, copy);
  const auto* from = ent_data_as<CONTOUR>(source);
  auto* to = ent_data_as<CONTOUR>(copy);
  // The copy must never own the source's block, whatever happens next.
  to->points = nullptr;
  to->starts = nullptr;
  if (from->points && from->point_count > 0 && from->contour_count > 0) return cnt_copy(from, to);
  return 1;
}

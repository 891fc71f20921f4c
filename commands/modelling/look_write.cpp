// The look file's writer: header, lights, object entries and the meshes of
// bodies (see look_file.h).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/modelling/look_bytes.h"
#include "commands/modelling/look_file.h"
#include "core/app/seam_override.h"
#include "core/files/bfs.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "geom/model/brep_section.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "geom/solid/cntr.h"
#include "geom/solid/tri_cut.h"
#include "input/select/sel_req.h"
#include "render/palette/palette.h"
#include "render/views/camera_store.h"
#include "render/views/view_rec.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_types.h"

namespace {

using look_bytes::Bytes;

// Everything one run of the writer keeps while the walk calls its visitors.
struct Writer {
  BFS* stream = nullptr;
  LOOK_ATTRS attrs;
  // Numbers the lamps while the header is made, then starts again at 0 for the objects, whose
  // numbers follow the order of the walk.
  std::int32_t counter = 0;
  int broken = 0;  // a user break: every visitor stops
  int torn = 0;    // the break fell inside a body
  int failed = 0;  // a write failed
  GeoProgressRun* progress = nullptr;
  // The body entry being gathered: written whole after its last piece, so
  // its record announces exactly the blocks that follow.
  ENT_HEADER* body = nullptr;
  Bytes body_record;
  Bytes body_blocks;
  std::int32_t blocks = 0;
  bool body_frame_taken = false;
};
// The visitors are plain functions and find the running writer here. It is set only while
// look_write_file walks, so two runs cannot overlap.
Writer* g_writer = nullptr;

// The first write that fails sets the mark, and later calls then write nothing and return 0. An
// empty byte string counts as written.
int put(Writer& w, const Bytes& b) {
  if (w.failed) return 0;
  if (!b.b.empty() && !bfs_write(w.stream, static_cast<std::uint32_t>(b.b.size()), b.b.data())) w.failed = 1;
  return w.failed ? 0 : 1;
}

// --- The header -------------------------------------------------------------

struct ViewFacts {
  D_POINT low, high;
  D_POINT eye, target;
  int from_camera = 0;
  std::int32_t twist = 0;
  // Kept when no camera is in use; otherwise the tangent of the camera's lens angle replaces it.
  double t = 0.3249;
  double l = 0;
};

// The first camera in use gives eye, target, twist and t. Without one the eye looks at the middle
// of the scene's box along the current view's direction, from the distance l. A box from (0,0,0)
// to (30,40,0) has a diagonal of 50, so l is 75 and the eye stands 75 away from (15,20,0). l is
// set before the camera is looked for because the default lights need it either way.
ViewFacts view_facts() {
  int defaults = 0;
  scene_extents_recompute(&defaults);
  const D_POINT* e = scene_state.scene_extents;
  ViewFacts v;
  // An empty scene's extents lie the other way round: take the box by its corners.
  v.low = {std::fmin(e[0].x, e[1].x), std::fmin(e[0].y, e[1].y), std::fmin(e[0].z, e[1].z)};
  v.high = {std::fmax(e[0].x, e[1].x), std::fmax(e[0].y, e[1].y), std::fmax(e[0].z, e[1].z)};
  v.l = 1.5 * vec3_distance(&v.low, &v.high);
  for (const VIEW_CAMERA& c : camera_store.cameras) {
    if (!(c.flags & CAMERA_IN_USE)) continue;
    v.from_camera = 1;
    v.eye = c.eye;
    v.target = c.target;
    v.twist = std::isfinite(c.twist) ? static_cast<std::int32_t>(c.twist) : 0;
    v.t = std::tan(c.lens);
    return v;
  }
  const VIEW_PROJ& p = views_state.view_current->proj;
  // Converting a number outside the 32-bit range is undefined, so such a twist becomes 0, as does
  // one that is not finite.
  v.twist = std::isfinite(p.twist) && std::fabs(p.twist) < 2e9 ? static_cast<std::int32_t>(p.twist) : 0;
  v.target = {(v.low.x + v.high.x) / 2, (v.low.y + v.high.y) / 2, (v.low.z + v.high.z) / 2};
  D_POINT direction;
  vec3_sub(&p.eye, &p.target, &direction);
  // An eye and target that coincide give no direction; the view is then taken from above, along z.
  if (!vec3_normalize(&direction)) direction = {0, 0, 1};
  v.eye = {v.target.x + v.l * direction.x, v.target.y + v.l * direction.y, v.target.z + v.l * direction.z};
  return v;
}

// The offsets are the file's layout. Bytes not set here stay zero because the block starts filled
// with zeros.
Bytes view_block(const ViewFacts& v) {
  Bytes b(LOOK_VIEW_SIZE);
  b.set_point(0, v.low);
  b.set_point(24, v.high);
  b.set_i32(48, v.from_camera);
  b.set_i32(60, v.twist);
  b.set_f64(64, -v.t);
  b.set_f64(72, v.t);
  b.set_f64(80, v.t);
  b.set_f64(88, -v.t);
  b.set_point(96, v.eye);
  b.set_point(120, v.target);
  b.set_i32(172, 2);
  return b;
}

// Serves both sorts of light: a lamp from the scene passes its own number and a range of 0, a
// default light passes the number 0 and a real range.
Bytes light_record(std::int32_t first_word, std::int32_t lamps, const D_POINT& position, const D_POINT& target,
                   std::int32_t number, double range) {
  Bytes b(LOOK_LIGHT_SIZE);
  b.set_i32(0, first_word);
  b.set_i32(4, lamps);
  b.set_i32(8, 91);
  b.set_i32(28, 1);
  b.set_point(32, position);
  b.set_point(56, target);
  b.set_i32(80, number);
  b.set_i32(84, 0xFFFFFF);
  b.set_f64(88, 0.5);
  b.set_f64(96, 0.5);
  b.set_f64(104, range);
  return b;
}

struct LampWalk {
  Writer* w;
  std::vector<Bytes>* lights;
};

int look_lamp_cb(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* lw = reinterpret_cast<LampWalk*>(walk->user[0]);
  // The object itself has to be a circle too, so a circle met as an element of another kind of
  // object makes no lamp.
  if (walk->type != OT_CIRCLE || object->type != OT_CIRCLE) return 1;
  double lamps = 0;
  if (!look_attr_number(lw->w->attrs.lamps, object, &lamps)) return 1;
  const auto* c = ent_data_as<CIRCLE_DATA>(object);
  D_POINT centre = c->centre, normal = c->normal;
  if (walk->transform) {
    mat4_xform_point(walk->transform, &c->centre, &centre);
    mat4_xform_vector(walk->transform, &c->normal, &normal);
  }
  if (!vec3_normalize(&normal)) normal = {0, 0, 1};
  // The light is aimed at a point 900 units along the normal: a centre (0,0,10) with normal
  // (0,0,-1) gives the target (0,0,-890).
  const D_POINT target = {centre.x + 900 * normal.x, centre.y + 900 * normal.y, centre.z + 900 * normal.z};
  lw->lights->push_back(light_record(0, look_truncate(lamps), centre, target, lw->w->counter++, 0));
  return 1;
}

void look_lights_collect(Writer& w, std::vector<Bytes>* lights, const ViewFacts& v) {
  LampWalk lw{&w, lights};
  OMOD_WALK model;
  omod_walk_init(&model);
  model.element = &look_lamp_cb;
  model.user[0] = reinterpret_cast<std::intptr_t>(&lw);
  omod_walk_chain_with(1, 0, scene_state.scene_objects.first, &model);
  // One lamp in the scene is enough to leave out all six default lights. With the target at the
  // origin and l = 80, the first default light stands at (0,0,10) and each has a range of 4.
  if (!lights->empty()) return;
  D_POINT at[6];
  look_default_light_positions(&v.target, v.l, at);
  for (int i = 0; i < 6; ++i) lights->push_back(light_record(i == 0 ? 0 : 1, 0, at[i], v.target, 0, v.l / 20));
}

int look_header_write(Writer& w) {
  Bytes signature(LOOK_SIGNATURE_SIZE);
  std::memcpy(signature.b.data(), "TINTOR", 6);
  signature.set_i32(16, 1);
  const ViewFacts v = view_facts();
  std::vector<Bytes> lights;
  // Gathered before the light header is built, since the count at byte 56 has to equal the number
  // of records that follow it.
  look_lights_collect(w, &lights, v);
  Bytes header(LOOK_LIGHT_HEADER_SIZE);
  header.set_i32(0, 0xC0C0C0);
  header.set_i32(4, 0x5A5A5A);
  header.set_f64(24, 1.0);
  header.set_i32(44, 2);
  header.set_i32(48, 0x10);
  header.set_i32(56, static_cast<std::int32_t>(lights.size()));
  if (!put(w, signature) || !put(w, view_block(v)) || !put(w, Bytes(LOOK_GAP_SIZE)) || !put(w, header)) return 0;
  for (const Bytes& l : lights)
    if (!put(w, l)) return 0;
  return put(w, Bytes(LOOK_TAIL_SIZE));
}

// --- Object entries ---------------------------------------------------------

bool hidden_for_look(const ENT_HEADER* o) {
  return (o->flags & ENT_HIDDEN) || ent_parts_layers_enabled(o);
}

// A missing mapping kind counts as 0, and a kind outside 0 to 2 sets no mapping bit, which makes
// the reader leave the attribute as it is. Smooth and mult are on unless the attribute is present
// and 0. A visible object with none of these attributes therefore gets 0x2 + 0x10 + 0x20 = 0x32.
std::uint32_t entry_flags(const LOOK_ATTRS& a, ENT_HEADER* o) {
  std::uint32_t flags = 0;
  ENT_HEADER* root = obj_root(o);
  if (hidden_for_look(o) || (root && hidden_for_look(root))) flags |= 0x1;
  double v = 0;
  const std::int32_t uv = look_attr_number(a.uv_type, o, &v) ? look_truncate(v) : 0;
  if (uv == 0) flags |= 0x2;
  if (uv == 1) flags |= 0x4;
  if (uv == 2) flags |= 0x8;
  if (!(look_attr_number(a.smooth, o, &v) && v == 0)) flags |= 0x10;
  if (!(look_attr_number(a.mult, o, &v) && v == 0)) flags |= 0x20;
  return flags;
}

// The bits do not follow the order of the values: 0, 1, 2, 3 become 0x1, 0x4, 0x2, 0x8, and
// look_apply_entry turns them back by the same pairs. A missing or unknown value is written as 0x4
// and so comes back as 1.
std::uint32_t entry_mixing(const LOOK_ATTRS& a, const ENT_HEADER* o) {
  double v = 1;
  const std::int32_t mix = look_attr_number(a.mix, o, &v) ? look_truncate(v) : 1;
  switch (mix) {
    case 0: return 0x1;
    case 2: return 0x2;
    case 3: return 0x8;
    default: return 0x4;
  }
}

// A scale or shift whose magnitude is below the angle tolerance is as good as none.
float texture_value(std::int32_t definition, const ENT_HEADER* o, float none) {
  double v = 0;
  // The caller's neutral value is 1 for a scale and 0 for a shift, so a stored scale of 0 is
  // written as 1.
  if (!look_attr_number(definition, o, &v) || std::fabs(v) < geo_angle_tolerance) return none;
  return static_cast<float>(v);
}

// Fills the fields that all kinds share. Bytes 8 and 12 stay zero here; for a body they are set
// later by look_entry_write and look_entry_end.
Bytes entry_record(Writer& w, ENT_HEADER* o, const OMOD_WALK* walk, std::int32_t number, std::int32_t kind,
                   const MAT4& frame) {
  const LOOK_ATTRS& a = w.attrs;
  Bytes b(LOOK_ENTRY_SIZE);
  b.set_i32(0, number);
  b.set_i32(4, kind);
  b.set_matrix(16, frame);
  std::uint8_t colour = walk->colour;
  // These two colour numbers only refer to another colour, so the real one is fetched before the
  // palette is asked.
  if (colour == COLOUR_BY_LAYER || colour == COLOUR_BY_BLOCK) colour = omod_walk_top_colour(o);
  b.set_i32(144, static_cast<std::int32_t>(pal_rgb_of_index(colour)));
  b.set_f32(148, 0.8f);
  b.set_f32(152, 0.5f);
  double material = 0;
  // Without a material this is 0, which the reader takes as the order to set the texture settings
  // to 0.
  b.set_i32(164, look_attr_number(a.material, o, &material) ? look_truncate(material) : 0);
  b.set_u32(168, entry_flags(a, o));
  b.set_u32(176, entry_mixing(a, o));
  b.set_f32(184, texture_value(a.scale_u, o, 1));
  b.set_f32(188, texture_value(a.scale_v, o, 1));
  b.set_f32(192, texture_value(a.shift_u, o, 0));
  b.set_f32(196, texture_value(a.shift_v, o, 0));
  double angle = 0;
  b.set_f32(200, look_attr_number(a.angle, o, &angle) ? static_cast<float>(angle) : 0.0f);
  return b;
}

MAT4 identity() {
  MAT4 m;
  mat4_identity(&m);
  return m;
}

D_POINT moved(const OMOD_WALK* walk, const D_POINT& p) {
  D_POINT out = p;
  if (walk->transform) mat4_xform_point(walk->transform, &p, &out);
  return out;
}

// A circle or an arc in the walk's coordinates, with its own frame: the
// centre as origin, the normal as z. 0 when the normal is null.
int circle_frame(const OMOD_WALK* walk, ARC_DATA* c, MAT4* frame) {
  // The caller's copy is changed in place, because the moved points and normal are also what
  // entry_kind writes as data.
  c->centre = moved(walk, c->centre);
  c->start = moved(walk, c->start);
  c->end = moved(walk, c->end);
  if (walk->transform) mat4_xform_vector(walk->transform, &c->normal, &c->normal);
  MAT4 to_local;
  // The frame made from the normal has no position yet; the centre then goes into elements 3, 7
  // and 11, the last column of the first three rows.
  if (!ocs_from_extrusion(&c->normal, frame, &to_local)) return 0;
  (*frame)[3] = c->centre.x;
  (*frame)[7] = c->centre.y;
  (*frame)[11] = c->centre.z;
  return 1;
}

// A text's data: 1, 60 zeros, its height and a copy of its block of drawing data.
void text_data(const TEXT_REC* t, Bytes* data) {
  std::int32_t length = 0;
  std::uint8_t* block = t->text ? draft_block_copy(t->text, &length) : nullptr;
  // A text without a block, or one whose copy failed, gets the length 0, so the length always
  // agrees with the bytes after it.
  if (!block) length = 0;
  data->i32(1);
  // look_skip_text passes over these 60 bytes and the 8 of the height in one step, so the two
  // functions have to change together.
  data->b.append(60, '\0');
  data->f64(t->style.height);
  data->i32(length);
  data->b.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(length));
  std::free(block);
}

// Kind, frame and data of an entry; 0 when a circle's frame cannot be made.
int entry_kind(ENT_HEADER* o, const OMOD_WALK* walk, std::int32_t* kind, MAT4* frame, Bytes* data, bool* walked) {
  *frame = identity();
  *walked = false;
  // The data appended for each kind must be as long as look_skip_data expects: 25 bytes for a
  // point (1 + 24), 50 for a line (2 + 48), 58 for a circle (2 + 8 + 48) and 122 for an arc (58 +
  // 48 + 16). The walked mark tells look_entry_write whether the object's pieces are still to be
  // visited.
  switch (o->type) {
    case OT_TEXT:
      *kind = LOOK_KIND_TEXT;
      *frame = ent_data_as<TEXT_DATA>(o)->placement;
      text_data(ent_data_as<TEXT_REC>(o), data);
      return 1;
    case OT_POINT:
      *kind = LOOK_KIND_POINT;
      data->u8(o->line_type);
      data->point(moved(walk, *ent_data_as<D_POINT>(o)));
      return 1;
    case OT_LINE: {
      *kind = LOOK_KIND_LINE;
      const auto* l = ent_data_as<LINE_DATA>(o);
      data->u8(o->line_type);
      data->u8(o->line_width);
      data->point(moved(walk, l->start));
      data->point(moved(walk, l->end));
      return 1;
    }
    case OT_CIRCLE:
    case OT_ARC: {
      const bool arc = o->type == OT_ARC;
      *kind = arc ? LOOK_KIND_ARC : LOOK_KIND_CIRCLE;
      ARC_DATA c{};
      // A circle fills only the front part of the arc structure, so the shared code relies on both
      // having the same leading fields. The rest stays zero and is not written for a circle.
      std::memcpy(&c, ent_data_as<std::uint8_t>(o), arc ? sizeof(ARC_DATA) : sizeof(CIRCLE_DATA));
      if (!circle_frame(walk, &c, frame)) return 0;
      data->u8(o->line_type);
      data->u8(o->line_width);
      data->f64(c.radius);
      data->point(c.normal);
      data->point(c.centre);
      if (arc) {
        data->point(c.start);
        data->point(c.end);
        data->f64(c.start_angle);
        // The file takes an end angle where the arc keeps a sweep: a start of 1.0 and a sweep of
        // 0.5 are written as 1.0 and 1.5.
        data->f64(c.start_angle + c.sweep);
      }
      return 1;
    }
    case OT_PATH:
    case OT_GROUP:
      *kind = LOOK_KIND_NONE;
      *frame = ent_data_as<PLACED_DATA>(o)->placement;
      *walked = true;
      return 1;
    case OT_BREP:
      *kind = LOOK_KIND_BODY;
      *frame = ent_data_as<BREP_DATA>(o)->xform;
      *walked = true;
      return 1;
    case OT_DIM:
      *kind = LOOK_KIND_DIM;
      *frame = ent_data_as<DIM_DATA>(o)->plane;
      // No geometry is written for this kind, but the reader still skips four bytes, so the zero
      // has to be there.
      data->i32(0);
      return 1;
    case OT_INSERT:
    case OT_SPLINE:
      *kind = o->type == OT_INSERT ? LOOK_KIND_INSERT : LOOK_KIND_SPLINE;
      data->i32(0);
      return 1;
    case OT_FRAME:
      *kind = LOOK_KIND_FRAME;
      *frame = ent_data_as<PLACED_DATA>(o)->placement;
      data->i32(0);
      return 1;
    default:
      *kind = LOOK_KIND_NONE;
      *walked = true;
      return 1;
  }
}

// The break is asked once per visit; once seen every visitor stops.
int stopped(Writer& w) {
  // Visitors return any result other than 1 at once: 0 for a failed write, 2 for a break.
  if (w.failed) return 0;
  if (!w.broken && geo_user_break()) {
    w.broken = 1;
    // A body being gathered would be lost halfway, so the whole file is given up. A break between
    // bodies leaves a file that can still be ended properly.
    if (w.body) w.torn = 1;
  }
  return w.broken ? 2 : 1;
}

// Called before an object's pieces. A body is only begun here: look_face_write adds its mesh
// blocks and look_entry_end writes it out. Other objects are written at once. The result is 1 when
// pieces are still to be walked and 3 when the entry is already complete.
int look_entry_write(ENT_HEADER* object, OMOD_WALK* walk) {
  Writer& w = *g_writer;
  if (const int r = stopped(w); r != 1) return r;
  if (w.progress) w.progress->advance();
  const std::int32_t number = w.counter++;
  std::int32_t kind = 0;
  MAT4 frame;
  Bytes data;
  bool walked = false;
  // The 0 reaches look_write_file through the walk and makes it abandon the file.
  if (!entry_kind(object, walk, &kind, &frame, &data, &walked)) return 0;
  // The reader finds the object again by comparing this attribute with the first word of the
  // record, so both must hold the same number.
  look_attr_set_number(w.attrs.look_number, object, number);
  Bytes record = entry_record(w, object, walk, number, kind, frame);
  if (kind == LOOK_KIND_BODY) {
    // byte 8: 0 for a closed shell, 1 for one that is neither, 2 for an open one
    const std::int16_t open = ent_data_as<BREP_DATA>(object)->open;
    record.set_i32(8, open == 0 ? 0 : open == 2 ? 1 : 2);
    w.body = object;
    w.body_record = std::move(record);
    w.body_blocks = Bytes();
    w.blocks = 0;
    w.body_frame_taken = false;
    return 1;
  }
  Bytes entry;
  entry.u8(LOOK_BYTE_ENTRY);
  entry.append(record);
  entry.append(data);
  // An object whose pieces are walked gets this byte from look_entry_end instead.
  if (!walked) entry.u8(LOOK_BYTE_PIECES_END);
  if (!put(w, entry)) return 0;
  return walked ? 1 : 3;
}

// --- Meshes of bodies -------------------------------------------------------

struct FaceMesh {
  std::vector<int> local;  // record vertex -> mesh vertex + 1 (0 not used yet)
  std::vector<int> order;  // mesh vertex -> record vertex
  // Three 0-based mesh vertex numbers for each triangle.
  std::vector<std::uint16_t> tris;
  int failed = 0;
};

// The cutter reports through plain functions: the piece's faces while it runs.
struct PieceCut {
  std::vector<FaceMesh> faces;
  int current = 0;
};
// Set only around the cutter's run in mesh_piece; the three functions below use it without a test.
PieceCut* g_cut = nullptr;

int cut_before_face(const CNTR*, int, int face) {
  g_cut->current = face;
  return 1;
}

// Numbers the record's vertices anew in the order they are first used. Triangles 7 9 4 and 4 9 2
// give the order 7, 9, 4, 2 and the triples 0 1 2 and 2 1 3. A polygon that is not a triangle is
// refused with 0.
int cut_polygon(const CNTR*, int, int count, const int* points, const int*) {
  FaceMesh& m = g_cut->faces[static_cast<std::size_t>(g_cut->current)];
  if (count != 3) return 0;
  for (int i = 0; i < 3; ++i) {
    int& slot = m.local[static_cast<std::size_t>(points[i])];
    if (!slot) {
      // The file holds vertex numbers in 16 bits, so a face may use at most 65535 vertices,
      // numbered 0 to 65534.
      if (m.order.size() >= 0xFFFF) return 0;
      m.order.push_back(points[i]);
      slot = static_cast<int>(m.order.size());
    }
    m.tris.push_back(static_cast<std::uint16_t>(slot - 1));
  }
  return 1;
}

// A face that could not be cut is marked and the cut goes on with the next.
int cut_after_face(int result, const CNTR*, int) {
  if (!result) g_cut->faces[static_cast<std::size_t>(g_cut->current)].failed = 1;
  return 1;
}

// The smooth mark of an edge: bit 0 of its flags.
int face_normal_kind(const CNTR* r, int face) {
  // Counts the marked edges over all rings of the face. None marked gives 0 (a normal for each
  // vertex), some give 1 (a normal for each triangle corner) and all give 2 (no normals in the
  // file). One marked edge out of four gives 1.
  int marked = 0, all = 0;
  for (int ring = r->faces[face].ring; ring; ring = r->rings[ring].next) {
    const int first = r->rings[ring].edge;
    int e = first;
    // The guard ends a ring whose links never lead back to its first edge; otherwise damaged links
    // would loop forever.
    for (int guard = 0; cntr_edge_valid(r, e) && guard <= 2 * r->ne; ++guard) {
      ++all;
      if (r->edges[e > 0 ? e : -e].flags & CNTR_EDGE_SHARP) ++marked;
      e = cntr_use_next(r, e);
      if (e == first) break;
    }
  }
  return marked == 0 ? 0 : marked == all ? 2 : 1;
}

// Per vertex of the record: the mean normal of the faces that use it.
std::vector<D_POINT> vertex_normals(const CNTR* r) {
  // One place more than there are vertices, so that the record's vertex numbers, which run up to
  // nv, serve as indices directly.
  std::vector<D_POINT> n(static_cast<std::size_t>(r->nv) + 1, D_POINT{0, 0, 0});
  for (int f = 1; f <= r->nf; ++f) {
    if (!r->faces[f].ring) continue;
    const CNTR_PLANE& p = r->planes[f];
    for (int ring = r->faces[f].ring; ring; ring = r->rings[ring].next) {
      const int first = r->rings[ring].edge;
      int e = first;
      for (int guard = 0; cntr_edge_valid(r, e) && guard <= 2 * r->ne; ++guard) {
        D_POINT& v = n[static_cast<std::size_t>(cntr_use_start(r, e))];
        // Only the sum is kept, since normalizing it gives the direction of the mean. Faces with
        // normals (1,0,0) and (0,1,0) add up to (1,1,0), which becomes about (0.707,0.707,0).
        v.x += p.a, v.y += p.b, v.z += p.c;
        e = cntr_use_next(r, e);
        if (e == first) break;
      }
    }
  }
  // Opposite normals can cancel out and an unused vertex has a sum of zero; both get the z
  // direction, so no null normal is written.
  for (D_POINT& v : n)
    if (!vec3_normalize(&v)) v = {0, 0, 1};
  return n;
}

// The sizes have to match look_mesh_skip, which steps over the block by its counts and kind. Four
// vertices and two triangles of kind 0 take 96 + 12 + 96 = 204 bytes between the counts and the
// end byte.
void mesh_block(const CNTR* r, int face, const FaceMesh& m, const std::vector<D_POINT>& normals, Bytes* out) {
  const int kind = face_normal_kind(r, face);
  // A failed face may already have collected some triangles; they are dropped, and both counts are
  // written as 0.
  const bool empty = m.failed || m.tris.empty();
  const std::int32_t v = empty ? 0 : static_cast<std::int32_t>(m.order.size());
  const std::int32_t t = empty ? 0 : static_cast<std::int32_t>(m.tris.size() / 3);
  out->u8(LOOK_BYTE_MESH);
  out->u8(static_cast<std::uint8_t>(kind));
  out->u8(0);
  out->i32(v);
  out->i32(t);
  for (std::int32_t i = 0; i < v; ++i) out->point(r->verts[m.order[static_cast<std::size_t>(i)]]);
  for (std::int32_t i = 0; i < 3 * t; ++i) out->u16(m.tris[static_cast<std::size_t>(i)]);
  const CNTR_PLANE& p = r->planes[face];
  const D_POINT face_normal = {p.a, p.b, p.c};
  if (kind == 0)
    for (std::int32_t i = 0; i < v; ++i) out->point(normals[static_cast<std::size_t>(m.order[static_cast<std::size_t>(i)])]);
  if (kind == 1)
    for (std::int32_t i = 0; i < 3 * t; ++i) out->point(face_normal);
  out->u8(LOOK_BYTE_MESH_END);
}

// Every face of a piece as one mesh block; a face that cannot be cut gives
// an empty block.
void mesh_piece(Writer& w, CNTR* r) {
  PieceCut cut;
  cut.faces.resize(static_cast<std::size_t>(r->nf) + 1);
  // Each face has its own numbering, so a vertex shared by two faces is written once in each of
  // their blocks.
  for (FaceMesh& m : cut.faces) m.local.assign(static_cast<std::size_t>(r->nv) + 1, 0);
  {
    TRI_CUT_OPS ops{};
    ops.before_face = &cut_before_face;
    ops.polygon = &cut_polygon;
    ops.after_face = &cut_after_face;
    const SeamOverride<TRI_CUT_STATE> cutting(tri_cut_state, TRI_CUT_STATE{ops, 0});
    g_cut = &cut;
    tri_cut_contour(r, 0, 3);
    g_cut = nullptr;
  }
  const std::vector<D_POINT> normals = vertex_normals(r);
  for (int f = 1; f <= r->nf; ++f) {
    // A face without a ring gets no block and is not counted. One that could not be cut is
    // counted, because its empty block is in the file.
    if (!r->faces[f].ring) continue;
    mesh_block(r, f, cut.faces[static_cast<std::size_t>(f)], normals, &w.body_blocks);
    ++w.blocks;
  }
}

int look_face_write(ENT_HEADER*, OMOD_WALK* walk) {
  Writer& w = *g_writer;
  if (const int r = stopped(w); r != 1) return r;
  // Elements met outside a body, or of another kind, add nothing.
  if (!w.body || walk->type != OT_BREP) return 1;
  if (!w.body_frame_taken) {
    // The pieces are in the body's own coordinates; the walk's matrix places them.
    if (walk->transform) w.body_record.set_matrix(16, *walk->transform);
    w.body_frame_taken = true;
  }
  CNTR* r = omod_walk_piece_record();
  // A piece that cannot be used adds no blocks, and the body goes on with its next piece.
  if (!r || walk->mark == 2 || !r->faces || !r->nf || !cntr_check(r)) return 1;
  mesh_piece(w, r);
  return 1;
}

// Called after an object's pieces. Only now is the number of blocks known, so it is put into the
// body's record before the record and the blocks go out together. Other objects get just the
// closing byte.
int look_entry_end(ENT_HEADER* object, OMOD_WALK*) {
  Writer& w = *g_writer;
  if (const int r = stopped(w); r != 1) return r;
  Bytes out;
  if (w.body == object) {
    w.body_record.set_i32(12, w.blocks);
    out.u8(LOOK_BYTE_ENTRY);
    out.append(w.body_record);
    out.append(w.body_blocks);
    // From here on a break no longer counts as falling inside a body.
    w.body = nullptr;
    w.body_blocks = Bytes();
  }
  out.u8(LOOK_BYTE_PIECES_END);
  return put(w, out);
}

int count_cb(ENT_HEADER*, OMOD_WALK* walk) {
  ++*reinterpret_cast<std::int32_t*>(walk->user[0]);
  return 1;
}

}  // namespace

void look_default_light_positions(const D_POINT* c, double l, D_POINT out[6]) {
  const D_POINT shift[6] = {{0, 0, l / 8},       {-l / 2, l / 2, 0}, {l / 2, -l / 2, 0},
                            {-l / 2, -l / 2, 0}, {0, 0, l / 2},      {0, 0, -l / 2}};
  for (int i = 0; i < 6; ++i) vec3_add(c, &shift[i], &out[i]);
}

std::int32_t look_count_objects() {
  std::int32_t count = 0;
  OMOD_WALK model;
  omod_walk_init(&model);
  model.pre = &count_cb;
  model.user[0] = reinterpret_cast<std::intptr_t>(&count);
  omod_walk_chain_with(1, 0, scene_state.scene_objects.first, &model);
  return count;
}

int look_write_file(const char* path, int* broken) {
  if (broken) *broken = 0;
  // Counted before the writing starts, to give the progress display its total.
  const std::int32_t total = look_count_objects();
  BFS stream{};
  if (!bfs_open_replace(&stream, path)) return 0;
  Writer w;
  w.stream = &stream;
  w.attrs = look_attrs();
  g_writer = &w;
  int ok = look_header_write(w);
  // The lamps have used the counter, and the objects' numbers must start at 0 again.
  w.counter = 0;
  Bytes objects;
  objects.u8(LOOK_BYTE_OBJECTS);
  ok = ok && put(w, objects);
  if (ok) {
    GeoProgressRun progress(" ", total);
    w.progress = &progress;
    // After a break outside a body the loop still runs on, but each visitor returns before writing
    // anything.
    for (ENT_HEADER* e = scene_state.scene_objects.first; e && !w.failed && !w.torn; e = e->links[0].next) {
      OMOD_WALK walk;
      omod_walk_init(&walk);
      walk.pre = &look_entry_write;
      walk.element = &look_face_write;
      walk.post = &look_entry_end;
      if (omod_walk_object(e, &walk) == 0) {
        ok = 0;
        break;
      }
    }
    w.progress = nullptr;
  }
  // The pointer leads to a local object, so it is cleared as soon as the walks are over.
  g_writer = nullptr;
  Bytes end;
  end.u8(LOOK_BYTE_FILE_END);
  // A break inside a body would leave an entry that announces blocks that do
  // not follow: such a file is not handed on.
  if (!ok || w.failed || w.torn || !put(w, end)) {
    bfs_abandon(&stream);
    return 0;
  }
  if (broken) *broken = w.broken;
  // The file counts as written only when closing it succeeds as well.
  return bfs_close(&stream) ? 3 : 0;
}

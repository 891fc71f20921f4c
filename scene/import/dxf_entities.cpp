/*
 * Turns DXF entities into scene objects, one handler for each kind. A handler collects groups into
 * local values until the next code 0 group, which stays in the shared record as the start of what
 * follows, and then sets up the object coordinate matrices, since direction and thickness may
 * arrive at any point before that. Curves go on to a common maker that appends them to the list or
 * replaces them by a prism. Flat faces wait in an array and are joined into meshes by a later
 * call, while a polyline's header chooses which vertex reader continues.
 */
#include "scene/import/dxf_entities.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "geom/curves/contour.h"
#include "geom/import/trimesh_acc.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/path_joints.h"
#include "geom/model/scene_state.h"
#include "geom/surface/extrude_prism.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_types.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/outline.h"
#include "scene/import/dxf_common.h"
#include "scene/import/dxf_polylines.h"
#include "scene/import/frg/import_buffer.h"
#include "scene/layers/layers.h"

namespace {

constexpr double kDeTwoPi = 6.283185307179586;
constexpr double kDeDegree = 3.14159265358979323846 / 180;
constexpr int kDeReadError = 12578;

// Compares the length of the cross product with the product of both lengths, which bounds the sine
// of the angle at 1e-9 whatever the lengths are. A zero vector counts as parallel to everything.
bool de_parallel(const D_POINT& a, const D_POINT& b) {
  D_POINT c;
  vec3_cross(&a, &b, &c);
  const double la = std::sqrt(vec3_dot(&a, &a)), lb = std::sqrt(vec3_dot(&b, &b));
  return std::sqrt(vec3_dot(&c, &c)) <= 1e-9 * la * lb;
}

// Moves the negative half of atan2's range up by a full turn: the point (0, -1) gives 3/2 pi
// instead of -1/2 pi.
double de_polar(double x, double y) {
  double a = std::atan2(y, x);
  if (a < 0) a += kDeTwoPi;
  return a;
}

}  // namespace

void dxf_entity_common_init(DXF_ENTITY* e) {
  *e = DXF_ENTITY{};
  e->colour = scene_state.ent_defaults.colour;
  e->direction = {0, 0, 1};
}

// Groups act in file order. Both a known layer and group 62 write the colour, so the later of them
// wins, and a 62 after the 8 overrides the layer's colour. An unknown layer name gives layer 0 and
// leaves the colour alone.
int dxf_entity_common_group(const DXF_GROUP* g, DXF_ENTITY* e) {
  switch (g->code) {
    case 8: {
      // With this setting the file's layer is ignored, and its colour is not taken either.
      if (import_settings.into_current_layer) {
        e->layer = layer_current();
        return 1;
      }
      const int found = layer_find(g->text);
      e->layer = found < 0 ? 0 : found;
      if (const LAYER_RECORD* l = found < 0 ? nullptr : layer_at(&layer_table, found)) e->colour = l->colour;
      return 1;
    }
    case 62:
      e->colour = dxf_colour_to_index(g->int_value);
      return 1;
    case 210:
      e->direction = g->point;
      return 1;
    case 39:
      e->thickness = g->real2_value;
      return 1;
    default:
      return 0;
  }
}

void dxf_entity_ocs(DXF_GROUP* g, DXF_ENTITY* e) {
  // The absolute value lets a negative thickness extrude too, against the direction.
  e->extrude = std::fabs(e->thickness) > geo_tolerance;
  // A direction that gives no frame is replaced by +z and the matrices are built again, so callers
  // read e->direction after this call and not before.
  if (!ocs_from_extrusion(&e->direction, &g->ocs, &g->ocs_inverse)) {
    e->direction = {0, 0, 1};
    ocs_from_extrusion(&e->direction, &g->ocs, &g->ocs_inverse);
  }
}

// The end is computed again from the radius and sweep, so it lies on the circle even when the
// given end does not. From (0, -1) to (1, 0) about the origin the angles are 3/2 pi and 0; their
// difference of -3/2 pi becomes a sweep of 1/2 pi.
int dxf_arc_from_ends_centre(const D_POINT* start, const D_POINT* end, const D_POINT* centre, ARC_DATA* out) {
  const double r = std::hypot(start->x - centre->x, start->y - centre->y);
  if (r < geo_tolerance) return 0;
  const double a0 = de_polar(start->x - centre->x, start->y - centre->y);
  const double a1 = de_polar(end->x - centre->x, end->y - centre->y);
  double sweep = a1 - a0;
  const double dx = end->x - start->x, dy = end->y - start->y;
  // Meeting ends are tested by distance first, because rounding can leave their angle difference
  // just above zero, which would make a tiny arc instead of a full turn.
  if (std::hypot(dx, dy) < geo_tolerance)
    sweep = kDeTwoPi;
  else if (sweep <= 0)
    sweep += kDeTwoPi;
  *out = ARC_DATA{};
  out->radius = r;
  out->normal = {0, 0, 1};
  out->centre = *centre;
  out->start = *start;
  out->start_angle = a0;
  out->sweep = sweep;
  out->end = {centre->x + r * std::cos(a0 + sweep), centre->y + r * std::sin(a0 + sweep), centre->z};
  return 1;
}

// Radius and sweep are not touched, so the matrix has to keep lengths and orientation. The normal
// must be set before the start angle is measured, as the arc's own frame is made from the record.
void dxf_arc_to_world(ARC_DATA* a, const MAT4* to_world, const D_POINT* normal) {
  mat4_xform_point(to_world, &a->centre, &a->centre);
  mat4_xform_point(to_world, &a->start, &a->start);
  mat4_xform_point(to_world, &a->end, &a->end);
  a->normal = *normal;
  // The start angle is measured in the arc's own frame.
  MAT4 to_local, back;
  if (mat4_from_frame_record(a, &to_local, &back)) {
    D_POINT s;
    mat4_xform_point(&to_local, &a->start, &s);
    a->start_angle = de_polar(s.x, s.y);
  }
}

// Works in three stages: build the object, check a Path or Spline as a contour, then append it or
// its prism. An object that fails the check is destroyed here together with the data it took over,
// so the caller must not free that data again.
int dxf_make_entity(int type, int colour, int layer, const void* data, ENT_LIST* list, int extrude,
                    const D_POINT* direction, double thickness, int closed, std::uint8_t flag_byte) {
  ENT_HEADER* e = obj_alloc(type);
  if (!e) return 0;
  // Copies as many bytes as the type's record holds, so data must point to the record that matches
  // type.
  std::memcpy(ent_data(e), data, static_cast<std::size_t>(omod_type_memory_size(type)));
  e->colour = static_cast<std::uint8_t>(colour);
  e->layer = static_cast<std::uint8_t>(layer);
  e->flags |= flag_byte;
  if (type == OT_PATH)
    for (ENT_HEADER* m = ent_data_as<PATH_DATA>(e)->members.first; m; m = m->links[0].next) m->owner = e;
  if (type == OT_PATH || type == OT_SPLINE) {
    D_POINT lo, hi;
    if (type == OT_PATH && obj_extents(e, &lo, &hi)) {
      ent_data_as<PATH_DATA>(e)->box[0] = lo;
      ent_data_as<PATH_DATA>(e)->box[1] = hi;
    }
    // The two checks report in opposite ways: the path check gives nonzero for a good contour, and
    // the curve conversion gives 0 for a failure.
    if (type == OT_PATH ? !path_check_contour(e) : cntr_from_curves(e, nullptr) == 0) {
      obj_destroy(e, nullptr);
      return 0;
    }
    const bool is_closed = type == OT_PATH ? (e->flags2 & ENT2_PATH_CLOSED) != 0
                                           : (ent_data_as<SPLINE_DATA>(e)->kind & SPL_DATA_CLOSED) != 0;
    // The caller's closed flag is a wish from the file; an outline that turns out open loses it,
    // since caps need a closed outline.
    if (!is_closed) closed = 0;
  }
  if (!extrude) {
    lst_append(list, e);
    return 1;
  }
  CONTOUR contour{};
  const CONTOUR_ITEM item{e, 0};
  if (!contour_entity_prepare(&item, &contour, 1)) {
    // A curve that makes no contour (a line along the extrusion) stays as it is.
    lst_append(list, e);
    return 1;
  }
  MAT4 back;
  D_POINT v{direction->x * thickness, direction->y * thickness, direction->z * thickness};
  // The direction is in world coordinates but the prism is built in the contour's placement, so
  // the vector is taken into that frame. It is transformed as a vector, which leaves the
  // placement's shift out.
  if (mat4_invert(&contour.placement, &back)) mat4_xform_vector(&back, &v, &v);
  ENT_HEADER* body = nullptr;
  const int ok = cntr_extrude_prism(&contour, &contour.placement, &v, 1.0, closed, &body, nullptr);
  // The contour points and the source curve are released before the result is tested, so success
  // and failure both leave nothing behind.
  cnt_free_points(&contour);
  obj_destroy(e, nullptr);
  if (!ok || !body) return 0;
  // The prism is a new object, so colour and layer are set again; flag_byte went to the curve and
  // is not carried over.
  body->colour = static_cast<std::uint8_t>(colour);
  body->layer = static_cast<std::uint8_t>(layer);
  lst_append(list, body);
  return 1;
}

// The end points are used as read, without the object coordinate matrix; the direction matters
// here for the extrusion alone.
int dxf_import_line(ENT_LIST* list) {
  DXF_GROUP* g = dxf_group_current;
  if (!g) return 0;
  DXF_ENTITY e;
  dxf_entity_common_init(&e);
  LINE_DATA l{};
  for (;;) {
    if (!dxf_next_group(g)) return 0;
    if (g->code == 0) break;
    if (g->code == 10) l.start = g->point;
    else if (g->code == 11) l.end = g->point;
    else dxf_entity_common_group(g, &e);
  }
  dxf_entity_ocs(g, &e);
  if (vec3_equal_tol(&l.start, &l.end, geo_tolerance)) return 1;
  D_POINT along{l.end.x - l.start.x, l.end.y - l.start.y, l.end.z - l.start.z};
  // A line along the direction would sweep no area. With direction +z, (0,0,0) to (10,0,0) can
  // become a wall, but (0,0,0) to (0,0,7) stays a line.
  const bool extrude = e.extrude && !de_parallel(along, e.direction);
  return dxf_make_entity(OT_LINE, e.colour, e.layer, &l, list, extrude, &e.direction, e.thickness, 0, 0);
}

int dxf_import_circle(ENT_LIST* list) {
  DXF_GROUP* g = dxf_group_current;
  if (!g) return 0;
  DXF_ENTITY e;
  dxf_entity_common_init(&e);
  D_POINT centre{};
  double r = 0;
  for (;;) {
    if (!dxf_next_group(g)) return 0;
    if (g->code == 0) break;
    if (g->code == 10) centre = g->point;
    else if (g->code == 40) r = g->real2_value;
    else dxf_entity_common_group(g, &e);
  }
  dxf_entity_ocs(g, &e);
  // The entity's groups are already consumed here, so answering 1 skips the degenerate circle and
  // lets the import continue.
  if (r < geo_tolerance) return 1;
  CIRCLE_DATA c{};
  c.radius = r;
  // The centre is an object coordinate point and goes through the matrix, while the direction is
  // already a world vector and serves as the normal unchanged.
  c.normal = e.direction;
  mat4_xform_point(&g->ocs, &centre, &c.centre);
  return dxf_make_entity(OT_CIRCLE, e.colour, e.layer, &c, list, e.extrude, &e.direction, e.thickness, 1, 0);
}

int dxf_import_arc(ENT_LIST* list) {
  DXF_GROUP* g = dxf_group_current;
  if (!g) return 0;
  DXF_ENTITY e;
  dxf_entity_common_init(&e);
  D_POINT centre{};
  // Without groups 50 and 51 the arc runs from 0 to 360 degrees; its ends then meet and give a
  // full turn.
  double r = 0, a0 = 0, a1 = 360;
  for (;;) {
    if (!dxf_next_group(g)) return 0;
    if (g->code == 0) break;
    if (g->code == 10) centre = g->point;
    else if (g->code == 40) r = g->real2_value;
    else if (g->code == 50) a0 = g->real_value;
    else if (g->code == 51) a1 = g->real_value;
    else dxf_entity_common_group(g, &e);
  }
  dxf_entity_ocs(g, &e);
  if (r < geo_tolerance) return 1;
  // Built about the centre in object coordinates, then taken to world ones.
  const D_POINT o{0, 0, 0};
  // Angles come in degrees. For 350 to 10 the sweep first comes out as -340 and is raised by a
  // turn to 20 degrees.
  const D_POINT s{r * std::cos(a0 * kDeDegree), r * std::sin(a0 * kDeDegree), 0};
  const D_POINT t{r * std::cos(a1 * kDeDegree), r * std::sin(a1 * kDeDegree), 0};
  ARC_DATA a;
  if (!dxf_arc_from_ends_centre(&s, &t, &o, &a)) return 1;
  MAT4 to_world = g->ocs;
  MAT4 shift;
  mat4_identity(&shift);
  // The shift to the centre acts first, in object coordinates, and the object matrix after it;
  // swapping them would place tilted arcs wrongly.
  mat4_translate(&shift, &centre);
  mat4_premultiply(&shift, &to_world);  // shift := ocs · shift
  dxf_arc_to_world(&a, &shift, &e.direction);
  return dxf_make_entity(OT_ARC, e.colour, e.layer, &a, list, e.extrude, &e.direction, e.thickness, 0, 0);
}

int dxf_import_text(ENT_LIST* list) {
  DXF_GROUP* g = dxf_group_current;
  if (!g) return 0;
  DXF_ENTITY e;
  dxf_entity_common_init(&e);
  std::string value;
  bool has_value = false;
  D_POINT at{};
  // These values hold for groups the file leaves out. Width is kept as a percentage, so a file
  // value of 0.8 becomes 80.
  double height = 5, width = 100, rotation = 0, oblique = 0;
  for (;;) {
    if (!dxf_next_group(g)) return 0;
    if (g->code == 0) break;
    switch (g->code) {
      case 1: value = g->text; has_value = true; break;
      case 10: at = g->point; break;
      case 40: height = g->real2_value; break;
      case 41: width = g->real2_value * 100; break;
      case 50: rotation = g->real_value; break;
      case 51: oblique = g->real_value; break;
      default: dxf_entity_common_group(g, &e); break;
    }
  }
  dxf_entity_ocs(g, &e);
  if (!has_value || value.empty()) return 1;
  const D_POINT origin{0, 0, 0};
  // The text is made at the origin with a scale relative to the current drafting height: with a
  // drafting height of 5, a file height of 10 gives 2. Its real placement is written below.
  ENT_HEADER* t = obj_new_text(&origin, 0, height / draft_text_height(), 0, value.c_str(), 0);
  // With no drafting info the text is skipped as handled; with it, a missing object is a failure.
  if (!t) return drafting_state.draft_info ? 0 : 1;
  auto* rec = ent_data_as<TEXT_REC>(t);
  rec->style.width_factor = width;
  rec->style.oblique = oblique;
  MAT4 m;
  mat4_identity(&m);
  mat4_rotate_axis(&m, 3, rotation);
  // The rotation is turned into the extrusion's frame first. The insertion point is transformed on
  // its own and added last, so the rotation does not move it.
  mat4_premultiply(&m, &g->ocs);
  D_POINT world;
  mat4_xform_point(&g->ocs, &at, &world);
  mat4_translate(&m, &world);
  rec->placement = m;
  text_update_extents(rec);
  const D_POINT lo = rec->box[0], hi = rec->box[1];
  // The box must be measured after style and placement are set. Text with no extent in x or y is
  // destroyed and not listed.
  if (!(hi.x > lo.x || hi.y > lo.y)) {
    obj_destroy(t, nullptr);
    return 1;
  }
  t->colour = static_cast<std::uint8_t>(e.colour);
  t->layer = static_cast<std::uint8_t>(e.layer);
  lst_append(list, t);
  return 1;
}

namespace {

// Reads the corner groups 10..13 (and the rest) of a SOLID or 3DFACE; the
// fourth corner is the third when the file gives none.
int de_read_corners(DXF_GROUP* g, DXF_ENTITY* e, D_POINT p[4], std::int32_t* flags) {
  // A flag is needed because a corner at the origin looks the same as one that was never read.
  bool fourth = false;
  for (;;) {
    if (!dxf_next_group(g)) return 0;
    if (g->code == 0) break;
    if (g->code >= 10 && g->code <= 13) {
      p[g->code - 10] = g->point;
      if (g->code == 13) fourth = true;
    } else if (g->code == 70) {
      *flags = g->flags_value;
    } else {
      dxf_entity_common_group(g, e);
    }
  }
  // A triangle becomes a quad whose last two corners coincide; later steps rely on this form.
  if (!fourth) p[3] = p[2];
  return 1;
}

int de_add_face(BARR* faces, const D_POINT p[4], std::int32_t flags, int colour, int layer) {
  DXF_FACE f{};
  for (int i = 0; i < 4; ++i) f.corners[i] = p[i];
  f.edge_flags = flags;
  f.colour = colour;
  f.layer = layer;
  f.pending = 1;
  return barr_append(faces, &f) ? 1 : 0;
}

}  // namespace

int dxf_import_solid(ENT_LIST* list, BARR* faces) {
  DXF_GROUP* g = dxf_group_current;
  if (!g) return 0;
  DXF_ENTITY e;
  dxf_entity_common_init(&e);
  D_POINT p[4] = {};
  std::int32_t unused = 0;
  if (!de_read_corners(g, &e, p, &unused)) return 0;
  dxf_entity_ocs(g, &e);
  // The outline runs 10, 11, 13, 12.
  D_POINT w[4];
  // The file gives the corners in a zigzag: (0,0), (1,0), (0,1), (1,1) must be joined as (0,0),
  // (1,0), (1,1), (0,1), or the outline would cross itself.
  const int order[4] = {0, 1, 3, 2};
  for (int i = 0; i < 4; ++i) mat4_xform_point(&g->ocs, &p[order[i]], &w[i]);
  if (!e.extrude) return de_add_face(faces, w, 0, e.colour, 0);
  PATH_DATA path{};
  mat4_identity(&path.placement);
  lst_init(&path.members);
  // The box starts inside out, so the first point added sets both of its corners.
  path.box[0] = {1e35, 1e35, 1e35};
  path.box[1] = {-1e35, -1e35, -1e35};
  for (int i = 0; i < 4; ++i) {
    const D_POINT& a = w[i];
    const D_POINT& b = w[(i + 1) % 4];
    // Equal neighbours give no edge, so a triangle with its repeated corner yields three lines and
    // not four.
    if (vec3_equal_tol(&a, &b, geo_tolerance)) continue;
    ENT_HEADER* l = obj_alloc(OT_LINE);
    if (!l) {
      // The lines belong to this function until the path takes them, so those already made are
      // destroyed here.
      obj_destroy_list(&path.members);
      return 0;
    }
    *ent_data_as<LINE_DATA>(l) = LINE_DATA{a, b};
    l->colour = static_cast<std::uint8_t>(e.colour);
    box_extend(&a, path.box);
    box_extend(&b, path.box);
    lst_append(&path.members, l);
  }
  if (!path.members.first) return 1;
  return dxf_make_entity(OT_PATH, e.colour, e.layer, &path, list, 1, &e.direction, e.thickness, 1, 0);
}

int dxf_import_3dface(BARR* faces) {
  DXF_GROUP* g = dxf_group_current;
  if (!g) return 0;
  DXF_ENTITY e;
  dxf_entity_common_init(&e);
  D_POINT p[4] = {};
  std::int32_t flags = 0;
  if (!de_read_corners(g, &e, p, &flags)) return 0;
  // The corners are passed in file order and without the object matrix, because each bit of the
  // edge flags refers to an edge by that order.
  return de_add_face(faces, p, flags, e.colour, e.layer);
}

int dxf_import_insert(ENT_LIST* list, std::int32_t first_block) {
  DXF_GROUP* g = dxf_group_current;
  if (!g) return 0;
  DXF_ENTITY e;
  dxf_entity_common_init(&e);
  char name[258] = "";
  D_POINT at{}, scale{1, 1, 1};
  double col_step = 0, row_step = 0, angle = 0;
  std::int32_t cols = 1, rows = 1;
  for (;;) {
    if (!dxf_next_group(g)) return 0;
    if (g->code == 0) break;
    switch (g->code) {
      // Copies the whole buffer, so name must stay the same size as the group's text, 258 bytes.
      case 2: std::memcpy(name, g->text, sizeof name); break;
      case 10: at = g->point; break;
      case 41: scale.x = g->real2_value; break;
      case 42: scale.y = g->real2_value; break;
      case 43: scale.z = g->real2_value; break;
      case 44: col_step = g->real2_value; break;
      case 45: row_step = g->real2_value; break;
      case 50: angle = g->real_value; break;
      case 70: cols = g->flags_value; break;
      case 71: rows = g->flags_value; break;
      case 62: break;  // inserts take their colour by layer
      default: dxf_entity_common_group(g, &e); break;
    }
  }
  dxf_entity_ocs(g, &e);
  if (cols < 1) cols = 1;
  if (rows < 1) rows = 1;
  // An array of 400 by 300 makes 120000 inserts and is refused with a message. The answer is still
  // 1, so the import goes on without it.
  if (static_cast<std::int64_t>(cols) * rows > DXF_INSERT_LIMIT) {
    dxf_report_error(kDeReadError);
    return 1;
  }
  std::int32_t block = -1;
  for (std::int32_t i = first_block < 0 ? 0 : first_block; i < scene_state.block_table.count; ++i)
    if (std::strcmp(block_at(i)->name, name) == 0) {
      block = i;
      break;
    }
  // An insert that names an unknown block is skipped without failing the import.
  if (block < 0) return 1;
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < cols; ++c) {
      INSERT_DATA d{};
      mat4_identity(&d.placement);
      // The order matters: the block is scaled, moved to its cell, turned, and moved to the
      // insertion point, then taken to world coordinates. Cell steps are therefore turned but not
      // scaled: with a step of 10, a scale of 2 and 90 degrees, the second column lies 10 along y.
      mat4_scale_axis(&d.placement, 1, scale.x);
      mat4_scale_axis(&d.placement, 2, scale.y);
      mat4_scale_axis(&d.placement, 3, scale.z);
      const D_POINT cell{c * col_step, r * row_step, 0};
      mat4_translate(&d.placement, &cell);
      mat4_rotate_axis(&d.placement, 3, angle);
      mat4_translate(&d.placement, &at);
      mat4_premultiply(&d.placement, &g->ocs);
      d.block = block;
      BLOCK_DEF* def = block_at(block);
      if (!list_extents_tr(&def->members, &d.placement, &d.box[0], &d.box[1])) {
        // An empty block: the insert's box is its insertion point.
        d.box[0] = D_POINT{d.placement[3], d.placement[7], d.placement[11]};
        d.box[1] = d.box[0];
      }
      ENT_HEADER* ins = obj_alloc(OT_INSERT);
      // Inserts already appended stay in the list when a later one cannot be made.
      if (!ins) return 0;
      *ent_data_as<INSERT_DATA>(ins) = d;
      ins->colour = COLOUR_BY_LAYER;
      ins->layer = static_cast<std::uint8_t>(e.layer);
      // The count rises with each insert made, so it is touched only after the allocation has
      // succeeded.
      ++def->uses;
      lst_append(list, ins);
    }
  return 1;
}

// Reads the header alone. The loop ends on the code 0 group of the first vertex, and the vertex
// readers start from that group in the shared record.
int dxf_import_polyline(ENT_LIST* list) {
  DXF_GROUP* g = dxf_group_current;
  if (!g) return 0;
  DXF_ENTITY e;
  dxf_entity_common_init(&e);
  D_POINT elevation{};
  double width = 0;
  std::int16_t flags = 0, count_m = 0, count_n = 0, curve = 0;
  for (;;) {
    if (!dxf_next_group(g)) return 0;
    if (g->code == 0) break;
    switch (g->code) {
      case 10: elevation = g->point; break;
      case 40: case 41: width = g->real2_value; break;
      case 70: flags = g->flags_value; break;
      case 72: count_m = g->flags_value; break;
      case 74: count_n = g->flags_value; break;
      case 75: curve = g->flags_value; break;
      default: dxf_entity_common_group(g, &e); break;
    }
  }
  dxf_entity_ocs(g, &e);
  // A smoothed mesh (flag 4) has its row length in group 74, any other in 72. Meshes are separated
  // before the width and thickness are used, as they take neither.
  if (flags & 16) return dxf_read_polygon_mesh((flags & 4) ? count_n : count_m, flags, e.colour, e.layer, list);
  if (flags & 64) return dxf_read_polyface_mesh(e.colour, e.layer, list);
  // The width is stored as a byte in tenths: 0.35 gives 3, and 30 is held at 255.
  const auto width_byte = static_cast<std::uint8_t>(std::min(255.0, std::max(0.0, width * 10)));
  return dxf_read_polyline_vertices(e.thickness, flags, curve, e.colour, list, e.extrude, &e.direction, &elevation,
                                    width_byte);
}

// Each edge puts 2 plus its hidden bit into its own two bits. No flags give 170; flags 5 hide
// edges 0 and 2 and give 187.
int dxf_face_edge_codes(std::int32_t edge_flags) {
  int codes = 0;
  for (int edge = 0; edge < 4; ++edge) codes |= (2 + ((edge_flags >> edge) & 1)) << (2 * edge);
  return codes;
}

// Takes the first pending face and gathers all later ones of its colour and layer, clearing
// pending as it goes. Colours 1, 2, 1 on one layer give two meshes, the first from faces 0 and 2.
// Looking forward from i is enough, since earlier faces are already used.
int dxf_faces_to_meshes(BARR* faces, ENT_LIST* list) {
  for (std::int32_t i = 0; i < faces->count; ++i) {
    const auto* first = static_cast<const DXF_FACE*>(barr_at(faces, i));
    if (!first->pending) continue;
    const int colour = first->colour, layer = first->layer;
    TRIMESH_ACC acc;
    if (!trimesh_begin(&acc)) return 0;
    for (std::int32_t k = i; k < faces->count; ++k) {
      auto* f = static_cast<DXF_FACE*>(barr_at(faces, k));
      if (!f->pending || f->colour != colour || f->layer != layer) continue;
      if (!trimesh_add_quad(&f->corners[0], &f->corners[1], &f->corners[2], &f->corners[3],
                            dxf_face_edge_codes(f->edge_flags), &acc)) {
        trimesh_abort(&acc);
        return 0;
      }
      f->pending = 0;
    }
    if (!dxf_mesh_finish(&acc, colour, layer, list)) return 0;
  }
  return 1;
}

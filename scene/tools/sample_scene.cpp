/*
 * Fills the shared scene state with small fixed scenes and checks how a load treats that state.
 * sample_model_setup builds the tables and stores the fills draw on, so it comes first; the
 * drafting fills need sample_draft_setup as well. Within a fill, layers, attributes and blocks are
 * made before the objects that refer to them, and a finished object goes to add, which appends it
 * to scene_objects. A fill returns 0 at the first failure and leaves in place what it had added,
 * after which the tools call sample_model_free.
 */
#include "scene/tools/sample_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "core/alloc/alloc.h"
#include "core/containers/bstream.h"
#include "core/scenefile/views.h"
#include "core/text/textutil.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/spline.h"
#include "geom/model/brep_boolean.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_light.h"
#include "geom/model/o_model.h"
#include "geom/model/o_panel.h"
#include "geom/model/o_record.h"
#include "geom/model/path_joints.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "geom/surface/prim_make.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_values.h"
#include "scene/blocks/blockdefs.h"
#include "scene/drafting/draft_file.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_seams.h"
#include "scene/drafting/drafting.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_read.h"
#include "scene/layers/layers.h"
#include "scene/model/scene_model.h"
#include "scene/objops/objops.h"
#include "scene/params/param_blocks.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace {

MAT4 shifted(double x, double y, double z) {
  MAT4 m;
  mat4_identity(&m);
  const D_POINT v{x, y, z};
  mat4_translate(&m, &v);
  return m;
}

// Header fields as a save leaves them, so that a second save writes the same.
ENT_HEADER* made(int type, std::uint8_t colour) {
  // The type's own data is left to the caller, which must test for null before it writes there.
  ENT_HEADER* e = obj_alloc(type);
  if (!e) return nullptr;
  e->layer = 0;
  e->colour = colour;
  e->line_type = 0;
  e->line_scale = 1.0f;
  return e;
}

// A failed allocation comes back as null, which add accepts, so the two calls can be nested
// without a test between them.
ENT_HEADER* line(D_POINT a, D_POINT b) {
  ENT_HEADER* e = made(OT_LINE, 1);
  if (e) *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
  return e;
}

ENT_HEADER* polyline() {
  constexpr int n = 5;
  CNT_PT points[n];
  for (int i = 0; i < n; ++i) {
    // Point 0 carries LINE and FIRST, points 1 to 3 LINE alone, and point 4 LAST without LINE,
    // since no segment starts there. Four segments zigzag between y 0 and 0.25.
    std::uint16_t flags = i + 1 < n ? CNT_PT_LINE : CNT_PT_LAST;
    if (i == 0) flags |= CNT_PT_FIRST;
    points[i] = CNT_PT{0.5 * i, 0.25 * (i % 2), 0, flags, static_cast<std::uint32_t>(i), 0};
  }
  std::int32_t starts[1] = {0};
  CONTOUR source{};
  source.placement = shifted(0, 5, 0);
  source.flags = CNT_LINES_ONLY;
  source.point_count = n;
  source.contour_count = 1;
  // The source points at arrays local to this function. The object therefore gets its contour
  // through cnt_copy; assigning the struct would leave it with pointers into a dead stack frame.
  source.points = points;
  source.starts = starts;
  ENT_HEADER* e = made(OT_POLYLINE, 3);
  if (e && !cnt_copy(&source, ent_data_as<CONTOUR>(e))) {
    obj_destroy(e, nullptr);
    return nullptr;
  }
  return e;
}

// A rational cubic with clamped knots.
ENT_HEADER* spline() {
  constexpr int n = 6;
  ENT_HEADER* e = made(OT_SPLINE, 4);
  if (!e) return nullptr;
  auto* d = ent_data_as<SPLINE_DATA>(e);
  d->kind = SPL_DATA_KIND | SPL_DATA_CTRL;
  d->degree = 3;
  d->point_count = n;
  d->points = static_cast<D_POINT*>(VMalloc(n * sizeof(D_POINT)));
  d->extra_count = n;
  d->extra = static_cast<SPLINE_EXTRA*>(VMalloc(n * sizeof(SPLINE_EXTRA)));
  // A clamped curve needs points + degree + 1 knots: 6 + 3 + 1 = 10. Changing the degree means
  // changing this 4 and the 3s in the knot loop too.
  d->knot_count = n + 4;
  d->knots = static_cast<double*>(VMalloc(d->knot_count * static_cast<std::int32_t>(sizeof(double))));
  // The three allocations are tested together, so whichever one fails, the object is destroyed and
  // the caller sees null.
  if (!d->points || !d->extra || !d->knots) {
    obj_destroy(e, nullptr);
    return nullptr;
  }
  for (int i = 0; i < n; ++i) {
    d->points[i] = D_POINT{0.5 * i, 8 + (i % 2 ? 0.5 : 0), 0};
    // The middle number is 0.8 for points 0 and 3 and 1 for the others; unequal weights are what
    // keep the curve truly rational.
    d->extra[i] = SPLINE_EXTRA{{0, i % 3 ? 1.0 : 0.8, 0}, static_cast<std::int16_t>(i)};
  }
  // Gives 0, 0, 0, 0, 1, 2, 3, 3, 3, 3. The fourfold end knots make the curve start at the first
  // control point and end at the last.
  for (int i = 0; i < d->knot_count; ++i) d->knots[i] = std::clamp(i - 3, 0, n - 3);
  return e;
}

// A pool shape of two boxes side by side, in stream form; -1 when it could not be made.
std::int32_t shape() {
  BSTREAM stream{};
  for (int p = 0; p < 2; ++p) {
    const D_POINT size{0.6, 0.5, 0.02 * (p + 1)};
    CNTR* r = cntr_new(CNTR_TYPE_FULL, 8, 12, 6, 6, 1);
    if (!r) return -1;
    const bool ok = cntr_make_box_in(r, &size, nullptr);
    // Vertices are numbered from 1, hence the bounds. The second box moves 1 along x, more than
    // its 0.6 width, so the two do not touch.
    for (int i = 1; ok && i <= r->nv; ++i) r->verts[i].x += p;
    r->type = CNTR_TYPE_FULL;
    r->id = static_cast<std::int16_t>(p + 1);
    const bool put = ok && cntr_check(r) && cntr_stream_put(&stream, r, 0);
    // Freed before the result is tested, so a box that failed its check or could not be written is
    // released as well.
    cntr_free(&r);
    if (!put) return -1;
  }
  BREP_STREAM entry{};
  // Has to agree with the number of boxes the loop wrote to the stream.
  entry.pieces = 2;
  entry.chunks = stream.chunks;
  std::int32_t index = -1;
  return brep_stream_add(&entry, &index) ? index : -1;
}

ENT_HEADER* brep(std::int32_t stream, double x) {
  ENT_HEADER* e = made(OT_BREP, 5);
  if (!e) return nullptr;
  auto* d = ent_data_as<BREP_DATA>(e);
  d->xform = shifted(x, 12, 0);
  d->stream = stream;
  // The box is written by hand to go with the placement: x = 3 gives 3 to 5 along x and 12 to 12.5
  // along y.
  d->box[0] = D_POINT{x, 12, 0};
  d->box[1] = D_POINT{x + 2, 12.5, 0.04};
  // The pieces written by shape() have the ids 1 and 2, so 3 is the next one free.
  d->next_id = 3;
  return e;
}

// Takes null as a failure, which lets callers pass a maker's result straight in. After a true
// result the pointer still refers to the object in the scene, and several callers go on to set its
// layer, colour or attributes.
bool add(ENT_HEADER* e) {
  if (!e) return false;
  lst_append_in_slot(0, &scene_state.scene_objects, e);
  return true;
}

}  // namespace

int box_scene_fill(int with_light) {
  const double size[3] = {100, 60, 40};
  // Bits 0, 1 and 2 of the index choose the far side in x, y and z: corner 5 is binary 101, so it
  // lies at (100, 0, 40). The edge loop starts an edge just where the bit is clear, which keeps it
  // from being drawn twice.
  const auto corner = [&](int i) { return D_POINT{(i & 1) * size[0], (i >> 1 & 1) * size[1], (i >> 2 & 1) * size[2]}; };
  // Corners differing in one bit are joined: twelve edges.
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4})
      if (!(i & bit) && !add(line(corner(i), corner(i | bit)))) return 0;
  ENT_HEADER* diagonal = line(corner(0), corner(7));
  // Tested here and not left to add, because the colour is written first.
  if (!diagonal) return 0;
  diagonal->colour = 4;
  if (!add(diagonal)) return 0;
  if (!with_light) return 1;
  ENT_HEADER* spot = made(OT_LIGHT, 7);
  if (!spot) return 0;
  // A spot in the middle of the box's top, shining down, its symbol 30 long: the
  // scene keeps the box's extents.
  auto* ld = ent_data_as<LIGHT_DATA>(spot);
  const D_POINT at{50, 30, 40}, down{0, 0, -1};
  light_init(ld, LIGHT_SPOT, &at, &down);
  // The fields are read out, two are changed and the whole set is put back, so whatever light_init
  // chose for the others stays. The cutoff of pi / 6 is 30 degrees.
  LIGHT_FIELDS f = light_get(ld);
  f.cutoff = std::numbers::pi / 6;
  f.symbol_size = 30;
  light_put(ld, f);
  return add(spot) ? 1 : 0;
}

int outline_scene_fill(double x0, double y0, double width, double height) {
  const D_POINT c[4] = {{x0, y0, 0}, {x0 + width, y0, 0}, {x0 + width, y0 + height, 0}, {x0, y0 + height, 0}};
  // The modulo closes the outline: side 3 runs from c[3] back to c[0].
  for (int i = 0; i < 4; ++i)
    if (!add(line(c[i], c[(i + 1) % 4]))) return 0;
  return 1;
}

// Returns 0 when a step fails, and the steps after it are then skipped. The layer and view tables
// are set up after scene_state_init, and the parameter blocks are built last, once the stores and
// seams are in place.
int sample_model_setup() {
  text_init_tables();
  scene_file_install();
  scene_file_read_install();
  drafting_install();
  if (!ext_pools_init() || !geo_work_init() || !omod_build_tables()) return 0;
  blk_create_stores();
  attr_seams_install();
  param_blocks_install();
  scene_state_init();
  return layer_table_reset() && views_table_init() && param_blocks_build();
}

// Undoes the setup in nearly the reverse order, so the scene state is cleared while the attribute
// stores, model tables and pools still exist. The tools call this whatever sample_model_setup
// returned, so the steps here must also cope with a setup that stopped part way.
void sample_model_free() {
  views_table_free();
  layer_table_free();
  scene_state_clear();
  param_blocks_free();
  attr_seams_remove();
  blk_free_stores();
  omod_free_tables();
  geo_work_free();
  ext_pools_free();
}

// A cylinder of radius 1 and height 2, 12 sides, kept as its kind and numbers.
ENT_HEADER* cylinder(double x) {
  const double dims[3] = {1, 2, 12};
  const std::uint8_t faces[3] = {1, 2, 3};
  ENT_HEADER* e = prim_create_body(2, dims, faces);
  if (!e) return nullptr;
  // The body comes from prim_create_body and not from made, so the header fields that a save
  // leaves are set here by hand.
  e->layer = 0;
  e->colour = 8;
  e->line_type = 0;
  e->line_scale = 1.0f;
  ent_data_as<BREP_DATA>(e)->xform = shifted(x, 0, 0);
  // The placement was replaced without touching the box, so both box corners have to move by the
  // same x to stay in step with it.
  ent_data_as<BREP_DATA>(e)->box[0].x += x;
  ent_data_as<BREP_DATA>(e)->box[1].x += x;
  return e;
}

// A Panel with its own bytes, its outline an item of the panel value store, a
// box standing for its body, one face whose shape is another item, one edge
// and one member line.
ENT_HEADER* panel(double x) {
  ENT_HEADER* e = made(OT_PANEL, 9);
  if (!e) return nullptr;
  auto* d = ent_data_as<PANEL_DATA>(e);
  // With an identity placement the box, which is given in scene coordinates, can be written from x
  // directly.
  mat4_identity(&d->placement);
  d->box[0] = D_POINT{x, 0, 0};
  d->box[1] = D_POINT{x + 1, 1, 0};
  for (int i = 0; i < 12; ++i) d->panel[i] = static_cast<std::uint8_t>(i + 1);
  const char outline[] = "outline of a panel";
  // sizeof counts the closing zero, so this item is 19 bytes long; the face item below is stored
  // as 4 bytes without one. The reference is written after the filler bytes so that the filler
  // cannot overwrite it.
  panel_ref_set(d->panel + PANEL_REF_AT, static_cast<std::uint32_t>(vstore_add(panel_values(), sizeof outline, outline)));
  const double size[3] = {1, 1, 0.02};
  d->body = prim_create_body(1, size, nullptr);
  // A missing body is not an early return: it is caught further down together with a missing
  // member line, so one branch cleans up after both.
  if (d->body) {
    d->body->owner = e;
    d->body->layer = 0;
    d->body->colour = 9;
    d->body->line_type = 0;
    d->body->line_scale = 1.0f;
  }
  panel_alloc_records(d, 1, 1);
  d->face_count = d->edge_count = 1;
  for (int i = 0; i < 112; ++i) d->faces[0].bytes[i] = static_cast<std::uint8_t>(i);
  const char face[] = "face";
  panel_ref_set(d->faces[0].bytes + PANEL_FACE_REF_AT, static_cast<std::uint32_t>(vstore_add(panel_values(), 4, face)));
  for (int i = 0; i < 20; ++i) d->edges[0].bytes[i] = static_cast<std::uint8_t>(0x80 + i);
  // Has to follow the filler loop, which would otherwise put pattern bytes where the edge's body
  // reference belongs.
  panel_ref_set(d->edges[0].bytes + PANEL_EDGE_BODY_AT, 0);
  d->edges[0].position = 1;
  ENT_HEADER* member = line({x, 0, 0}, {x + 1, 1, 0});
  if (!d->body || !member) {
    // The member is not in the panel's list yet, so destroying the panel would not reach it and it
    // is destroyed on its own.
    if (member) obj_destroy(member, nullptr);
    obj_destroy(e, nullptr);
    return nullptr;
  }
  lst_append_in_slot(0, &d->members, member);
  member->owner = e;
  return e;
}

namespace {

// Two attribute sets over Material and Thickness: oak 16 and birch 18.
bool attribute_sets(std::int32_t sets[2]) {
  // Fills sets[0] with oak and 16, sets[1] with birch and 18. The attributes are created first,
  // then their values are found or entered, and the set record joins the pairs of attribute and
  // value numbers. The caller may use the sets after a true result; on false they can be partly
  // filled.
  const std::int32_t material = blk_create("Material", "Material", ATTR_TEXT, 20, 0, 0, nullptr);
  const std::int32_t thickness = blk_create("Thick", "Thickness", ATTR_NUMBER, 8, 1, 0, nullptr);
  if (material <= 0 || thickness <= 0) return false;
  const char* const woods[2] = {"oak", "birch"};
  for (int k = 0; k < 2; ++k) {
    const double t = 16 + 2 * k;
    std::int32_t wood = 0, value = 0;
    // The value is passed by address in the form its attribute has: characters for the text, a
    // double for the number.
    if (!attr_find_value(material, woods[k], &wood) || !attr_find_value(thickness, &t, &value)) return false;
    const ATTR_PAIR pairs[2] = {{material, wood}, {thickness, value}};
    ATTR_SET_REC r{};
    r.count = 2;
    sets[k] = attr_store_write_set(&r, pairs);
    if (!sets[k]) return false;
  }
  return true;
}

// A point, a line with the first set, a line on the walls layer with the
// second, a circle and a quarter arc.
bool add_plain_objects(const std::int32_t sets[2], int walls) {
  // Layers and attributes are set after add, as its result doubles as the null test. The walls
  // index is narrowed to a byte, the width the header gives a layer.
  ENT_HEADER* p = made(OT_POINT, 2);
  if (p) *ent_data_as<D_POINT>(p) = D_POINT{1, 2, 3};
  if (!add(p)) return false;
  ENT_HEADER* l = line({0, 0, 0}, {4, 0, 0});
  if (!add(l)) return false;
  obj_attr_assign(l, sets[0]);
  ENT_HEADER* w = line({0, 0, 0}, {0, 3, 0});
  if (!add(w)) return false;
  w->layer = static_cast<std::uint8_t>(walls);
  obj_attr_assign(w, sets[1]);
  ENT_HEADER* c = made(OT_CIRCLE, 6);
  if (c) *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{1.5, {0, 0, 1}, {2, 2, 0}};
  if (!add(c)) return false;
  ENT_HEADER* a = made(OT_ARC, 6);
  if (a) {
    // The fields have to agree: a centre of (6, 0) and a radius of 1 put angle 0 at (7, 0) and a
    // quarter turn at (6, 1), the two end points stored beside the angles.
    const double quarter = std::numbers::pi / 2;
    *ent_data_as<ARC_DATA>(a) = ARC_DATA{{1, {0, 0, 1}, {6, 0, 0}}, {7, 0, 0}, {6, 1, 0}, 0, quarter};
  }
  return add(a);
}

// A Group of two lines.
ENT_HEADER* group() {
  ENT_HEADER* g = made(OT_GROUP, 7);
  if (!g) return nullptr;
  auto* gd = ent_data_as<GROUP_DATA>(g);
  // The members are drawn from the group's own origin and the placement moves them: x from 0 to 1
  // becomes 10 to 11, which is what the box holds. Change the shift and the box together.
  gd->placement = shifted(10, 0, 0);
  gd->box[0] = D_POINT{10, 0, 0};
  gd->box[1] = D_POINT{11, 1, 0};
  for (int i = 0; i < 2; ++i) {
    ENT_HEADER* m = line({0, 0, 0}, {1, 1.0 * i, 0});
    if (!m) {
      obj_destroy(g, nullptr);
      return nullptr;
    }
    lst_append_in_slot(0, &gd->members, m);
    // Being in the member list is not enough: the owner field is the link back from the member to
    // its group, and both are set for each member.
    m->owner = g;
  }
  return g;
}

// A Path of one Line.
ENT_HEADER* line_path() {
  ENT_HEADER* path = made(OT_PATH, 2);
  if (!path) return nullptr;
  auto* pd = ent_data_as<PATH_DATA>(path);
  // The piece lies at y 0 in the path's own coordinates and the placement lifts it to y 20, where
  // the box begins.
  pd->placement = shifted(0, 20, 0);
  pd->box[0] = D_POINT{0, 20, 0};
  pd->box[1] = D_POINT{2, 21, 0};
  ENT_HEADER* piece = line({0, 0, 0}, {2, 0, 0});
  if (!piece) {
    obj_destroy(path, nullptr);
    return nullptr;
  }
  lst_append_in_slot(0, &pd->members, piece);
  piece->owner = path;
  return path;
}

ENT_HEADER* point_light() {
  ENT_HEADER* light = made(OT_LIGHT, 7);
  if (!light) return nullptr;
  auto* ld = ent_data_as<LIGHT_DATA>(light);
  const std::int16_t kind = LIGHT_KIND_POINT;
  const double position[3] = {5, 5, 10};
  // The record is plain bytes addressed by offset; memcpy writes a field there without needing the
  // offset to suit the field's alignment.
  std::memcpy(ld->record + LIGHT_KIND_AT, &kind, sizeof kind);
  std::memcpy(ld->record + LIGHT_POSITION_AT, position, sizeof position);
  return light;
}

// A block "chair" of two lines and an Insert of it.
bool add_chair_insert() {
  ENT_LIST members{};
  lst_append_in_slot(0, &members, line({0, 0, 0}, {0.5, 0, 0}));
  lst_append_in_slot(0, &members, line({0, 0, 0}, {0, 0.5, 0}));
  MAT4 base;
  mat4_identity(&base);
  std::int32_t block = -1;
  // The block has to exist before an Insert can name it; the call hands back the index that
  // blockdef_make_insert needs.
  if (!blockdef_create(&members, "chair", &base, 0, &block)) return false;
  const MAT4 at = shifted(20, 0, 0);
  return add(blockdef_make_insert(block, &at));
}

}  // namespace

// Attribute sets and the walls layer come first because the plain objects refer to them by number.
// The stored view is added last, and its result is the result of the whole fill.
int sample_scene_fill() {
  std::int32_t sets[2] = {};
  if (!attribute_sets(sets)) return 0;
  const int walls = layer_add("walls", 3, 0, 0.0, 0);
  if (walls < 0) return 0;
  if (!add_plain_objects(sets, walls)) return 0;

  ENT_HEADER* g = group();
  if (!g || !add(g)) return 0;
  obj_attr_assign(g, sets[0]);
  if (!add(polyline()) || !add(spline()) || !add(cylinder(20)) || !add(panel(30))) return 0;
  if (!add(line_path()) || !add(point_light())) return 0;

  // Two Breps sharing one stream.
  const std::int32_t stream = shape();
  if (stream < 0 || !add(brep(stream, 0))) return 0;
  // Both Breps hold the same stream index, so a second reference is taken before the second one is
  // built. Without it, releasing one Brep could drop the shape the other still uses.
  if (!brep_stream_add_ref(stream) || !add(brep(stream, 3))) return 0;
  if (!add_chair_insert()) return 0;

  STORED_VIEW view{};
  // The cast keeps the low 8 bits, so the pattern would start again at 0 after 255.
  for (int i = 0; i < VIEW_STATE_SIZE; ++i) view.state[i] = static_cast<std::uint8_t>(i);
  std::snprintf(view.name, sizeof view.name, "front");
  return views_append(&view);
}

// Builds a scene for reading attributes back: a group with text and number values, its first
// member with a yes/no and a several-line value, an Insert with a name, and a circle on a second
// layer. Four attributes and two layers are made before the objects that use them.
int macro_scene_fill() {
  const double no = 0;
  const std::int32_t name = blk_create("Name", "Name", ATTR_TEXT, 15, 80, 0, nullptr);
  const std::int32_t qty = blk_create("Qty", "Quantity", ATTR_NUMBER, 10, 3, 0, nullptr);
  const std::int32_t glass = blk_create("Glass", "Glass", ATTR_YESNO, 0, 0, 0, &no);
  const std::int32_t note = blk_create("Note", "Note", ATTR_LINES, 30, 80, 0, nullptr);
  if (name <= 0 || qty <= 0 || glass <= 0 || note <= 0) return 0;
  const int a = layer_add("A", 1, 0, 0.0, 0), b = layer_add("B", 2, 0, 0.0, 0);
  if (a < 0 || b < 0) return 0;
  layer_at(&layer_table, b)->state = 1;

  ENT_HEADER* g = made(OT_GROUP, 7);
  if (!g) return 0;
  g->layer = static_cast<std::uint8_t>(a);
  auto* gd = ent_data_as<GROUP_DATA>(g);
  mat4_identity(&gd->placement);
  gd->box[0] = D_POINT{0, 0, 0};
  gd->box[1] = D_POINT{1, 2, 0};
  for (int i = 0; i < 3; ++i) {
    ENT_HEADER* m = line({0, 1.0 * i, 0}, {1, 1.0 * i, 0});
    if (!m) {
      obj_destroy(g, nullptr);
      return 0;
    }
    // The members get the layer one by one; setting it on the group above does not reach them.
    m->layer = static_cast<std::uint8_t>(a);
    lst_append_in_slot(0, &gd->members, m);
    m->owner = g;
  }
  if (!add(g)) return 0;
  const double three = 3, two_and_half = 2.5;
  const std::uint8_t yes[ATTR_YESNO_SIZE] = {1};
  // Several lines are kept as a byte 1, the lines with a zero after each, and a closing byte 1.
  // The literal is split after \x01 because a hex escape runs on through hex digits and would
  // swallow the f of "first".
  static const char kNote[] = "\x01" "first line\0second line\0\x01";
  ENT_HEADER* first = gd->members.first;
  // The value parameter is a plain char pointer for every kind of attribute, so the number goes in
  // as the address of a double and the yes/no as its byte array.
  if (!obj_set_attr(name, g, "Frame") || !obj_set_attr(qty, g, reinterpret_cast<const char*>(&three)) ||
      !obj_set_attr(glass, first, reinterpret_cast<const char*>(yes)) || !obj_set_attr(note, first, kNote))
    return 0;

  ENT_LIST members{};
  lst_append_in_slot(0, &members, line({0, 0, 0}, {0.5, 0, 0}));
  lst_append_in_slot(0, &members, line({0, 0, 0}, {0, 0.5, 0}));
  MAT4 base;
  mat4_identity(&base);
  std::int32_t block = -1;
  if (!blockdef_create(&members, "chair", &base, 0, &block)) return 0;
  const MAT4 at = shifted(5, 0, 0);
  ENT_HEADER* insert = blockdef_make_insert(block, &at);
  // add runs first and stops the expression on a null Insert, so obj_set_attr is reached just for
  // a real one.
  if (!add(insert) || !obj_set_attr(name, insert, "Chair")) return 0;

  ENT_HEADER* c = made(OT_CIRCLE, 6);
  if (c) *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{1.5, {0, 0, 1}, {10, 0, 0}};
  if (!add(c)) return 0;
  c->layer = static_cast<std::uint8_t>(b);
  return obj_set_attr(qty, c, reinterpret_cast<const char*>(&two_and_half)) && obj_set_attr(name, c, nullptr);
}

int geometry_scene_fill() {
  if (!add(line({0, 0, 0}, {10, 0, 0}))) return 0;
  ENT_HEADER* second = line({10, 0, 0}, {10, 10, 0});
  if (!add(second)) return 0;
  second->colour = 2;

  ENT_HEADER* c = made(OT_CIRCLE, 3);
  if (c) *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{5, {0, 0, 1}, {30, 0, 0}};
  if (!add(c)) return 0;

  const D_POINT corners[4] = {{0, 20, 0}, {10, 20, 0}, {10, 30, 0}, {0, 30, 0}};
  MAT4 plane;
  mat4_identity(&plane);
  CNT_BUILDER b;
  cntb_init(&b, 0, &plane, 0);
  bool built = true;
  for (int i = 0; i < 4; ++i) {
    CNT_PRIM side{};
    side.kind = CNTP_LINE;
    // All four sides are given explicitly, side 3 running from (0, 30) back to (0, 20). Once a
    // side is refused, built stays false and the remaining ones are skipped.
    side.g.line = {corners[i], corners[(i + 1) % 4]};
    built = built && cntb_add_primitive(&b, &side, 1e-7, 0) == 1;
  }
  built = built && cntb_close(&b, 0, 1e-7, 0);
  ENT_HEADER* p = made(OT_POLYLINE, 4);
  // A failed build does not return at once: the flag goes to cntb_take, so the builder still
  // passes through it once the polyline has been allocated.
  if (!p || !cntb_take(&b, ent_data_as<CONTOUR>(p), built ? 1 : 0)) {
    if (p) obj_destroy(p, nullptr);
    return 0;
  }
  // The contour is checked while the polyline is still outside the scene, so a refused one can
  // simply be destroyed.
  if (!polyline_check_contour(p)) {
    obj_destroy(p, nullptr);
    return 0;
  }
  if (!add(p)) return 0;

  ENT_LIST members{};
  lst_append_in_slot(0, &members, line({0, 0, 0}, {0, 0, 10}));
  MAT4 base;
  mat4_identity(&base);
  std::int32_t block = -1;
  if (!blockdef_create(&members, "post", &base, 0, &block)) return 0;
  const MAT4 at = shifted(50, 0, 0);
  ENT_HEADER* insert = blockdef_make_insert(block, &at);
  if (insert) insert->colour = 5;
  return add(insert) ? 1 : 0;
}

// Tries to load a scene from memory. Returns 1 when it loads, 0 when it is refused and the counts
// compared here are unchanged, and -1 when it is refused but has changed one of them. Sizes of 0
// or above 2^30 give 0 without a try, and that limit also keeps the casts to a 32-bit size in
// range.
int sample_load_check(const void* bytes, std::size_t size) {
  if (size == 0 || size > (1u << 30)) return 0;
  // Counts taken before the load. They are compared as numbers, so objects swapped one for one
  // would not show.
  const std::int32_t objects = scene_state.scene_objects.count, live = scene_state.obj_live_count;
  const std::int32_t shapes = solid_state.brep_streams.count, blocks = scene_state.block_table.count,
                     items = panel_values_live();
  const std::int32_t texts = drafting_state.draft_info ? drafting_state.draft_info->lists[DRAFT_LIST_TEXTS].count : 0;
  void* block = VMalloc(static_cast<std::int32_t>(size));
  // The loader works on a copy, which leaves the caller's bytes untouched.
  std::memcpy(block, bytes, size);
  D_POINT box[2];
  const int loaded = scene_load_file("sample.j7", &box[0], &box[1], nullptr, nullptr, &scene_state.scene_objects, block,
                                     static_cast<std::int32_t>(size));
  VFree(block);
  const bool kept = scene_state.scene_objects.count == objects && scene_state.obj_live_count == live &&
                    solid_state.brep_streams.count == shapes && scene_state.block_table.count == blocks &&
                    panel_values_live() == items &&
                    (drafting_state.draft_info ? drafting_state.draft_info->lists[DRAFT_LIST_TEXTS].count : 0) == texts;
  // Runs after both outcomes, so it must stay below the comparison: it acts on the scene whose
  // counts were just compared.
  scene_model_new();
  if (loaded) return 1;
  // The comparison matters for a refused load alone, since a successful one is expected to change
  // the counts.
  return kept ? 0 : -1;
}

int geometry_path_scene_fill() {
  if (!geometry_scene_fill()) return 0;
  ENT_HEADER* path = made(OT_PATH, 1);
  if (!path) return 0;
  auto* pd = ent_data_as<PATH_DATA>(path);
  // Unlike line_path, the placement is the identity, so the piece and the box share the same
  // coordinates. The box is flat because the one line lies wholly at y -5.
  mat4_identity(&pd->placement);
  pd->box[0] = D_POINT{0, -5, 0};
  pd->box[1] = D_POINT{5, -5, 0};
  ENT_HEADER* piece = line({0, -5, 0}, {5, -5, 0});
  if (!piece) {
    obj_destroy(path, nullptr);
    return 0;
  }
  lst_append_in_slot(0, &pd->members, piece);
  piece->owner = path;
  return add(path) ? 1 : 0;
}

// Also fails when no text font was loaded, because draft_scene_fill writes its texts with that
// font. The folder name is converted because the drafting code is given names in the program's
// code page.
int sample_draft_setup() {
  draft_subsystem_init();
  return draft_set_folders(plat::utf8_to_cp1251(plat::program_folder()).c_str()) &&
         drafting_state.draft_info->text_font > 0;
}

// The tools call this after sample_model_free, even when the model setup failed and
// sample_draft_setup was not reached.
void sample_draft_free() { draft_subsystem_free(); }

namespace {

// The angular dimension the construction commands' builder makes: about the
// first point, from the second to the text point.
ENT_HEADER* angular_builder(DIM_REC* d, const std::int32_t*, const D_POINT points[3]) {
  // Stands in for the builder that dim_create reaches through draft_seams. It completes the
  // caller's record first, then copies it whole into a new object; null means the allocation
  // failed.
  MAT4 identity;
  mat4_identity(&identity);
  d->frame = identity;
  d->kind = DIM_KIND_ANGULAR;
  d->centre = points[0];
  d->ends[0] = d->objects[0] = points[1];
  d->ends[1] = d->objects[1] = points[2];
  ENT_HEADER* e = obj_alloc(OT_DIM);
  if (e) std::memcpy(ent_data(e), d, sizeof *d);
  return e;
}

// obj_new_text is given no font, so the current one in draft_info is switched for the call and put
// back at once, also when the call returns null.
ENT_HEADER* text_in(std::int32_t font, D_POINT at, double height, const char* text) {
  const std::int32_t saved = drafting_state.draft_info->text_font;
  drafting_state.draft_info->text_font = font;
  ENT_HEADER* e = obj_new_text(&at, 0, height, 0, text, 0);
  drafting_state.draft_info->text_font = saved;
  return e;
}

}  // namespace

// Needs the drafting state from sample_draft_setup. Adds texts in two fonts, four dimensions, a
// note, a group holding a text, and a block with a text in it.
int draft_scene_fill(const char* second_font) {
  if (!drafting_state.draft_info || !drafting_state.draft_settings) return 0;
  int error = 0;
  const std::int32_t second = draft_load_file(second_font, &error);
  if (second <= 0) return 0;
  ENT_HEADER* table = text_in(drafting_state.draft_info->text_font, {0, 0, 0}, 5, "\xD1\xF2\xEE\xEB");
  if (!add(table) || !add(text_in(second, {0, 20, 0}, 3, "\x01Top\0Bottom\0\x01"))) return 0;
  const D_POINT p[] = {{0, -10, 0}, {50, -10, 0}, {25, -20, 0}, {80, 0, 0}, {90, 0, 0}, {120, 0, 0}, {130, 0, 0}};
  // The first dimension has a separate text point, p[2]; the two after it pass their second point
  // again in that place.
  if (!add(dim_create(&p[0], &p[1], &p[2], 0, nullptr, nullptr, 0, 1.0)) ||
      !add(dim_create(&p[3], &p[4], &p[4], 2, nullptr, nullptr, 0, 1.0)) ||
      !add(dim_create(&p[5], &p[6], &p[6], 3, "%%c<>=", nullptr, 0, 1.0)))
    return 0;
  const D_POINT centre{0, 50, 0}, from{10, 50, 0}, to{0, 60, 0};
  const auto builder = draft_seams.dim_builder;
  draft_seams.dim_builder = &angular_builder;
  ENT_HEADER* angular = dim_create(&centre, &from, &to, 1, nullptr, nullptr, 0, 1.0);
  draft_seams.dim_builder = builder;
  if (!add(angular)) return 0;
  const std::int32_t values[6] = {1, 2, 3, 4, 5, 6};
  const D_POINT note_at{40, 40, 0}, right{1, 0, 0};
  if (!add(obj_new_note(values, "N1", 3, &note_at, &right))) return 0;

  ENT_HEADER* g = made(OT_GROUP, 7);
  ENT_HEADER* copy = nullptr;
  // The first text already belongs to the scene list, so the group gets a copy as its member. The
  // copy is not attempted without a group to hold it.
  if (!g || !obj_copy_tree(table, &copy, 0, nullptr) || !copy) {
    if (g) obj_destroy(g, nullptr);
    return 0;
  }
  auto* gd = ent_data_as<GROUP_DATA>(g);
  mat4_identity(&gd->placement);
  gd->box[0] = D_POINT{0, 0, 0};
  gd->box[1] = D_POINT{10, 5, 0};
  lst_append_in_slot(0, &gd->members, copy);
  copy->owner = g;
  if (!add(g)) return 0;

  ENT_LIST members{};
  ENT_HEADER* label = text_in(drafting_state.draft_info->text_font, {0, 0, 0}, 2, "L");
  if (!label) return 0;
  lst_append_in_slot(0, &members, label);
  MAT4 base;
  mat4_identity(&base);
  std::int32_t block = -1;
  if (!blockdef_create(&members, "label", &base, 0, &block)) return 0;
  const MAT4 at = shifted(60, 30, 0);
  return add(blockdef_make_insert(block, &at)) ? 1 : 0;
}

namespace {

// Blocks nested two deep: "outer" holds an Insert of "inner" and a Line.
int nested_blocks() {
  ENT_LIST inner{};
  lst_append_in_slot(0, &inner, line({0, 0, 0}, {1, 0, 0}));
  ENT_HEADER* c = made(OT_CIRCLE, 3);
  if (!c) return 0;
  *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{0.5, {0, 0, 1}, {0, 0, 0}};
  lst_append_in_slot(0, &inner, c);
  MAT4 base;
  mat4_identity(&base);
  std::int32_t inner_block = -1, outer_block = -1;
  // The inner block has to be finished first, because the outer block's list contains an Insert
  // made from its index. The shifts add up: the circle drawn at (0, 0) appears at (-20, 2).
  if (!blockdef_create(&inner, "inner", &base, 0, &inner_block)) return 0;
  const MAT4 up = shifted(0, 2, 0);
  ENT_LIST outer{};
  lst_append_in_slot(0, &outer, blockdef_make_insert(inner_block, &up));
  lst_append_in_slot(0, &outer, line({0, 0, 0}, {0, 3, 0}));
  if (!blockdef_create(&outer, "outer", &base, 0, &outer_block)) return 0;
  const MAT4 at = shifted(-20, 0, 0);
  return add(blockdef_make_insert(outer_block, &at)) ? 1 : 0;
}

ENT_HEADER* primitive_at(int kind, const double* dims, double x, double y) {
  // The kind serves as the first face number and, below, as the colour, which makes the nine
  // bodies easy to tell apart.
  const std::uint8_t faces[6] = {static_cast<std::uint8_t>(kind), 2, 3, 4, 5, 6};
  ENT_HEADER* e = prim_create_body(kind, dims, faces);
  if (!e) return nullptr;
  e->layer = 0;
  e->colour = static_cast<std::uint8_t>(kind);
  e->line_type = 0;
  e->line_scale = 1.0f;
  const MAT4 at = shifted(x, y, 0);
  // Moves the body as a whole, so the box needs no adjusting by hand as it does in cylinder().
  if (!obj_transform_tree(e, &at)) {
    obj_destroy(e, nullptr);
    return nullptr;
  }
  return e;
}

// One body of each primitive kind in a row, and a box with a box taken out.
int bodies() {
  // Row kind - 1 holds the numbers for that kind, padded with zeros to five. Row 2, for instance,
  // is a cylinder of radius 10 and height 25 with 24 sides. The bodies stand 100 apart, from x 100
  // to 900.
  static const double kDims[9][5] = {
      {20, 30, 40, 0, 0},  {10, 25, 24, 0, 0}, {15, 12, 8, 0, 0},      {10, 4, 30, 16, 0},   {40, 8, 24, 12, 0},
      {12, 30, 6, 0, 0},   {12, 5, 20, 5, 0},  {10, 15, 20, 16, 10}, {25, -0.5, 0.75, 0.2, 24},
  };
  for (int kind = 1; kind <= 9; ++kind)
    if (!add(primitive_at(kind, kDims[kind - 1], 100.0 * kind, 200))) return 0;
  const double outer[3] = {40, 40, 40}, hole[3] = {20, 20, 60};
  ENT_HEADER* a = primitive_at(1, outer, 0, 300);
  ENT_HEADER* b = primitive_at(1, hole, 10, 310);
  ENT_LIST result{};
  // The operation is tried just when both boxes exist. They are operands and do not enter the
  // scene, so both are destroyed below whatever the outcome.
  const int done = a && b && brep_boolean(a, b, 2, &result) == 1;
  if (a) obj_destroy(a, nullptr);
  if (b) obj_destroy(b, nullptr);
  // Exactly one body is expected; anything else is discarded along with the list.
  if (!done || result.count != 1) {
    obj_destroy_list(&result);
    return 0;
  }
  ENT_HEADER* cut = result.first;
  // Taken out of the local list before add, so that the body is not linked into two lists at once.
  lst_remove_in_slot(0, &result, cut);
  cut->layer = 0;
  cut->colour = 10;
  cut->line_type = 0;
  cut->line_scale = 1.0f;
  return add(cut) ? 1 : 0;
}

}  // namespace

// Puts the sample and drafting scenes into one and adds what they lack, so both setups must have
// run. The Glass and Note attributes come on top of the two the sample scene makes.
int every_kind_scene_fill(const char* second_font) {
  if (!sample_scene_fill() || !draft_scene_fill(second_font)) return 0;
  const double no = 0;
  const std::int32_t glass = blk_create("Glass", "Glass", ATTR_YESNO, 0, 0, 0, &no);
  const std::int32_t note = blk_create("Note", "Note", ATTR_LINES, 30, 80, 0, nullptr);
  if (glass <= 0 || note <= 0) return 0;
  ENT_HEADER* p = made(OT_POINT, 4);
  if (!p) return 0;
  *ent_data_as<D_POINT>(p) = D_POINT{-5, -5, 0};
  if (!add(p)) return 0;
  const std::uint8_t yes[ATTR_YESNO_SIZE] = {1};
  static const char kLines[] = "\x01" "first line\0second line\0\x01";
  if (!obj_set_attr(glass, p, reinterpret_cast<const char*>(yes)) || !obj_set_attr(note, p, kLines)) return 0;

  const int hidden = layer_add("hidden", 5, 0, 0.0, 0);
  if (hidden < 0) return 0;
  layer_at(&layer_table, hidden)->state = 1;
  ENT_HEADER* off = line({-5, 0, 0}, {-5, 5, 0});
  if (!off) return 0;
  // The index from layer_add is narrowed to the header's byte; the line goes on the layer whose
  // state was set to 1 just above.
  off->layer = static_cast<std::uint8_t>(hidden);
  if (!add(off) || !nested_blocks() || !bodies()) return 0;

  ENT_HEADER* light = made(OT_LIGHT, 7);
  if (!light) return 0;
  auto* ld = ent_data_as<LIGHT_DATA>(light);
  // Besides the position, this light stores a direction, which point_light leaves unset: from (0,
  // 0, 100) it points straight down.
  const std::int16_t kind = 3;
  const double position[3] = {0, 0, 100}, direction[3] = {0, 0, -1};
  std::memcpy(ld->record + LIGHT_KIND_AT, &kind, sizeof kind);
  std::memcpy(ld->record + LIGHT_POSITION_AT, position, sizeof position);
  std::memcpy(ld->record + LIGHT_DIRECTION_AT, direction, sizeof direction);
  return add(light) ? 1 : 0;
}

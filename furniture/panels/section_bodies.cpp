/*
 * Turns materials, section files and butt dimensions into treatments registered by name, and holds
 * the one panel description that the panel built-ins share. The makers look the name up first and
 * define a treatment, from a joint record plus a contour or eight numbers, when none exists or a
 * rebuild is forced. PanelDescSetMaterial works towards the panel instead: the material's file and
 * sheet record decide its section body and thickness. The outline and edge functions then work on
 * that panel's base item, operations and assignments. Loading the shared panel frees the one held
 * before.
 */
#include "furniture/panels/section_bodies.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <numbers>
#include <vector>

#include "core/msg/msg.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/profile_section.h"
#include "furniture/elements/seams.h"
#include "geom/curves/contour.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_types.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/solid_state.h"
#include "geom/surface/extrude_prism.h"
#include "geom/surface/outline_steps.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/blocks/blockdefs.h"
#include "scene/drafting/outline.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_read.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"

PanelDesc panel_buffer;
int section_force_rebuild = 0;

namespace {

constexpr std::int32_t kStoredContour = 1, kBandRectangle = 1000, kSlotCut = 602;
constexpr std::int32_t kButtRounded = 503, kButtRectangular = 1005, kButtBevelled = 1006;
// 64 bytes are eight doubles, hence the arrays of kDataBytes / 8; places a shape does not fill
// stay zero.
constexpr int kJointBytes = 28, kDataBytes = 64;

// True from the moment panel_buffer is initialised, even when reading an object into it then
// failed, so it tells whether there is something to free, not whether a panel was read.
bool buffer_loaded = false;

// The 28-byte joint record: two numbers, the mode word, eight spare bytes.
void joint_record(std::uint8_t out[kJointBytes], double first, double second, std::int32_t mode) {
  std::memset(out, 0, kJointBytes);
  std::memcpy(out, &first, 8);
  std::memcpy(out + 8, &second, 8);
  std::memcpy(out + 16, &mode, 4);
}

// 0 stands for "no such name"; callers take it as the sign to define the treatment.
std::int32_t existing(const std::string& name) {
  const NAMED_BODY* b = named_body_by_name(name.c_str());
  return b ? b->id : 0;
}

}  // namespace

// The decimal point stops the stripping, so zeros of the whole part survive: 100 goes "100.000",
// "100.", "100", and 0.45 goes "0.450", "0.45". A tiny negative such as -0.0001 prints as "-0.000"
// and ends as "0", so it shares its name with zero.
std::string section_number_text(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string s(text);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string section_body_name(std::int32_t material, std::int32_t colour, double width, double thickness) {
  // The width is written whole; one out of range is written as 0.
  const long whole = std::isfinite(width) && std::fabs(width) < 2e9 ? static_cast<long>(width) : 0;
  // Material 12, colour 3, width 22.9 and thickness 19 give "12#3#22#19". panel_edge_info reads
  // the first two numbers back out of this name, so their order and the separator must stay.
  return std::to_string(material) + "#" + std::to_string(colour) + "#" + std::to_string(whole) + "#" +
         section_number_text(thickness);
}

std::int32_t GetSectionBody(std::int32_t material, std::int32_t colour, double width, double thickness) {
  const std::string name = section_body_name(material, colour, width, thickness);
  if (const std::int32_t id = existing(name)) return id;
  std::uint8_t joint[kJointBytes];
  joint_record(joint, 0, 0, 0);
  char file[256] = {};
  if (furn_elem_seams.materials.section_file && furn_elem_seams.materials.section_file(material, file) && file[0]) {
    CONTOUR c{};
    // A material that names a section file never falls back to the rectangle: an outline that
    // cannot be read ends in 0. This call may also register the outline under the file's own name;
    // the contour it hands over is freed below.
    if (!section_body_contour(file, &c)) return 0;
    const std::int32_t id =
        pnl_treatment_define_params(name.c_str(), SECTION_BAND, kStoredContour, 0, &c, kJointBytes, joint);
    cnt_free_points(&c);
    return id;
  }
  // A profile material gives its own width.
  ProfileSection p;
  const OID id = db_oid_of(material);
  double w = width;
  // The given width stays in force when the material is 0, is no profile, or has a width within
  // the tolerance.
  if (material && ProfileSectionOfMaterial(&id, &p, nullptr) && p.W > geo_tolerance) w = p.W;
  double data[kDataBytes / 8] = {thickness, w};
  return pnl_treatment_define_params(name.c_str(), SECTION_BAND, kBandRectangle, kDataBytes, data, kJointBytes, joint);
}

std::int32_t butt_section_body(std::int32_t kind, double a, double b, double c, double d, std::int32_t mode) {
  if (kind < 1 || kind > 3) return 0;
  const std::string name = "BUTT" + std::to_string(kind) + "#" + section_number_text(a) + "#" +
                           section_number_text(b) + "#" + section_number_text(c) + "#" + section_number_text(d);
  if (const std::int32_t id = existing(name)) return id;
  // Only the low byte of the mode survives: 3 gives 0x20000300, and 0x1FF gives 0x2000FF00.
  const std::int32_t word = 0x20000000 | ((mode & 0xFF) << 8);
  double data[kDataBytes / 8] = {};
  std::uint8_t joint[kJointBytes];
  std::int32_t shape = 0;
  switch (kind) {
    case 1:
      shape = kButtRounded;
      data[0] = c, data[1] = 2 * b;
      joint_record(joint, a, 0, word);
      break;
    case 2: {
      shape = kButtBevelled;
      const double angle = c * std::numbers::pi / 180;
      data[0] = 2 * d;
      // The sign of the angle picks the place of d, and the last value is d times the tangent,
      // without sign. With d = 10, 45 degrees fills places 0, 1 and 4 with 20, 10 and 10; -45
      // degrees fills 0, 3 and 4 with the same numbers. An angle of 0 counts with the negative
      // ones.
      data[c > 0 ? 1 : 3] = d;
      data[4] = std::fabs(d * std::sin(angle) / std::cos(angle));
      joint_record(joint, a, b, word);
      break;
    }
    default:
      shape = kButtRectangular;
      data[0] = d, data[1] = b, data[2] = c;
      joint_record(joint, a + 0.5, 0, word);
      break;
  }
  return pnl_treatment_define_params(name.c_str(), SECTION_BUTT, shape, kDataBytes, data, kJointBytes, joint);
}

int section_body_contour(const char* name, CONTOUR* out) {
  // A registered name is answered from the treatment, without opening the file.
  if (const std::int32_t id = existing(name ? name : "")) return pnl_treatment_get(id, out, nullptr, nullptr, nullptr, nullptr);
  CONTOUR c{};
  if (!section_contour_placed(name, &c)) return 0;
  contour_turn(&c, -std::numbers::pi);
  contour_mirror_x(&c);
  mat4_identity(&c.placement);
  std::uint8_t joint[kJointBytes];
  joint_record(joint, 0, 0, 0);
  // The points belong to this function until the definition succeeds; a failure frees them, a
  // success passes them to the caller through out.
  if (!pnl_treatment_define_params(name, SECTION_BAND, kStoredContour, 0, &c, kJointBytes, joint)) {
    cnt_free_points(&c);
    return 0;
  }
  *out = c;
  return 1;
}

std::int32_t profile_section_body(std::int32_t material) {
  char file[256] = {};
  if (furn_elem_seams.materials.section_file && furn_elem_seams.materials.section_file(material, file) && file[0]) {
    const std::int32_t id = existing(file);
    // A forced rebuild goes on even though the treatment exists, and the result is then the id
    // that the new definition returns.
    if (id && !section_force_rebuild) return id;
    CONTOUR c{};
    if (section_contour_placed(file, &c)) {
      // The turn has to come before the flip of y: a quarter turn and a mirroring give a different
      // outline when swapped.
      contour_turn(&c, -std::numbers::pi / 2);
      for (std::int32_t i = 0; i < c.point_count; ++i) c.points[i].y = -c.points[i].y;
      std::uint8_t joint[kJointBytes];
      joint_record(joint, 0, 0, 0);
      // The replace switch is shared state, so its value is kept and put back straight after the
      // definition, before any return.
      const int keep = pnl_replace_definitions;
      pnl_replace_definitions = 1;  // a rebuild takes the file's outline anew
      const std::int32_t made =
          pnl_treatment_define_params(file, SECTION_BAND, kStoredContour, 0, &c, kJointBytes, joint);
      pnl_replace_definitions = keep;
      cnt_free_points(&c);
      if (made) return made;
    }
  }
  // Reached when the material has no section file, when its outline cannot be read, and when the
  // definition fails.
  msg_show(29482, nullptr, 0);
  return -1;
}

namespace {

// The sheet details of a material number: its type parameters' record, else its own.
bool sheet_details(std::int32_t material, DB_SHEET_DETAILS* out) {
  const OID id = db_oid_of(material);
  DB_MATERIAL_INFO m{};
  if (!material || !DbBridgeGetMaterial(&m, &id, 1)) return false;
  const OID zero{};
  const bool typed = std::memcmp(&m.fourth_id, &zero, sizeof zero) != 0;
  // The material's own id is tried both when the type id is all zero and when the type has no
  // sheet record.
  return (typed && DbBridgeGetSheetMaterial(out, &m.fourth_id)) || DbBridgeGetSheetMaterial(out, &id);
}

bool is_curve(const ENT_HEADER* e) { return e->type == OT_PATH || e->type == OT_SPLINE || e->type == OT_POLYLINE; }

}  // namespace

// Works in three stages: classify the material's file, try to get a body and thickness from it,
// then fall back to numbers. A thickness still at 0 is the signal that the second stage gave
// nothing.
int PanelDescSetMaterial(PanelDesc* d, std::int32_t material) {
  d->material = material;
  char file[256] = {};
  const bool named = furn_elem_seams.materials.section_file &&
                     furn_elem_seams.materials.section_file(material, file) && file[0];
  std::int32_t kind = PANEL_SOURCE_CATALOGUE;
  if (named) {
    // This object is read only to learn its kind and is destroyed at once; the branches below read
    // the file again in the form they need.
    if (ENT_HEADER* one = section_object_from_file(file)) {
      kind = is_curve(one) ? PANEL_SOURCE_CURVE : PANEL_SOURCE_OBJECT;
      obj_destroy(one, nullptr);
    }
  }
  d->material_source = kind;
  double thickness = 0;
  DB_SHEET_DETAILS sheet{};
  const bool listed = sheet_details(material, &sheet);
  if (kind == PANEL_SOURCE_CURVE) {
    // The drawn section stood up (its height along z) and run along y over
    // the sheet's length, or the panel's height, or 600.
    CONTOUR c{};
    ENT_HEADER* body = nullptr;
    if (section_contour_from_file(file, &c)) {
      // A sheet size of 2800 gives a length of 2800; without one a panel 720 high gives 720; with
      // neither it is 600. Sizes under 0.1 count as missing.
      const double length = listed && sheet.d3 >= 0.1 ? sheet.d3 : d->height() >= 0.1 ? d->height() : 600;
      MAT4 stand;
      mat4_identity(&stand);
      mat4_rotate_axis(&stand, -1, std::numbers::pi / 2);
      D_POINT along{0, 0, length};
      if (!cntr_extrude_prism(&c, &stand, &along, 1, 1, &body, nullptr)) body = nullptr;
      cnt_free_points(&c);
    }
    D_POINT lo{}, hi{};
    // The thickness is taken only once the panel has accepted the body, so a failure at any step
    // leaves it 0 and leads to the fallback.
    if (body && obj_extents(body, &lo, &hi) && pnl_work_set_body(&d->section, body)) {
      thickness = hi.z - lo.z;
      if (d->height() < 0.1) d->set_size(d->width(), hi.y - lo.y);
    } else {
      pnl_work_set_body(&d->section, nullptr);
    }
    if (body) obj_destroy(body, nullptr);
  } else if (kind == PANEL_SOURCE_OBJECT) {
    if (ENT_HEADER* g = section_group_from_file(file)) {
      D_POINT lo{}, hi{};
      if (obj_extents(g, &lo, &hi)) thickness = hi.z - lo.z;
      // A refused body clears the thickness again, so the panel does not keep the height of an
      // object it does not hold.
      if (!pnl_work_set_body(&d->section, g)) thickness = 0;
      obj_destroy(g, nullptr);
    }
  }
  // The negated test also catches a thickness that is not a number. A catalogue material always
  // arrives here with 0, which clears the section body left by an earlier material. A curve that
  // failed takes 16 without asking the sheet record.
  if (!(thickness > geo_tolerance)) {
    thickness = kind == PANEL_SOURCE_CURVE ? 16 : listed && sheet.d2 > geo_tolerance ? sheet.d2 : 16;
    pnl_work_set_body(&d->section, nullptr);
  }
  if (kind == PANEL_SOURCE_CATALOGUE && d->height() < 0.1)
    d->set_size(d->width(), listed && sheet.d3 >= 0.1 ? sheet.d3 : 600);
  PanelDescSetThickness(d, thickness);
  return 1;
}

namespace {

double distance2(const CNT_PT& a, const CNT_PT& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The length of the arc from a through m to b: its radius over the inscribed
// angle at m, the arc round the other way from the one that angle subtends.
double arc_length(const CNT_PT& a, const CNT_PT& m, const CNT_PT& b) {
  const double ma = distance2(m, a), mb = distance2(m, b), ab = distance2(a, b);
  if (ma <= 0 || mb <= 0) return ab;
  const double cosine = ((a.x - m.x) * (b.x - m.x) + (a.y - m.y) * (b.y - m.y)) / (ma * mb);
  const double at_m = std::acos(std::clamp(cosine, -1.0, 1.0));
  const double s = std::sin(at_m);
  if (s < 1e-12) return ab;  // a straight run through its middle point
  return ab / (2 * s) * (2 * std::numbers::pi - 2 * at_m);
}

}  // namespace

// The outputs get their defaults first, so they are valid even when the outline cannot be had. The
// return value carries no success or failure.
int panel_edge_info(PanelDesc* panel, std::int32_t item, std::int32_t side, std::int32_t* id1, std::int32_t* id2,
                    std::int32_t* flags, double* length) {
  *id1 = *id2 = 0;
  *flags = 1;
  *length = 0;
  CONTOUR c{};
  if (!pnl_op_outline_sides(&panel->section, &c, item)) return -1;
  for (std::int32_t i = 0; i + 1 < c.point_count; ++i) {
    const CNT_PT& p = c.points[i];
    if (static_cast<std::int32_t>(p.tag) != side || (p.flags & CNT_PT_LAST)) continue;
    // An arc takes three points: its start carries the arc flag and adds the whole length. The
    // inner point after it is skipped below, or its half would be counted a second time as a
    // straight piece.
    if ((p.flags & CNT_PT_ARC) && i + 2 < c.point_count) *length += arc_length(p, c.points[i + 1], c.points[i + 2]);
    else if (!(p.flags & CNT_PT_ARC) && !(p.flags & CNT_PT_INNER && i > 0 && (c.points[i - 1].flags & CNT_PT_ARC)))
      *length += distance2(p, c.points[i + 1]);
  }
  cnt_free_points(&c);
  for (std::int32_t i = 0; i < panel->section.assigns.count; ++i) {
    const PNL_ASSIGN* a = pnl_assign_at(&panel->section, i);
    if (a->item != item || a->side != side) continue;
    char name[256] = {};
    int first = 0, second = 0;
    // A band name such as "12#3#22#19" yields 12 and 3. Names that do not begin with two numbers,
    // such as "BUTT1#...", are passed over, and a later match overwrites an earlier one.
    if (!pnl_treatment_get(a->treatment, nullptr, nullptr, nullptr, name, nullptr) ||
        std::sscanf(name, "%d#%d", &first, &second) != 2)
      continue;
    *id1 = first, *id2 = second, *flags = a->kind;
  }
  return -1;
}

int panel_buffer_loaded() { return buffer_loaded ? 1 : 0; }

// Can be called repeatedly: the flag keeps the description from being freed twice.
void panel_buffer_release() {
  if (buffer_loaded) PanelDescFree(&panel_buffer);
  buffer_loaded = false;
}

std::int32_t panel_buffer_load(ENT_HEADER* object) {
  panel_buffer_release();
  PanelDescInit(&panel_buffer);
  // Set before the object is read, so that a failed load still leaves an initialised description
  // which the next release frees. panel_buffer_new relies on this when it loads null.
  buffer_loaded = true;
  if (!object || object->type != OT_GROUP || !PanelDescFromObject(object, &panel_buffer, 0)) return -1;
  return panel_buffer.outline_item;
}

std::int32_t panel_buffer_new() {
  panel_buffer_load(nullptr);
  PanelDesc& d = panel_buffer;
  d.set_size(1000, 1000);
  d.outline_kind = PANEL_RECT;
  d.shape = PANEL_RECT;
  d.colour_mode = 12;
  PanelDescSetThickness(&d, 16);
  if (!PanelDescRebuildOutline(&d)) return -1;
  // Comes after the outline and sets the thickness anew from the material. The height of 1000 is
  // already there, so the material does not change the panel's size.
  PanelDescSetMaterial(&d, d.material);
  return d.outline_item;
}

int PanelDescRebuildOutline(PanelDesc* d) {
  constexpr int kQuad = 16;
  constexpr std::int32_t kStoredContour = 1;
  if (d->outline_kind == PANEL_FREE) return 0;
  if (pnl_generator_find(d->outline_kind)) {
    // Parameters the generator rejects end here; there is no fallback to the four corners. The
    // item number is replaced only on success, so a failure keeps the old one.
    if (!pnl_shape_params_check(d->outline_kind, PANEL_OUTLINE_PARAMS, d->outline.data())) return 0;
    const std::int32_t item =
        pnl_base_set_from_params(&d->section, d->outline_kind, PANEL_OUTLINE_PARAMS, d->outline.data());
    if (item <= 0) return 0;
    d->outline_item = item;
    return 1;
  }
  // The corners run from the origin along the width, up the height and back. For four free points
  // the eight values come from offsets 16, 24 and so on to 72, x before y.
  double xy[8] = {0, 0, d->width(), 0, d->width(), d->height(), 0, d->height()};
  if (d->outline_kind == PANEL_FOUR_POINTS)
    for (int i = 0; i < 8; ++i) xy[i] = panel_outline_get(d, kQuad + 8 * i);
  CONTOUR outline{};
  OutlineSteps o(geo_tolerance, 0, 0);
  o.polygon({{xy[0], xy[1], 0}, {xy[2], xy[3], 0}, {xy[4], xy[5], 0}, {xy[6], xy[7], 0}});
  if (!o.take(&outline)) return 0;
  const std::int32_t item = pnl_base_set_from_params(&d->section, kStoredContour, 0, &outline);
  cnt_free_points(&outline);
  if (item <= 0) return 0;
  d->outline_item = item;
  return 1;
}

// With side 3 and x = 50, an operation in mode 3 gets 50 on its first value and a point in mode 9
// gets it on its second. Sides 5 and 7 leave points alone, and another side number changes
// nothing.
void panel_shift_items(PanelDesc* panel, std::int32_t side, double x) {
  if (side != 1 && side != 3 && side != 5 && side != 7) return;
  for (std::int32_t i = 0; i < panel->section.ops.count; ++i) {
    PNL_PLACE& place = pnl_op_at(&panel->section, i)->place;
    if (place.mode == side || (side == 1 && place.mode == 9)) place.a[0] += x;
    else if (side == 3 && place.mode == 9) place.a[1] += x;  // a point's coordinate along the right side
  }
}

std::int32_t panel_list_draft_items(PanelDesc* panel, std::int32_t* ids, std::int32_t capacity) {
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < panel->section.ops.count; ++i) {
    const PNL_OP* op = pnl_op_at(&panel->section, i);
    std::int32_t kind = 0, length = 0;
    const std::uint8_t* params = nullptr;
    if (op->item == panel->section.base_item || op->reference <= 0 ||
        !pnl_ref_load_params(op->reference, &kind, &length, &params))
      continue;
    if (kind == kStoredContour || kind == kSlotCut) continue;
    // Counting goes on past the capacity, so the result can exceed the ids written; a caller must
    // not read more than capacity entries. A capacity of 0 just counts.
    if (count < capacity) ids[count] = op->item;
    ++count;
  }
  return count;
}

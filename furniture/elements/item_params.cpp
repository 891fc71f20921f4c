/*
 * Reads the named parameters of catalogue items through the furn_elem_seams.items.item_param
 * callback and turns the section an item names into geometry. The thickness and section readers
 * share one guarded lookup; the section's kind then decides between extruding a contour and
 * loading a body. Finished sections gather in ProfileList, and ProfileListToPending groups them
 * onto ElemPendingList, so a run adds its sections first and groups them afterwards. The attribute
 * probes share one tree walk that stops at the first match. Two point helpers stand apart from
 * both.
 */
#include "furniture/elements/item_params.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "furniture/elements/seams.h"
#include "furniture/panels/section_files.h"
#include "geom/curves/contour.h"
#include "geom/kernel/plane2.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/surface/extrude_prism.h"
#include "input/pick.h"
#include "scene/attr/attr_defs.h"
#include "scene/objops/objops.h"

ENT_LIST ProfileList;
ENT_LIST ElemPendingList;

namespace item_params_work {

// The callback may be unset, so a missing one or a null name counts as not found. A found
// parameter can still be of another kind, which is why callers compare the kind as well.
bool param(std::int32_t item, const char* name, int* kind, double* number, std::string* text) {
  const auto read = furn_elem_seams.items.item_param;
  *kind = 0;
  return read && name && read(item, name, kind, number, text);
}

// Visits the object and every member below it until the visit answers false;
// false when it was stopped.
bool walk_parts(ENT_HEADER* object, const std::function<bool(ENT_HEADER*)>& visit) {
  // A null object counts as a finished walk, so the probes, which negate the result, answer false
  // for it.
  if (!object) return true;
  if (!visit(object)) return false;
  if (object->type != OT_GROUP && object->type != OT_PANEL) return true;
  // Members are taken depth first in list order. The step to the next member reads the current one
  // after its visit, so a visit must not destroy or unlink it.
  for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(object)->members.first; m;) {
    if (!walk_parts(m, visit)) return false;
    lst_next(m, &m);
  }
  return true;
}

// The numeric value of the part, when it has the attribute.
bool part_value(std::int32_t definition, const ENT_HEADER* part, std::uint16_t* out) {
  // The 8 spare bytes guarantee that a whole double can be copied out below.
  std::vector<char> buffer(ATTR_VALUE_MAX + 8, '\0');
  if (!obj_get_attr(definition, part, buffer.data())) return false;
  double v = 0;
  std::memcpy(&v, buffer.data(), sizeof v);
  // Infinity and NaN have no integer form and are refused. Otherwise the fraction is dropped and
  // the low 16 bits stay: 70000.9 becomes 70000, then 4464.
  if (!std::isfinite(v)) return false;
  *out = static_cast<std::uint16_t>(static_cast<std::int64_t>(v));
  return true;
}

// Both probes check this first, because part_value reads the stored bytes as a double.
bool numeric_definition(std::int32_t definition) {
  if (definition <= 0) return false;
  ATTR_DEF def{};
  blk_get(definition, &def);
  return def.type == ATTR_NUMBER;
}

// The item's section object: kind 1 a contour (turned by -pi/2 when asked)
// extruded by the length, kind 2 the object as it loads; null otherwise.
ENT_HEADER* section_object(std::int32_t item, double length, bool turned) {
  // The caller owns the object returned, and must destroy it or hand it to a list.
  std::string name;
  const int kind = ItemSectionKind(item, &name);
  if (kind == 2) return section_object_from_file(name.c_str());
  if (kind != 1) return nullptr;
  CONTOUR c{};
  if (!section_contour_from_file(name.c_str(), &c)) return nullptr;
  if (turned) contour_turn(&c, -std::numbers::pi / 2);
  D_POINT along{0, 0, length};
  ENT_HEADER* body = nullptr;
  if (!cntr_extrude_prism(&c, nullptr, &along, 1, 1, &body, nullptr)) body = nullptr;
  // Released on both outcomes of the extrusion; a failed one has already set the body to null.
  cnt_free_points(&c);
  return body;
}

}  // namespace item_params_work

int ObjGetNumParam(std::int32_t item, const char* name, double* out) {
  int kind = 0;
  double v = 0;
  std::string text;
  *out = 0;
  if (!item_params_work::param(item, name, &kind, &v, &text) || kind != ITEM_PARAM_NUMBER) return 0;
  *out = v;
  return 1;
}

int ObjGetTextParam(std::int32_t item, const char* name, char* out, std::size_t size) {
  int kind = 0;
  double v = 0;
  std::string text;
  if (out && size) out[0] = '\0';
  if (!out || !size || !item_params_work::param(item, name, &kind, &v, &text) || kind != ITEM_PARAM_TEXT) return 0;
  // A text that does not fit is refused rather than cut.
  if (text.size() >= size) return 0;
  // The check above leaves room for the terminator: a four-character text needs a buffer of at
  // least five.
  std::memcpy(out, text.c_str(), text.size() + 1);
  return 1;
}

int ItemThickness(std::int32_t item, double* out) { return ObjGetNumParam(item, "N1", out); }

int ItemThicknessVia(std::int32_t item, double* out) {
  double other = 0;
  // One step only: the N3 of the named item is not followed. A fraction is dropped, so 12.7 leads
  // to item 12. When N3 is absent, other stays 0 and the item itself is used.
  if (ObjGetNumParam(item, "N3", &other) && other >= 1) item = static_cast<std::int32_t>(other);
  return ItemThickness(item, out);
}

int ItemHasSection(std::int32_t item, std::string* section) {
  // Names of up to 255 characters fit; a longer one is refused and reads as no section, with the
  // caller's string left alone.
  char name[256];
  if (!ObjGetTextParam(item, "S3", name, sizeof name)) return 1000;
  *section = name;
  return 1;
}

int ItemSectionKind(std::int32_t item, std::string* section) {
  if (ItemHasSection(item, section) != 1) return 100;
  ENT_HEADER* e = section_object_from_file(section->c_str());
  if (!e) return 100;
  const int kind = e->type == OT_PATH || e->type == OT_SPLINE || e->type == OT_POLYLINE ? 1 : 2;
  // Loaded only to learn its type, so it goes at once; section_object loads the file again in the
  // form it needs.
  obj_destroy(e, nullptr);
  return kind;
}

int ItemDefaultSheet(std::int32_t, double* length, double* width) {
  *length = 3000;
  *width = 1800;
  return 0;
}

bool ObjHasAttrValue(std::int32_t definition, ENT_HEADER* object, const std::uint16_t* values, int count) {
  using namespace item_params_work;
  if (!numeric_definition(definition) || !values || count <= 0) return false;
  // The visit answers false on a match, which stops the walk, and the negation turns that stop
  // into true. Parts without a usable value are passed over.
  return !walk_parts(object, [&](ENT_HEADER* part) {
    std::uint16_t v = 0;
    if (!part_value(definition, part, &v)) return true;
    for (int i = 0; i < count; ++i)
      if (values[i] == v) return false;
    return true;
  });
}

bool ObjFirstAttrValue(std::int32_t definition, ENT_HEADER* object, std::uint16_t* out) {
  using namespace item_params_work;
  if (!numeric_definition(definition)) return false;
  // The object is visited before its members, so a group's own value wins over those of its parts.
  return !walk_parts(object, [&](ENT_HEADER* part) { return !part_value(definition, part, out); });
}

int LinesIntersect2D(const D_POINT* a1, const D_POINT* a2, const D_POINT* b1, const D_POINT* b2, D_POINT* out) {
  // Heights are zeroed so that lines at different levels still meet in plan.
  const D_POINT p1{a1->x, a1->y, 0}, p2{b1->x, b1->y, 0};
  const D_POINT d1{a2->x - a1->x, a2->y - a1->y, 0}, d2{b2->x - b1->x, b2->y - b1->y, 0};
  // Ends that coincide in plan, such as those of a vertical line, give no direction to intersect.
  if (std::hypot(d1.x, d1.y) <= geo_tolerance || std::hypot(d2.x, d2.y) <= geo_tolerance) return 0;
  D_POINT at{};
  if (!g2_lines_intersect(&d1, &p1, nullptr, &d2, &p2, nullptr, &at)) return 0;
  *out = {at.x, at.y, a1->z};
  return 1;
}

void NearerSegmentEnd(const D_POINT segment[2], D_POINT* out) {
  const D_POINT& p = inp_pick_state.inp_pick_point;
  // Distances are taken in space, height included; on a tie the first end is chosen.
  const double d0 = std::hypot(segment[0].x - p.x, segment[0].y - p.y, segment[0].z - p.z);
  const double d1 = std::hypot(segment[1].x - p.x, segment[1].y - p.y, segment[1].z - p.z);
  *out = d1 < d0 ? segment[1] : segment[0];
}

void ProfileListClear() { obj_destroy_list(&ProfileList); }

int AddProfileSection(std::int32_t item, double length, const MAT4* matrix) {
  ENT_HEADER* e = item_params_work::section_object(item, length, true);
  if (!e) return 0;
  // The section belongs to this function until it is appended, so a failed transform has to
  // destroy it here.
  if (matrix && !obj_transform_tree(e, matrix)) {
    obj_destroy(e, nullptr);
    return 0;
  }
  lst_append(&ProfileList, e);
  return 1;
}

int ProfileListToPending() {
  if (!ProfileList.first) return 0;
  ENT_HEADER* g = obj_make_group(&ProfileList);
  if (!g) return 0;
  lst_append(&ElemPendingList, g);
  return 1;
}

int ProfileSectionExtents(std::int32_t item, double* width, double* height, double* low_y, double* low_z) {
  ENT_HEADER* e = item_params_work::section_object(item, 100, false);
  if (!e) return 0;
  D_POINT lo{}, hi{};
  const int ok = obj_extents(e, &lo, &hi);
  // Destroyed before the result is tested, so the failing path frees it too. The outputs are
  // written only on success.
  obj_destroy(e, nullptr);
  if (!ok) return 0;
  *width = hi.y - lo.y;
  *height = hi.z - lo.z;
  *low_y = lo.y;
  *low_z = lo.z;
  return 1;
}

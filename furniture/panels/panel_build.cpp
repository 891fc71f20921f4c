/*
 * Turns a panel description into a scene object: a group around the built panel, with names, sizes
 * and bands as attributes and the description stored on it. PanelDescMakeObject drives the work:
 * it renews the band, butt and slot entries in the description's section, builds the body from a
 * copy of that section, colours it, groups it and places it. A build therefore changes the
 * description, and the numbers it leaves in butts and slots let the next build take the old
 * entries out. Other routines turn the result to an orientation, work out slot geometry and flat
 * sizes, and read a common colour or layer back.
 */
#include "furniture/panels/panel_build.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/section_bodies.h"
#include "geom/curves/contour.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "render/views/ucs_frames.h"
#include "scene/objops/objops.h"
#include "scene/panel/pnl_codes.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Shape code of a slot cut, which is passed together with the three numbers from PanelSlotValues.
constexpr int kSlotShape = 602;
constexpr std::int32_t kSheetCode = PNL_TAG_PART, kBandCode = PNL_TAG_VALUES;

// A vector of no length comes back as zero, which meet then rejects as parallel instead of
// dividing by zero.
D_POINT unit2(double x, double y) {
  const double n = std::hypot(x, y);
  return n > 0 ? D_POINT{x / n, y / n, 0} : D_POINT{};
}

// The point where the line through p along u meets the line through q along v.
bool meet(const D_POINT& p, const D_POINT& u, const D_POINT& q, const D_POINT& v, D_POINT* out) {
  // Cross product of the two directions; near zero they are parallel, and out is left untouched.
  const double den = u.x * v.y - u.y * v.x;
  if (std::fabs(den) < 1e-12) return false;
  const double t = ((q.x - p.x) * v.y - (q.y - p.y) * v.x) / den;
  *out = {p.x + t * u.x, p.y + t * u.y, 0};
  return true;
}

// The unit normal of the line through a and b on the side of c.
D_POINT inward(const D_POINT& a, const D_POINT& b, const D_POINT& c) {
  // Starts as the left-hand normal of a to b and is reversed when c lies on the right.
  D_POINT n = unit2(-(b.y - a.y), b.x - a.x);
  if ((c.x - a.x) * n.x + (c.y - a.y) * n.y < 0) n = {-n.x, -n.y, 0};
  return n;
}

// Every body of the object with the walk's state: Panel bodies and members
// are reached through their Panel, group members through their group.
void collect_bodies(ENT_HEADER* e, std::vector<ENT_HEADER*>* out) {
  if (!e) return;
  if (e->type == OT_BREP) {
    out->push_back(e);
    return;
  }
  if (e->type == OT_PANEL) {
    auto* p = ent_data_as<PANEL_DATA>(e);
    collect_bodies(p->body, out);
    for (ENT_HEADER* m = p->members.first; m; m = m->links[0].next) collect_bodies(m, out);
    return;
  }
  if (e->type == OT_GROUP)
    for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(e)->members.first; m; m = m->links[0].next)
      collect_bodies(m, out);
}

// The two leading numbers of an edge treatment's name ("band#second#...").
bool band_of_treatment(std::int32_t treatment, std::int32_t* first, std::int32_t* second) {
  char name[256] = {};
  if (!pnl_treatment_get(treatment, nullptr, nullptr, nullptr, name, nullptr)) return false;
  int a = 0, b = 0;
  // Both numbers are required; a name with only one leaves the outputs as they were.
  if (std::sscanf(name, "%d#%d", &a, &b) != 2) return false;
  *first = a, *second = b;
  return true;
}

// Band references made again for the description's thickness: the same
// treatment stays, another takes its place, one that cannot be made goes.
void refresh_bands(PanelDesc* d) {
  // Removal waits until the loop is over, because taking entries out during a walk by index could
  // make it skip some.
  std::vector<std::int32_t> gone;
  for (std::int32_t i = 0; i < d->section.assigns.count; ++i) {
    const PNL_ASSIGN a = *pnl_assign_at(&d->section, i);
    char name[256] = {};
    int material = 0, colour = 0, width = 0;
    char rest[64] = {};
    // Only a name of three numbers and a text can be made again for another thickness. An entry
    // whose name reads otherwise stays as it is.
    if (!pnl_treatment_get(a.treatment, nullptr, nullptr, nullptr, name, nullptr) ||
        std::sscanf(name, "%d#%d#%d#%63s", &material, &colour, &width, rest) != 4)
      continue;
    const std::int32_t now = GetSectionBody(material, colour, width, d->thickness);
    if (now == a.treatment) continue;
    if (!now || !pnl_assign_change(&d->section, a.number, now, a.item, a.side)) gone.push_back(a.number);
  }
  for (std::int32_t number : gone) pnl_assign_remove_by_number(&d->section, number);
}

// Each butt's treatment for the thickness, on its contour element (the item)
// and side (the part); the one an earlier build attached goes first.
void attach_butts(PanelDesc* d) {
  for (PanelButt& b : d->butts) {
    // The number from the earlier build is needed for the removal, so this has to come before
    // b.body is overwritten.
    if (b.body > 0) pnl_assign_remove_by_treatment(&d->section, b.element, b.part, b.body);
    b.body = butt_section_body(b.type, b.size[0], b.size[1], b.size[2], d->thickness, b.option);
    // A butt that could not be attached forgets its number, so the next build does not try to
    // remove it.
    if (b.body && !pnl_assign_add_by_treatment(&d->section, b.element, b.part, b.body)) b.body = 0;
  }
}

// Slots made by an earlier build are taken out before they are made again.
void remove_slot_items(PanelDesc* d) {
  for (PanelSlot& s : d->slots) {
    if (s.item > 0) pnl_op_remove_item(&d->section, s.item);
    // Cleared for every slot, so that one which add_slots passes over does not keep the number of
    // a removed item.
    s.item = 0;
  }
}

// Enters the slots as cuts in the section and keeps each item number for remove_slot_items at the
// next build. A slot whose start cannot be found is passed over and stays at item 0.
void add_slots(PanelDesc* d) {
  for (PanelSlot& s : d->slots) {
    D_POINT start{}, direction{};
    if (!PanelSlotStart(d, s, &start, &direction)) continue;
    double values[3];
    PanelSlotValues(d, s, values);
    PNL_PLACE place{};
    place.mode = -1;
    const bool back = s.face != 0;
    // Face 0 starts at z 0 with the normal up; the other face starts at the thickness with the
    // normal down, so a 16 thick panel gives z 16 and (0,0,-1). The sign of the depth is dropped
    // because the normal already gives the direction.
    place.a[0] = start.x, place.a[1] = start.y, place.a[2] = back ? d->thickness : 0;
    place.a[3] = std::fabs(s.depth);
    place.normal = {0, 0, back ? -1.0 : 1.0};
    place.direction = direction;
    place.flags = PNL_CUT;
    place.extra = PanelSlotFlags(s);
    s.item = pnl_op_add(&d->section, &place, PNL_FROM_PARAMS, kSlotShape, sizeof values, values, 0, nullptr);
  }
}

// "FurnType" and "ElemName" of the sheet and band bodies.
void name_bodies(ENT_HEADER* group) {
  std::vector<ENT_HEADER*> bodies;
  collect_bodies(group, &bodies);
  for (ENT_HEADER* b : bodies) {
    const std::int32_t code = pnl_tag_of(b);
    if (code == kSheetCode) {
      elem_attr_set_text(b, "FurnType", "010000");
      elem_attr_set_text(b, "ElemName", "Полотно панели");
    } else if (code == kBandCode) {
      std::int32_t v[3] = {};
      // A band whose rounded length is below 1 is given no type, length or name here.
      if (!pnl_tag_values_get(b, v) || v[0] < 1) continue;
      elem_attr_set_text(b, "FurnType", "050000");
      elem_attr_set_number(b, "Length", v[0]);
      elem_attr_set_text(b, "ElemName", "Кромка");
    }
  }
}

// Codes the direction for the PanDir attribute: -1 gives 0, 0 gives 1, 90 gives 2 and other
// values, such as 45 or 180, give 3.
int pan_dir_code(double direction) {
  const double t = geo_angle_tolerance;
  if (std::fabs(direction + 1) <= t) return 0;
  if (std::fabs(direction) <= t) return 1;
  if (std::fabs(direction - 90) <= t) return 2;
  return 3;
}

// The group must still lie in the panel's own axes, because the sizes are read from its box along
// x, y and z.
void size_attributes(ENT_HEADER* group, PanelDesc* d, const PanelBandRecord& bands) {
  D_POINT lo{}, hi{};
  if (obj_extents(group, &lo, &hi)) {
    // The box of a bent sheet measures the bend and not the flat piece, so width and thickness
    // come from the description.
    const bool bent = d->shape == PANEL_BENT_ARC || d->shape == PANEL_BENT_RUNS;
    elem_attr_set_number(group, "XUnit", bent ? d->width() : hi.x - lo.x);
    elem_attr_set_number(group, "YUnit", hi.y - lo.y);
    elem_attr_set_number(group, "ZUnit", bent ? d->thickness : hi.z - lo.z);
  }
  elem_attr_set_number(group, "PriceID", d->material);
  elem_attr_set_number(group, "PanDir", pan_dir_code(d->direction));
  const char* names[] = {"KID", "KBID", "KCID", "KDID", "KEID"};
  // The names do not follow the order of the side array. With ids 10, 11, 12, 13 in entries 0 to
  // 3, KBID is 13, KCID 11, KDID 10 and KEID 12.
  const std::int32_t values[] = {bands.second, bands.side[3], bands.side[1], bands.side[0], bands.side[2]};
  for (int i = 0; i < 5; ++i) elem_attr_set_number(group, names[i], values[i]);
}

// The panel group around a new Panel object: its bodies named, its sizes,
// material and bands as attributes, the description as its blob.
ENT_HEADER* group_panel(ENT_HEADER* panel, PanelDesc* d, const PanelBandRecord& bands, int curved) {
  ENT_LIST one;
  lst_init(&one);
  lst_append(&one, panel);
  ENT_HEADER* group = omod_group_take(&one);
  if (!group) {
    // This routine owns the panel from the call on, so a failure has to destroy it here rather
    // than leave it to the caller.
    obj_destroy(panel, nullptr);
    return nullptr;
  }
  name_bodies(group);
  size_attributes(group, d, bands);
  if (curved) elem_attr_set_flag(group, "CurveBand", 1);
  if (!PanelDescToBlob(group, d)) {
    obj_destroy(group, nullptr);
    return nullptr;
  }
  return group;
}

// The colour of a body's common-colour walk: -1 none yet, -2 mixed.
template <class Get>
int common_value(ENT_HEADER* object, int none, Get get) {
  std::vector<ENT_HEADER*> bodies;
  collect_bodies(object, &bodies);
  int found = -1;
  for (ENT_HEADER* b : bodies) {
    std::string type;
    // Sheets and bands are known by the types that name_bodies gives them, 010000 and 050000.
    // Bodies without a type do not count.
    if (!elem_attr_get_text(b, "FurnType", &type) || !(type.starts_with("01") || type.starts_with("05"))) continue;
    const int v = get(b);
    if (v == none) continue;
    if (found == -1) found = v;
    else if (found != v) return -2;
  }
  return found;
}

}  // namespace

// Gives the start and direction of a slot in the panel's plane: across is measured from the chosen
// side, along from the corner where that side begins. The result is 0, with the outputs untouched,
// when the shifted sides of a four-point outline do not meet.
int PanelSlotStart(const PanelDesc* d, const PanelSlot& s, D_POINT* start, D_POINT* direction) {
  const double a = s.across, b = s.along, w = d->width(), h = d->height();
  D_POINT o{b, a, 0}, e{1, 0, 0};
  if (d->outline_kind == PANEL_RECT) {
    // On a 600 by 400 panel with across 50 and along 100, position 3 starts at (550,100), 5 at
    // (500,350), 7 at (50,300) and any other at (100,50).
    switch (s.position) {
      case 3: o = {w - a, b, 0}, e = {0, 1, 0}; break;
      case 5: o = {w - b, h - a, 0}, e = {-1, 0, 0}; break;
      case 7: o = {a, h - b, 0}, e = {0, -1, 0}; break;
      default: break;
    }
  } else if (d->outline_kind == PANEL_FOUR_POINTS && s.position != 9) {
    D_POINT p[4];
    for (int i = 0; i < 4; ++i) p[i] = {panel_outline_get(d, 16 + 16 * i), panel_outline_get(d, 24 + 16 * i), 0};
    // The side's two points and the third point, whose side through the first meets it.
    static constexpr int sides[4][3] = {{0, 1, 3}, {1, 2, 0}, {2, 3, 1}, {3, 0, 2}};
    const int k = s.position == 3 ? 1 : s.position == 5 ? 2 : s.position == 7 ? 3 : 0;
    const D_POINT& p0 = p[sides[k][0]];
    const D_POINT& p1 = p[sides[k][1]];
    const D_POINT& p2 = p[sides[k][2]];
    // The slot's side is shifted inwards by across and the other side at the same corner by along.
    // The start is where the shifted lines meet, so both distances stay perpendicular to their
    // sides when the corner is not square.
    const D_POINT n1 = inward(p0, p1, p2), n2 = inward(p0, p2, p1);
    e = unit2(p1.x - p0.x, p1.y - p0.y);
    const D_POINT u = unit2(p2.x - p0.x, p2.y - p0.y);
    if (!meet({p0.x + a * n1.x, p0.y + a * n1.y, 0}, e, {p0.x + b * n2.x, p0.y + b * n2.y, 0}, u, &o)) return 0;
  }
  // The angle is in degrees, counter-clockwise from the side: 90 turns (1,0) into (0,1).
  const double turn = s.angle * kPi / 180, c = std::cos(turn), sn = std::sin(turn);
  *start = o;
  *direction = {e.x * c - e.y * sn, e.x * sn + e.y * c, 0};
  return 1;
}

// The reach is twice the diagonal, enough to pass the outline's edge from any point inside it. A
// 300 by 400 outline gives 1000, so length 0 puts 1000 in the first and third values, while length
// 250 gives 250 and 0. Width and height stand in when no outline can be drafted.
void PanelSlotValues(PanelDesc* d, const PanelSlot& s, double values[3]) {
  D_POINT lo{}, hi{};
  double reach = 0;
  if (PanelOutlineExtent(d, &lo, &hi)) reach = 2 * std::hypot(hi.x - lo.x, hi.y - lo.y);
  else reach = 2 * std::hypot(d->width(), d->height());
  const double t = geo_tolerance;
  values[0] = s.length > t ? s.length : reach;
  values[1] = s.width;
  values[2] = std::fabs(s.length) <= t ? reach : 0;
}

std::int32_t PanelSlotFlags(const PanelSlot& s) {
  // The count sits above the low four bits, which hold 3. Two passes give 35, 0 is raised to 1 and
  // gives 19, and 20 is cut to 12 and gives 195.
  const std::int32_t passes = std::clamp<std::int32_t>(s.passes, 1, 12);
  return passes * 16 + 3;
}

// The box starts inside out, with min above max, and stays so when the result is 0. Callers must
// test the result before using the numbers.
int PanelOutlineExtent(PanelDesc* d, D_POINT* min, D_POINT* max) {
  *min = {1e35, 1e35, 1e35};
  *max = {-1e35, -1e35, -1e35};
  CONTOUR outline{};
  double corners[8];
  if (d->section.base_ref <= 0 || !draft_outline(&d->section, &outline, corners)) return 0;
  const bool any = outline.points && outline.point_count > 0;
  if (any) g2_bbox(outline.points, outline.point_count, min, max, 0);
  cnt_free_points(&outline);
  return any ? 1 : 0;
}

// Collects the band ids by side and returns 1 when the outline has an arc, a spline or a slanting
// line. Without a drafted outline the result is 0 and the record stays empty, even if bands are
// assigned.
int PanelBandIds(PanelDesc* d, PanelBandRecord* out) {
  *out = PanelBandRecord{};
  CONTOUR outline{};
  double corners[8];
  if (d->section.base_ref <= 0 || !draft_outline(&d->section, &outline, corners)) return 0;
  int curved = 0;
  const double t = geo_tolerance;
  for (std::int32_t i = 0; i < outline.point_count; ++i) {
    const CNT_PT& p = outline.points[i];
    if (p.flags & (CNT_PT_ARC | CNT_PT_SPLINE)) curved = 1;
    if ((p.flags & CNT_PT_LINE) && i + 1 < outline.point_count) {
      const CNT_PT& q = outline.points[i + 1];
      // A line that changes in both x and y slants, which sets the same flag as an arc.
      if (std::fabs(q.x - p.x) > t && std::fabs(q.y - p.y) > t) curved = 1;
    }
  }
  cnt_free_points(&outline);
  for (std::int32_t i = 0; i < d->section.assigns.count; ++i) {
    const PNL_ASSIGN* a = pnl_assign_at(&d->section, i);
    if (a->item != d->section.base_item || a->side < 0 || a->side >= 8) continue;
    std::int32_t first = 0, second = 0;
    if (!band_of_treatment(a->treatment, &first, &second)) continue;
    // Two side numbers share an entry, so 4 and 5 both go to entry 2, and the later assignment
    // wins.
    out->side[a->side / 2] = first;
    if (second != first && second) out->second = second;
  }
  return curved;
}

// The order of steps matters. Treatments and slots are renewed first, because the band ids and the
// working copy are taken from the section they change. The placement comes last, after the group's
// sizes have been measured in the panel's own axes. A null result does not undo the changes to the
// description.
ENT_HEADER* PanelDescMakeObject(PanelDesc* d, const std::int32_t* material) {
  refresh_bands(d);
  attach_butts(d);
  remove_slot_items(d);
  add_slots(d);
  PanelBandRecord bands;
  const int curved = PanelBandIds(d, &bands);
  DRAFT work;
  if (!pnl_work_copy(&d->section, &work)) return nullptr;
  // Set on the copy, so the section kept in the description is not touched.
  work.thickness = d->thickness;
  ENT_HEADER* panel = pnl_body_build(&work, 1);
  if (!panel) return nullptr;
  // PanelApplyMaterial sets the looks in list order, so of two marks with the same face the one
  // with the greater key is applied last.
  std::sort(d->marks.begin(), d->marks.end(), [](const PanelMark& x, const PanelMark& y) {
    return x.face != y.face ? x.face < y.face : x.key < y.key;
  });
  PanelApplyMaterial(panel, material, d);
  ENT_HEADER* group = group_panel(panel, d, bands, curved);
  if (group) obj_transform_tree(group, &d->placement);
  return group;
}

// Groups an existing panel without renewing its treatments, colours or placement. The panel is
// handed over: when no group can be made it is destroyed, and the caller must not use it again.
ENT_HEADER* PanelDescWrapBody(ENT_HEADER* panel, PanelDesc* d) {
  if (!panel) return nullptr;
  PanelBandRecord bands;
  const int curved = PanelBandIds(d, &bands);
  return group_panel(panel, d, bands, curved);
}

int IsPanelOrientation(int value) {
  if (value >= 11 && value <= 14) return 1;
  msg_show(TXT_ID_BARE, txt_res_field(29494, 0), 0);
  return 0;
}

ENT_HEADER* PanelDescMakeOriented(PanelDesc* d, int orientation, const D_POINT* point) {
  // Tested before the build, so a wrong value leaves the description unchanged.
  if (orientation < 11 || orientation > 14) return nullptr;
  ENT_HEADER* made = PanelDescMakeObject(d, nullptr);
  if (!made) return nullptr;
  MAT4 m;
  mat4_identity(&m);
  const char* type = "010100";
  // Orientation 12 keeps the identity and type 010100. 11 gets one turn and a shift by the
  // thickness, while 13 and 14 share two turns, preceded for 13 by a shift of minus the thickness
  // in z.
  if (orientation == 11) {
    mat4_rotate_axis(&m, -2, -kPi / 2);
    const D_POINT along{d->thickness, 0, 0};
    mat4_translate(&m, &along);
    type = "010200";
  } else if (orientation == 13 || orientation == 14) {
    if (orientation == 13) {
      const D_POINT down{0, 0, -d->thickness};
      mat4_translate(&m, &down);
    }
    mat4_rotate_axis(&m, -2, -kPi / 2);
    mat4_rotate_axis(&m, -3, -kPi / 2);
    type = "010300";
  }
  MAT4 to_ucs, from_ucs;
  ucs_get_matrix_first(&from_ucs);
  ucs_get_matrix_second(&to_ucs);
  if (point) {
    // The point is converted to the user frame because the matrix is put together there; the
    // multiplication below brings the whole placement back out.
    D_POINT at{};
    mat4_xform_point(&to_ucs, point, &at);
    mat4_translate(&m, &at);
  }
  mat4_premultiply(&m, &from_ucs);
  obj_transform_tree(made, &m);
  // Set on the group only; the bodies inside keep the types from name_bodies.
  elem_attr_set_text(made, "FurnType", type);
  return made;
}

// Stores the flat size of a bent panel and makes its outline a rectangle. Another shape returns 0
// with nothing changed, but an arc that cannot be worked out also returns 0 after a developed size
// of 0 has been stored.
int PanelDescBentSizes(PanelDesc* d) {
  double developed = 0;
  int ok = 0;
  if (d->shape == PANEL_BENT_ARC) {
    PanelBent arc = d->bent;
    arc.shape = PANEL_BENT_ARC;
    ok = PanelBentSizes(&arc, nullptr, &developed);
  } else if (d->shape == PANEL_BENT_RUNS) {
    PanelBent arc = d->bent;
    // The bend is measured as a bare arc on a copy and the straight runs are added afterwards: 314
    // for the arc with runs of 100 and 50 gives 464.
    arc.shape = PANEL_BENT_ARC;
    ok = PanelBentSizes(&arc, nullptr, &developed);
    developed += d->bent.run1 + d->bent.run2;
  } else {
    return 0;
  }
  if (!ok) developed = 0;
  if (d->bent.axis) d->set_size(d->width(), developed);
  else d->set_size(developed, d->height());
  d->outline_kind = PANEL_RECT;
  return ok;
}

// The object's own colour answers unless it is by block; then its sheet and band bodies are
// compared. -1 means that none was found, -2 that they differ.
int PanelCommonColour(ENT_HEADER* object) {
  if (!object) return -1;
  if (object->colour != COLOUR_BY_BLOCK) return object->colour;
  return common_value(object, -1, [](ENT_HEADER* b) { return static_cast<int>(b->colour); });
}

// Works as PanelCommonColour does, with LAYER_NONE as the value that does not count on the object
// or its bodies.
int PanelCommonLayer(ENT_HEADER* object) {
  if (!object) return -1;
  if (object->layer != LAYER_NONE) return object->layer;
  return common_value(object, LAYER_NONE, [](ENT_HEADER* b) { return static_cast<int>(b->layer); });
}

// A material that is passed in takes precedence over the description's own, and colour mode 2
// leaves the object as it is. The seam functions can be unset, so each is tested before it is
// called.
void PanelApplyMaterial(ENT_HEADER* object, const std::int32_t* material, const PanelDesc* d) {
  if (!object || d->colour_mode == 2) return;
  const FURN_ELEM_COLOUR_SEAMS& colour = furn_elem_seams.colour;
  const FURN_ELEM_LOOK_SEAMS& looks = furn_elem_seams.looks;
  const OID id = db_oid_of(material ? *material : d->material);
  DB_MATERIAL_INFO m{};
  const bool found = DbBridgeGetMaterial(&m, &id, 1) != 0;
  const int code = m.kind == 1 ? 1005 : 1004;
  const bool textured = found && colour.colour_textured && colour.colour_textured(&m.second_id, code);
  std::vector<ENT_HEADER*> bodies;
  collect_bodies(object, &bodies);
  for (ENT_HEADER* b : bodies) {
    const std::int32_t tag = pnl_tag_of(b);
    if (tag == kSheetCode) {
      if (found && colour.apply_colour) colour.apply_colour(b, &m.second_id, code, d->direction - 90);
      if (!textured || !looks.set_face_look || !looks.look_of_reference) continue;
      for (const PanelMark& mark : d->marks) {
        const std::int32_t look = mark.enabled ? looks.look_of_reference(mark.reference) : 0;
        // A disabled mark or a reference without a look gives 0 and is skipped; face numbers are
        // held to 1 to 12.
        if (look > 0) looks.set_face_look(b, std::clamp(mark.face, 1, 12), look);
      }
    } else if (tag == kBandCode && colour.apply_colour) {
      // The band's own colour when the catalogue has it, else the sheet's.
      std::int32_t v[3] = {};
      pnl_tag_values_get(b, v);
      // The third tag value is used unless it is 0, then the second: 600, 15, 3 takes id 3 and
      // 600, 15, 0 takes id 15. Bit 0x40000000 in the second value changes the angle passed below
      // from 90 to 0.
      const OID band = db_oid_of(v[2] ? v[2] : v[1]);
      if (!colour.apply_colour(b, &band, 1006, (v[1] & 0x40000000) ? 0 : 90) && found)
        colour.apply_colour(b, &m.second_id, code, d->direction - 90);
    }
  }
}

#include "furniture/elements/panel_element.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "furniture/catalogue/catmem.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/profile_rail.h"
#include "furniture/elements/profile_section.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/section_bodies.h"
#include "geom/curves/contour.h"
#include "geom/curves/corner_ops.h"
#include "geom/kernel/plane2.h"
#include "geom/model/o_group.h"
#include "geom/model/o_record.h"
#include "geom/surface/bowed_sides.h"
#include "scene/objops/objops.h"

namespace panel_element_work {

constexpr double kSheetThickness = 16;
constexpr int kCornerRecords = 80, kSideValues = 224, kThird = 256, kFourth = 272;

void put_f64(std::uint8_t* at, double v) { std::memcpy(at, &v, sizeof v); }
void put_i32(std::uint8_t* at, std::int32_t v) { std::memcpy(at, &v, sizeof v); }

// The catalogue number of a material id; a negative one is a long element's
// and stands for the material linked to that long element (the catalogue
// back end's answer; 0 when it keeps no links).
std::int32_t material_number(const ObjId& material) {
  std::int32_t n = db_oid_number(oid_of(material));
  if (n < 0) n = cat_memory.linked_long_id && n != INT32_MIN ? cat_memory.linked_long_id(-n) : 0;
  return n;
}

// The items placed on an element of the outline (neither free, -1, nor on
// a point of the panel plane, 9).
std::vector<std::int32_t> items_on_elements(const DRAFT& section) {
  std::vector<std::int32_t> out;
  for (std::int32_t k = 0; k < section.ops.count; ++k) {
    const PNL_OP* op = pnl_op_at(&section, k);
    if (op->place.mode != -1 && op->place.mode != 9) out.push_back(op->item);
  }
  return out;
}

}  // namespace panel_element_work

double ElemPanelEdgeSize(const ElemPanelBlock* block, int side) {
  const ElemAttach& a = block->sides[side].attach;
  if (!(a.flags & ATTACH_PROFILE)) return 0;
  double width = 0, inner = 0, offset = 0;
  const OID id = oid_of(a.profile);
  DbBridgeGetProfileSizes(&id, &width, &inner, &offset);
  return inner;
}

int ElemPanelOutlineRecord(D_POINT corners[4], CONTOUR* out, const ElemPanelBlock* block) {
  double s[4];
  for (int k = 0; k < 4; ++k) s[k] = ElemPanelEdgeSize(block, k);
  const double length = block->sizes[0], width = block->sizes[1], third = block->sizes[2], fourth = block->sizes[3];
  const D_POINT c[4] = {{s[3], third + s[0], 0},
                        {length - s[1], third + s[0], 0},
                        {length - s[1], width - fourth - s[2], 0},
                        {s[3], width - fourth - s[2], 0}};
  double values[4];
  std::uint32_t links[4];
  std::uint8_t attributes[4];
  for (int k = 0; k < 4; ++k) {
    values[k] = block->sides[k].value;
    links[k] = static_cast<std::uint32_t>(ELEM_SIDE_CODES[k]);
    attributes[k] = static_cast<std::uint8_t>(ELEM_SIDE_CODES[k]);
  }
  return outline_bowed_sides(c, values, links, attributes, out, corners);
}

int ElemPanelCutCorners(const D_POINT corners[4], CONTOUR* outline, const ElemPanelBlock* block, int) {
  double s[4];
  for (int k = 0; k < 4; ++k) s[k] = ElemPanelEdgeSize(block, k);
  for (int k = 0; k < 4; ++k) {
    const ElemCornerCut& cut = block->corners[k].cut;
    CORNER_REC r{cut.type, {cut.v[0], cut.v[1], cut.v[2], cut.v[3]}};
    // Corner k joins side k - 1 (its first value) and side k.
    const double before = s[(k + 3) % 4], after = s[k];
    switch (cut.type) {
      case 1:
        r.d[0] -= before, r.d[1] -= after;
        break;
      case 2:
        if (k % 2) r.d[0] -= after, r.d[1] -= before;
        else r.d[0] -= before, r.d[1] -= after;
        break;
      case 7:
        r.d[0] -= before, r.d[1] -= after, r.d[2] -= before, r.d[3] -= after;
        break;
      default:
        break;
    }
    const auto code = static_cast<std::uint32_t>(ELEM_CORNER_CODES[k]);
    if (!corner_apply(&corners[k], outline, &r, geo_tolerance, 0, code, static_cast<std::uint8_t>(code))) return 0;
  }
  return 1;
}

int ElemPanelOutline(const ElemPanelBlock* block, CONTOUR* out) {
  D_POINT corners[4];
  if (!ElemPanelOutlineRecord(corners, out, block)) return 0;
  if (!ElemPanelCutCorners(corners, out, block, 1)) {
    cnt_free_points(out);
    return 0;
  }
  return 1;
}

ENT_HEADER* ElemProfileBodyForLength(const ElemPanelBlock* block) {
  const OID id = oid_of(block->material);
  return ProfileRailStraightFromMaterial(&id, block->sizes[0], 0, nullptr, nullptr);
}

int ElemSectionFromMaterial(ElemPanelBlock* block, DRAFT* section) {
  using panel_element_work::kSheetThickness;
  const OID id = oid_of(block->material);
  DB_MATERIAL_INFO m{};
  if (!DbBridgeGetMaterial(&m, &id, 1)) return 0;
  if (m.kind == 1) {
    DB_SHEET_DETAILS sheet{};
    const OID zero{};
    const bool typed = std::memcmp(&m.fourth_id, &zero, sizeof zero) != 0;
    if (!(typed && DbBridgeGetSheetMaterial(&sheet, &m.fourth_id)) && !DbBridgeGetSheetMaterial(&sheet, &id)) return 0;
    // A catalogue that gives no sizes (the in-memory one answers zeros)
    // keeps the block's width and the panels' thickness of 16.
    if (sheet.d1 > geo_tolerance) block->sizes[1] = sheet.d1;
    pnl_work_set_body(section, nullptr);
    draft_set_thickness(section, sheet.d2 > geo_tolerance ? sheet.d2 : kSheetThickness);
    return 1;
  }
  if (m.kind != 2) return 0;
  ProfileSection p;
  if (!ProfileSectionOfMaterial(&id, &p, nullptr)) return 0;
  if (p.kind == 100) {
    block->sizes[1] = p.W;
    pnl_work_set_body(section, nullptr);
    draft_set_thickness(section, p.H);
    return 1;
  }
  ENT_HEADER* body = ElemProfileBodyForLength(block);
  if (!body) return 0;
  MAT4 shift;
  mat4_identity(&shift);
  const D_POINT by{0, p.a, 0};
  mat4_translate(&shift, &by);
  const int ok = obj_transform_tree(body, &shift) && pnl_work_set_body(section, body);
  obj_destroy(body, nullptr);
  if (!ok) return 0;
  draft_set_thickness(section, p.H);
  return 1;
}

ENT_HEADER* ElemPanelBuild(ElemDesc* d) {
  using namespace panel_element_work;
  ElemPanelBlock& b = d->panel;
  PanelDesc& p = d->panel_part;
  std::array<std::uint8_t, PANEL_OUTLINE_PARAMS> bytes{};
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* old = nullptr;
  if (draft_outline_params(&p.section, &kind, &length, &old) && length == PANEL_OUTLINE_PARAMS)
    std::memcpy(bytes.data(), old, bytes.size());
  pnl_work_set_body(&p.section, nullptr);
  put_f64(&bytes[0], b.sizes[0]);
  put_f64(&bytes[8], b.sizes[1]);
  for (int k = 0; k < 4; ++k) {
    std::uint8_t* at = &bytes[kCornerRecords + 36 * k];
    put_i32(at, b.corners[k].cut.type);
    for (int i = 0; i < 4; ++i) put_f64(at + 4 + 8 * i, b.corners[k].cut.v[i]);
    put_f64(&bytes[kSideValues + 8 * k], b.sides[k].value);
  }
  put_f64(&bytes[kThird], b.sizes[2]);
  put_f64(&bytes[kFourth], b.sizes[3]);
  const std::int32_t was = p.section.base_item;
  if (pnl_base_set_from_params(&p.section, PANEL_RECT, PANEL_OUTLINE_PARAMS, bytes.data()) <= 0) return nullptr;
  // The outline keeps its number: an element built again unchanged (as on
  // every open) is stored as it was.
  pnl_base_renumber(&p.section, was);
  p.outline = bytes;
  p.outline_kind = PANEL_RECT;
  p.shape = PANEL_RECT;

  const OID id = oid_of(b.material);
  DB_MATERIAL_INFO m{};
  if (!DbBridgeGetMaterial(&m, &id, 1)) return nullptr;
  std::int32_t number = material_number(b.material);
  p.material = number;
  p.material_source = 12;
  if (!ElemSectionFromMaterial(&b, &p.section)) return nullptr;
  p.thickness = p.section.thickness;
  // The edge bodies of an earlier build go: the outline's and those of the
  // items placed on its sides or corners.
  const std::vector<std::int32_t> placed = items_on_elements(p.section);
  pnl_assign_remove_matching(&p.section, p.section.base_item, -1, SECTION_BAND);
  // Only the sides' own bands: a cut place's edging (every side, -1) stays.
  for (std::int32_t item : placed)
    for (std::int32_t side = 1; side <= 8; ++side) pnl_assign_remove_matching(&p.section, item, side, SECTION_BAND);

  // The edge profiles' bodies on their sides (even positions) and corners,
  // on the outline and on the items placed on that element.
  for (int i = 0; i < 8; ++i) {
    const ElemAttach& a = i % 2 == 0 ? b.sides[i / 2].attach : b.corners[((i + 1) / 2) % 4].attach;
    if (!(a.flags & ATTACH_PROFILE)) continue;
    // The profile's width stands in where its number says nothing (the
    // database catalogue's ids are GUIDs, their number 0).
    const OID profile = oid_of(a.profile);
    double width = 0, inner = 0, offset = 0;
    DbBridgeGetProfileSizes(&profile, &width, &inner, &offset);
    const std::int32_t body =
        GetSectionBody(db_oid_number(profile), db_oid_number(oid_of(a.colour)), width, p.thickness);
    if (body <= 0) continue;
    pnl_assign_add_by_treatment(&p.section, p.section.base_item, i + 1, body);
    for (std::int32_t k = 0; k < p.section.ops.count; ++k) {
      const PNL_OP* op = pnl_op_at(&p.section, k);
      if (op->place.mode == i + 1) pnl_assign_add_by_treatment(&p.section, op->item, i + 1, body);
    }
  }

  ENT_HEADER* panel = PanelDescMakeObject(&p, &number);
  if (!panel) return nullptr;
  elem_attr_set_text(panel, "FurnType", d->sub_kind == 2 ? "010300" : "010100");
  ENT_LIST one;
  lst_init(&one);
  lst_append(&one, panel);
  return obj_make_group(&one);
}

void panel_element_install() { elem_builders.panel = &ElemPanelBuild; }

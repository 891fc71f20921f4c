#include "furniture/model/cut_rules.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/records/rcd.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/memory/long_table.h"
#include "furniture/catalogue/memory/setting_texts.h"
#include "platform/text/codepage.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/model/seams.h"
#include "furniture/model/unit_numbers.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "furniture/panels/cut2_services.h"
#include "platform/files/paths.h"

char CuttingOrderText[12] = "1";
const std::int32_t DetailGroupIds[8] = {17, 31, 36, 37, 38, 39, 47, -1};
std::int32_t cutting_top_number = 0;

namespace {

constexpr int kFieldText = 6, kFieldNumber = 5, kUnnamedLong = 29470;

bool rule_number(const ENT_HEADER* object, const char* name, double* v) { return elem_attr_get_number(object, name, v) != 0; }

bool detail_group(const ENT_HEADER* object) {
  double g = 0;
  if (!rule_number(object, "GroupID", &g)) return false;
  for (const std::int32_t* id = DetailGroupIds; *id >= 0; ++id)
    if (CuttingWhole(g) == *id) return true;
  return false;
}

// The materials table's path: the catalogue path with ".ptm", the file found
// without regard to letter case; empty without one.
std::string materials_table() {
  const std::string catalogue = plat::cp1251_to_utf8(CuttingCatalogueText(3));
  if (catalogue.empty()) return std::string();
  const std::string name = plat::path_without_extension(plat::path_file_name(catalogue)) + ".ptm";
  const std::string folder = plat::path_folder(catalogue);
  const auto found = plat::find_file_nocase(folder.empty() ? "." : folder, name);
  return found ? plat::utf8_to_cp1251(*found) : std::string();
}

}  // namespace

void CuttingOrderSet(const char* text) {
  std::memset(CuttingOrderText, 0, sizeof CuttingOrderText);
  std::strncpy(CuttingOrderText, text ? text : "", 9);
}

std::string CuttingCatalogueText(int n) {
  if (!catmem_catalogue || (n != 3 && n != 13)) return std::string();
  // Stored as the catalogue keeps it; resolved as a path of this system.
  return plat::utf8_to_cp1251(catmem_native_path(n == 3 ? catmem_catalogue->text3 : catmem_catalogue->text13));
}

int MaterialTableLookup(double id, const char* field, double* number, std::string* text, int* kind) {
  const std::string path = materials_table();
  if (path.empty()) return 0;
  RCD h{};
  if (!rcd_open_keyed(&h, nullptr, path.c_str(), "COD", &id, 1, 1)) {
    rcd_close(&h);
    return 0;
  }
  int found = 0;
  std::int16_t n = 0;
  RCD_FIELD info{};
  if (rcd_count(&h) > 0 && rcd_first(&h) && rcd_field_index(&h, field, &n) && rcd_field_info(&h, n, &info)) {
    if (info.type == 'C' || info.type == 'c') {
      std::vector<char> value(static_cast<std::size_t>(info.width) + 2, '\0');
      if (rcd_get(&h, n, value.data(), static_cast<int>(value.size()))) {
        if (text) *text = value.data();
        if (kind) *kind = kFieldText;
        found = 1;
      }
    } else {
      double v = 0;
      if (rcd_get(&h, n, &v, sizeof v)) {
        if (number) *number = v;
        if (kind) *kind = kFieldNumber;
        found = 1;
      }
    }
  }
  rcd_close(&h);
  return found;
}

int CuttingUnitStep(const ENT_HEADER* object, int depth) {
  if (!IsFurnitureUnitObject(object)) return 0;
  double por = 0;
  if (depth == 1 && rule_number(object, "PorNumber", &por)) cutting_top_number = CuttingWhole(por);
  return 1;
}

CutDetailClass ClassifyCuttingDetail(const ENT_HEADER* object, CutFormat format) {
  if (format != CUT_FORMAT_CUT2) {
    double type = 0;
    if (rule_number(object, "ObjType", &type)) {
      if (type > 1) return CUT_DETAIL_NONE;
      if (type == 1) return CUT_DETAIL_LONG;
    }
  }
  return detail_group(object) ? CUT_DETAIL_SHEET : CUT_DETAIL_NONE;
}

int CuttingTurnMode(const ENT_HEADER* object, CutFormat format) {
  double dir = 0;
  if (!rule_number(object, "PanDir", &dir)) return format == CUT_FORMAT_CUT2 ? 0 : 2;
  switch (CuttingWhole(dir)) {
    case 1:
      return 0;
    case 2:
      return 1;
    default:
      return 2;
  }
}

std::int32_t CuttingDetailNumber(const ENT_HEADER* object, CutDetailClass detail, int depth) {
  double v = 0;
  if (detail == CUT_DETAIL_LONG) return rule_number(object, "Position", &v) ? CuttingWhole(v) : 0;
  if (!rule_number(object, "PorNumber", &v)) return 0;
  return depth == 1 ? CuttingWhole(v) : cutting_top_number * 10000 + CuttingWhole(v);
}

std::int32_t CuttingQuantity(const ENT_HEADER* object) {
  double v = 0;
  if (rule_number(object, "ZUDCount", &v)) return CuttingWhole(v);
  std::string text;
  return elem_attr_get_text(object, "ZUDCount", &text) ? -1 : 1;
}

int CuttingExcludedPrice(double price_id) {
  std::string text;
  int kind = 0;
  return MaterialTableLookup(price_id, "S3", nullptr, &text, &kind) && kind == kFieldText && text == "NoCutting";
}

int CuttingEdgeText(double edge_id, const ENT_HEADER* object, std::string* text, double* thickness) {
  *thickness = 0;
  double n1 = 0;
  std::string s1;
  int kind_n = 0, kind_s = 0;
  const bool has_n = MaterialTableLookup(edge_id, "N1", &n1, nullptr, &kind_n) != 0;
  const bool has_s = MaterialTableLookup(edge_id, "S1", nullptr, &s1, &kind_s) != 0;
  if (has_n) *thickness = n1;
  if (!has_n || !has_s) return 0;
  std::string base;
  double kid = 0;
  if (rule_number(object, "KID", &kid)) MaterialTableLookup(kid, "S1", nullptr, &base, nullptr);
  *text = s1 + "_" + base;
  return 1;
}

std::int32_t CuttingWhole(double v) { return std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<std::int32_t>(v) : 0; }

std::int32_t CuttingLeadingInteger(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  const long v = std::strtol(p, nullptr, 10);
  return v > 0x7fffffffL || v < -0x7fffffffL ? 0 : static_cast<std::int32_t>(v);
}

int CuttingLongDetail(ENT_HEADER* object, CutLongDetail* out) {
  *out = CutLongDetail{};
  out->name = txt_res_field(kUnnamedLong, 0);
  ElemDesc d;
  if (!ElemDescFromObject(object, &d, 0)) return 0;
  double length = 0, width = 0;
  const bool resolved = furn_model_seams.longs.resolve && furn_model_seams.longs.resolve(&d, &length, &width);
  switch (d.kind) {
    case 1:
      out->size[0] = d.panel.sizes[0];
      if (resolved) out->size[1] = length - d.panel.sizes[2] - d.panel.sizes[3], out->size[2] = width;
      break;
    case 2:
      out->size[0] = d.profile.length;
      if (resolved) out->size[1] = length, out->size[2] = width;
      break;
    case 3:
      out->size[0] = d.profile.length;
      break;
    default:
      out->size[0] = d.rail.dims[0];
      break;
  }
  out->sub_kind = d.sub_kind;
  std::string long_name, material_name;
  OID long_id{}, material_id{};
  if (DbBridgeGetLongMaterialNames(d, &long_name, &long_id, &material_name, &material_id)) {
    out->name = long_name + material_name;
    out->material_name = material_name;
    std::int32_t price = db_oid_number(material_id);
    if (price < 0) {
      const R3LongTable* longs = catmem_catalogue ? catmem_catalogue->long_table : nullptr;
      price = longs ? longs->GetLinkedLongId(-price) : 0;
    }
    out->price_id = price;
  }
  ElemDescFree(&d);
  return 1;
}

namespace {

bool cut_walk_object(ENT_HEADER* object, int depth, const std::function<bool(ENT_HEADER*, int)>& visit) {
  if (!visit(object, depth)) return false;
  if (object->type != OT_GROUP) return true;
  for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(object)->members.first; m; m = m->links[0].next)
    if (!cut_walk_object(m, depth + 1, visit)) return false;
  return true;
}

}  // namespace

bool CuttingWalkScene(const std::function<void(ENT_HEADER*)>& top,
                      const std::function<bool(ENT_HEADER*, int)>& visit) {
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    if (top) top(e);
    if (!cut_walk_object(e, 1, visit)) return false;
  }
  return true;
}

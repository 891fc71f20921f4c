/*
 * Holds the rules the cutting exports share: which objects are details, how they are numbered,
 * counted and turned, and what the materials table says of them. CuttingWalkScene visits a unit
 * before its members, and CuttingUnitStep notes the top unit's number, which CuttingDetailNumber
 * combines with the number of a deeper detail; the step must therefore run on each visit before a
 * number is asked for. MaterialTableLookup serves the material and edge rules from kept answers,
 * and the walk tells it when one check of the file is enough.
 */
#include "furniture/model/cut_rules.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/records/rcd.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/catalogue/memory/setting_texts.h"
#include "platform/text/codepage.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/model/detail_facts.h"
#include "furniture/model/unit_numbers.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "furniture/panels/cut2_services.h"
#include "platform/files/paths.h"

// Twelve bytes, of which CuttingOrderSet fills at most nine, so a terminating zero remains.
char CuttingOrderText[12] = "1";
// The -1 ends the list for the loop in detail_group; a new id goes before it.
const std::int32_t DetailGroupIds[8] = {17, 31, 36, 37, 38, 39, 47, -1};
// Shared between visits: written at depth 1 and read for deeper details.
std::int32_t cutting_top_number = 0;

namespace {

constexpr int kFieldText = 6, kFieldNumber = 5;

bool rule_number(const ENT_HEADER* object, const char* name, double* v) { return elem_attr_get_number(object, name, v) != 0; }

bool detail_group(const DetailFacts& f) {
  if (!f.group_id) return false;
  // The id is compared after truncation, so 17.9 matches 17.
  for (const std::int32_t* id = DetailGroupIds; *id >= 0; ++id)
    if (CuttingWhole(*f.group_id) == *id) return true;
  return false;
}

// The materials table's path: the catalogue path with ".ptm", the file found
// without regard to letter case; empty without one.
std::string materials_table() {
  // The catalogue text is in code page 1251 while the path helpers work in UTF-8, so it is
  // converted here and back on return.
  const std::string catalogue = plat::cp1251_to_utf8(CuttingCatalogueText(3));
  if (catalogue.empty()) return std::string();
  const std::string name = plat::path_without_extension(plat::path_file_name(catalogue)) + ".ptm";
  const std::string folder = plat::path_folder(catalogue);
  const auto found = plat::find_file_nocase(folder.empty() ? "." : folder, name);
  return found ? plat::utf8_to_cp1251(*found) : std::string();
}

}  // namespace

// Null gives an empty order number. The text must not lie inside CuttingOrderText, which is zeroed
// before the copy.
void CuttingOrderSet(const char* text) {
  std::memset(CuttingOrderText, 0, sizeof CuttingOrderText);
  std::strncpy(CuttingOrderText, text ? text : "", 9);
}

std::string CuttingCatalogueText(int n) {
  if (!catmem_catalogue || (n != 3 && n != 13)) return std::string();
  // Stored as the catalogue keeps it; resolved as a path of this system.
  return plat::utf8_to_cp1251(catmem_native_path(n == 3 ? catmem_catalogue->text3 : catmem_catalogue->text13));
}

namespace {

// A kept answer; found 0 records a miss, so a missing row or field is remembered as well.
struct MaterialValue {
  int found = 0;
  double number = 0;
  std::string text;
  int kind = 0;
};

// The materials table's answers, kept while the catalogue names the same table
// and its file stays the same (device, inode, size, modification time): an
// export asks it several fields of every detail and edge, and each fresh answer
// resolves the path and opens the table.
struct MaterialAnswers {
  std::string catalogue;  // the catalogue's own text the path came from, and the program folder
  std::string path;
  struct stat file {};
  std::map<std::pair<double, std::string>, MaterialValue> values;
};

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

MaterialValue material_read(const std::string& path, double id, const char* field) {
  MaterialValue out;
  RCD h{};
  // The handle is closed after a failed open too.
  if (!rcd_open_keyed(&h, nullptr, path.c_str(), "COD", &id, 1, 1)) {
    rcd_close(&h);
    return out;
  }
  std::int16_t n = 0;
  RCD_FIELD info{};
  // The table is opened keyed on COD with the id, and the first record then supplies the value.
  if (rcd_count(&h) > 0 && rcd_first(&h) && rcd_field_index(&h, field, &n) && rcd_field_info(&h, n, &info)) {
    if (info.type == 'C' || info.type == 'c') {
      std::vector<char> value(static_cast<std::size_t>(info.width) + 2, '\0');
      if (rcd_get(&h, n, value.data(), static_cast<int>(value.size()))) out = {1, 0, value.data(), kFieldText};
    } else {
      double v = 0;
      if (rcd_get(&h, n, &v, sizeof v)) out = {1, v, std::string(), kFieldNumber};
    }
  }
  rcd_close(&h);
  return out;
}

// Returns 1 whenever a value exists, even if it is of the kind the caller gave no place for. The
// output of the other kind is left untouched, so callers set defaults and test kind. Each pointer
// may be null.
int material_answer(const MaterialValue& v, double* number, std::string* text, int* kind) {
  if (!v.found) return 0;
  if (v.kind == kFieldText && text) *text = v.text;
  if (v.kind == kFieldNumber && number) *number = v.number;
  if (kind) *kind = v.kind;
  return 1;
}

int material_kept(MaterialAnswers& kept, double id, const char* field, double* number, std::string* text, int* kind) {
  // A NaN key would break the map's order: asked afresh.
  if (std::isnan(id)) return material_answer(material_read(kept.path, id, field), number, text, kind);
  const std::pair<double, std::string> key(id, field);
  auto at = kept.values.find(key);
  // The table is read only for an id and field not asked before; the result is stored whether
  // found or not.
  if (at == kept.values.end()) at = kept.values.emplace(key, material_read(kept.path, id, field)).first;
  return material_answer(at->second, number, text, kind);
}

// Within a walk of the exports the table is looked at once: nothing writes it meanwhile.
int g_walks = 0;
// True once a lookup inside the current walk has checked the file; the lookups after it skip that
// check.
bool g_walk_checked = false;

}  // namespace

// Outside a walk each call compares the catalogue text and the file's identity with the kept ones,
// and only a difference throws the answers away. Returns 0 when there is no table, row or field.
int MaterialTableLookup(double id, const char* field, double* number, std::string* text, int* kind) {
  static MaterialAnswers kept;
  if (g_walks > 0 && g_walk_checked && !kept.path.empty()) return material_kept(kept, id, field, number, text, kind);
  // A relative text is resolved against the program folder.
  const std::string catalogue =
      (catmem_catalogue ? catmem_catalogue->text3 : std::string()) + '\n' + plat::program_folder();
  struct stat now {};
  const bool fresh = kept.path.empty() || catalogue != kept.catalogue ||
                     stat(plat::cp1251_to_utf8(kept.path).c_str(), &now) != 0 || !same_file(now, kept.file);
  if (fresh) {
    // Replacing the whole structure drops the answers of the former table together with its path.
    kept = MaterialAnswers{catalogue, materials_table(), {}, {}};
    if (kept.path.empty()) return 0;
    if (stat(plat::cp1251_to_utf8(kept.path).c_str(), &kept.file) != 0) {
      // An empty path makes the next call start afresh instead of trusting a file that could not
      // be examined.
      kept.path.clear();
      return 0;
    }
  }
  // Set only after the table passed the check, and only inside a walk; elsewhere it stays false so
  // that changes to the file are noticed.
  g_walk_checked = g_walks > 0;
  return material_kept(kept, id, field, number, text, kind);
}

int CuttingUnitStep(const ENT_HEADER* object, int depth) {
  if (!IsFurnitureUnitObject(object)) return 0;
  double por = 0;
  // Only depth 1 changes the top number, so nested units keep that of their outermost unit.
  if (depth == 1 && rule_number(object, FurnAttrName(FA_PorNumber), &por)) cutting_top_number = CuttingWhole(por);
  return 1;
}

// An object type above 1 is no detail and 1 is a long one; a lower or absent type leaves the
// decision to the group. The CUT2 format ignores the type and never gives a long detail.
CutDetailClass ClassifyCuttingDetail(const DetailFacts& f, CutFormat format) {
  if (format != CUT_FORMAT_CUT2 && f.obj_type) {
    if (*f.obj_type > 1) return CUT_DETAIL_NONE;
    if (*f.obj_type == 1) return CUT_DETAIL_LONG;
  }
  return detail_group(f) ? CUT_DETAIL_SHEET : CUT_DETAIL_NONE;
}

CutDetailClass ClassifyCuttingDetail(const ENT_HEADER* object, CutFormat format) {
  return ClassifyCuttingDetail(ReadDetailFacts(object), format);
}

// Mode 1 is the one for which the exports swap length and width. Direction 1 gives 0, 2 gives 1,
// other values give 2; an absent direction depends on the format.
int CuttingTurnMode(const DetailFacts& f, CutFormat format) {
  if (!f.pan_dir) return format == CUT_FORMAT_CUT2 ? 0 : 2;
  switch (CuttingWhole(*f.pan_dir)) {
    case 1:
      return 0;
    case 2:
      return 1;
    default:
      return 2;
  }
}

int CuttingTurnMode(const ENT_HEADER* object, CutFormat format) {
  return CuttingTurnMode(ReadDetailFacts(object), format);
}

std::int32_t CuttingDetailNumber(const DetailFacts& f, CutDetailClass detail, int depth) {
  if (detail == CUT_DETAIL_LONG) return f.position ? CuttingWhole(*f.position) : 0;
  if (!f.por_number) return 0;
  // Detail 12 inside top unit 3 becomes 3 * 10000 + 12 = 30012; at depth 1 the number is used as
  // it is.
  return depth == 1 ? CuttingWhole(*f.por_number) : cutting_top_number * 10000 + CuttingWhole(*f.por_number);
}

std::int32_t CuttingDetailNumber(const ENT_HEADER* object, CutDetailClass detail, int depth) {
  return CuttingDetailNumber(ReadDetailFacts(object), detail, depth);
}

std::int32_t CuttingQuantity(const DetailFacts& f) {
  if (f.quantity) return CuttingWhole(*f.quantity);
  // An absent quantity means one piece, while -1 tells the caller that a value exists but cannot
  // be read.
  return f.quantity_unreadable ? -1 : 1;
}

std::int32_t CuttingQuantity(const ENT_HEADER* object) { return CuttingQuantity(ReadDetailFacts(object)); }

int CuttingExcludedPrice(double price_id) {
  std::string text;
  int kind = 0;
  return MaterialTableLookup(price_id, "S3", nullptr, &text, &kind) && kind == kFieldText && text == "NoCutting";
}

// Needs both N1 and S1 for a result of 1, but the thickness is set as soon as N1 is found. Without
// a base band the text ends in the underscore.
int CuttingEdgeText(double edge_id, const DetailFacts& f, std::string* text, double* thickness) {
  *thickness = 0;
  double n1 = 0;
  std::string s1;
  int kind_n = 0, kind_s = 0;
  const bool has_n = MaterialTableLookup(edge_id, "N1", &n1, nullptr, &kind_n) != 0;
  const bool has_s = MaterialTableLookup(edge_id, "S1", nullptr, &s1, &kind_s) != 0;
  if (has_n) *thickness = n1;
  if (!has_n || !has_s) return 0;
  std::string base;
  if (f.band_base) MaterialTableLookup(*f.band_base, "S1", nullptr, &base, nullptr);
  *text = s1 + "_" + base;
  return 1;
}

int CuttingEdgeText(double edge_id, const ENT_HEADER* object, std::string* text, double* thickness) {
  return CuttingEdgeText(edge_id, ReadDetailFacts(object), text, thickness);
}

// Truncates toward zero, 17.9 to 17 and -2.5 to -2. The limit of 2e9 keeps the cast within 32
// bits, and NaN, infinity or larger values give 0.
std::int32_t CuttingWhole(double v) { return std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<std::int32_t>(v) : 0; }

std::int32_t CuttingLeadingInteger(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  // Reading stops at the first character that is no digit: "12,Oak" gives 12, and text without a
  // leading number gives 0.
  const long v = std::strtol(p, nullptr, 10);
  return v > 0x7fffffffL || v < -0x7fffffffL ? 0 : static_cast<std::int32_t>(v);
}

int CuttingLongDetail(ENT_HEADER* object, CutLongDetail* out) {
  *out = CutLongDetail{};
  LongCutData data;
  const int unpacked = LongElementCutData(object, &data);
  out->name = data.name;
  // A failed unpacking still passes the name on; the other members keep their defaults.
  if (!unpacked) return 0;
  // The straight profile holds its catalogue length as z, the others as y.
  out->size[0] = data.x;
  // For kind 2 with y 40 and z 2000 the sizes become x, 2000, 40, so the length is second for both
  // kinds; an unknown kind gives zeros.
  out->size[1] = data.kind == 2 ? data.z : data.kind == 1 ? data.y : 0;
  out->size[2] = data.kind == 2 ? data.y : data.kind == 1 ? data.z : 0;
  out->material_name = data.material_name;
  out->price_id = data.price_id;
  out->sub_kind = data.sub_kind;
  return 1;
}

namespace {

// The visitor's result steers the walk: 0 ends it entirely, 3 skips the object's members, and
// other values descend into a group. The parent is visited first, which the top number relies on.
int walk_member(ENT_HEADER* object, int depth, const std::function<int(ENT_HEADER*, int)>& visit) {
  const int r = visit(object, depth);
  if (r == 0) return 0;
  if (r == 3 || object->type != OT_GROUP) return 1;
  for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(object)->members.first; m; m = m->links[0].next)
    if (!walk_member(m, depth + 1, visit)) return 0;
  return 1;
}

}  // namespace

// The slot selects the link chain that joins the top objects; members are chained through link 0.
// False means a visitor ended the walk early.
bool FurnWalkObjects(ENT_HEADER* first, int slot, const std::function<void(ENT_HEADER*)>& top,
                     const std::function<int(ENT_HEADER*, int)>& visit) {
  const ElemAttrNames names;  // the walks read attributes and define none
  for (ENT_HEADER* e = first; e; e = e->links[slot].next) {
    if (top) top(e);
    if (!walk_member(e, 1, visit)) return false;
  }
  return true;
}

bool CuttingWalkScene(const std::function<void(ENT_HEADER*)>& top,
                      const std::function<bool(ENT_HEADER*, int)>& visit) {
  // The guard's destructor runs on each way out, early stops included. With nested walks only the
  // outermost clears the flag, so the next export examines the table file again.
  struct Walk {
    Walk() { ++g_walks; }
    ~Walk() {
      if (--g_walks == 0) g_walk_checked = false;
    }
  } const walk;
  // A visitor's true becomes 1 and never 3, so groups are entered even when they give no record
  // themselves.
  return FurnWalkObjects(scene_state.scene_objects.first, 0, top,
                         [&](ENT_HEADER* object, int depth) { return visit(object, depth) ? 1 : 0; });
}

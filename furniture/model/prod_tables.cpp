/*
 * Exports the scene's furniture as DBF tables: units, long elements, edge bands and standard
 * details. The first three go through write_table, which creates the file, renumbers the units,
 * walks the whole scene or the selection and finishes the file; the standard table has its own
 * writer because it can also extend an existing file. For each object visited, a collector blanks
 * a record, fills its columns by name and updates it. Collectors return 0 to report a failed table
 * operation and a non-zero value otherwise, also for objects they skip. The unit and standard
 * tables carry values of the top object down to its parts in file-level variables.
 */
#include "furniture/model/prod_tables.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/model/cut_rules.h"
#include "furniture/model/dbf_out.h"
#include "furniture/model/detail_facts.h"
#include "furniture/model/seams.h"
#include "furniture/model/unit_numbers.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/panels/section_bodies.h"
#include "furniture/room/placement/furn_getters.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"

namespace {

// Each entry gives name, type, width and decimals. Column names may have at most ten characters in
// a DBF file, which OLDARTICLE and KARKASNUMB already use up. The rows are filled by name, so a
// renamed column must be renamed in CollectUnitOutRow too.
constexpr DbfOutField kUnitFields[] = {
    {"NPOR", 'N', 6, 0},       {"NVLO", 'N', 6, 0},       {"NUMDET", 'N', 5, 0},     {"OBJTYPE", 'N', 5, 0},
    {"PLACETYPE", 'N', 5, 0},  {"ARTICLE", 'C', 35, 0},   {"OLDARTICLE", 'C', 35, 0}, {"UNITCODE", 'C', 15, 0},
    {"NAME", 'C', 100, 0},     {"GROUPID", 'N', 7, 0},    {"PRICEID", 'N', 7, 0},    {"XUNIT", 'N', 9, 2},
    {"YUNIT", 'N', 9, 2},      {"ZUNIT", 'N', 9, 2},      {"DIR", 'N', 7, 0},        {"KONSCOD", 'C', 50, 0},
    {"PROPCOD", 'C', 50, 0},   {"P1", 'N', 7, 0},         {"P2", 'N', 7, 0},         {"P3", 'N', 7, 0},
    {"KNBID", 'N', 7, 0},      {"KNCID", 'N', 7, 0},      {"KNDID", 'N', 7, 0},      {"KNEID", 'N', 7, 0},
    {"KCBID", 'N', 7, 0},      {"KCCID", 'N', 7, 0},      {"KCDID", 'N', 7, 0},      {"KCEID", 'N', 7, 0},
    {"SCANLVL", 'N', 7, 0},    {"COUNT", 'N', 7, 0},      {"CURVEPATH", 'N', 5, 0},  {"ASSEMBLY", 'N', 7, 0},
    {"NUMASSEMB", 'N', 7, 0},  {"KBLG", 'N', 9, 2},       {"KCLG", 'N', 9, 2},       {"KDLG", 'N', 9, 2},
    {"KELG", 'N', 9, 2},       {"KARKASNUMB", 'N', 9, 0}, {"UNICID", 'N', 9, 0},     {"PRIMM", 'C', 254, 0},
    {"OTIDA", 'N', 9, 0},      {"OCIDA", 'N', 9, 0},      {"OTIDF", 'N', 9, 0},      {"OCIDF", 'N', 9, 0},
};
static_assert(std::size(kUnitFields) == 44);

constexpr DbfOutField kLongFields[] = {
    {"NPOR", 'N', 5, 0},      {"LNGTYPE", 'N', 5, 0},   {"UNITCODE", 'C', 15, 0}, {"LNGNAME", 'C', 100, 0},
    {"LNGID", 'N', 7, 0},     {"PRICEID", 'N', 7, 0},   {"XUNIT", 'N', 9, 2},     {"YUNIT", 'N', 9, 2},
    {"ZUNIT", 'N', 9, 2},     {"LUNIT", 'N', 9, 2},     {"ANGLR", 'N', 9, 2},     {"ANGLL", 'N', 9, 2},
    {"CUTTYPER", 'N', 5, 0},  {"PAR1R", 'N', 9, 2},     {"PAR2R", 'N', 9, 2},     {"PAR3R", 'N', 9, 2},
    {"CUTTYPEL", 'N', 5, 0},  {"PAR1L", 'N', 9, 2},     {"PAR2L", 'N', 9, 2},     {"PAR3L", 'N', 9, 2},
    {"CUTTYPERB", 'N', 5, 0}, {"PAR1RB", 'N', 9, 2},    {"PAR2RB", 'N', 9, 2},    {"PAR3RB", 'N', 9, 2},
    {"CUTTYPELB", 'N', 5, 0}, {"PAR1LB", 'N', 9, 2},    {"PAR2LB", 'N', 9, 2},    {"PAR3LB", 'N', 9, 2},
    {"CUTOLL1", 'C', 64, 0},  {"CUTOLL2", 'C', 64, 0},  {"CUTOLL3", 'C', 64, 0},  {"CUTOLL4", 'C', 64, 0},
    {"ARTICLE", 'C', 64, 0},  {"EUROCUT", 'N', 5, 0},
};
static_assert(std::size(kLongFields) == 34);

constexpr DbfOutField kBandFields[] = {
    {"NPOR", 'N', 5, 0}, {"SIDE", 'C', 15, 0}, {"BNID", 'N', 7, 0}, {"BCID", 'N', 7, 0}, {"LUNIT", 'N', 9, 2},
};

// The four facing columns must stay last: WriteStdDetailTableAt creates the shorter form of the
// table from the first 21 entries. A column added before them changes both counts passed there.
constexpr DbfOutField kStdFields[] = {
    {"UNITCODE", 'C', 15, 0}, {"ELEMNAME", 'C', 17, 0}, {"GROUPID", 'N', 7, 0}, {"PRICEID", 'N', 7, 0},
    {"XUNIT", 'N', 9, 2},     {"YUNIT", 'N', 9, 2},     {"ZUNIT", 'N', 9, 2},   {"KONSKOD", 'C', 50, 0},
    {"PROPKOD", 'C', 50, 0},  {"NUNIT", 'N', 7, 0},     {"ULAYERS", 'N', 7, 0}, {"PUNIT", 'N', 7, 0},
    {"KBID", 'N', 7, 0},      {"KCID", 'N', 7, 0},      {"KDID", 'N', 7, 0},    {"KEID", 'N', 7, 0},
    {"KID", 'N', 7, 0},       {"P1", 'N', 7, 0},        {"P2", 'N', 7, 0},      {"P3", 'N', 7, 0},
    {"COUNT", 'N', 7, 0},     {"OTIDA", 'N', 9, 0},     {"OCIDA", 'N', 9, 0},   {"OTIDF", 'N', 9, 0},
    {"OCIDF", 'N', 9, 0},
};
static_assert(std::size(kStdFields) == 25);

// In the order B, C, D, E, which the band arrays of the collectors share.
constexpr const char* kFacers[4] = {"Facer_B", "Facer_C", "Facer_D", "Facer_E"};

double value_or(const ENT_HEADER* o, const char* name, double fallback) {
  double v = 0;
  return elem_attr_get_number(o, name, &v) ? v : fallback;
}
// The limit must not exceed the 520 characters of the local buffer.
std::string text_or(const ENT_HEADER* o, const char* name, int limit, const std::string& fallback) {
  char text[520];
  return ReadTextAttr(name, o, text, limit) ? std::string(text) : fallback;
}
bool has(const ENT_HEADER* o, const char* name) { return elem_attr_present(o, name) != 0; }
// A text fact cut as text_or cuts it.
std::string text_or(const std::optional<std::string>& text, int limit, const std::string& fallback) {
  // The limit counts the closing zero, so 16 keeps 15 characters, the width of UNITCODE.
  return text ? text->substr(0, static_cast<std::size_t>(limit - 1)) : fallback;
}

// The unit code by "Posit" when the object names none.
std::string posit_code(const ENT_HEADER* o) {
  // A missing "Posit" is read as -1 and so ends in "XXXX", as does a value not listed.
  switch (CuttingWhole(value_or(o, FurnAttrName(FA_Posit), -1))) {
    case 10: return "1000";
    case 11: case 12: case 14: return "1100";
    case 13: return "1200";
    case 20: return "2D00";
    case 22: return "8400";
    case 51: return "3000";
    case 52: return "2000";
    case 132: return "7200";
    case 133: return "7100";
    case 149: return "8300";
    default: return "XXXX";
  }
}

// "PrimM": its text, or a list value's texts joined with "#".
std::string prim_text(const ENT_HEADER* o) {
  const std::int32_t d = blk_find_by_name(FurnAttrName(FA_PrimM));
  const std::int32_t value = d > 0 ? obj_attr_find(d, o) : -1;
  if (value < 0) return std::string();
  std::vector<std::string> parts;
  // The callback gets the vector through the untyped list pointer and returns 1 after each text.
  attr_value_list_text(d, value, [](void* list, const char* text) {
    static_cast<std::vector<std::string>*>(list)->push_back(text);
    return 1;
  }, &parts);
  std::string joined;
  // Two texts "A" and "B" give "A#B"; the result is then cut to the 254 characters of the PRIMM
  // column.
  for (std::size_t i = 0; i < parts.size(); ++i) joined += (i ? "#" : "") + parts[i];
  return joined.substr(0, 254);
}

struct Facings {
  double type_a = 0, colour_a = 0, type_f = 0, colour_f = 0;
};
// Index 0 fills the A pair and index 1 the F pair. A pair stays 0 when the lookup gives nothing,
// and both do when no facing_ids function is installed.
Facings facings_of(const PanelDesc* d) {
  Facings f;
  int t = 0, c = 0;
  if (!furn_model_seams.panels.facing_ids) return f;
  if (furn_model_seams.panels.facing_ids(d, 0, &t, &c)) f.type_a = t, f.colour_a = c;
  if (furn_model_seams.panels.facing_ids(d, 1, &t, &c)) f.type_f = t, f.colour_f = c;
  return f;
}
void put_facings(const DbfOutRow& r, const Facings& f) {
  r.number("OTIDA", f.type_a);
  r.number("OCIDA", f.colour_a);
  r.number("OTIDF", f.type_f);
  r.number("OCIDF", f.colour_f);
}

// The panel group of a panel object ("03": a group stands for its first member).
bool panel_of(ENT_HEADER* o, bool first_member, PanelDesc* d) {
  ENT_HEADER* g = o;
  // Steps down only when the first member is itself a group; otherwise the object's own group is
  // tried.
  if (first_member && g && g->type == OT_GROUP && ent_data_as<COMPOSITE_DATA>(g)->members.first &&
      ent_data_as<COMPOSITE_DATA>(g)->members.first->type == OT_GROUP)
    g = ent_data_as<COMPOSITE_DATA>(g)->members.first;
  return g && g->type == OT_GROUP && PanelDescFromObject(g, d, 0);
}

// Values of the depth 1 object last visited, repeated in the rows of the parts below it.
struct UnitRun {
  double top_number = 0;
  double karkas = 0;
};

template <typename Collect>
int write_table(const char* path, const DbfOutField* fields, int count, int whole_scene, bool renumber,
                const Collect& collect) {
  // Renumbering waits until the file exists, so a table that cannot be created leaves the scene's
  // numbers alone. The list head and the slot passed to the walk belong together: 0 with the
  // scene's objects, 1 with the selection. The outcome of the walk goes to dbf_out_finish, which
  // is called after a failed walk as well.
  RCD table{};
  if (!dbf_out_create(&table, path, fields, count)) return 0;
  if (renumber) RenumberUnitsForExport();
  ENT_HEADER* first = whole_scene ? scene_state.scene_objects.first : scene_state.scene_selection.first;
  const bool ok = collect(&table, first, whole_scene ? 0 : 1);
  return dbf_out_finish(&table, path, ok);
}

UnitRun unit_run;

}  // namespace

// Writes one row for a furniture object, mostly from its detail facts, with fallbacks for what is
// absent. Long elements take name, price and sizes from the cutting data instead, and panels
// replace the attribute bands and lengths with those of their real edges. Returns 0 when the
// record cannot be blanked or updated, 3 after a long element's row, else 1.
int CollectUnitOutRow(ENT_HEADER* o, int depth, RCD* table, int whole_scene) {
  if (!IsFurnitureObject(o)) return 1;
  std::string furn_type;
  elem_attr_get_text(o, FurnAttrName(FA_FurnType), &furn_type);
  if (furn_type.compare(0, 6, "050000") == 0) return 1;
  // Objects of this type get a row only when HasAttrOrSmallValue accepts their ObjType and
  // UnitCode.
  if (furn_type.compare(0, 6, "040300") == 0 &&
      !HasAttrOrSmallValue(FurnAttrName(FA_ObjType), FurnAttrName(FA_UnitCode), o))
    return 1;
  if (!rcd_blank(table)) return 0;
  const DbfOutRow r{table};
  const DetailFacts facts = ReadDetailFacts(o);
  // The own number comes first, then the position, then 0.
  const double number = facts.por_number.value_or(facts.position.value_or(0));
  // Works only because a top object is visited before its parts: they reuse what is stored here
  // for NUMASSEMB and KARKASNUMB.
  if (depth == 1) unit_run.top_number = number, unit_run.karkas = value_or(o, FurnAttrName(FA_KarkasNumb), 0);
  const double obj_type = facts.obj_type.value_or(-1);
  r.number("NPOR", value_or(o, FurnAttrName(FA_NUnit), 0));
  r.number("UNICID", value_or(o, FurnAttrName(FA_UnicID), -1));
  r.number("NVLO", value_or(o, FurnAttrName(FA_ULayers), 0));
  r.number("NUMDET", number);
  r.number("OBJTYPE", obj_type);
  r.number("PLACETYPE", value_or(o, FurnAttrName(FA_PlaceType), -1));
  r.text("ARTICLE", text_or(o, FurnAttrName(FA_Article), 35, "X"));
  r.text("OLDARTICLE", text_or(o, FurnAttrName(FA_OldArticle), 35, "X"));
  std::string code = text_or(facts.unit_code, 16, "XXX");
  // "XXX" doubles as the sign for a missing code, so an object whose code is literally "XXX" also
  // gets the one derived from "Posit".
  if (code == "XXX") code = posit_code(o);
  r.text("UNITCODE", code);
  double curve = value_or(o, "CurvePath", 0);
  bool long_element = false;
  if (CuttingWhole(obj_type) != 1) {
    std::string name;
    // In an export of the selection, objects with code "1000" are named by their UnitName
    // attribute; the others use the name from the facts.
    const bool own_name = !whole_scene && code == "1000";
    // The first branch catches a missing name from either source; the second copies the fact,
    // which is known to be present by then.
    if (own_name ? !elem_attr_get_text(o, FurnAttrName(FA_UnitName), &name) : !facts.name) name = "XXX";
    else if (!own_name) name = *facts.name;
    // Placeholders differ by case: a missing name gives "XXX", an empty one "X-X", and a name of
    // one character is replaced by "XXX".
    if (name.empty()) name = "X-X";
    else if (name.size() == 1) name = "XXX";
    r.text("NAME", name.substr(0, 100));
    r.number("GROUPID", facts.group_id.value_or(0));
    r.number("PRICEID", facts.price_id.value_or(0));
    r.number("XUNIT", facts.length.value_or(0));
    r.number("YUNIT", facts.width.value_or(0));
    r.number("ZUNIT", facts.thickness.value_or(0));
  } else {
    long_element = true;
    LongCutData data;
    CutLongDetail sizes;
    // Without cutting sizes, NAME, GROUPID and PRICEID are not set for this row.
    if (CuttingLongDetail(o, &sizes)) {
      LongElementCutData(o, &data);
      r.text("NAME", data.name);
      // The group is given only together with a price: with price id 0 the sub-kind is dropped and
      // GROUPID is 0.
      r.number("GROUPID", data.price_id ? data.sub_kind : 0);
      r.number("PRICEID", data.price_id);
    }
    r.number("XUNIT", sizes.size[0]);
    r.number("YUNIT", sizes.size[1]);
    r.number("ZUNIT", sizes.size[2]);
  }
  r.text("KONSCOD", text_or(o, FurnAttrName(FA_KonsCod), 50, "XXX"));
  r.text("PROPCOD", text_or(o, FurnAttrName(FA_PropCod), 50, "XXX"));
  double band[4], second[4], lengths[4];
  const double kid = facts.band_base.value_or(0);
  for (int k = 0; k < 4; ++k) {
    band[k] = facts.bands[k].value_or(0);
    // The base id counts only for sides that have a band: bands 12, 0, 7, 0 with base 5 give 5, 0,
    // 5, 0.
    second[k] = band[k] > 0 ? kid : 0;
    lengths[k] = value_or(o, kFacers[k], 0);
  }
  Facings facings;
  const bool sheet = furn_type.compare(0, 2, "01") == 0, frame = furn_type.compare(0, 2, "03") == 0;
  PanelDesc d;
  // From here the panel's geometry overrides what the attributes gave. When no panel description
  // can be made, the attribute values stand.
  if ((sheet || frame) && panel_of(o, frame, &d)) {
    double sides[8];
    ObjectPanelSideLengths(o, sides);
    // The eight lengths follow the outline, with the element sides numbered from 1, so side 7 is
    // sides[6]. B and C are single sides, while D and E each add the two corner pieces beside
    // them: 20, 500 and 20 at indexes 0, 1 and 7 would put 540 into D.
    lengths[0] = sides[6];
    lengths[1] = sides[2];
    lengths[2] = sides[0] + sides[1] + sides[7];
    lengths[3] = sides[3] + sides[4] + sides[5];
    // Side numbers in the order B, C, D, E, matching the indexes of band, second and lengths.
    const std::int32_t element_sides[4] = {7, 3, 1, 5};
    for (int k = 0; k < 4; ++k) {
      std::int32_t id1 = 0, id2 = 0, flags = 0;
      double length = 0;
      panel_edge_info(&d, d.section.base_item, element_sides[k], &id1, &id2, &flags, &length);
      // Only an edge that has an id replaces the attribute values, and then both ids change
      // together so that they stay a pair.
      if (id1) band[k] = id1, second[k] = id2;
    }
    PanelBandRecord record;
    // The condition covers both tests: an outline that is not rectangular, or bands found by
    // PanelBandIds, sets 1; otherwise the CurvePath attribute is kept.
    curve = d.outline_kind != PANEL_RECT || PanelBandIds(&d, &record) ? 1 : curve;
    facings = facings_of(&d);
  } else if (furn_type.compare(0, 2, "02") == 0) {
    // For this type the base id goes into the A colour, and only when side B has a band; the other
    // facing columns stay 0.
    facings.colour_a = band[0] > 0 ? kid : 0;
  }
  const char* kn[4] = {"KNBID", "KNCID", "KNDID", "KNEID"};
  const char* kc[4] = {"KCBID", "KCCID", "KCDID", "KCEID"};
  const char* lg[4] = {"KBLG", "KCLG", "KDLG", "KELG"};
  for (int k = 0; k < 4; ++k) {
    r.number(kn[k], band[k]);
    r.number(kc[k], second[k]);
    r.number(lg[k], lengths[k]);
  }
  r.number("CURVEPATH", curve);
  put_facings(r, facings);
  r.number("P1", value_or(o, FurnAttrName(FA_P1), 0));
  r.number("P2", value_or(o, FurnAttrName(FA_P2), 0));
  r.number("P3", value_or(o, FurnAttrName(FA_P3), 0));
  // The mere presence of "Desor" gives -1, whatever direction the facts hold.
  r.number("DIR", has(o, "Desor") ? -1 : facts.pan_dir.value_or(0));
  r.number("SCANLVL", depth);
  r.number("COUNT", facts.quantity.value_or(1));
  r.number("ASSEMBLY", value_or(o, FurnAttrName(FA_Assembly), 0));
  r.number("NUMASSEMB", unit_run.top_number);
  r.number("KARKASNUMB", unit_run.karkas);
  r.text("PRIMM", prim_text(o));
  if (!rcd_update(table)) return 0;
  // The walk gets a value of its own for long elements; 0 remains reserved for failure.
  return long_element ? 3 : 1;
}

int WriteUnitOutTable(const char* path, int whole_scene) {
  return write_table(path, kUnitFields, static_cast<int>(std::size(kUnitFields)), whole_scene, true,
                     [&](RCD* table, ENT_HEADER* first, int slot) {
                       // Reset for each export, since the variable outlives the call and would
                       // otherwise bring in values of the previous table.
                       unit_run = UnitRun{};
                       return FurnWalkObjects(first, slot, nullptr, [&](ENT_HEADER* o, int depth) {
                         return CollectUnitOutRow(o, depth, table, whole_scene);
                       });
                     });
}

// Writes a row for objects with ObjType 1 and a known longs type; the others are passed over with
// 1 so that the walk goes on. Sizes, ids and end cuts come from LongElementCutData.
int CollectLongOutRow(ENT_HEADER* o, RCD* table) {
  if (CuttingWhole(value_or(o, FurnAttrName(FA_ObjType), -1)) != 1 || GetLongsType(o) < 0) return 1;
  LongCutData data;
  LongElementCutData(o, &data);
  if (!rcd_blank(table)) return 0;
  const DbfOutRow r{table};
  r.number("NPOR", value_or(o, FurnAttrName(FA_NUnit), 0));
  r.number("LNGTYPE", GetLongsType(o));
  r.text("UNITCODE", text_or(o, FurnAttrName(FA_UnitCode), 16, "XXXX"));
  r.text("LNGNAME", data.name);
  r.number("LNGID", data.long_id);
  r.number("PRICEID", data.price_id);
  r.number("XUNIT", data.x);
  r.number("YUNIT", data.y);
  r.number("ZUNIT", data.z);
  r.number("LUNIT", data.cut_length);
  // End cuts 4, 3, 1, 2 into the right, left, right-back and left-back fields.
  const struct {
    // Counted from 0, so one less than the number of the end cut.
    int cut;
    const char* type;
    const char* params[3];
  } ends[] = {{3, "CUTTYPER", {"PAR1R", "PAR2R", "PAR3R"}},
              {2, "CUTTYPEL", {"PAR1L", "PAR2L", "PAR3L"}},
              {0, "CUTTYPERB", {"PAR1RB", "PAR2RB", "PAR3RB"}},
              {1, "CUTTYPELB", {"PAR1LB", "PAR2LB", "PAR3LB"}}};
  for (const auto& e : ends) {
    r.number(e.type, data.type[e.cut]);
    for (int v = 0; v < 3; ++v) r.number(e.params[v], data.params[e.cut][v]);
  }
  std::string coll;
  std::vector<std::string> names;
  // Splits the text at "|" into at most four names. "A||C" gives "A", an empty name and "C"; a
  // fifth part and those after it are dropped.
  if (elem_attr_get_text(o, FurnAttrName(FA_CutColl), &coll)) {
    std::size_t from = 0;
    while (names.size() < 4) {
      const std::size_t to = coll.find('|', from);
      // Each part is cut to 63 characters, one less than the width of its column.
      names.push_back(coll.substr(from, to == std::string::npos ? std::string::npos : to - from).substr(0, 63));
      // The last part has no separator after it; leaving here also keeps from out of npos
      // arithmetic.
      if (to == std::string::npos) break;
      from = to + 1;
    }
  }
  const char* colls[4] = {"CUTOLL1", "CUTOLL2", "CUTOLL3", "CUTOLL4"};
  // Columns without a part are written empty.
  for (int k = 0; k < 4; ++k) r.text(colls[k], k < static_cast<int>(names.size()) ? names[k] : "");
  r.text("ARTICLE", "");
  r.number("EUROCUT", value_or(o, FurnAttrName(FA_EuroCut), 0));
  return rcd_update(table) ? 1 : 0;
}

int WriteLongOutTable(const char* path, int whole_scene) {
  return write_table(path, kLongFields, static_cast<int>(std::size(kLongFields)), whole_scene, true,
                     [&](RCD* table, ENT_HEADER* first, int slot) {
                       return FurnWalkObjects(first, slot, nullptr,
                                              [&](ENT_HEADER* o, int) { return CollectLongOutRow(o, table); });
                     });
}

namespace {

int band_row(RCD* table, double npor, const char* side, double band, double colour, double length) {
  if (!rcd_blank(table)) return 0;
  const DbfOutRow r{table};
  r.number("NPOR", npor);
  r.text("SIDE", side);
  r.number("BNID", band);
  r.number("BCID", colour);
  r.number("LUNIT", length);
  return rcd_update(table) ? 1 : 0;
}

}  // namespace

// Writes one row per banded side. Ordinary details take the bands from their facts, with the base
// id as colour; long elements take them from the profiles attached to the sides and corners of
// their description. Only a failed table operation returns 0; an object without bands or
// description gives 1 and no rows.
int CollectBandRows(ENT_HEADER* o, RCD* table) {
  const double npor = value_or(o, FurnAttrName(FA_NUnit), 0);
  const DetailFacts facts = ReadDetailFacts(o);
  if (CuttingWhole(facts.obj_type.value_or(-1)) != 1) {
    const char* sides[4] = {"Side_B", "Side_C", "Side_D", "Side_E"};
    for (int k = 0; k < 4; ++k) {
      const double band = facts.bands[k].value_or(0);
      // The band test comes first, so sides without a band never touch the table.
      if (band > 0 && !band_row(table, npor, sides[k], band, facts.band_base.value_or(0), value_or(o, kFacers[k], 0)))
        return 0;
    }
    return 1;
  }
  if (GetLongsType(o) < 0) return 1;
  ElemDesc d;
  if (!ElemDescFromObject(o, &d, 0)) return 1;
  // After the description is filled the function must not return early, because ElemDescFree has
  // to run; ok stops both loops instead.
  int ok = 1;
  // The panel part of the description is read only for this kind; other kinds give no rows.
  if (d.kind == 1) {
    double lengths[8];
    ObjectPanelSideLengths(o, lengths);
    const char* sides[4] = {"Side_D", "Side_C", "Side_E", "Side_B"};
    // Side numbers counted from 1, hence the -1 below. The description's sides run D, C, E, B on
    // the odd numbers, and the corners lie on the even ones between them: corner 1 is number 8, so
    // "Ang_1" takes lengths[7].
    const int side_of[4] = {1, 3, 5, 7}, angle_of[4] = {8, 2, 4, 6};
    for (int k = 0; ok && k < 4; ++k) {
      const ElemAttach& a = d.panel.sides[k].attach;
      // A side without an attached profile gets no row, so a missing row means an edge without a
      // band.
      if (a.flags & ATTACH_PROFILE)
        ok = band_row(table, npor, sides[k], db_oid_number(oid_of(a.profile)), db_oid_number(oid_of(a.colour)),
                      lengths[side_of[k] - 1]);
    }
    for (int k = 0; ok && k < 4; ++k) {
      const ElemAttach& a = d.panel.corners[k].attach;
      const std::string name = "Ang_" + std::to_string(k + 1);
      // Corners follow the same rule as sides, and are skipped altogether once a side row has
      // failed.
      if (a.flags & ATTACH_PROFILE)
        ok = band_row(table, npor, name.c_str(), db_oid_number(oid_of(a.profile)), db_oid_number(oid_of(a.colour)),
                      lengths[angle_of[k] - 1]);
    }
  }
  ElemDescFree(&d);
  return ok;
}

int WriteBandTable(const char* path, int whole_scene) {
  return write_table(path, kBandFields, static_cast<int>(std::size(kBandFields)), whole_scene, true,
                     [&](RCD* table, ENT_HEADER* first, int slot) {
                       return FurnWalkObjects(first, slot, nullptr,
                                              [&](ENT_HEADER* o, int) { return CollectBandRows(o, table); });
                     });
}

namespace {
// The PUnit of the top object last written, shared by the rows of its parts.
double std_top_unit = 0;
}  // namespace

// Writes one standard detail row. Unlike the unit table, which fills in zeros, most columns here
// are set only when the value is present; the name, PUNIT, COUNT and the facings always get one.
int CollectStdDetailRow(ENT_HEADER* o, int depth, RCD* table) {
  if (!HasAttrOrSmallValue(FurnAttrName(FA_ObjType), FurnAttrName(FA_UnitCode), o)) return 1;
  if (!rcd_blank(table)) return 0;
  const DbfOutRow r{table};
  const DetailFacts facts = ReadDetailFacts(o);
  std::string text;
  if (facts.unit_code) r.text("UNITCODE", *facts.unit_code);
  r.text("ELEMNAME", text_or(facts.name, 17, "XXX"));
  const struct {
    // A reference into facts, so the table below must not outlive it.
    const std::optional<double>& fact;
    const char* field;
  } facts_out[] = {{facts.group_id, "GROUPID"}, {facts.price_id, "PRICEID"}, {facts.length, "XUNIT"},
                   {facts.width, "YUNIT"},      {facts.thickness, "ZUNIT"}};
  for (const auto& n : facts_out)
    if (n.fact) r.number(n.field, *n.fact);
  const struct {
    const char* attr;
    const char* field;
  } numbers[] = {{"NUnit", "NUNIT"}, {"ULayers", "ULAYERS"}};
  for (const auto& n : numbers) {
    double v = 0;
    if (elem_attr_get_number(o, n.attr, &v)) r.number(n.field, v);
  }
  const char* band_fields[4] = {"KBID", "KCID", "KDID", "KEID"};
  // Tests presence, not the value: a band of 0 is still written.
  for (int k = 0; k < 4; ++k)
    if (facts.bands[k]) r.number(band_fields[k], *facts.bands[k]);
  if (facts.band_base) r.number("KID", *facts.band_base);
  for (const char* p : {"P1", "P2", "P3"}) {
    double v = 0;
    if (elem_attr_get_number(o, p, &v)) r.number(p, v);
  }
  if (elem_attr_get_text(o, FurnAttrName(FA_KonsCod), &text)) r.text("KONSKOD", text);
  if (elem_attr_get_text(o, FurnAttrName(FA_PropCod), &text)) r.text("PROPKOD", text);
  // Needs the top object visited before its parts, which then repeat its PUnit.
  if (depth == 1) std_top_unit = value_or(o, FurnAttrName(FA_PUnit), 0);
  r.number("PUNIT", std_top_unit);
  r.number("COUNT", facts.quantity.value_or(1));
  Facings facings;
  std::string furn_type;
  PanelDesc d;
  // Only types starting with "01" are looked up as panels; all other rows carry zero facings.
  if (elem_attr_get_text(o, FurnAttrName(FA_FurnType), &furn_type) && furn_type.compare(0, 2, "01") == 0 &&
      panel_of(o, false, &d))
    facings = facings_of(&d);
  put_facings(r, facings);
  return rcd_update(table) ? 1 : 0;
}

// Mode 0 creates a table with all 25 columns. Any other mode appends to the file when it exists,
// and otherwise creates one with the first 21 columns, without the facings.
int WriteStdDetailTableAt(const char* path, int mode) {
  RCD table{};
  std::error_code ec;
  // If the existence test itself fails it yields false, and the path is treated as a new file.
  const bool extend = mode != 0 && std::filesystem::exists(plat::cp1251_to_utf8(path), ec);
  if (extend) {
    if (!rcd_open(&table, nullptr, path, nullptr, 0)) {
      rcd_put_message(&table);
      rcd_close(&table);
      return 0;
    }
  } else if (!dbf_out_create(&table, path, kStdFields, mode == 0 ? 25 : 21)) {
    return 0;
  }
  if (scene_state.scene_objects.first) RenumberUnitsInObject(scene_state.scene_objects.first);
  // Cleared so that no PUnit from an earlier export reaches this table.
  std_top_unit = 0;
  const bool ok = FurnWalkObjects(scene_state.scene_objects.first, 0, nullptr,
                                  [&](ENT_HEADER* o, int depth) { return CollectStdDetailRow(o, depth, &table); });
  if (extend) {
    // An extended table keeps what it held before.
    const int closed = rcd_close(&table);
    if (!ok || !closed) rcd_put_message(&table);
    return ok && closed;
  }
  return dbf_out_finish(&table, path, ok);
}

int WriteStdDetailTable(int mode) {
  const SCENE_INFO* info = scene_file_state.scene_info_current;
  if (!info) return 0;
  // The length is bounded by the array, so a path that fills it without a closing zero is still
  // read correctly.
  const std::string scene(info->path, strnlen(info->path, sizeof info->path));
  // The folder is found in UTF-8 and turned back, because WriteStdDetailTableAt expects
  // Windows-1251. The file name is appended directly, so the folder has to end with its separator.
  const std::string folder = plat::utf8_to_cp1251(plat::path_folder(plat::cp1251_to_utf8(scene)));
  return WriteStdDetailTableAt((folder + "STDET.dbf").c_str(), mode);
}

/*
 * Appends one table record for each sheet or long detail that the scene walk meets and that is not
 * excluded from cutting. WriteCuttingDbf creates the table, renumbers the units and starts the
 * walk; CollectCuttingDbfRecord classifies each object, blanks the shared record, fills it by
 * field name and appends it. Sheets take sizes and material from their facts and the materials
 * table, long details from CuttingLongDetail. In turn mode 1 a sheet's sizes, grooves and edges
 * are all turned, so they keep describing the same sides.
 */
#include "furniture/model/cut_dbf.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/records/rcd.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/model/cut_rules.h"
#include "furniture/model/detail_facts.h"
#include "furniture/model/dbf_out.h"
#include "furniture/model/unit_numbers.h"
#include "furniture/panels/cut2_services.h"

// The names must match those the record code below passes to text and number, and the length must
// match the 42 given to dbf_out_create.
const DbfOutField kCuttingDbfFields[42] = {
    {"CUSTID", 'C', 5, 0},  {"CUSTNUM", 'C', 10, 0}, {"CODEIZD", 'N', 5, 0}, {"NP", 'C', 10, 0},
    {"G1", 'N', 10, 2},     {"G2", 'N', 10, 2},      {"MAT", 'C', 100, 0},   {"MATID", 'N', 5, 0},
    {"TMAT", 'C', 30, 0},   {"TMATID", 'N', 5, 0},   {"G3", 'N', 10, 2},     {"COUNT", 'N', 10, 2},
    {"PRIM", 'C', 30, 0},   {"PAB", 'C', 30, 0},     {"PAC", 'C', 30, 0},    {"PAD", 'C', 30, 0},
    {"PAE", 'C', 30, 0},    {"PFB", 'C', 30, 0},     {"PFC", 'C', 30, 0},    {"PFD", 'C', 30, 0},
    {"PFE", 'C', 30, 0},    {"KB", 'N', 10, 2},      {"KC", 'N', 10, 2},     {"KD", 'N', 10, 2},
    {"KE", 'N', 10, 2},     {"KNB", 'C', 30, 0},     {"KNC", 'C', 30, 0},    {"KND", 'C', 30, 0},
    {"KNE", 'C', 30, 0},    {"UTK", 'C', 30, 0},     {"KODAK", 'C', 10, 0},  {"RN", 'C', 5, 0},
    {"SN", 'C', 5, 0},      {"PRE", 'C', 5, 0},      {"NBL", 'N', 5, 0},     {"NDB", 'N', 5, 0},
    {"DBX", 'N', 10, 2},    {"DBY", 'N', 10, 2},     {"UPD", 'N', 5, 0},     {"NPD", 'N', 5, 0},
    {"UROV", 'N', 5, 0},    {"RROV", 'N', 5, 0},
};

namespace {

// Index k means the same side in all these lists and in the facts' bands.
constexpr const char* kEdgeFields[4] = {"KB", "KC", "KD", "KE"}, *kEdgeTexts[4] = {"KNB", "KNC", "KND", "KNE"};
constexpr const char* kFirstGrooves[4] = {"PAB", "PAC", "PAD", "PAE"}, *kSecondGrooves[4] = {"PFB", "PFC", "PFD", "PFE"};
constexpr int kMsgFile = 13001, kMaxText = 34;

bool dbf_number(const ENT_HEADER* o, const char* name, double* v) { return elem_attr_get_number(o, name, v) != 0; }
bool dbf_text(const ENT_HEADER* o, const char* name, std::string* v) { return elem_attr_get_text(o, name, v) != 0; }

// Empty parts are kept: "a,,b" gives three. Even an empty text gives one part, so callers may read
// element 0 unchecked.
std::vector<std::string> dbf_split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t to = text.find(at, from);
    parts.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
    if (to == std::string::npos) return parts;
    from = to + 1;
  }
}

// A number of the text, 0 when it is none.
double dbf_parse_number(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  // Trailing characters are ignored, so "12abc" gives 12; infinity and NaN give 0.
  const double v = std::strtod(start, &end);
  return end != start && std::isfinite(v) ? v : 0;
}

// The groove texts of "CNPropil": count, then groups of seven tokens.
void grooves(const ENT_HEADER* o, int mode, const DbfOutRow& r) {
  // Only sides 0 and 2 are filled from the text; the other two stay empty unless the turn moves
  // something there.
  std::array<std::string, 4> first{}, second{};
  std::string text;
  if (dbf_text(o, "CNPropil", &text)) {
    const std::vector<std::string> t = dbf_split(text, ',');
    const int n = CuttingWhole(dbf_parse_number(t[0]));
    for (int g = 0; g < n; ++g) {
      // Group g starts at token 1 + 7g, the second one at token 8. A count larger than the tokens
      // present ends the loop at the first incomplete group.
      const std::size_t at = 1 + 7 * static_cast<std::size_t>(g);
      if (at + 7 > t.size()) break;
      // The group's first token chooses the first or second set, its second token side 0 or 2.
      // "1,1,0,8,4,10,5,6" puts "[8](4x10)" in first[2]; the group's last two tokens are not read.
      const bool a = CuttingWhole(dbf_parse_number(t[at])) == 1, b = CuttingWhole(dbf_parse_number(t[at + 1])) == 1;
      std::string& slot = a ? (b ? first[0] : first[2]) : (b ? second[0] : second[2]);
      // When several groups fall on one side, the first keeps the slot.
      if (slot.empty()) slot = "[" + t[at + 2] + "](" + t[at + 3] + "x" + t[at + 4] + ")";
    }
  }
  if (mode == 1) first = CuttingTurnSides(first), second = CuttingTurnSides(second);
  for (int k = 0; k < 4; ++k) {
    r.text(kFirstGrooves[k], first[k]);
    r.text(kSecondGrooves[k], second[k]);
  }
}

void edges(const DetailFacts& f, int mode, const DbfOutRow& r) {
  std::array<double, 4> thickness{};
  std::array<std::string, 4> texts{};
  std::array<bool, 4> named{};
  // A false result leaves the side unnamed, yet its thickness may still have been found and is
  // written below.
  for (int k = 0; k < 4; ++k)
    if (f.bands[k]) named[k] = CuttingEdgeText(*f.bands[k], f, &texts[k], &thickness[k]) != 0;
  // The three arrays turn together, or a text would land beside another side's thickness.
  if (mode == 1) thickness = CuttingTurnSides(thickness), texts = CuttingTurnSides(texts), named = CuttingTurnSides(named);
  for (int k = 0; k < 4; ++k) {
    r.number(kEdgeFields[k], thickness[k]);
    if (named[k]) r.text(kEdgeTexts[k], texts[k]);
  }
}

// The number of a block mark's last digits: "BlockMas" its last two of 34,
// "BlockSlav" the last three of its first six.
double block_number(const ENT_HEADER* o, const char* name, std::size_t keep, std::size_t last) {
  std::string text;
  if (!dbf_text(o, name, &text) || text.empty()) return 0;
  // The front is cut before the tail is taken: "1234567" with keep 6 and last 3 becomes "123456",
  // then 456.
  text = text.substr(0, std::min<std::size_t>(keep, kMaxText));
  const std::string tail = text.size() > last ? text.substr(text.size() - last) : text;
  char* end = nullptr;
  const long v = std::strtol(tail.c_str(), &end, 10);
  // A tail that does not begin with a number gives 0.
  return end != tail.c_str() ? static_cast<double>(v) : 0;
}

}  // namespace

int CollectCuttingDbfRecord(ENT_HEADER* o, int depth, RCD* table) {
  // Called before any filter, because a top unit that is no detail itself still supplies the
  // number for the details inside it.
  if (!CuttingUnitStep(o, depth)) return 0;
  const DetailFacts facts = ReadDetailFacts(o);
  const CutDetailClass detail = ClassifyCuttingDetail(facts, CUT_FORMAT_DBF);
  if (detail == CUT_DETAIL_NONE) return 0;
  const bool sheet = detail == CUT_DETAIL_SHEET;
  const bool priced = sheet && facts.price_id;
  const double price = facts.price_id.value_or(0);
  CutLongDetail longs;
  if (!sheet) CuttingLongDetail(o, &longs);
  // Left out before anything is written.
  if ((priced && CuttingExcludedPrice(price)) || (!sheet && longs.price_id && CuttingExcludedPrice(longs.price_id)))
    return 0;

  // One record buffer serves all details, so it is blanked first; otherwise a field skipped below
  // could keep the previous detail's value.
  if (!rcd_blank(table)) return -1;
  const DbfOutRow r{table};
  const int mode = CuttingTurnMode(facts, CUT_FORMAT_DBF);
  r.text("CUSTID", std::to_string(mode));
  r.text("CUSTNUM", CuttingOrderText);
  r.number("CODEIZD", sheet ? 0 : 3);
  r.text("NP", std::to_string(CuttingDetailNumber(facts, detail, depth)));
  const std::int32_t quantity = CuttingQuantity(facts);
  // A negative quantity marks an unreadable attribute, and COUNT is then left blank.
  if (quantity >= 0) r.number("COUNT", quantity);
  r.text("PRIM", facts.name && !facts.name->empty() ? *facts.name : " ");

  if (sheet) {
    double x = facts.length.value_or(0), y = facts.width.value_or(0);
    const double z = facts.thickness.value_or(0);
    // The same condition turns the grooves and edges, so G1 and G2 stay in step with them.
    if (mode == 1) std::swap(x, y);
    r.number("G1", x);
    r.number("G2", y);
    r.number("G3", z);
    if (priced) {
      r.number("MATID", CuttingWhole(price));
      std::string text;
      double type = 0;
      int kind = 0;
      // The answer's kind is checked because a lookup succeeds for a column of either type: 6 is
      // text, 5 a number.
      if (MaterialTableLookup(price, "MATNAME", nullptr, &text, &kind) && kind == 6) r.text("MAT", text);
      if (MaterialTableLookup(price, "MATTYPENAM", nullptr, &text, &kind) && kind == 6) r.text("TMAT", text);
      if (MaterialTableLookup(price, "MATTYPE", &type, nullptr, &kind) && kind == 5) r.number("TMATID", CuttingWhole(type));
    }
    grooves(o, mode, r);
  } else {
    r.number("G1", longs.size[0]);
    r.number("G2", longs.size[1]);
    r.number("G3", longs.size[2]);
    r.text("MAT", longs.name);
    r.number("MATID", longs.price_id);
    r.text("TMAT", longs.material_name);
    r.number("TMATID", longs.sub_kind);
    for (int k = 0; k < 4; ++k) r.text(kFirstGrooves[k], ""), r.text(kSecondGrooves[k], "");
  }
  edges(facts, mode, r);

  double flag = 0;
  std::string text;
  // The attribute may be stored as a number or as text; the number is tried first.
  if (dbf_number(o, "FlagFix", &flag)) r.text("UTK", std::to_string(CuttingWhole(flag)));
  else if (dbf_text(o, "FlagFix", &text)) r.text("UTK", text);
  if (dbf_text(o, "ZUDGroup", &text)) r.text("RN", text);
  if (dbf_text(o, "ZUDBlock", &text)) r.text("SN", text);
  const bool numbered = facts.por_number.has_value();
  const double por = facts.por_number.value_or(0);
  if (numbered) r.text("KODAK", ScenePathBaseName() + "." + std::to_string(CuttingWhole(por)));
  r.text("PRE", "");
  r.number("NBL", block_number(o, "BlockMas", kMaxText, 2));
  r.number("NDB", block_number(o, "BlockSlav", 6, 3));
  // Parts that are absent stay 0: "10,20" gives 10, 20, 0, 0.
  double block[4] = {0, 0, 0, 0};
  if (dbf_text(o, "BlockPar", &text)) {
    const std::vector<std::string> parts = dbf_split(text.substr(0, kMaxText), ',');
    for (std::size_t k = 0; k < 4 && k < parts.size(); ++k) block[k] = dbf_parse_number(parts[k]);
  }
  r.number("DBX", block[0]);
  r.number("DBY", block[1]);
  r.number("UPD", block[2]);
  r.number("NPD", block[3]);
  // The levels are the object's own number; blank without one.
  if (numbered) {
    r.number("UROV", CuttingWhole(por));
    r.number("RROV", CuttingWhole(por));
  }
  // Reached only with all fields set, since this call appends the record.
  return rcd_update(table) ? 1 : -1;
}

int WriteCuttingDbf(const char* path) {
  RCD table{};
  if (!dbf_out_create(&table, path, kCuttingDbfFields, 42)) {
    msg_show(kMsgFile, path, 0);
    return 0;
  }
  RenumberUnitsForExport();
  // The top number is cleared at each top object; without this, details inside a unit that has no
  // number would be numbered under the preceding unit.
  const bool ok = CuttingWalkScene([](ENT_HEADER*) { cutting_top_number = 0; },
                                    [&](ENT_HEADER* object, int depth) {
                                      // Both 0 (no record) and 1 (appended) let the walk continue;
                                      // only -1 stops it.
                                      return CollectCuttingDbfRecord(object, depth, &table) >= 0;
                                    });
  // Called after a failed walk too, with the outcome passed on, so that the table is finished
  // either way.
  return dbf_out_finish(&table, path, ok);
}

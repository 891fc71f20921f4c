/*
 * Turns sheet details of the scene into fixed-layout records and streams them behind the two
 * headers. The scene walk hands each object to CollectCut2Detail, which filters it, looks up
 * material and edges, turns and reduces the sizes, and returns a record only on success.
 * WriteCut2File writes that record at once, so the file order is the walk order. One failed write
 * stops the walk and the stream is abandoned instead of closed.
 */
#include "furniture/model/cut2.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "core/files/bfs.h"
#include "furniture/model/detail_facts.h"
#include "furniture/model/cut_rules.h"
#include "furniture/model/unit_numbers.h"

namespace {

// Byte offsets in the record. The four edge codes take four bytes each from 88, so they end at
// 104, where the detail name begins.
constexpr int kLength = 52, kWidth = 56, kQuantity = 60, kMaterialCode = 62, kKind = 64, kTurns = 65;
constexpr int kPresent = 84, kEdgeCodes = 88, kDetailName = 104;
constexpr double kEdgeIdMin = 0.01, kThinEdge = 0.5;
constexpr std::size_t kTitleChars = 40;

// Keeps the low 16 bits only: 65537 is stored as 1.
void put_u16(CutRecord* r, int at, std::int32_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  (*r)[at] = static_cast<std::uint8_t>(u);
  (*r)[at + 1] = static_cast<std::uint8_t>(u >> 8);
}
void put_i32(CutRecord* r, int at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) (*r)[at + k] = static_cast<std::uint8_t>(u >> (8 * k));
}
// The float's bits go through put_i32, so the byte order does not depend on the machine.
void put_f32(CutRecord* r, int at, double v) {
  const auto f = static_cast<float>(v);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  put_i32(r, at, static_cast<std::int32_t>(bits));
}
void put_name(CutRecord* r, int at, const std::string& text) {
  CutName name;
  CutNameSet(&name, text.c_str());
  std::memcpy(r->data() + at, name.data(), name.size());
}

struct Edges {
  std::array<std::uint8_t, 4> present{};
  std::array<std::int32_t, 4> code{};
  std::array<double, 4> thickness{};
};

Edges edges_of(const DetailFacts& f) {
  Edges e;
  for (int k = 0; k < 4; ++k) {
    // The negated comparison also rejects a NaN id.
    if (!f.bands[k] || !(*f.bands[k] > kEdgeIdMin)) continue;
    const double id = *f.bands[k];
    double n1 = 0, s3_number = 0;
    std::string s3;
    int kind = 0;
    if (MaterialTableLookup(id, "N1", &n1, nullptr, nullptr)) e.thickness[k] = n1;
    if (MaterialTableLookup(id, "S3", &s3_number, &s3, &kind)) {
      e.present[k] = 1;
      // Kind 6 is a text answer, whose leading digits are the code; a numeric answer is the code
      // itself.
      e.code[k] = kind == 6 ? CuttingLeadingInteger(s3) : static_cast<std::int32_t>(s3_number);
    }
  }
  return e;
}

}  // namespace

int CollectCut2Detail(const ENT_HEADER* object, int depth, CutRecord* out) {
  CutRecord r{};
  // Must run for each object, even one that gives no record: at depth 1 it notes the number that
  // nested details build theirs from.
  if (!CuttingUnitStep(object, depth)) return 0;
  const DetailFacts facts = ReadDetailFacts(object);
  if (ClassifyCuttingDetail(facts, CUT_FORMAT_CUT2) != CUT_DETAIL_SHEET) return 0;

  // Left out of cutting before anything else is looked up.
  std::string material_name = "No Material";
  std::int32_t material_code = 0;
  if (facts.price_id) {
    std::string s3;
    int kind = 0;
    if (MaterialTableLookup(*facts.price_id, "S3", nullptr, &s3, &kind) && kind == 6) {
      if (s3 == "NoCutting") return 0;
      // Cut to 16 bits before the zero test, as the field stores it. "12,Oak" gives code 12 and
      // name "Oak"; a code of 0 keeps "No Material".
      material_code = static_cast<std::int32_t>(static_cast<std::uint16_t>(CuttingLeadingInteger(s3)));
      const std::size_t comma = s3.find(',');
      if (material_code != 0 && comma != std::string::npos) material_name = s3.substr(comma + 1);
    }
  }

  const int mode = CuttingTurnMode(facts, CUT_FORMAT_CUT2);
  double length = facts.length.value_or(0), width = facts.width.value_or(0);
  Edges e = edges_of(facts);
  // Sizes and edges turn together and before the deduction, so sides 0 and 1 still belong to the
  // length.
  if (mode == 1) {
    std::swap(length, width);
    e.present = CuttingTurnSides(e.present);
    e.code = CuttingTurnSides(e.code);
    e.thickness = CuttingTurnSides(e.thickness);
  }
  // With bands of 2.0 and 0.4 on sides 0 and 1, a length of 600 becomes 598.
  auto deducted = [&](int k) { return e.thickness[k] > kThinEdge ? e.thickness[k] : 0.0; };
  length -= deducted(0) + deducted(1);
  width -= deducted(2) + deducted(3);

  const std::int32_t quantity = CuttingQuantity(facts);
  const std::int32_t number = CuttingDetailNumber(facts, CUT_DETAIL_SHEET, depth);
  const std::string title = ScenePathBaseName().substr(0, kTitleChars);

  put_name(&r, 0, material_name);
  put_f32(&r, kLength, length);
  put_f32(&r, kWidth, width);
  // An unreadable quantity arrives as -1 and is written as 0.
  put_u16(&r, kQuantity, quantity < 0 ? 0 : quantity);
  put_u16(&r, kMaterialCode, material_code);
  r[kKind] = 1;
  r[kTurns] = mode == 2 ? 1 : 0;
  for (int k = 0; k < 4; ++k) {
    r[kPresent + k] = e.present[k];
    put_i32(&r, kEdgeCodes + 4 * k, e.code[k]);
  }
  put_name(&r, kDetailName, title + "_" + std::to_string(number));
  *out = r;
  return 1;
}

int WriteCut2File(const char* path) {
  BFS s{};
  if (!bfs_open_replace(&s, path)) return 0;
  bool ok = WriteCut2MaterialHeader(&s) && WriteCut2DetailHeader(&s);
  // Has to precede the walk, which copies the unit numbers into the records.
  RenumberUnitsForExport();
  ok = ok && CuttingWalkScene(nullptr, [&](ENT_HEADER* object, int depth) {
         CutRecord r{};
         // An object without a record counts as success, so the walk goes on.
         return !CollectCut2Detail(object, depth, &r) || CutWriteRecord(&s, r) != 0;
       });
  if (!ok) {
    bfs_abandon(&s);
    return 0;
  }
  return bfs_close(&s);
}

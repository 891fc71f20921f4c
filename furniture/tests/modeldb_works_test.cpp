// The works rows: each work type's and polygon kind's parameters at their
// offsets, short data blocks, and the TWorks rows written through the works
// table's slot.
#include "furniture/model/modeldb_works.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "furniture/model/seams.h"

namespace {

// A zero-filled data block whose values are put at byte offsets, chained through the returned
// reference. The bytes are copied because an offset need not be aligned: the sided polygon puts a
// double at 156. The caller keeps the offset plus 8 for d, or plus 4 for i, within the size.
struct Bytes {
  std::vector<std::uint8_t> b;
  explicit Bytes(std::size_t n) : b(n, 0) {}
  Bytes& d(std::size_t at, double v) {
    std::memcpy(b.data() + at, &v, sizeof v);
    return *this;
  }
  Bytes& i(std::size_t at, std::int32_t v) {
    std::memcpy(b.data() + at, &v, sizeof v);
    return *this;
  }
};

// Each parameter as "name=value@hold2/hold3".
std::vector<std::string> listed(const WORK_ROW& row) {
  std::vector<std::string> out;
  for (const PARAM_ROW& p : row.params) {
    char value[64];
    std::snprintf(value, sizeof value, "%g", p.NumValue);
    // A nonzero ParamType means the value is text in StrValue; otherwise NumValue is printed with
    // up to six significant digits.
    out.push_back(p.ParamName + "=" + (p.ParamType ? p.StrValue : std::string(value)) + "@" +
                  std::to_string(p.Hold2) + "/" + std::to_string(p.Hold3));
    // Checked here so that every test listing a row also proves that its parameters point back to
    // that row.
    EXPECT_EQ(p.HoldTable, "TWorks");
    EXPECT_EQ(p.Hold1, row.WorkPos);
  }
  return out;
}

// The id is fixed at 9, which the tests expect back as WorkPos. Kind 0 with no polygon bytes
// leaves just the work type's own data to be judged.
MODEL_WORK_DATA work(std::int32_t type, std::vector<std::uint8_t> data, std::int32_t kind = 0,
                     std::vector<std::uint8_t> poly = {}) {
  MODEL_WORK_DATA w;
  w.id = 9;
  w.name = "w";
  w.type = type;
  w.data = std::move(data);
  w.poly_kind = kind;
  w.poly = std::move(poly);
  return w;
}

// A block too short for its type or kind makes WorkRowFill return false and drops those
// parameters, but PanPolyType is still listed. Hold2 is 0 for the type's parameters and 1 for the
// polygon's. In the first case id2 equals id1, 17, and is written as 0; for the bends, 1 at offset
// 4 gives BendAxis 1 and 0 gives 2. The radius 6.12345 is kept to three decimals.
TEST(ModelDbWorks, TypeParametersAtTheirOffsets) {
  struct Case {
    const char* what;
    MODEL_WORK_DATA w;
    bool filled;
    std::uint8_t parametric;
    std::vector<std::string> params;
  } const cases[] = {
      {"type 1, id2 equal to id1", work(1, Bytes(28).d(0, 1.5).d(8, 2.25).i(16, 17).i(20, 17).i(24, 6).b), true, 1,
       {"coeffH=1.5@0/0", "flWork=6@0/0", "id1=17@0/0", "id2=0@0/0", "sdvH=2.25@0/0", "PanPolyType=0@1/0"}},
      {"type 2, short", work(2, Bytes(27).b), false, 0, {"PanPolyType=0@1/0"}},
      {"type 3", work(3, Bytes(8).d(0, 2.5).b), true, 1, {"Allowance=2.5@0/0", "PanPolyType=0@1/0"}},
      {"type 3, four bytes", work(3, Bytes(4).b), false, 0, {"PanPolyType=0@1/0"}},
      {"type 4 text", work(4, [] {
         // The text ends at the first zero byte, yet the block must have its full 256 bytes: the
         // next case, with 255, is refused.
         std::vector<std::uint8_t> b(256, 0);
         std::memcpy(b.data(), "Groove", 6);
         return b;
       }()), true, 1, {"Text=Groove@0/0", "PanPolyType=0@1/0"}},
      {"type 4, short", work(4, Bytes(255).b), false, 0, {"PanPolyType=0@1/0"}},
      {"type 100, bend 4", work(100, Bytes(44).i(0, 4).i(4, 1).d(8, 500).d(16, 30).b), true, 1,
       {"BendType=4@0/0", "ArcChord.Caving=30@0/0", "ArcChord.Chord=500@0/0", "BendAxis=1@0/0", "PanPolyType=0@1/0"}},
      {"type 100, bend 5", work(100, Bytes(44).i(0, 5).i(4, 0).d(8, 1).d(16, 2).d(24, 3).d(32, 4).i(40, 1).b), true, 1,
       {"BendType=5@0/0", "LinesArc.A=3@0/0", "LinesArc.L1=1@0/0", "LinesArc.L2=2@0/0", "LinesArc.R=4@0/0",
        "LinesArc.Sym=1@0/0", "BendAxis=2@0/0", "PanPolyType=0@1/0"}},
      {"other type", work(7, Bytes(0).b), true, 0, {"PanPolyType=0@1/0"}},
      {"kind 502", work(7, {}, 502, Bytes(8).d(0, 6.12345).b), true, 1, {"PanPolyType=502@1/0", "Param 1: Radius=6.123@1/0"}},
      {"kind 1004, short", work(7, {}, 1004, Bytes(47).b), false, 0, {"PanPolyType=1004@1/0"}},
      {"kind 1", work(7, {}, 1, Bytes(100).b), true, 0, {"PanPolyType=1@1/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WORK_ROW row;
    EXPECT_EQ(WorkRowFill(&row, c.w), c.filled);
    EXPECT_EQ(row.WorkPos, 9);
    EXPECT_EQ(row.IsParametric, c.parametric);
    EXPECT_EQ(listed(row), c.params);
  }
}

// Each kind here is a run of doubles, so its size is 8 times its count: 1004 takes 48 bytes for 6
// values. The values 1, 2, 3 and so on show that order is kept, and one byte less must be refused.
TEST(ModelDbWorks, PolygonKindsNameTheirParameters) {
  struct Case {
    std::int32_t kind;
    std::size_t bytes;
    std::size_t count;
  } const cases[] = {{500, 16, 2},  {501, 32, 4},  {503, 24, 3},  {600, 24, 3},  {601, 24, 3},
                     {602, 24, 3},  {603, 32, 4},  {1000, 16, 2}, {1001, 16, 2}, {1002, 32, 4},
                     {1003, 32, 4}, {1004, 48, 6}, {1005, 24, 3}, {1006, 40, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Bytes poly(c.bytes);
    for (std::size_t k = 0; k < c.count; ++k) poly.d(8 * k, static_cast<double>(k + 1));
    WORK_ROW row;
    EXPECT_TRUE(WorkRowFill(&row, work(7, {}, c.kind, poly.b)));
    ASSERT_EQ(row.params.size(), c.count + 1);
    for (std::size_t k = 0; k < c.count; ++k) {
      // Index 0 holds PanPolyType, so value k is found at k + 1.
      EXPECT_EQ(row.params[k + 1].ParamName.rfind("Param " + std::to_string(k + 1) + ": ", 0), 0u);
      EXPECT_EQ(row.params[k + 1].NumValue, static_cast<double>(k + 1));
    }
    WORK_ROW short_row;
    EXPECT_FALSE(WorkRowFill(&short_row, work(7, {}, c.kind, Bytes(c.bytes - 1).b)));
  }
}

// A sided polygon: sizes, then each side's values with its number in Hold3
// and its cut's parameters (a chamfer on side 2).
TEST(ModelDbWorks, SidedPolygonGivesEachSidesCut) {
  // Layout by offset: the two sizes at 0 and 8, a pair of doubles per side from 16, a 36-byte cut
  // per side from 80, then one double per side from 224 and another from 256, ending at 288. Sides
  // count from 0, so the cut of side 2 starts at 152, with its type there and its doubles at 156
  // and 164.
  Bytes poly(288);
  poly.d(0, 600).d(8, 400);
  for (std::size_t i = 0; i < 4; ++i) poly.d(16 + 16 * i, 10.0 * i).d(24 + 16 * i, 1).d(224 + 8 * i, 0.5).d(256 + 8 * i, 2);
  poly.i(80 + 36 * 2, 1).d(84 + 36 * 2, 3).d(92 + 36 * 2, 4);
  WORK_ROW row;
  ASSERT_TRUE(WorkRowFill(&row, work(7, {}, 2, poly.b)));
  const std::vector<std::string> p = listed(row);
  // PanPolyType, two sizes, five values for each of four sides and two more for the chamfer make
  // 25.
  ASSERT_EQ(p.size(), 1u + 2 + 4 * 5 + 2);
  EXPECT_EQ(p[1], "Length=600@1/0");
  EXPECT_EQ(p[2], "Width=400@1/0");
  EXPECT_EQ(p[3], "CaveSide=0.5@1/0");
  // Sides 0 and 1 fill indexes 3 to 12, so side 2 starts at 13; its chamfer values follow its
  // Cuttype and push side 3 back to 20.
  EXPECT_EQ(p[13], "CaveSide=0.5@1/2");
  EXPECT_EQ(p[15], "Gabs.x=20@1/2");
  EXPECT_EQ(p[17], "Cuttype=1@1/2");
  EXPECT_EQ(p[18], "Param 1: Chamfer X=3@1/2");
  EXPECT_EQ(p[19], "Param 2: Chamfer Y=4@1/2");
  EXPECT_EQ(row.IsParametric, 1);
}

}  // namespace

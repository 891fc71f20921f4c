// The ".cut2" file: its headers, the detail records with turned sizes and
// moved edges, edge deduction, materials and exclusions from the materials
// table, names and numbers; and the rules the three cutting formats share.
#include "furniture/model/cut2.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "furniture/model/cut_rules.h"
#include "furniture/tests/cut_fixture.h"

namespace cut2_file_test {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector, so the size checks of the callers are what
// report it.
Bytes read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Copies the bytes instead of casting the pointer, because a field inside a byte vector need not
// be aligned for a float.
float f32(const std::uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}
std::int32_t i32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24; }
int u16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::string name_at(const std::uint8_t* p) {
  CutName n;
  std::memcpy(n.data(), p, n.size());
  return CutNameGet(n);
}

class Cut2FileTest : public furn_test::CutTest {
 protected:
  // An ASSERT that fails in the base SetUp leaves just that function, hence the check before the
  // table is written. In each row the first number is the id an attribute refers to, the second
  // the thickness, then the short name and a "code,name" text that supplies the code and the
  // material name.
  void SetUp() override {
    CutTest::SetUp();
    if (HasFatalFailure()) return;
    write_table({{100, 0, "BW", "15,Board white"},
                 {200, 2, "E2", "7,Edge two"},
                 {201, 0.4, "E04", "8,Edge thin"},
                 {202, 0.5, "E05", "9,Edge half"},
                 {300, 0, "NC", "NoCutting"},
                 {301, 0, "Z", "0,Named"},
                 {302, 0, "nc", "nocutting"}});
  }
  // The file's detail records.
  std::vector<Bytes> details() {
    const std::string path = folder_.str() + "out.cut2";
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and does not compile
    // in a function that returns a vector.
    EXPECT_EQ(WriteCut2File(path.c_str()), 1);
    const Bytes b = read_all(path);
    EXPECT_EQ(b.size() % CUT_RECORD_BYTES, 0u);
    std::vector<Bytes> out;
    // Starts behind the material and detail headers. The bound leaves out an incomplete last
    // record, which the size check above has already reported.
    for (std::size_t at = 2 * CUT_RECORD_BYTES; at + CUT_RECORD_BYTES <= b.size(); at += CUT_RECORD_BYTES)
      out.emplace_back(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + CUT_RECORD_BYTES));
    return out;
  }
};

TEST_F(Cut2FileTest, AnEmptySceneIsTheTwoHeaders) {
  const std::string path = folder_.str() + "empty.cut2";
  ASSERT_EQ(WriteCut2File(path.c_str()), 1);
  const Bytes b = read_all(path);
  // Two headers of 156 bytes each.
  ASSERT_EQ(b.size(), 312u);
  const CutRecord m = Cut2MaterialHeader(), d = Cut2DetailHeader();
  EXPECT_TRUE(std::equal(m.begin(), m.end(), b.begin()));
  EXPECT_TRUE(std::equal(d.begin(), d.end(), b.begin() + CUT_RECORD_BYTES));
  // A file that cannot be made: nothing, 0.
  EXPECT_EQ(WriteCut2File((folder_.str() + "missing/x.cut2").c_str()), 0);
}

TEST_F(Cut2FileTest, ATurnedDetailTakesItsEdgesAlong) {
  ENT_HEADER* d = sheet(nullptr, 600, 400);
  elem_attr_set_number(d, "PanDir", 2);
  elem_attr_set_number(d, "KBID", 200);
  elem_attr_set_number(d, "KDID", 201);
  elem_attr_set_number(d, "KEID", 201);
  elem_attr_set_number(d, "PriceID", 100);
  elem_attr_set_number(d, "ZUDCount", 3);
  elem_attr_set_number(d, "PorNumber", 5);
  const std::vector<Bytes> r = details();
  ASSERT_EQ(r.size(), 1u);
  const std::uint8_t* p = r[0].data();
  EXPECT_EQ(name_at(p), "Board white");
  // The sizes change places and the edge is deducted along the way: 600 less the 2 mm of edge B
  // gives 598, now the second size. The 0.4 mm edges on D and E take nothing off the 400.
  EXPECT_EQ(f32(p + 52), 400.0f);
  EXPECT_EQ(f32(p + 56), 598.0f);
  EXPECT_EQ(u16(p + 60), 3);
  EXPECT_EQ(u16(p + 62), 15);
  EXPECT_EQ(p[64], 1);
  EXPECT_EQ(p[65], 0);  // fixed
  // Before the turn the sides B, C, D, E have the codes 7, 0, 8, 8. The turn reorders them to E,
  // D, B, C, which gives 8, 8, 7, 0; the side without an edge ends up last.
  const int present[4] = {1, 1, 1, 0}, codes[4] = {8, 8, 7, 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(p[84 + k], present[k]) << k;
    EXPECT_EQ(i32(p + 88 + 4 * k), codes[k]) << k;
  }
  // The scene's title, an underscore and the unit's own PorNumber.
  EXPECT_EQ(name_at(p + 104), "Kitchen_5");
}

// Each case builds one sheet of 600 by 400 and reads back its single record. KBID and KCID both
// shorten the 600: with 2 mm on each side 600 - 2 - 2 = 596, while 0.5 mm edges are marked as
// present but leave the length alone.
TEST_F(Cut2FileTest, EdgesMaterialsAndExclusions) {
  struct Case {
    const char* what;
    double kbid, kcid, price;
    bool written;
    float length;
    int b_present;
    const char* material;
    int code;
  } const cases[] = {
      {"edge id 0.01 ignored", 0.01, 0, 100, true, 600, 0, "Board white", 15},
      {"half a millimetre not deducted", 202, 202, 100, true, 600, 1, "Board white", 15},
      {"two millimetres deducted twice", 200, 200, 0, true, 596, 1, "No Material", 0},
      {"left out", 0, 0, 300, false, 0, 0, "", 0},
      {"other letter case stays", 0, 0, 302, true, 600, 0, "No Material", 0},
      {"code 0 keeps no material", 0, 0, 301, true, 600, 0, "No Material", 0},
      {"unknown id", 0, 0, 999, true, 600, 0, "No Material", 0},
  };
  for (const Case& c : cases) {
    // The scene is emptied first; sheets left from earlier cases would add records and break the
    // count.
    obj_destroy_list(&scene_state.scene_objects);
    ENT_HEADER* d = sheet(nullptr, 600, 400);
    elem_attr_set_number(d, "PanDir", 0);
    // A zero in the case means that the attribute is not set at all, which is different from
    // setting it to 0.
    if (c.kbid) elem_attr_set_number(d, "KBID", c.kbid);
    if (c.kcid) elem_attr_set_number(d, "KCID", c.kcid);
    if (c.price) elem_attr_set_number(d, "PriceID", c.price);
    const std::vector<Bytes> r = details();
    ASSERT_EQ(r.size(), c.written ? 1u : 0u) << c.what;
    if (!c.written) continue;
    const std::uint8_t* p = r[0].data();
    EXPECT_EQ(f32(p + 52), c.length) << c.what;
    EXPECT_EQ(p[65], 1) << c.what;  // free to turn
    EXPECT_EQ(p[84], c.b_present) << c.what;
    EXPECT_EQ(name_at(p), c.material) << c.what;
    EXPECT_EQ(u16(p + 62), c.code) << c.what;
    EXPECT_EQ(u16(p + 60), 1) << c.what;  // no ZUDCount
  }
}

// The number joins the top unit's 12 with the place of the detail inside it: the two plain units
// take 1 and 2, the sheet is 3, and 12 * 10000 + 3 = 120003. The title is cut to 40 characters, so
// with the underscore and six digits the name has 47 and fits the 50 of a CutName.
TEST_F(Cut2FileTest, NamesAndNestedNumbers) {
  set_title(std::string(45, 'T'));
  ENT_HEADER* top = unit(nullptr);
  elem_attr_set_number(top, "PorNumber", 12);
  unit(top);
  unit(top);
  sheet(top, 100, 50);
  ENT_HEADER* other = unit(nullptr, nullptr);  // no unit: its details are not nested units of a top number
  elem_attr_set_number(other, "GroupID", 17);
  const std::vector<Bytes> r = details();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(name_at(r[0].data() + 104), std::string(40, 'T') + "_120003");
}

TEST_F(Cut2FileTest, SharedRules) {
  ENT_HEADER* e = unit(nullptr);
  elem_attr_set_number(e, "ObjType", 2);
  elem_attr_set_number(e, "GroupID", 17);
  // The same object can be a detail in one format and nothing in another: ObjType 2 in group 17 is
  // a sheet for ".cut2" but is skipped by the XML export, and ObjType 1 is a long detail for the
  // table but is skipped by ".cut2".
  EXPECT_EQ(ClassifyCuttingDetail(e, CUT_FORMAT_CUT2), CUT_DETAIL_SHEET);
  EXPECT_EQ(ClassifyCuttingDetail(e, CUT_FORMAT_XML), CUT_DETAIL_NONE);
  ENT_HEADER* l = unit(nullptr);
  elem_attr_set_number(l, "ObjType", 1);
  EXPECT_EQ(ClassifyCuttingDetail(l, CUT_FORMAT_CUT2), CUT_DETAIL_NONE);
  EXPECT_EQ(ClassifyCuttingDetail(l, CUT_FORMAT_DBF), CUT_DETAIL_LONG);
  struct Turn {
    double pan_dir;  // -1: none
    int cut2, xml;
  } const turns[] = {{-1, 0, 2}, {0, 2, 2}, {1, 0, 0}, {2, 1, 1}, {3, 2, 2}};
  // Mode 0 keeps the detail fixed, 1 turns it and 2 leaves it free. The two formats differ just
  // where PanDir is missing: ".cut2" then takes the detail as fixed, XML as free.
  for (const Turn& t : turns) {
    ENT_HEADER* o = unit(nullptr);
    if (t.pan_dir >= 0) elem_attr_set_number(o, "PanDir", t.pan_dir);
    EXPECT_EQ(CuttingTurnMode(o, CUT_FORMAT_CUT2), t.cut2) << t.pan_dir;
    EXPECT_EQ(CuttingTurnMode(o, CUT_FORMAT_XML), t.xml) << t.pan_dir;
  }
  // Each place names the old side that moves there: the first gets the old fourth, the third gets
  // the old first.
  EXPECT_EQ(CuttingTurnSides(std::array<int, 4>{1, 2, 3, 4}), (std::array<int, 4>{4, 3, 1, 2}));
  ENT_HEADER* top = unit(nullptr);
  elem_attr_set_number(top, "PorNumber", 7);
  // The top unit is stepped into before the nested one is numbered, as its 7 becomes the leading
  // part: 7 * 10000 + 2 = 70002.
  ASSERT_EQ(CuttingUnitStep(top, 1), 1);
  ENT_HEADER* nested = unit(top);
  elem_attr_set_number(nested, "PorNumber", 2);
  EXPECT_EQ(CuttingDetailNumber(nested, CUT_DETAIL_SHEET, 2), 70002);
  // Leading blanks and a sign are accepted and reading stops at the first other character. Text
  // that does not begin with a number gives 0, the code that also stands for no material.
  EXPECT_EQ(CuttingLeadingInteger("  -12,x"), -12);
  EXPECT_EQ(CuttingLeadingInteger("x12"), 0);
  std::string text;
  double thickness = -1;
  // KID names the board's row, whose short name "BW" is appended to the edge's "E2"; the thickness
  // comes from the edge's row.
  elem_attr_set_number(nested, "KID", 100);
  ASSERT_EQ(CuttingEdgeText(200, nested, &text, &thickness), 1);
  EXPECT_EQ(text, "E2_BW");
  EXPECT_EQ(thickness, 2);
  EXPECT_EQ(CuttingEdgeText(999, nested, &text, &thickness), 0);
  CuttingOrderSet("123456789012");
  EXPECT_STREQ(CuttingOrderText, "123456789");
}

// The table's answers are kept between look-ups; a table written anew, or
// gone, is what the next look-up reads.
TEST_F(Cut2FileTest, TheMaterialsTableIsReadAgainWhenItChanges) {
  std::string text;
  double n1 = 0;
  // This first look-up has to come before the table is rewritten, otherwise there would be no kept
  // answers that could go stale.
  ASSERT_EQ(MaterialTableLookup(200, "S1", nullptr, &text, nullptr), 1);
  EXPECT_EQ(text, "E2");
  write_table({{200, 3, "E3", "7,Edge three"}, {201, 0.4, "E04", "8,Edge thin"}});
  ASSERT_EQ(MaterialTableLookup(200, "S1", nullptr, &text, nullptr), 1);
  EXPECT_EQ(text, "E3");
  ASSERT_EQ(MaterialTableLookup(200, "N1", &n1, nullptr, nullptr), 1);
  EXPECT_EQ(n1, 3);
  // Id 100 was in the first table and is not in the second, so a row kept from before must not
  // answer here.
  EXPECT_EQ(MaterialTableLookup(100, "S1", nullptr, &text, nullptr), 0);
  std::remove((folder_.str() + "demo.PTM").c_str());
  EXPECT_EQ(MaterialTableLookup(200, "S1", nullptr, &text, nullptr), 0);
}

}  // namespace cut2_file_test

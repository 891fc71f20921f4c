// A detail's facts read from its object once, and the exports taking them
// alike: the cutting files, the cutting table and the units table give one
// detail the same sizes, material, bands, group, unit code and quantity.
#include "furniture/model/detail_facts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "furniture/model/cut2.h"
#include "furniture/model/cut_dbf.h"
#include "furniture/model/prod_tables.h"
#include "furniture/panels/cut2_services.h"
#include "furniture/tests/cut_fixture.h"

namespace detail_facts_test {

using furn_test::DbfRow;

class DetailFactsTest : public furn_test::CutTest {
 protected:
  std::string path(const char* name) { return folder_.str() + name; }
  static std::string num(double v) { return std::to_string(v); }
  // A side 716 x 560 x 18 of board 100 named "Side", a band 200 on C, two
  // of them, turned (its grain across).
  ENT_HEADER* side(ENT_HEADER* owner) {
    ENT_HEADER* s = sheet(owner, 716, 560);
    elem_attr_set_number(s, "ZUnit", 18);
    elem_attr_set_number(s, "PriceID", 100);
    elem_attr_set_number(s, "KCID", 200);
    elem_attr_set_number(s, "ZUDCount", 2);
    elem_attr_set_number(s, "PanDir", 2);
    elem_attr_set_text(s, "ElemName", "Side");
    return s;
  }
};

TEST_F(DetailFactsTest, FactsAreReadOnceWithWhatTheObjectLacksLeftEmpty) {
  ENT_HEADER* full = side(nullptr);
  elem_attr_set_number(full, "KID", 100);
  const DetailFacts f = ReadDetailFacts(full);
  EXPECT_EQ(f.group_id, 17);
  EXPECT_EQ(f.unit_code, "20");
  EXPECT_EQ(f.name, "Side");
  EXPECT_EQ(f.length, 716);
  EXPECT_EQ(f.width, 560);
  EXPECT_EQ(f.thickness, 18);
  EXPECT_EQ(f.price_id, 100);
  EXPECT_FALSE(f.bands[0].has_value());
  EXPECT_EQ(f.bands[1], 200);
  EXPECT_EQ(f.band_base, 100);
  EXPECT_EQ(f.quantity, 2);
  EXPECT_FALSE(f.quantity_unreadable);
  EXPECT_EQ(f.pan_dir, 2);
  EXPECT_FALSE(f.obj_type.has_value());
  // Nothing carried: every fact empty, and the rules give their defaults.
  ENT_HEADER* bare = unit(nullptr, nullptr);
  const DetailFacts none = ReadDetailFacts(bare);
  EXPECT_FALSE(none.unit_code || none.group_id || none.length || none.price_id || none.quantity || none.name);
  EXPECT_EQ(CuttingQuantity(none), 1);
  EXPECT_EQ(ClassifyCuttingDetail(none, CUT_FORMAT_XML), CUT_DETAIL_NONE);
  // A quantity that is no number is unreadable, not absent.
  DetailFacts worded;
  worded.quantity_unreadable = true;
  EXPECT_EQ(CuttingQuantity(worded), -1);
}

// The side, its band 200 of 2 mm: the ".cut2" record, the cutting table and
// the units table carry the same facts.
TEST_F(DetailFactsTest, TheExportsTakeOneDetailAlike) {
  write_table({{100, 0, "BW", "15,Board white", 3, "Board white 16", "Boards"}, {200, 2, "E2", "7,Edge two"}});
  ENT_HEADER* cabinet = unit(nullptr, "10");
  elem_attr_set_number(cabinet, "PorNumber", 4);
  CutRecord record{};
  ASSERT_EQ(CollectCut2Detail(side(cabinet), 2, &record), 1);
  float length = 0, width = 0;
  std::memcpy(&length, record.data() + 52, 4);
  std::memcpy(&width, record.data() + 56, 4);
  // Turned: the width runs along, and the band of side C goes to E, off the width.
  EXPECT_EQ(length, 560);
  EXPECT_EQ(width, 716 - 2);
  EXPECT_EQ(record[60] | record[61] << 8, 2);
  EXPECT_EQ(record[62] | record[63] << 8, 15);

  ASSERT_EQ(WriteCuttingDbf(path("cut.dbf").c_str()), 1);
  const std::vector<DbfRow> cut = furn_test::read_dbf(path("cut.dbf"));
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].at("G1"), num(560));
  EXPECT_EQ(cut[0].at("G2"), num(716));
  EXPECT_EQ(cut[0].at("G3"), num(18));
  EXPECT_EQ(cut[0].at("COUNT"), num(2));
  EXPECT_EQ(cut[0].at("MATID"), num(100));
  EXPECT_EQ(cut[0].at("MAT"), "Board white 16");
  EXPECT_EQ(cut[0].at("KE"), num(2));
  EXPECT_EQ(cut[0].at("PRIM"), "Side");

  ASSERT_EQ(WriteUnitOutTable(path("BOutTbl.dbf").c_str(), 1), 1);
  const std::vector<DbfRow> units = furn_test::read_dbf(path("BOutTbl.dbf"));
  ASSERT_EQ(units.size(), 2u);
  const DbfRow& u = units[1];
  EXPECT_EQ(u.at("UNITCODE"), "20");
  EXPECT_EQ(u.at("NAME"), "Side");
  EXPECT_EQ(u.at("GROUPID"), num(17));
  EXPECT_EQ(u.at("PRICEID"), num(100));
  EXPECT_EQ(u.at("XUNIT"), num(716));
  EXPECT_EQ(u.at("YUNIT"), num(560));
  EXPECT_EQ(u.at("ZUNIT"), num(18));
  EXPECT_EQ(u.at("KNCID"), num(200));
  EXPECT_EQ(u.at("COUNT"), num(2));
  EXPECT_EQ(u.at("DIR"), num(2));
}

}  // namespace detail_facts_test

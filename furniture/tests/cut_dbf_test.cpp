// The cutting table "J7Ras.dbf": sheet details with their material, bands,
// grooves and block marks, long details, numbers and text limits, read back
// record by record.
#include "furniture/model/cut_dbf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/records/rcd.h"
#include "core/text/resfield.h"
#include "furniture/tests/cut_fixture.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"

namespace cut_dbf_test {

using Row = std::map<std::string, std::string>;

class CuttingDbfTest : public furn_test::CutTest {
 protected:
  void SetUp() override {
    CutTest::SetUp();
    if (HasFatalFailure()) return;
    // The text attributes that the tests put on their units are defined first; a failed definition
    // stops the set-up here.
    for (const char* name : {"CNPropil", "FlagFix", "ZUDGroup", "ZUDBlock", "BlockMas", "BlockSlav", "BlockPar"})
      ASSERT_GT(blk_create(name, name, ATTR_TEXT, 60, 0, 0, nullptr), 0);
    write_table({{100, 0, "BW", "15,Board white", 3, "Board white 16", "Boards"},
                 {200, 2, "E2", "7,Edge two"},
                 {201, 0.4, "E04", "8,Edge thin"},
                 {300, 0, "NC", "NoCutting"}});
  }
  // The table's records, each field's text with its blanks at the end taken off.
  std::vector<Row> rows() {
    const std::string path = folder_.str() + "J7Ras.dbf";
    EXPECT_EQ(WriteCuttingDbf(path.c_str()), 1);
    std::vector<Row> out;
    RCD h{};
    // A table that does not open gives no rows, and the caller's check of the row count fails
    // before it touches r[0].
    if (!rcd_open(&h, nullptr, path.c_str(), nullptr, 1)) return out;
    for (int ok = rcd_first(&h); ok && !rcd_eof(&h); ok = rcd_skip_fwd(&h)) {
      Row row;
      for (int n = 0; n < rcd_field_count(&h); ++n) {
        RCD_FIELD f{};
        rcd_field_info(&h, n, &f);
        char text[256] = {};
        std::string value;
        if (f.type == 'C') {
          rcd_get(&h, n, text, sizeof text);
          value = text;
          while (!value.empty() && value.back() == ' ') value.pop_back();
        } else {
          // A number is kept as std::to_string text so that it compares with num(), for example
          // 0.4 as "0.400000". A field without a value becomes "blank", which keeps it apart from
          // a stored 0.
          double v = 0;
          value = rcd_get(&h, n, &v, sizeof v) ? std::to_string(v) : "blank";
        }
        row[f.name] = value;
      }
      out.push_back(row);
    }
    rcd_close(&h);
    return out;
  }
  static std::string num(double v) { return std::to_string(v); }
};

TEST_F(CuttingDbfTest, SheetDetailsWithMaterialBandsGroovesAndMarks) {
  CuttingOrderSet("A-17");
  // Six letters, a dot and "25" make nine characters, so KODAK, which holds ten, shows the title
  // and the number uncut.
  set_title("Kitche");
  ENT_HEADER* d = sheet(nullptr, 600, 400);
  elem_attr_set_number(d, "ZUnit", 16);
  elem_attr_set_number(d, "PriceID", 100);
  elem_attr_set_number(d, "KBID", 200);
  elem_attr_set_number(d, "KDID", 201);
  elem_attr_set_number(d, "KID", 100);
  elem_attr_set_number(d, "PorNumber", 25);
  elem_attr_set_text(d, "CNPropil", "2,1,1,G1,4,6,0,0");  // the second group is missing
  // The block numbers are the digits behind the three letters, up to the first character that is
  // no digit: "MAS17" gives 17 and "XYZ234extra" gives 234. The three parts of BlockPar go to DBX,
  // DBY and UPD.
  elem_attr_set_text(d, "BlockMas", "MAS17");
  elem_attr_set_text(d, "BlockSlav", "XYZ234extra");
  elem_attr_set_text(d, "BlockPar", "10,20,3");
  elem_attr_set_text(d, "FlagFix", "fixed");
  ENT_HEADER* turned = sheet(nullptr, 600, 400);
  elem_attr_set_number(turned, "PanDir", 2);
  elem_attr_set_number(turned, "KBID", 200);
  elem_attr_set_text(turned, "CNPropil", "1,1,1,G1,4,6,0,0");
  elem_attr_set_text(turned, "ElemName", "Door");
  // Its material row reads "NoCutting", so three sheets in the scene give two records.
  ENT_HEADER* left_out = sheet(nullptr, 100, 100);
  elem_attr_set_number(left_out, "PriceID", 300);

  const std::vector<Row> r = rows();
  ASSERT_EQ(r.size(), 2u);
  const Row& a = r[0];
  EXPECT_EQ(a.at("CUSTID"), "2");  // no PanDir: free
  EXPECT_EQ(a.at("CUSTNUM"), "A-17");
  EXPECT_EQ(a.at("CODEIZD"), num(0));
  EXPECT_EQ(a.at("NP"), "25");
  // The full 600 although side B has a 2 mm band: unlike the ".cut2" record, this table lists the
  // size without deducting the edge.
  EXPECT_EQ(a.at("G1"), num(600));
  EXPECT_EQ(a.at("G2"), num(400));
  EXPECT_EQ(a.at("G3"), num(16));
  EXPECT_EQ(a.at("MAT"), "Board white 16");
  EXPECT_EQ(a.at("MATID"), num(100));
  EXPECT_EQ(a.at("TMAT"), "Boards");
  EXPECT_EQ(a.at("TMATID"), num(3));
  EXPECT_EQ(a.at("COUNT"), num(1));
  EXPECT_EQ(a.at("PRIM"), "");  // one blank
  // The groove's name and its two sizes, 4 and 6, are joined into one text, in the field of the
  // side it lies on. The count of 2 in CNPropil does not produce a second entry.
  EXPECT_EQ(a.at("PAB"), "[G1](4x6)");
  for (const char* f : {"PAC", "PAD", "PAE", "PFB", "PFC", "PFD", "PFE"}) EXPECT_EQ(a.at(f), "") << f;
  EXPECT_EQ(a.at("KB"), num(2));
  EXPECT_EQ(a.at("KD"), num(0.4));
  // The band's short name is joined with "BW", the short name of the row that KID points to.
  EXPECT_EQ(a.at("KNB"), "E2_BW");
  EXPECT_EQ(a.at("KND"), "E04_BW");
  EXPECT_EQ(a.at("KNC"), "");
  EXPECT_EQ(a.at("UTK"), "fixed");
  EXPECT_EQ(a.at("KODAK"), "Kitche.25");
  EXPECT_EQ(a.at("NBL"), num(17));
  EXPECT_EQ(a.at("NDB"), num(234));
  EXPECT_EQ(a.at("DBX"), num(10));
  EXPECT_EQ(a.at("DBY"), num(20));
  EXPECT_EQ(a.at("UPD"), num(3));
  EXPECT_EQ(a.at("NPD"), num(0));
  EXPECT_EQ(a.at("UROV"), num(25));
  EXPECT_EQ(a.at("RROV"), num(25));

  // PanDir 2 swaps the sizes and moves side B to D, and the band and the groove have to move
  // together: both the 2 mm and the "[G1](4x6)" are found under D.
  const Row& b = r[1];
  EXPECT_EQ(b.at("CUSTID"), "1");
  EXPECT_EQ(b.at("G1"), num(400));
  EXPECT_EQ(b.at("G2"), num(600));
  EXPECT_EQ(b.at("PAD"), "[G1](4x6)");  // turned with its side
  EXPECT_EQ(b.at("PAB"), "");
  EXPECT_EQ(b.at("KD"), num(2));
  EXPECT_EQ(b.at("PRIM"), "Door");
  // The code needs the detail's own PorNumber; without one the field stays empty and does not fall
  // back to the title alone.
  EXPECT_EQ(b.at("KODAK"), "");
  EXPECT_EQ(b.at("UROV"), "blank");  // no number of its own
  EXPECT_EQ(b.at("MATID"), "blank");
}

// Two details inside one top unit show where the numbers come from. The long one has a Position
// and its NP is that 4. The sheet has no number of its own and gets 7 * 10000 + 2 = 70002, as the
// long detail before it has taken place 1.
TEST_F(CuttingDbfTest, LongDetailsNumbersAndLimits) {
  set_title("KitchenLong1");  // 12 characters: KODAK keeps 10
  ENT_HEADER* top = unit(nullptr);
  elem_attr_set_number(top, "PorNumber", 7);
  ENT_HEADER* l = unit(top);
  elem_attr_set_number(l, "ObjType", 1);
  elem_attr_set_number(l, "Position", 4);
  elem_attr_set_text(l, "ZUDGroup", "G7");
  ENT_HEADER* s = sheet(top, 300, 200);
  elem_attr_set_text(s, "ZUDBlock", "B1");
  const std::vector<Row> r = rows();
  ASSERT_EQ(r.size(), 2u);
  const Row& a = r[0];
  // A long detail is marked with 3 here, where a sheet has 0.
  EXPECT_EQ(a.at("CODEIZD"), num(3));
  EXPECT_EQ(a.at("CUSTID"), "2");
  EXPECT_EQ(a.at("NP"), "4");
  // With no PriceID the long detail takes its material text from the program's resources, and
  // MATID is a stored 0, not blank as for a sheet without a material.
  EXPECT_EQ(a.at("MAT"), txt_res_field(29470, 0));
  EXPECT_EQ(a.at("MATID"), num(0));
  EXPECT_EQ(a.at("TMAT"), "");
  EXPECT_EQ(a.at("PAB"), "");
  EXPECT_EQ(a.at("RN"), "G7");
  // The title alone fills the ten characters, so neither the dot nor a number is left in the
  // field.
  EXPECT_EQ(a.at("KODAK"), "KitchenLon");
  const Row& b = r[1];
  EXPECT_EQ(b.at("NP"), "70002");
  EXPECT_EQ(b.at("SN"), "B1");
  // DOS text, and its header says so.
  std::ifstream in(folder_.str() + "J7Ras.dbf", std::ios::binary);
  // Byte 29 of a dBase header names the code page of the text; 0x65 is the mark for DOS code page
  // 866. A reader that trusts it would garble Cyrillic names if the mark and the text disagreed.
  char header[32] = {};
  in.read(header, sizeof header);
  EXPECT_EQ(static_cast<unsigned char>(header[29]), 0x65);
  // A table that cannot be made: 0, nothing left.
  EXPECT_EQ(WriteCuttingDbf((folder_.str() + "none/J7Ras.dbf").c_str()), 0);
}

}  // namespace cut_dbf_test

// The production tables: unit rows with their defaults and unit codes, long
// element rows with their cut collections, band rows by side, the standard
// details with their top unit's PUnit, whole scene or selection; each read
// back record by record.
#include "furniture/model/prod_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/model/seams.h"
#include "furniture/model/unit_numbers.h"
#include "furniture/tests/cut_fixture.h"

namespace prod_tables_test {

using furn_test::DbfRow;

// The tests build units with attributes, write a table into the fixture's folder and compare the
// rows read back from it, so the writers are checked through the file itself.
class ProdTablesTest : public furn_test::CutTest {
 protected:
  std::string path(const char* name) { return folder_.str() + name; }
  // Numeric fields are compared as text with six decimals, so 3 is expected as 3.000000.
  static std::string num(double v) { return std::to_string(v); }
};

TEST_F(ProdTablesTest, UnitRowsSkipBandsAndTakeCodesFromPosit) {
  ENT_HEADER* cabinet = unit(nullptr, "XXX");
  elem_attr_set_number(cabinet, "Posit", 12);
  elem_attr_set_number(cabinet, "PorNumber", 3);
  elem_attr_set_text(cabinet, "ElemName", "Cabinet");
  ENT_HEADER* band = unit(cabinet, "10");
  elem_attr_set_text(band, "FurnType", "050000");
  ENT_HEADER* fitting = unit(cabinet, nullptr);
  elem_attr_set_text(fitting, "FurnType", "040300");
  ENT_HEADER* shelf = sheet(cabinet, 500, 300);
  elem_attr_set_number(shelf, "Posit", 99);
  elem_attr_set_text(shelf, "UnitCode", "XXX");
  // The names cross over on the way out: KCID ends up in KNCID and KID in KCCID. The same two
  // numbers come back in the band table as BNID and BCID.
  elem_attr_set_number(shelf, "KCID", 7);
  elem_attr_set_number(shelf, "KID", 5);
  elem_attr_set_number(shelf, "Facer_C", 300);
  elem_attr_set_text(shelf, "ElemName", "S");  // one character
  ASSERT_EQ(WriteUnitOutTable(path("BOutTbl.dbf").c_str(), 1), 1);
  int fields = 0;
  const std::vector<DbfRow> rows = furn_test::read_dbf(path("BOutTbl.dbf"), &fields);
  EXPECT_EQ(fields, 44);
  ASSERT_EQ(rows.size(), 2u);  // the band and the fitting without a unit give none
  EXPECT_EQ(rows[0].at("UNITCODE"), "1100");
  EXPECT_EQ(rows[0].at("NAME"), "Cabinet");
  EXPECT_EQ(rows[0].at("NPOR"), num(1));
  // NUMDET is the cabinet's own PorNumber; the shelf below it shows the same 3 as NUMASSEMB.
  EXPECT_EQ(rows[0].at("NUMDET"), num(3));
  EXPECT_EQ(rows[0].at("SCANLVL"), num(1));
  EXPECT_EQ(rows[0].at("OBJTYPE"), num(-1));
  EXPECT_EQ(rows[0].at("ARTICLE"), "X");
  EXPECT_EQ(rows[0].at("KONSCOD"), "XXX");
  EXPECT_EQ(rows[0].at("UNICID"), num(-1));
  const DbfRow& s = rows[1];
  EXPECT_EQ(s.at("UNITCODE"), "XXXX");
  // A name of one character is not taken over, and the filler text is written in its place.
  EXPECT_EQ(s.at("NAME"), "XXX");
  EXPECT_EQ(s.at("NVLO"), num(1));
  EXPECT_EQ(s.at("NUMASSEMB"), num(3));
  EXPECT_EQ(s.at("SCANLVL"), num(2));
  EXPECT_EQ(s.at("XUNIT"), num(500));
  EXPECT_EQ(s.at("KNCID"), num(7));
  EXPECT_EQ(s.at("KCCID"), num(5));
  EXPECT_EQ(s.at("KCBID"), num(0));
  EXPECT_EQ(s.at("KCLG"), num(300));
  EXPECT_EQ(s.at("COUNT"), num(1));

  // Bands: one row, on side C.
  ASSERT_EQ(WriteBandTable(path("BendTbl.dbf").c_str(), 1), 1);
  const std::vector<DbfRow> bands = furn_test::read_dbf(path("BendTbl.dbf"));
  ASSERT_EQ(bands.size(), 1u);
  // Facer_C is the one side attribute set on the shelf, so there is one band row, and its length
  // is that attribute's 300.
  EXPECT_EQ(bands[0].at("SIDE"), "Side_C");
  EXPECT_EQ(bands[0].at("BNID"), num(7));
  EXPECT_EQ(bands[0].at("BCID"), num(5));
  EXPECT_EQ(bands[0].at("LUNIT"), num(300));

  // The selection alone: the shelf's row only.
  lst_append_in_slot(1, &scene_state.scene_selection, shelf);
  // The last argument chooses the source: 0 takes the selection and 1 the whole scene.
  ASSERT_EQ(WriteUnitOutTable(path("Sel.dbf").c_str(), 0), 1);
  const std::vector<DbfRow> picked = furn_test::read_dbf(path("Sel.dbf"));
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0].at("XUNIT"), num(500));
  // The selection is a global list that still refers to the shelf, so it is emptied before the
  // fixture takes the scene down.
  lst_init(&scene_state.scene_selection);
}

// CutColl is split at the bar into the four CUTOLL fields in order; with two parts the third and
// fourth stay empty. The rail has no name of its own and gets the one from the resources.
TEST_F(ProdTablesTest, LongRowsCarryTheirCutCollections) {
  ENT_HEADER* rail = unit(nullptr, nullptr);
  elem_attr_set_number(rail, "ObjType", 1);
  elem_attr_set_text(rail, "FurnType", "030200");
  elem_attr_set_text(rail, "CutColl", "Left cut|Right cut");
  elem_attr_set_number(rail, "EuroCut", 2);
  unit(nullptr, "10");  // a unit that is no long element gives no row
  ASSERT_EQ(WriteLongOutTable(path("LOutTbl.dbf").c_str(), 1), 1);
  int fields = 0;
  const std::vector<DbfRow> rows = furn_test::read_dbf(path("LOutTbl.dbf"), &fields);
  EXPECT_EQ(fields, 34);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("CUTOLL1"), "Left cut");
  EXPECT_EQ(rows[0].at("CUTOLL2"), "Right cut");
  EXPECT_EQ(rows[0].at("CUTOLL3"), "");
  EXPECT_EQ(rows[0].at("CUTOLL4"), "");
  EXPECT_EQ(rows[0].at("UNITCODE"), "XXXX");
  EXPECT_EQ(rows[0].at("LNGNAME"), txt_res_field(29470, 0));
  EXPECT_EQ(rows[0].at("EUROCUT"), num(2));
  EXPECT_EQ(rows[0].at("ANGLR"), "blank");
}

// The door has no PUnit and takes the 44 of the unit it belongs to, while the tree without any
// PUnit gets 0. Rows come parent first, so the door is row 1 and the last member row 3.
TEST_F(ProdTablesTest, StandardDetailsCarryTheirTopUnit) {
  ENT_HEADER* top = unit(nullptr, "10");
  elem_attr_set_number(top, "PUnit", 44);
  ENT_HEADER* door = unit(top, "72");
  elem_attr_set_text(door, "ElemName", "A door of a long name");
  ENT_HEADER* other = unit(nullptr, "11");
  unit(other, "12");
  struct Case {
    int mode;
    int fields;
    std::size_t rows;
  } const cases[] = {{0, 25, 4}, {1, 25, 8}, {2, 25, 12}};
  // The cases write to the same file, so their order matters. Mode 0 makes the table with 4 rows,
  // then modes 1 and 2 each add 4 more, giving 8 and 12, and the table keeps its 25 fields.
  for (const Case& c : cases) {
    ASSERT_EQ(WriteStdDetailTableAt(path("STDET.dbf").c_str(), c.mode), 1) << c.mode;
    int fields = 0;
    const std::vector<DbfRow> rows = furn_test::read_dbf(path("STDET.dbf"), &fields);
    EXPECT_EQ(fields, c.fields) << c.mode;
    ASSERT_EQ(rows.size(), c.rows) << c.mode;
    EXPECT_EQ(rows[1].at("PUNIT"), num(44));
    // The name comes back with its first 16 characters only.
    EXPECT_EQ(rows[1].at("ELEMNAME"), "A door of a long");
    EXPECT_EQ(rows[1].at("GROUPID"), "blank");
    EXPECT_EQ(rows[3].at("PUNIT"), num(0));
    EXPECT_EQ(rows[0].at("ELEMNAME"), "XXX");
  }
  // A new table from mode 1 has the 21 fields.
  ASSERT_EQ(WriteStdDetailTableAt(path("STDET21.dbf").c_str(), 1), 1);
  int fields = 0;
  furn_test::read_dbf(path("STDET21.dbf"), &fields);
  EXPECT_EQ(fields, 21);
  // A table that cannot be made: 0.
  EXPECT_EQ(WriteUnitOutTable(path("none/BOutTbl.dbf").c_str(), 1), 0);
}

TEST_F(ProdTablesTest, LongElementsAreSizedFromTheirDescription) {
  // A straight profile 700 long, mitred at its start; the catalogue resolves
  // it to 2000 by 60 and its angled ends take 5 and 7 off.
  ENT_HEADER* rail = unit(nullptr, nullptr);
  elem_attr_set_number(rail, "ObjType", 1);
  elem_attr_set_text(rail, "FurnType", "030200");
  ElemDesc d;
  d.kind = ELEM_PROFILE;
  d.sub_kind = 3;
  d.profile.length = 700;
  d.profile.start = ElemEnd{1, 0.5, {}};
  ASSERT_EQ(ElemDescToBlob(rail, &d), 1);
  // Puts the seams back on every way out of the test, including the early return of a failed
  // ASSERT; otherwise the lambdas below would serve later tests too.
  struct Restore {
    ~Restore() { furn_model_seams = FURN_MODEL_SEAMS{}; }
  } restore;
  furn_model_seams.longs.resolve = [](const ElemDesc*, double* length, double* width) {
    *length = 2000, *width = 60;
    return 1;
  };
  furn_model_seams.longs.end_cut_reductions = [](const ElemDesc*, double* start, double* finish) {
    *start = 5, *finish = 7;
    return 1;
  };
  LongCutData data;
  ASSERT_EQ(LongElementCutData(rail, &data), 1);
  EXPECT_EQ(data.x, 700);
  // The cut length is the described length less both reductions: 700 - 5 - 7 = 688. The
  // catalogue's 2000 does not replace the 700; it is passed on as z.
  EXPECT_EQ(data.cut_length, 688);
  EXPECT_EQ(data.y, 60);
  EXPECT_EQ(data.z, 2000);
  // The start end is stored at index 2, with its type 1 and its first parameter 0.5.
  EXPECT_EQ(data.type[2], 1);
  EXPECT_EQ(data.params[2][0], 0.5);
  EXPECT_EQ(data.name, txt_res_field(29470, 0));  // no catalogue names it
  CutLongDetail sizes;
  ASSERT_EQ(CuttingLongDetail(rail, &sizes), 1);
  // The order differs from the cut data: the described length, then the catalogue's length, then
  // its width.
  EXPECT_EQ(sizes.size[0], 700);
  EXPECT_EQ(sizes.size[1], 2000);
  EXPECT_EQ(sizes.size[2], 60);
  ASSERT_EQ(WriteLongOutTable(path("LOutTbl.dbf").c_str(), 1), 1);
  const std::vector<DbfRow> rows = furn_test::read_dbf(path("LOutTbl.dbf"));
  ASSERT_EQ(rows.size(), 1u);
  // The table carries the reduced length, not the 700. The start's mitre fills the fields ending
  // in L, and the finish, left at its default, gives 0 in CUTTYPER.
  EXPECT_EQ(rows[0].at("LUNIT"), num(688));
  EXPECT_EQ(rows[0].at("CUTTYPEL"), num(1));
  EXPECT_EQ(rows[0].at("PAR1L"), num(0.5));
  EXPECT_EQ(rows[0].at("CUTTYPER"), num(0));
}

}  // namespace prod_tables_test

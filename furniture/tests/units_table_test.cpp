// The units table filled from placed sets, linked to its top units and its
// long elements, over a real dBase file read back by python3-dbfread.
#include "furniture/catalogue/units/unit_pictures.h"
#include "furniture/catalogue/units/units_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "core/tests/capture.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/model/artexport.h"
#include "furniture/model/seams.h"
#include "furniture/tests/units_fixture.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_attr.h"
#include "testing/headless_boxes.h"

namespace {

constexpr const char* kCustomColumns =
    " (Article char(60), UnitCode int, ElemName char(150), NUnit int, ULayers int, Uzel int, "
    "UpUnit int, XUnit double, YUnit double, ZUnit double, Kolvo double, UnitID int, Prim char(254), GroupID int, "
    "ObjType int, PriceID int, UnicID int)";

class UnitsTableTest : public furn_test::UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    if (HasFatalFailure()) return;
    kept_seams_ = furn_model_seams;
  }
  void TearDown() override {
    furn_model_seams = kept_seams_;
    UnitsTest::TearDown();
  }
  // The units 1..n, each a top unit.
  void custom_with_units(int n) {
    folder_exec(std::string("CREATE TABLE Custom") + kCustomColumns);
    for (int i = 1; i <= n; ++i)
      folder_exec("INSERT INTO Custom (Article, NUnit, ULayers) VALUES ('T" + std::to_string(i) + "', " +
                  std::to_string(i) + ", 0)");
  }
  // Set 7 of article 2 ("Полка 'Люкс'") has two components, set 8 none.
  static void catalogue_parts() {
    catalogue_exec("INSERT INTO TUnits VALUES (1)");
    catalogue_exec("INSERT INTO TDetali VALUES (501, 'Бок ''левый''', 'A''1', 11)");
    catalogue_exec("INSERT INTO TDetali VALUES (502, 'Полка', 'P2', 12)");
    catalogue_exec("INSERT INTO TKonstr VALUES (7, 2, 501, 1, 720, 560, 16, 3, 2, 'угол ''L''', 1)");
    catalogue_exec("INSERT INTO TKonstr VALUES (7, 2, 502, 1, 16, 540, 564, 0, 1, NULL, NULL)");
    catalogue_exec("INSERT INTO TKonstr VALUES (9, 2, 502, 1, 1, 1, 1, 0, 1, NULL, 1)");
  }
  ENT_HEADER* placed_set(double set_code, const char* article, double number) {
    ENT_HEADER* g = unit();
    elem_attr_set_number(g, "CatID", set_code);
    if (article) elem_attr_set_text(g, "Article", article);
    elem_attr_set_number(g, "NUnit", number);
    return g;
  }
  std::vector<std::string> custom(const char* fields) const { return dbf_rows("Custom.dbf", fields); }
  std::string custom_path() const { return plat::utf8_to_cp1251(module_) + "Custom.dbf"; }

  ordel_test::HeadlessBoxes boxes_;
  FURN_MODEL_SEAMS kept_seams_;
};

TEST_F(UnitsTableTest, ComponentsOfPlacedSetsFollowTheLargestUnitNumber) {
  custom_with_units(5);
  catalogue_parts();
  placed_set(7, "Полка 'Люкс'", 3);
  placed_set(8, "Полка 'Люкс'", 4);  // no components
  placed_set(7, nullptr, 5);          // no Article: passed over
  ASSERT_EQ(FillUnitsTable(1), 1);
  std::vector<std::string> rows =
      custom("NUnit,ULayers,Article,UnitCode,ElemName,XUnit,YUnit,ZUnit,Kolvo,UnitID,Prim,GroupID,ObjType");
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[4], "5|0|T5|~||~|~|~|~|~||~|~");
  // Apostrophes as the catalogue has them; the sizes G, S, V; empty texts null.
  std::sort(rows.begin() + 5, rows.end());
  EXPECT_EQ(rows[5], "6|3|A'1|11|Бок 'левый'|16|560|720|2|1|угол 'L'|3|1");
  EXPECT_EQ(rows[6], "7|3|P2|12|Полка|564|540|16|1|1||0|~");
}

TEST_F(UnitsTableTest, NothingToAddIsNoFailure) {
  custom_with_units(2);
  catalogue_parts();
  placed_set(7, "Полка 'Люкс'", 1);
  ASSERT_EQ(FillUnitsTable(0), 1);  // the selection is empty
  EXPECT_EQ(custom("NUnit").size(), 2u);

  // Without a CatID definition nothing is written and the call fails.
  ASSERT_EQ(blk_delete(blk_find_by_name("CatID")), 1);
  EXPECT_EQ(FillUnitsTable(1), 0);
  EXPECT_EQ(custom("NUnit").size(), 2u);

  // Without the engine nothing is done, and that is no failure.
  tobj_state_release();
  EXPECT_EQ(FillUnitsTable(1), 1);
  EXPECT_EQ(LinkUnitsTable(custom_path().c_str(), 1), 1);
}

TEST_F(UnitsTableTest, AMissingTableFails) {
  placed_set(7, "Полка 'Люкс'", 1);
  EXPECT_EQ(FillUnitsTable(1), 0);
  EXPECT_EQ(LinkUnitsTable(custom_path().c_str(), 1), 0);
  EXPECT_FALSE(std::filesystem::exists(module_ + "Custom.dbf"));
}

// A chain A, B under A, C under B, and D alone: every row names its top unit.
TEST_F(UnitsTableTest, LinkingFindsNodesAndTopUnits) {
  folder_exec(std::string("CREATE TABLE Custom") + kCustomColumns);
  folder_exec("INSERT INTO Custom (NUnit, ULayers) VALUES (1, 0)");
  folder_exec("INSERT INTO Custom (NUnit, ULayers) VALUES (2, 1)");
  folder_exec("INSERT INTO Custom (NUnit, ULayers) VALUES (3, 2)");
  folder_exec("INSERT INTO Custom (NUnit) VALUES (4)");
  folder_exec("INSERT INTO Custom (NUnit, ULayers) VALUES (5, 3)");
  ASSERT_EQ(LinkUnitsTable(custom_path().c_str(), 1), 1);
  EXPECT_EQ(custom("NUnit,Uzel,UpUnit"), (std::vector<std::string>{"1|1|1", "2|1|1", "3|1|1", "4|0|4", "5|0|1"}));
}

TEST_F(UnitsTableTest, ACycleOfParentsFails) {
  const test_capture::Capture capture;
  for (const char* rows : {"(1, 2), (2, 1)", "(1, 3), (2, 1), (3, 2)", "(1, 1)"}) {
    std::filesystem::remove(module_ + "Custom.dbf");
    folder_exec(std::string("CREATE TABLE Custom") + kCustomColumns);
    std::string values = rows;
    for (std::size_t at = 0; (at = values.find('(', at)) != std::string::npos; ++at) {
      const std::size_t end = values.find(')', at);
      folder_exec("INSERT INTO Custom (NUnit, ULayers) VALUES " + values.substr(at, end - at + 1));
    }
    EXPECT_EQ(LinkUnitsTable(custom_path().c_str(), 1), 0) << rows;
  }
  // Each run said why.
  int cycles = 0;
  for (const auto& box : capture.boxes().shown()) cycles += box.text.find("ULayers") != std::string::npos ? 1 : 0;
  for (const std::string& line : test_capture::lines()) cycles += line.find("ULayers") != std::string::npos ? 1 : 0;
  EXPECT_EQ(cycles, 3);
}

TEST_F(UnitsTableTest, AMissingColumnFailsItsStage) {
  folder_exec("CREATE TABLE Custom (NUnit int, ULayers int, Uzel int)");
  folder_exec("INSERT INTO Custom (NUnit, ULayers) VALUES (1, 0)");
  folder_exec("INSERT INTO Custom (NUnit, ULayers) VALUES (2, 1)");
  EXPECT_EQ(LinkUnitsTable(custom_path().c_str(), 1), 0);
  // The first stage was done.
  EXPECT_EQ(dbf_rows("Custom.dbf", "NUnit,Uzel"), (std::vector<std::string>{"1|1", "2|0"}));
}

// Long elements, alone or as members of a group of ObjType 2, get their
// export values; one without NUnit is passed over.
TEST_F(UnitsTableTest, LongElementsGetTheirExportValues) {
  custom_with_units(4);
  auto long_element = [&](ENT_HEADER* owner, double length, double number) {
    ENT_HEADER* e = composite(OT_GROUP);
    elem_attr_set_text(e, "FurnType", "030400");
    elem_attr_set_number(e, "ObjType", 1);
    if (number) elem_attr_set_number(e, "NUnit", number);
    ElemDesc d;
    d.kind = ELEM_PROFILE;
    d.profile.length = length;
    EXPECT_EQ(ElemDescToBlob(e, &d), 1);
    if (owner) add(owner, e);
    else lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  };
  long_element(nullptr, 1234.567, 1);
  ENT_HEADER* group = unit();
  elem_attr_set_number(group, "ObjType", 2);
  long_element(group, 600, 3);
  long_element(group, 700, 0);
  ASSERT_EQ(LinkUnitsTable(custom_path().c_str(), 1), 1);
  const std::string name = txt_res_field(29470, 0);
  EXPECT_EQ(custom("NUnit,ElemName,XUnit,PriceID"),
            (std::vector<std::string>{"1|" + name + "|1234.57|0", "2||~|~", "3|" + name + "|600|0", "4||~|~"}));
}

TEST_F(UnitsTableTest, ProductCodesComeFromTheDescriptions) {
  ENT_HEADER* top = unit();
  ENT_HEADER* inner = add(top, composite(OT_GROUP));
  ENT_HEADER* plain = add(top, composite(OT_GROUP));
  ASSERT_EQ(TObjParseCalcStack("78"), 1);
  ASSERT_EQ(TObjWriteDescription(inner, 78, "ШК600", 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                 nullptr, nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(blk_find_by_name("ProductKod"), 0);
  ASSERT_EQ(AssignProductCodes(), 1);
  double code = 0;
  EXPECT_EQ(elem_attr_get_number(inner, "ProductKod", &code), 1);
  EXPECT_EQ(code, 78);
  EXPECT_EQ(elem_attr_present(plain, "ProductKod"), 0);

  // A description that does not read stops the walk.
  ASSERT_TRUE(obj_set_attr(blk_find_by_name(txt_load(5810)), plain, "no number here"));
  EXPECT_EQ(AssignProductCodes(), 0);
}

// The production export through the filled slots: the report writes the
// table, the units fill and link it, and it is moved to ".dst".
TEST_F(UnitsTableTest, TheProductionExportFillsAndLinksTheTable) {
  units_install();
  unit_pictures_install();
  furn_model_seams.exports.run_report = [](const char* output, const char* report) {
    if (std::string(report) != "Ordel.exd") return 1;
    plat::Owned<CADODataBase> db(dbb.NewADO_Database());
    const std::string out = output;
    const std::string folder = out.substr(0, out.find_last_of('/') + 1);
    const std::string connection =
        std::string("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + folder + ";Extended Properties=dBase IV;";
    // The report writes a row for each unit of the scene.
    return db && db->Open(connection.c_str(), "", "") &&
                   db->Execute((std::string("CREATE TABLE CUSTOM") + kCustomColumns).c_str()) &&
                   db->Execute("INSERT INTO CUSTOM (NUnit, ULayers) VALUES (1, 0)")
               ? 1
               : 0;
  };
  std::ofstream(module_ + "Ordel.exd") << "definition";
  catalogue_parts();
  placed_set(7, "Полка 'Люкс'", 1);
  ASSERT_EQ(ArtExport(), 3);
  ASSERT_TRUE(std::filesystem::exists(module_ + "CUSTOM.dst"));
  std::filesystem::copy_file(module_ + "CUSTOM.dst", module_ + "read.dbf");
  std::vector<std::string> rows = dbf_rows("read.dbf", "NUnit,ULayers,Uzel,UpUnit");
  std::sort(rows.begin(), rows.end());
  // The scene's unit 1, then its two components.
  EXPECT_EQ(rows, (std::vector<std::string>{"1|0|1|1", "2|1|0|1", "3|1|0|1"}));
}

}  // namespace

// The project's prototype tables over a catalogue "Demo.cat" whose standard
// prototype tables are written here: two equal panels, a bent panel, a
// straight profile and a prototype object, read back with the record files.
#include "furniture/elements/proto_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/profile_desc.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/model/artexport.h"
#include "furniture/model/seams.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/tests/dbf_read.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "furniture/tests/proto_fixture.h"
#include "macro/attr_builtins.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "platform/text/codepage.h"
#include "scene/attr/attr_defs.h"
#include "testing/build_paths.h"
#include "testing/temp_folder.h"

namespace {

using furn_test::DbfRow;
using furn_test::read_dbf;
using macro_test::g_lines;
using proto_test::text_of;

const std::vector<proto_test::Field> kPttFields = {{"PROTOID", 'N', 8, 0}, {"PROTONAME", 'C', 60, 0}};
const std::vector<proto_test::Field> kPtpFields = {{"PROTOID", 'N', 8, 0}, {"PARID", 'N', 8, 0}, {"PARNAME", 'C', 12, 0}};

class ProtoTablesTest : public furn_test::FurnMacroTest {
 protected:
  void SetUp() override {
    FurnMacroTest::SetUp();
    if (HasFatalFailure()) return;
    kept_catalogue_ = catmem_catalogue;
    catalogue_.text3 = folder_.str() + "Demo.cat";
    catmem_catalogue = &catalogue_;
    ASSERT_GT(attr_def_create("$ProtoInfo", "", ATTR_LINES, 30, 255, 0x02, nullptr), 0);
    // Names as the program's literals give them (Windows-1251).
    prototypes_ = {{"1", "Панель универсальная"}, {"2", "Панель универсальная гнутая"}, {"3", "Профиль"},
                   {"4", "Профиль по дуге"}};
    // The flat panel knows x, y, Type_pan, PrMater and the four P_ values
    // (no "Nshp"); the bent panel x, y, Orient; the profile CLengthX and PrProf.
    int id = 100;
    for (const char* n : {"x", "y", "Type_pan", "PrMater", "P_E", "P_D", "P_B", "P_C", "Face_col", "HDSP"})
      parameters_.push_back({"1", std::to_string(++id), n});
    for (const char* n : {"x", "y", "z", "R", "Orient"}) parameters_.push_back({"2", std::to_string(++id), n});
    for (const char* n : {"CLengthX", "PrProf"}) parameters_.push_back({"3", std::to_string(++id), n});
  }
  void TearDown() override {
    catmem_catalogue = kept_catalogue_;
    FurnMacroTest::TearDown();
  }
  static ENT_HEADER* composite() {
    ENT_HEADER* g = obj_alloc(OT_GROUP);
    mat4_identity(&ent_data_as<COMPOSITE_DATA>(g)->placement);
    return g;
  }
  void write_std_tables() {
    proto_test::write_table(folder_.str() + "Demo.ptt", kPttFields, prototypes_);
    proto_test::write_table(folder_.str() + "Demo.ptp", kPtpFields, parameters_);
  }
  ENT_HEADER* numbered(ENT_HEADER* g, int position, int unit) {
    elem_attr_set_number(g, "ObjType", 0);
    elem_attr_set_number(g, "Position", position);
    elem_attr_set_number(g, "NUnit", unit);
    lst_append_in_slot(0, &scene_state.scene_objects, g);
    return g;
  }
  ENT_HEADER* panel(int shape, double w, double h, int position) {
    ENT_HEADER* g = composite();
    PanelDesc d;
    d.shape = shape;
    d.set_size(w, h);
    d.material = 77;
    d.thickness = 16;
    EXPECT_EQ(PanelDescToBlob(g, &d), 1);
    return numbered(g, position, position * 10);
  }
  ENT_HEADER* profile(double length, int position) {
    ENT_HEADER* g = composite();
    ProfileDesc d;
    d.material = 55;
    d.developed = length;
    d.trim_start = 5;
    EXPECT_EQ(ProfileDescToBlob(g, &d), 1);
    return numbered(g, position, position * 10);
  }
  ENT_HEADER* prototype(const std::string& info, int position) {
    ENT_HEADER* g = composite();
    EXPECT_EQ(obj_set_attr(blk_find_by_name("$ProtoInfo"), g, info.c_str()), 1);
    return numbered(g, position, position * 10);
  }
  void scene() {
    panel(PANEL_RECT, 600, 400, 1);
    panel(PANEL_RECT, 600, 400, 2);
    panel(PANEL_BENT_RUNS, 900, 700, 3);
    profile(1000, 4);
    prototype(text_of({"kitchen.ptl", "12", "2", "5", "0"}), 5);
    prototype(text_of({"kitchenlong1.ptl", "12", "2", "5", "0"}), 6);  // 11 characters: not listed
  }
  std::string path(const char* name) const { return folder_.str() + name; }
  static std::vector<std::string> column(const std::vector<DbfRow>& rows, const char* field) {
    std::vector<std::string> out;
    for (const DbfRow& r : rows) out.push_back(r.at(field));
    return out;
  }
  std::vector<std::vector<std::string>> prototypes_, parameters_;
  ordel_test::TempFolder folder_{"proto_tables"};
  R3_LL catalogue_;
  R3_LL* kept_catalogue_ = nullptr;
};

std::string n(double v) { return std::to_string(v); }

TEST_F(ProtoTablesTest, ParameterIdsAreFoundByPrototypeAndName) {
  write_std_tables();
  RCD ptp{};
  ASSERT_EQ(rcd_open(&ptp, nullptr, path("Demo.ptp").c_str(), nullptr, 1), 1);
  EXPECT_EQ(ProtoParamId("x", &ptp, 1), 101);
  EXPECT_EQ(ProtoParamId("x", &ptp, 2), 111);
  EXPECT_EQ(ProtoParamId("Nshp", &ptp, 1), 0);
  EXPECT_EQ(ProtoParamId("CLengthX", &ptp, 1), 0);
  rcd_close(&ptp);
}

TEST_F(ProtoTablesTest, InstanceTableGroupsEqualObjectsAndEndsListsAtAnUnknownName) {
  write_std_tables();
  scene();
  ASSERT_EQ(WriteProtoInstanceTable(1, 0, path("Demo.dns").c_str()), 1);
  int fields = 0;
  const std::vector<DbfRow> rows = read_dbf(path("Demo.dns"), &fields, "");
  EXPECT_EQ(fields, 7);
  // Flat panel: x, y, Type_pan, PrMater, P_E..P_C, then "Nshp" is unknown.
  // The equal second panel shares ObjID 0 in one row without a pair.
  // Bent panel: x, y, z, R, Orient, then "Angle" is unknown. Profile:
  // CLengthX, then "P_1". The prototype object: its one stored pair.
  const std::vector<std::string> ids = column(rows, "ObjID");
  const std::vector<std::string> expected_ids = {n(0), n(0), n(0), n(0), n(0), n(0), n(0), n(0), n(0),
                                                 n(2), n(2), n(2), n(2), n(2), n(3), n(4)};
  EXPECT_EQ(ids, expected_ids);
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(rows[8].at("Position"), n(2));
  EXPECT_EQ(rows[8].at("ParID"), "");
  EXPECT_EQ(rows[0].at("LibName"), "Demo");
  EXPECT_EQ(rows[0].at("ParValue"), n(600));
  EXPECT_EQ(rows[13].at("ParID"), n(115));  // Orient of shape 5
  EXPECT_EQ(rows[13].at("ParValue"), n(1));
  PanelDesc bent;  // the sizes the bent panel's record keeps
  ASSERT_EQ(PanelDescReadBlob61(scene_state.scene_objects.first->links[0].next->links[0].next, &bent, 1), 1);
  EXPECT_EQ(rows[9].at("ParValue"), n(bent.width() / 3));
  EXPECT_EQ(rows[11].at("ParValue"), n(bent.height()));
  EXPECT_EQ(rows[14].at("ParValue"), n(1005));  // trim + length
  EXPECT_EQ(rows[15].at("LibName"), "kitchen");
  EXPECT_EQ(rows[15].at("ProtoID"), n(12));
  EXPECT_EQ(rows[15].at("ParID"), n(2));
  EXPECT_EQ(rows[15].at("ParValue"), n(5));
}

TEST_F(ProtoTablesTest, POutTblWritesEveryParameterWithUnknownOnesAtIdZero) {
  write_std_tables();
  scene();
  ASSERT_EQ(WritePOutTbl(path("POutTbl.dbf").c_str(), 1, 1), 1);
  int fields = 0;
  const std::vector<DbfRow> rows = read_dbf(path("POutTbl.dbf"), &fields, "");
  EXPECT_EQ(fields, 5);
  // Flat panel: header + 36 rows (Face_col only for side 5 with no bands).
  const std::size_t flat = 1 + 9 + 2 + 3 + 4 + 4 + 8 + 4 + 4 + 1;
  const std::size_t bent = 1 + 6 + 6 + 5 + 4 + 4 + 8 + 4 + 4 + 1, straight = 1 + 14, object = 1 + 1;
  ASSERT_EQ(rows.size(), 2 * flat + bent + straight + object);
  EXPECT_EQ(rows[0].at("NPOR"), n(10));
  EXPECT_EQ(rows[0].at("LibName"), "Demo");
  EXPECT_EQ(rows[0].at("ProtoID"), n(0));
  EXPECT_EQ(rows[9].at("ParID"), n(0));  // Nshp
  EXPECT_EQ(rows[9].at("ParValue"), n(1));
  EXPECT_EQ(rows[10].at("ParID"), n(109));  // Face_col goes on
  EXPECT_EQ(rows[flat + 1].at("ProtoID"), n(1));
  EXPECT_EQ(rows[2 * flat + 5].at("ParValue"), n(1));  // Orient
  EXPECT_EQ(rows.back().at("LibName"), "kitchen");
  EXPECT_EQ(rows.back().at("NPOR"), n(50));
  EXPECT_EQ(rows.back().at("ParID"), n(2));
}

TEST_F(ProtoTablesTest, AMissingStandardPrototypeIsNamedAndReportedOnce) {
  prototypes_.pop_back();
  write_std_tables();
  scene();
  EXPECT_EQ(WritePOutTbl(path("POutTbl.dbf").c_str(), 1, 1), 0);
  EXPECT_FALSE(std::filesystem::exists(path("POutTbl.dbf")));
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_NE(g_lines[0].text.find("Профиль по дуге"), std::string::npos) << plat::cp1251_to_utf8(g_lines[0].text);
  g_lines.clear();
  // The instance table opens the tables once: one message for the whole scene.
  EXPECT_EQ(WriteProtoInstanceTable(1, 0, path("Demo.dns").c_str()), 1);
  EXPECT_EQ(g_lines.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(path("Demo.dns")));
}

TEST_F(ProtoTablesTest, StandardPrototypesAreFoundInDosTextTables) {
  const std::int32_t kept = app_state.dbf_dos_code_page;
  app_state.dbf_dos_code_page = 1;
  write_std_tables();
  app_state.dbf_dos_code_page = kept;
  ProtoStdTables tables;
  ASSERT_EQ(ProtoOpenStdTables(&tables), PROTO_STD_OK);
  EXPECT_EQ(tables.ids[3], 4);
  EXPECT_TRUE(g_lines.empty());
}

TEST_F(ProtoTablesTest, MissingCatalogueTablesDecideWhatIsLeft) {
  scene();
  // No ".ptp": POutTbl is refused and deleted; no instance table either.
  EXPECT_EQ(WritePOutTbl(path("POutTbl.dbf").c_str(), 1, 1), 0);
  EXPECT_FALSE(std::filesystem::exists(path("POutTbl.dbf")));
  EXPECT_EQ(WriteProtoInstanceTable(1, 0, path("Demo.dns").c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(path("Demo.dns")));
  // No catalogue: an empty POutTbl.
  catmem_catalogue = nullptr;
  EXPECT_EQ(WritePOutTbl(path("POutTbl.dbf").c_str(), 1, 1), 1);
  EXPECT_TRUE(read_dbf(path("POutTbl.dbf")).empty());
  EXPECT_TRUE(std::filesystem::exists(path("POutTbl.dbf")));
}

// The production export over the same scene, its slots filled as the module
// fills them at start-up: the units table comes from the report installed
// beside the program (a row for each object carrying ObjType), and the set
// holds both prototype tables.
TEST_F(ProtoTablesTest, TheProductionExportWritesTheUnitsAndPrototypeTables) {
  write_std_tables();
  scene();
  static std::string root;
  root = path("");
  catalogue_seams.module_path = [] { return root.c_str(); };
  const FURN_MODEL_SEAMS kept = furn_model_seams;
  furn_model_seams_install();
  furn_model_seams.exports.write_project_scene = nullptr;  // the scene file needs the whole program
  mac_attr_builtins_install();
  plat::set_program_folder(ordel_test::build_path(ORDEL_PROGRAM_DIR_FOR_TESTS));
  const int exported = ArtExport();
  plat::set_program_folder("");
  furn_model_seams = kept;
  catalogue_seams.module_path = nullptr;
  ASSERT_EQ(exported, 3);
  EXPECT_EQ(column(read_dbf(path("CUSTOM.dst")), "ObjType"), std::vector<std::string>(6, n(0)));
  // The tables as their writers give them alone.
  ASSERT_EQ(WritePOutTbl(path("alone.dbf").c_str(), 1, 1), 1);
  ASSERT_EQ(WriteProtoInstanceTable(1, 0, path("alone.dns").c_str()), 1);
  EXPECT_EQ(column(read_dbf(path("POutTbl.dbf")), "ParValue"), column(read_dbf(path("alone.dbf")), "ParValue"));
  EXPECT_EQ(read_dbf(path("CUSTOM.dns")).size(), 16u);
  EXPECT_EQ(column(read_dbf(path("CUSTOM.dns")), "ParID"), column(read_dbf(path("alone.dns")), "ParID"));
}

}  // namespace

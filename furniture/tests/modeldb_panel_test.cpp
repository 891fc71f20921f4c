// Panel records of the model database: the rows of a panel built from its
// description (contour with its works, slots, cut-outs, decorations, butts,
// fixing lines) and of an older panel told by its attributes, the holes an
// element carries, and the row writers' own cases. Files read back through
// the SQLite C API.
#include "furniture/model/modeldb_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "furniture/elements/elem_attr.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/model/modeldb_params.h"
#include "furniture/model/modeldb_write.h"
#include "furniture/model/prod_tables.h"
#include "furniture/model/seams.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/tests/dbf_read.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "furniture/tests/modeldb_fixture.h"
#include "geom/model/o_attr.h"
#include "geom/solid/cntr.h"
#include "geom/surface/outline_steps.h"
#include "macro/scratch/scratch.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/panel/pnl_query.h"

namespace {

class ModelDbPanelTest : public furn_test::ModelDbElements<furn_test::ElemTest> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    ElemTest::SetUp();
    if (HasFatalFailure()) return;
    const SHAPE_KIND_ROW slot{602, &ShapeQuad602, nullptr, nullptr};
    pnl_generators_register(&slot, 1);
    library_ = std::make_unique<furn_test::ModelDbLibrary>();
    ASSERT_TRUE(library_->ready());
    ModelDbResetAttrList();
    kept_seams_ = furn_model_seams;
    path_ = folder_.str() + "m.mdb";
    furn_test::define_older_panel_attributes();
  }
  void TearDown() override {
    furn_model_seams = kept_seams_;
    ModelDbResetAttrList();
    scratch_free_all();
    library_.reset();
    ElemTest::TearDown();
  }
  std::vector<std::string> rows(const std::string& sql) const { return furn_test::modeldb_rows(path_, sql); }
  // A w by h rectangle of thickness 16 in the description's working record.
  static void rectangle(PanelDesc* d, double w, double h) {
    PanelDescInit(d);
    PanelDescSetThickness(d, 16);
    CONTOUR outline{};
    OutlineSteps o(geo_tolerance, 0, 0);
    o.polygon({{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}});
    ASSERT_NE(o.take(&outline), nullptr);
    ASSERT_GT(pnl_base_set_from_params(&d->section, 1, 0, &outline), 0);
    cnt_free_points(&outline);
    d->set_size(w, h);
    d->outline_kind = PANEL_RECT;
  }
  // A packed text list of the tokens.
  static std::string packed(std::initializer_list<const char*> tokens, bool end = true) {
    std::string v("\x01", 1);
    for (const char* t : tokens) v += std::string(t) + '\0';
    if (end) v += '\x01';
    return v;
  }

  std::unique_ptr<furn_test::ModelDbLibrary> library_;
  ordel_test::TempFolder folder_{"furn_modeldb_panel"};
  std::string path_;
  FURN_MODEL_SEAMS kept_seams_;
};

// A panel of the older kind: turned by "PanDir" 2, "Posit" 14 written as 13,
// the butts of "FRZTRC" (no butt on side 2), the lines of "Fix", the slot of
// "CNPropil" and the "FurnPath" contour whose members number their segments.
TEST_F(ModelDbPanelTest, AttributePanelWritesItsSubRows) {
  ENT_HEADER* cabinet = element(nullptr, "100000");
  ENT_HEADER* panel = element(cabinet, "010100");
  CNTR* piece = box_piece(1, 0, {600, 400, 16});
  ENT_HEADER* sheet = add(panel, body({piece}));
  cntr_free(&piece);
  elem_attr_set_text(sheet, "FurnType", "010000");
  elem_attr_set_number(panel, "CurvePath", 0);
  elem_attr_set_number(panel, "PanDir", 2);
  elem_attr_set_number(panel, "Posit", 14);
  elem_attr_set_text(panel, "FRZTRC", "1,2,10,5,0,0,0,0,0,0,0,0,0,0,2,3,20,45,0,0,0,3,1,4,6,0,0,0");
  elem_attr_set_number(panel, "Facer_B", 600);
  elem_attr_set_number(panel, "Facer_D", 600);
  elem_attr_set_number(panel, "Facer_E", 400);
  const std::string fix = packed({"a", "b", "c", "12,1,1", "a", "b", "c", "0,2,1", "a", "b", "c", "7,2,1"});
  ASSERT_TRUE(obj_set_attr(blk_find_by_name("Fix"), panel, fix.c_str()));
  elem_attr_set_text(panel, "CNPropil", "1,1,0,10,4,8,50,0");
  ENT_HEADER* path = add(panel, composite(OT_PATH));
  elem_attr_set_number(path, "FurnPath", 1);
  const D_POINT corners[5] = {{0, 0, 0}, {600, 0, 0}, {600, 400, 0}, {0, 400, 0}, {0, 0, 0}};
  for (int i = 0; i < 4; ++i) elem_attr_set_number(add(path, line(corners[i], corners[i + 1])), "PathSide", 4 - i);

  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(rows("SELECT UnitPos, Length, Width, PlaneLength, PlaneWidth, Dir, Thickness, MajorPlace, CurvePath, "
                 "FormType, IsParametric, FigurPiece FROM TPanels"),
            std::vector<std::string>{"2|400.0|600.0|400.0|600.0|90.0|16.0|13|0|0|-1|~"});
  EXPECT_EQ(rows("SELECT ButtPos, UnitPos, FormID, WorkID, BegX, Length, Map, IsParametric FROM TButts ORDER BY ButtPos"),
            (std::vector<std::string>{"1|2|1|-1|0.0|600.0|0|-1", "2|2|2|-3|0.0|600.0|0|-1", "3|2|3|-4|0.0|400.0|0|-1"}));
  EXPECT_EQ(rows("SELECT Hold1, ParamName, NumValue FROM TParams WHERE HoldTable = 'TButts' ORDER BY ParamID"),
            (std::vector<std::string>{"1|Coeff|2.0", "1|W|10.0", "1|H|5.0", "2|Coeff|3.0", "2|D|20.0", "2|Angle|45.0",
                                      "3|Coeff|1.0", "3|rT|4.0", "3|rB|6.0"}));
  EXPECT_EQ(rows("SELECT UnitPos, FixPos, ElemPos, TypeID, BegX, Length, FixMask, PathID, SegmentID FROM TFixes "
                 "ORDER BY FixPos"),
            (std::vector<std::string>{"0|1|2|12|0.0|0.0|0|1|1", "0|2|2|7|0.0|0.0|2|1|3"}));
  EXPECT_EQ(rows("SELECT SlotPos, PanelPos, Plane, BegX, BegY, Width, Depth FROM TSlots"),
            std::vector<std::string>{"1|2|-1|50.0|16.0|4.0|8.0"});
  EXPECT_EQ(rows("SELECT PathID, PanelPos, IsParametric, IsTCuts, Length, Square FROM TPaths"),
            std::vector<std::string>{"1|2|-1|0|2000|240000"});
  const std::vector<std::string> segments =
      rows("SELECT Hold2, Hold3, ParamName, NumValue FROM TParams WHERE HoldTable = 'TPaths' ORDER BY ParamID");
  ASSERT_EQ(segments.size(), 16u);
  EXPECT_EQ(segments[0], "1|4|X1|0.0");
  EXPECT_EQ(segments[15], "1|1|Y2|0.0");
  EXPECT_EQ(rows("SELECT UnitPos, ParamName, NumValue FROM TParams WHERE HoldTable = 'TSlots'"),
            std::vector<std::string>{"2|SlotType|1.0"});
}

// What an older panel lacks or holds malformed makes its read fail; its rows
// are written all the same and the write gives 0. Without "CurvePath" the
// panel is flat and the write succeeds.
TEST_F(ModelDbPanelTest, AttributePanelFailuresStillWriteTheRows) {
  struct Case {
    const char* what;
    bool curve, fix;
    const char* frztrc;
    const char* propil;
    int result;
  } const cases[] = {
      {"no CurvePath", false, true, nullptr, nullptr, 1},
      {"no Fix", true, false, nullptr, nullptr, 0},
      {"FRZTRC of 27 items", true, true, "1,2,3,4,5,6,7,1,2,3,4,5,6,7,1,2,3,4,5,6,7,1,2,3,4,5,6", nullptr, 0},
      {"CNPropil short", true, true, nullptr, "2,1,0,10,4,8,50,0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    obj_destroy_list(&scene_state.scene_objects);
    std::filesystem::remove(path_);
    ENT_HEADER* panel = element(nullptr, "010100");
    if (c.curve) elem_attr_set_number(panel, "CurvePath", 1);
    if (c.fix) {
      ASSERT_TRUE(obj_set_attr(blk_find_by_name("Fix"), panel, packed({}).c_str()));
    }
    if (c.frztrc) elem_attr_set_text(panel, "FRZTRC", c.frztrc);
    if (c.propil) elem_attr_set_text(panel, "CNPropil", c.propil);
    EXPECT_EQ(ModelDbWrite(path_.c_str(), 0), c.result);
    EXPECT_EQ(rows("SELECT UnitPos, CurvePath, FormType FROM TPanels"),
              std::vector<std::string>{c.curve ? "1|-1|2" : "1|0|0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM TButts"), std::vector<std::string>{"0"});
  }
}

// The packed "Fix" value: the three groups of the example, a list of two
// items ending the reading well, a group cut short or a value without its
// end marker failing with the lines read so far kept.
TEST_F(ModelDbPanelTest, FixValueGroupsGiveLines) {
  struct Case {
    std::string value;
    int result;
    std::vector<std::string> lines;  // TypeID, FixMask, SegmentID, FixPos
  } const cases[] = {
      {packed({"a", "b", "c", "12,1,1", "a", "b", "c", "0,2,1", "a", "b", "c", "7,2,1"}), 1, {"12 0 1 1", "7 2 3 2"}},
      {packed({"a", "b", "c", "5,4,1", "a", "b", "c", "6,3"}), 1, {"5 0 1 1"}},
      {packed({"a", "b", "c", "5,9,1", "a", "b"}), 0, {"5 0 1 1"}},
      {packed({"a", "b", "c", "5,0,1", "a", "b", "c", "9,2,1"}, false), 0, {"5 0 1 1", "9 2 2 2"}},
      {packed({"a", "b", "c", "5,2,1", "a", "b", "c", "1,1,1", "a", "b", "c", "2,1,1", "a", "b", "c", "3,1,1", "a",
               "b", "c", "4,1,1"}),
       1,
       {"5 2 1 1", "1 0 2 2", "2 0 3 3", "3 0 4 4"}},
      {std::string("\x02", 1), 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.size());
    std::vector<FIX_ROW> out;
    EXPECT_EQ(FixAttrParse(c.value.data(), c.value.size(), &out), c.result);
    std::vector<std::string> got;
    for (const FIX_ROW& r : out)
      got.push_back(std::to_string(r.TypeID) + " " + std::to_string(r.FixMask) + " " + std::to_string(r.SegmentID) +
                    " " + std::to_string(r.FixPos));
    EXPECT_EQ(got, c.lines);
    for (const FIX_ROW& r : out) EXPECT_EQ(r.PathID, 1);
  }
}

// A panel built from its description, in a cabinet with two fittings after
// it: one contour with the butt's work bound to its side, the slot numbered
// after its operation's place and its cut-out contour after the panel's own,
// the decoration priced once, and three fixing lines on the fittings A, B and
// none.
TEST_F(ModelDbPanelTest, DescriptionPanelWritesItsSubRows) {
  PanelDesc d;
  rectangle(&d, 700, 450);
  d.material = 77;
  d.slots = {PanelSlot{0, 1, 1, 15, 4, 8, 25, 0, 0, 3}};
  const std::int32_t base = d.section.base_item;
  d.butts = {PanelButt{0, base, 2, 1, {2, 1, 1}, {}, 5}};
  d.marks = {PanelMark{11, 11, 2, -2, {}, 1}};
  for (int side : {1, 2, 3}) PanelDescAddFixing(&d, base, side, 20 + side, FIXING_OTHER_FACE, 50, 300);
  ENT_HEADER* cabinet = element(nullptr, "100000");
  ENT_HEADER* g = PanelDescMakeObject(&d, nullptr);
  ASSERT_NE(g, nullptr);
  add(cabinet, g);
  elem_attr_set_text(g, "FurnType", "010100");
  element(cabinet, "800400");
  element(cabinet, "800400");
  furn_model_seams.prices.num_param = [](int, const char* name, double* v) {
    return std::string(name) == "Price" ? (*v = 1.5, 1) : 0;
  };

  ASSERT_EQ(ModelDbWrite(path_.c_str(), 1), 1);
  EXPECT_EQ(rows("SELECT UnitPos, Length, Width, PlaneLength, PlaneWidth, Dir, Thickness, CurvePath, FormType, "
                 "IsParametric FROM TPanels"),
            std::vector<std::string>{"2|700.0|450.0|700.0|450.0|0.0|16.0|-1|0|-1"});
  EXPECT_EQ(rows("SELECT PathID, IsTCuts FROM TPaths ORDER BY PathID"), (std::vector<std::string>{"1|0", "2|-1"}));
  EXPECT_EQ(rows("SELECT Length, Square FROM TPaths WHERE PathID = 1"), std::vector<std::string>{"2300|315000"});
  // The butt's work is bound to its side: a kind-0 row before the side's line.
  EXPECT_EQ(rows("SELECT Hold3, NumValue = (SELECT WorkID FROM TButts) FROM TParams WHERE HoldTable = 'TPaths' AND "
                 "Hold1 = 1 AND Hold2 = 0"),
            std::vector<std::string>{"2|1"});
  EXPECT_EQ(rows("SELECT ButtPos, FormID, Map, IsParametric, Length, WorkID > 0 FROM TButts"),
            std::vector<std::string>{"1|1|5|-1|450.0|1"});
  // The slot of the first operation is numbered 2; its length is the diagonal.
  EXPECT_EQ(rows("SELECT SlotPos, Plane, Width, Depth, Map, BegX, BegY FROM TSlots"),
            std::vector<std::string>{"2|-1|4.0|8.0|3|25.0|17.0"});
  EXPECT_EQ(rows("SELECT ParamName, Hold1, NumValue FROM TParams WHERE HoldTable = 'TSlots'"),
            std::vector<std::string>{"SlotType|2|1.0"});
  EXPECT_EQ(rows("SELECT CutPos, PathPos, Depth, ExtrZ, flCut, Map FROM TCuts"),
            std::vector<std::string>{"1|2|8.0|-1.0|1|0"});
  EXPECT_EQ(rows("SELECT DecoratePos, Map, \"Order\", TypeID, MaterialID, IsParametric FROM TDecorates"),
            std::vector<std::string>{"1|2|-2|11|11|0"});
  EXPECT_EQ(rows("SELECT PriceID FROM TPrice ORDER BY PriceID"), (std::vector<std::string>{"11", "77"}));
  EXPECT_EQ(rows("SELECT UnitPos, FixPos, ElemPos, TypeID, BegX, Length, FixMask, PathID FROM TFixes ORDER BY FixPos"),
            (std::vector<std::string>{"3|1|2|21|50.0|300.0|2|1", "4|2|2|22|50.0|300.0|2|1",
                                      "0|3|2|23|50.0|300.0|2|1"}));
  EXPECT_EQ(rows("SELECT COUNT(DISTINCT SegmentID) FROM TFixes"), std::vector<std::string>{"3"});
  EXPECT_EQ(rows("SELECT ParamName FROM TParams WHERE HoldTable = 'TPanels'"),
            std::vector<std::string>{"ProfileTypeEnum"});
}

// As the module installs its slots: the units table gives a panel's last
// facing of side A (face 5) and of side F (any other face).
TEST_F(ModelDbPanelTest, PanelFacingsReachTheUnitsTable) {
  furn_model_seams_install();
  PanelDesc d;
  rectangle(&d, 700, 450);
  d.marks = {PanelMark{31, 41, 5, 1, {}, 1}, PanelMark{32, 42, 5, 2, {}, 1}, PanelMark{33, 43, 6, 3, {}, 1}};
  ENT_HEADER* g = PanelDescMakeObject(&d, nullptr);
  ASSERT_NE(g, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, g);
  elem_attr_set_text(g, "FurnType", "010100");
  ASSERT_EQ(WriteUnitOutTable((folder_.str() + "BOutTbl.dbf").c_str(), 1), 1);
  const std::vector<furn_test::DbfRow> units = furn_test::read_dbf(folder_.str() + "BOutTbl.dbf");
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].at("OTIDA"), std::to_string(32.0));
  EXPECT_EQ(units[0].at("OCIDA"), std::to_string(42.0));
  EXPECT_EQ(units[0].at("OTIDF"), std::to_string(33.0));
  EXPECT_EQ(units[0].at("OCIDF"), std::to_string(43.0));
}

// As the module installs its slots: the panels' treatments are the scene's
// works, an allowance and a band with its section; of several, only those in
// use.
TEST_F(ModelDbPanelTest, TheTreatmentsAreTheWorks) {
  furn_model_seams_install();
  const double allowance = 2.5, wh[2] = {16, 2}, coeff = 0.5;
  const std::int32_t same = 17;
  std::uint8_t record[28] = {};
  std::memcpy(record, &coeff, 8);
  std::memcpy(record + 16, &same, 4);
  std::memcpy(record + 20, &same, 4);
  const std::int32_t a = pnl_treatment_define_params("Allowance", 3, 0, 0, nullptr, 8, &allowance);
  const std::int32_t b = pnl_treatment_define_params("Band", 2, 1000, sizeof wh, wh, sizeof record, record);
  const std::int32_t unused = pnl_treatment_define_params("Unused", 3, 0, 0, nullptr, 8, &allowance);
  ASSERT_TRUE(a > 0 && b > 0 && unused > 0);
  ASSERT_GT(pnl_treatment_addref(a), 0);
  ASSERT_GT(pnl_treatment_addref(b), 0);
  element(nullptr, "200000");
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  const std::string sa = std::to_string(a), sb = std::to_string(b);
  EXPECT_EQ(rows("SELECT WorkPos, Name, Type, IsParametric FROM TWorks ORDER BY WorkPos"),
            (std::vector<std::string>{sa + "|Allowance|3|-1", sb + "|Band|2|-1"}));
  EXPECT_EQ(rows("SELECT Hold1, ParamName, NumValue FROM TParams WHERE HoldTable = 'TWorks' AND ParamName IN "
                 "('Allowance', 'coeffH', 'id1', 'id2', 'PanPolyType', 'Param 1: Height') ORDER BY Hold1, ParamName"),
            (std::vector<std::string>{sa + "|Allowance|2.5", sa + "|PanPolyType|0.0", sb + "|PanPolyType|1000.0",
                                      sb + "|Param 1: Height|16.0", sb + "|coeffH|0.5", sb + "|id1|17.0",
                                      sb + "|id2|0.0"}));
}

// A cut-out's row: the section number from bits 4..11 of its flags and its
// contour numbered after the panel's two loops.
TEST_F(ModelDbPanelTest, CutOutRowNumbersItsContourAfterThePanels) {
  PanelDesc d;
  rectangle(&d, 700, 450);
  d.slots = {PanelSlot{0, 0, 1, 15, 4, 8, 25, 300, 0, 1}};
  ENT_HEADER* g = keep(PanelDescMakeObject(&d, nullptr));
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(pnl_op_count(&d.section), 1);
  PNL_OP op = *pnl_op_at(&d.section, 0);
  op.place.flags = 0x1234;
  std::vector<PARAM_ROW> shared;
  CUT_ROW row;
  row.contour.params = &shared;
  ASSERT_TRUE(CutRowFromDesc(&row, &d.section, op, 1, 2));
  EXPECT_EQ(row.Map, 35);
  EXPECT_EQ(row.flCut, 0x1234);
  EXPECT_EQ(row.contour.PathID, 3);
  EXPECT_EQ(row.contour.IsTCuts, 1);
  MODEL_DB db;
  ASSERT_TRUE(db.Open(path_.c_str(), 0));
  EXPECT_TRUE(CutRowWrite(row, &db, 9));
  db.Close();
  EXPECT_EQ(rows("SELECT CutPos, UnitPos, PathPos, Map FROM TCuts"), std::vector<std::string>{"1|9|3|35"});
  EXPECT_EQ(rows("SELECT PathID, PanelPos, IsTCuts, Length FROM TPaths"), std::vector<std::string>{"3|9|-1|608"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM TParams WHERE Hold1 = 3 AND HoldTable = 'TPaths'"),
            std::vector<std::string>{"16"});
}

// Butts: a form without parameters, and a parameter of another butt left to
// that butt; decorations of one type and material priced once.
TEST_F(ModelDbPanelTest, ButtAndDecorationRows) {
  MODEL_DB db;
  ASSERT_TRUE(db.Open(path_.c_str(), 1));
  BUTT_ROW four;
  ASSERT_TRUE(ButtRowFromDesc(&four, PanelButt{7, 1, 0, 4, {1, 2, 3}, {}, 9}, 1, 0, 250));
  EXPECT_TRUE(four.params.empty());
  BUTT_ROW two;
  ASSERT_TRUE(ButtRowFromDesc(&two, PanelButt{8, 1, 0, 2, {1.5, 3, 30}, {}, 0}, 2, 10, 100));
  PARAM_ROW stray;
  ParamRowSet(&stray, "TButts", 5, 0, 0, "W", 0, 1, "");
  ButtRowAddParam(&two, stray);
  ParamRowSet(&stray, "TPanels", 2, 0, 0, "W", 0, 1, "");
  ButtRowAddParam(&two, stray);
  EXPECT_TRUE(ButtRowWrite(four, &db, 3));
  EXPECT_TRUE(ButtRowWrite(two, &db, 3));
  DECOR_ROW decor;
  ASSERT_TRUE(DecorRowFromDesc(&decor, PanelMark{40, 40, 1, 3, {}, 1}, 1));
  EXPECT_TRUE(DecorRowWrite(decor, &db, 3));
  db.Close();
  EXPECT_EQ(rows("SELECT ButtPos, FormID, WorkID, BegX, Length, Map, IsParametric FROM TButts ORDER BY ButtPos"),
            (std::vector<std::string>{"1|4|7|0.0|250.0|9|0", "2|2|8|10.0|100.0|0|-1"}));
  EXPECT_EQ(rows("SELECT UnitPos, Hold1, ParamName, NumValue FROM TParams ORDER BY ParamID"),
            (std::vector<std::string>{"3|2|Coeff|1.5", "3|2|D|3.0", "3|2|Angle|30.0"}));
  EXPECT_EQ(rows("SELECT PriceID FROM TPrice"), std::vector<std::string>{"40"});
}

// Holes inside a panel's geometry: a hole of type 3 takes h2 and d2 of its
// set and the unit position of the fitting holding it; one of type 1 and one
// outside the panel are not the panel's.
TEST_F(ModelDbPanelTest, HolesInThePanelGeometry) {
  ENT_HEADER* cabinet = element(nullptr, "100000");
  PanelDesc d;
  rectangle(&d, 700, 450);
  ENT_HEADER* panel = PanelDescMakeObject(&d, nullptr);
  ASSERT_NE(panel, nullptr);
  add(cabinet, panel);
  elem_attr_set_text(panel, "FurnType", "010100");
  ENT_HEADER* fitting = element(cabinet, "800400");
  struct Hole {
    int type;
    double x;
  } const holes[] = {{3, 100}, {1, 200}, {3, 5000}};
  for (const Hole& h : holes) {
    ENT_HEADER* hole = element(fitting, "800600");
    elem_attr_set_number(hole, "HoleType", h.type);
    CNTR* piece = box_piece(1, h.x, {5, 5, 12});
    add(hole, body({piece}));
    cntr_free(&piece);
    const std::int32_t set = scratch_init();
    ASSERT_GT(set, 0);
    ASSERT_TRUE(scratch_set_variable(set, "800600", "h2", SCRATCH_NUMBER, 12, nullptr, nullptr));
    ASSERT_TRUE(scratch_set_variable(set, "800600", "d2", SCRATCH_NUMBER, 5, nullptr, nullptr));
    ASSERT_TRUE(scratch_save_object_attr(set, "ProtoParams", hole));
    scratch_delete_set(set);
  }
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(rows("SELECT UnitPos, HolePos, Diameter, Depth, MatrA11, MatrA12, MatrA13, MatrA14, MatrA21, MatrA22, "
                 "MatrA23, MatrA24, MatrA31, MatrA32, MatrA33, MatrA34, HolderPos FROM THoles"),
            std::vector<std::string>{"2|1|5.0|12.0|1.0|0.0|0.0|0.0|0.0|1.0|0.0|0.0|0.0|0.0|1.0|0.0|3"});
  // The holes' own sets give their TElems parameters.
  EXPECT_EQ(rows("SELECT UnitPos, ParamName, NumValue FROM TParams WHERE HoldTable = 'TElems' ORDER BY ParamID LIMIT 2"),
            (std::vector<std::string>{"4|h2|12.0", "4|d2|5.0"}));
  // A hole of type 1 reads no sizes.
  HOLE_ROW row;
  ENT_HEADER* second = ent_data_as<COMPOSITE_DATA>(fitting)->members.first->links[0].next;
  elem_attr_set_number(second, "HoleType", 1);
  HoleRowInit(&row, second, panel);
  ASSERT_TRUE(HoleRowRead(&row, second));
  EXPECT_EQ(row.Diameter, 0);
  EXPECT_EQ(row.Depth, 0);
  EXPECT_FALSE(HoleRowRead(&row, fitting));  // no hole
}

// An element's "ProtoParams" set: the variables of the group its FurnType
// names become "TElems" parameters, numbers and texts; other groups do not.
TEST_F(ModelDbPanelTest, PrototypeParametersOfTheElementsGroup) {
  ENT_HEADER* e = element(nullptr, "200000");
  const std::int32_t set = scratch_init();
  ASSERT_GT(set, 0);
  ASSERT_TRUE(scratch_set_variable(set, "200000", "W", SCRATCH_NUMBER, 12.34567, nullptr, nullptr));
  ASSERT_TRUE(scratch_set_variable(set, "200000", "Kind", SCRATCH_TEXT, 0, "Door", nullptr));
  ASSERT_TRUE(scratch_set_variable(set, "300000", "H", SCRATCH_NUMBER, 7, nullptr, nullptr));
  ASSERT_TRUE(scratch_save_object_attr(set, "ProtoParams", e));
  scratch_delete_set(set);
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(rows("SELECT UnitPos, Hold1, Hold2, Hold3, ParamName, ParamType, NumValue, StrValue FROM TParams "
                 "WHERE HoldTable = 'TElems' ORDER BY ParamID"),
            (std::vector<std::string>{"1|0|0|0|W|0|12.346|~", "1|0|0|0|Kind|1|0.0|Door"}));
  // The set opened for reading is gone again.
  const std::vector<SCRATCH_SET>* store = scratch_store_get();
  EXPECT_TRUE(!store || store->empty());
}

// The shape kinds of a description: FormType, the bend's parameters and
// BendAxis 1 only for the axis code 1; a plain rectangle is curved only with
// an inset or a cut.
TEST_F(ModelDbPanelTest, DescriptionShapeGivesFormAndParameters) {
  struct Case {
    std::int32_t shape, axis;
    double inset;
    std::int32_t form, parametric, curve;
    std::vector<std::string> params;
  } const cases[] = {
      {PANEL_RECT, 0, 0, 0, 1, 0, {"ProfileTypeEnum"}},
      {PANEL_RECT, 0, 2, 0, 1, 1, {"ProfileTypeEnum"}},
      {PANEL_FREE, 0, 0, 0, 0, 1, {"ProfileTypeEnum"}},
      {PANEL_BENT_ARC, 1, 0, 1, 1, 1, {"ArcChord.Chord=800", "ArcChord.Caving=100", "BendAxis=1", "ProfileTypeEnum"}},
      {PANEL_BENT_ARC, 0, 0, 1, 1, 1, {"ArcChord.Chord=800", "ArcChord.Caving=100", "BendAxis=2", "ProfileTypeEnum"}},
      {PANEL_BENT_RUNS, 1, 0, 2, 1, 1,
       {"LinesArc.A=", "LinesArc.L1=200", "LinesArc.L2=300", "LinesArc.R=", "LinesArc.Sym=1", "BendAxis=1",
        "ProfileTypeEnum"}},
      {9, 0, 0, 99, 1, 1, {"ProfileTypeEnum"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    PanelDesc d;
    PanelDescInit(&d);
    d.shape = c.shape;
    d.bent = PanelBent{c.shape, c.axis, 800, 100, 200, 300, 1};
    panel_outline_put(&d, 256 + 8, c.inset);
    PANEL_RECORD r;
    ASSERT_TRUE(PanelDescParamsAdd(&r, &d));
    EXPECT_EQ(r.FormType, c.form);
    EXPECT_EQ(r.IsParametric, c.parametric);
    EXPECT_EQ(r.CurvePath, c.curve);
    std::vector<std::string> got;
    for (const PARAM_ROW& p : r.params) {
      EXPECT_EQ(p.HoldTable, "TPanels");
      char v[32];
      std::snprintf(v, sizeof v, "%g", p.NumValue);
      const std::string name = p.ParamName;
      got.push_back(name == "ProfileTypeEnum" ? name
                    : name == "LinesArc.A" || name == "LinesArc.R" ? name + "="
                                                                     : name + "=" + v);
    }
    EXPECT_EQ(got, c.params);
  }
}

}  // namespace

namespace {

// Where an edge code lies: the loop and the segment within it, both from 1,
// over an outline with a hole; a code that no piece carries is not found.
TEST(ModelDbFixes, EdgeCodeLocatesLoopAndSegment) {
  OutlineSteps o(geo_tolerance, 0, 1);
  auto loop = [&](std::initializer_list<D_POINT> corners, std::uint32_t first_code) {
    o.move(corners.begin()->x, corners.begin()->y);
    std::uint32_t code = first_code;
    for (auto c = corners.begin() + 1; c != corners.end(); ++c) {
      o.link = code;
      code += 1000;
      o.line(c->x, c->y);
    }
    o.link = code;
    o.line(corners.begin()->x, corners.begin()->y);
    o.close();
  };
  loop({{0, 0, 0}, {700, 0, 0}, {700, 450, 0}, {0, 450, 0}}, 1001);
  loop({{100, 100, 0}, {100, 200, 0}, {200, 200, 0}, {200, 100, 0}}, 1007);
  CONTOUR c{};
  ASSERT_NE(o.take_closed(&c), nullptr);
  ASSERT_EQ(c.contour_count, 2);
  struct Case {
    std::int32_t code;
    bool found;
    std::int32_t path, segment;
  } const cases[] = {{1001, true, 1, 1}, {3001, true, 1, 3}, {4001, true, 1, 4}, {2007, true, 2, 2},
                     {5001, false, 0, 0}, {1002, false, 0, 0}};
  for (const Case& k : cases) {
    std::int32_t path = 0, segment = 0;
    EXPECT_EQ(FixLocateSegment(&c, k.code, &path, &segment), k.found) << k.code;
    EXPECT_EQ(path, k.path) << k.code;
    EXPECT_EQ(segment, k.segment) << k.code;
  }
  cnt_free_points(&c);
}

}  // namespace

// The model database writer over scenes of furniture elements, the file read
// back through the SQLite C API.
#include "furniture/model/modeldb.h"
#include "furniture/model/modeldb_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "furniture/elements/elem_attr.h"
#include "furniture/elements/seams.h"
#include "furniture/model/item_param_read.h"
#include "furniture/model/modeldb_params.h"
#include "furniture/model/modeldb_paths.h"
#include "furniture/model/seams.h"
#include "furniture/tests/cut_fixture.h"
#include "furniture/tests/modeldb_fixture.h"
#include "geom/model/o_attr.h"
#include "geom/solid/cntr.h"
#include "scene/attr/attr_defs.h"

namespace {

class ModelDbWriteTest : public furn_test::ModelDbScene {
 protected:
  static double number(const ENT_HEADER* e, const char* name) {
    double v = -1;
    return elem_attr_get_number(e, name, &v) ? v : -1;
  }
};

// A cabinet of three panels: the numbers the rows carry, one TElems row each
// (and a TPanels row) and the furniture object's TObjects row.
TEST_F(ModelDbWriteTest, CabinetOfThreePanelsIsNumberedAndWritten) {
  ENT_HEADER* plain = composite(OT_GROUP);  // plain geometry before the cabinet counts in DetailPos
  lst_append_in_slot(0, &scene_state.scene_objects, plain);
  ENT_HEADER* cabinet = element(nullptr, "100000");
  elem_attr_set_text(cabinet, "UnitName", "Cabinet");
  elem_attr_set_text(cabinet, "Article", "A-1");
  furn_test::define_older_panel_attributes();
  ENT_HEADER* panels[3];
  for (int i = 0; i < 3; ++i) {
    panels[i] = element(cabinet, "010100");
    furn_test::make_older_panel(panels[i]);
    elem_attr_set_text(panels[i], "ElemName", ("Side" + std::to_string(i + 1)).c_str());
  }
  elem_attr_set_number(panels[1], "CommonPos", 42);
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(rows("SELECT UnitPos, ParentPos, TopParentPos, DetailPos, CommonPos, LevelPos, FurnType, Name "
                 "FROM TElems ORDER BY UnitPos"),
            (std::vector<std::string>{"1|0|0|2|-1|1|100000|Cabinet", "2|1|1|1|-1|2|010100|Side1",
                                      "3|1|1|2|42|2|010100|Side2", "4|1|1|3|-1|2|010100|Side3"}));
  EXPECT_EQ(rows("SELECT UnitPos, PlaceType, Article, ExArticle, IsStandart, Cataloque, Library FROM TObjects"),
            std::vector<std::string>{"1|-1|A-1|~|-1|0|0"});
  EXPECT_EQ(number(panels[2], "UnitPos"), 4);
  EXPECT_EQ(rows("SELECT UnitPos FROM TPanels ORDER BY UnitPos"), (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_EQ(count("TVersion"), "1");
  EXPECT_EQ(count("TPrice"), "0");
}

// Renumerate(1) takes the old numbers away and gives none; LevelPos and CommonPos stay.
TEST_F(ModelDbWriteTest, RenumberWithFlagOnlyClearsTheNumbers) {
  ENT_HEADER* cabinet = element(nullptr, "100000");
  ENT_HEADER* panel = element(cabinet, "010100");
  elem_attr_set_number(panel, "CommonPos", 5);
  ASSERT_EQ(ModelDbRenumber(0), 1);
  EXPECT_EQ(number(panel, "UnitPos"), 2);
  ASSERT_EQ(ModelDbRenumber(1), 1);
  for (const char* name : {"UnitPos", "ParentPos", "TopParentPos", "DetailPos"}) {
    EXPECT_FALSE(elem_attr_present(panel, name)) << name;
    EXPECT_FALSE(elem_attr_present(cabinet, name)) << name;
  }
  EXPECT_EQ(number(panel, "LevelPos"), 2);
  EXPECT_EQ(number(panel, "CommonPos"), 5);
  // The element numbering, when there is one, is asked instead.
  furn_model_seams.scene.renumber = [](int flag) { return flag == 7 ? 1 : 0; };
  EXPECT_EQ(ModelDbRenumber(7), 1);
  EXPECT_EQ(ModelDbRenumber(0), 0);
}

// The name falls back to "NoName", Data is NULL without PrimM and holds its
// lines with it; every attribute is exported without a list, and an
// attribute of several lines ends with CR LF.
TEST_F(ModelDbWriteTest, ElementRowsNameDataAndAttributes) {
  element(nullptr, "200000");
  ENT_HEADER* b = element(nullptr, "200000");
  elem_attr_set_text(b, "UnitName", "");
  elem_attr_set_text(b, "ElemName", "Shelf");
  const char prim[] = "\x01" "first\0second\0\x01";
  ASSERT_TRUE(obj_set_attr(blk_find_by_name("PrimM"), b, prim));
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(rows("SELECT UnitPos, Name, Data, FurnKind, PriceID FROM TElems ORDER BY UnitPos"),
            (std::vector<std::string>{"1|NoName|~|-1|-1", "2|Shelf|first\r\nsecond|-1|-1"}));
  EXPECT_EQ(rows("SELECT UnitPos, Name, AttrType, AttrString, quote(AttrText) FROM TAttributes "
                 "WHERE Name IN ('FurnType', 'PrimM', 'ElemName') ORDER BY UnitPos, Name"),
            (std::vector<std::string>{"1|FurnType|1|200000|NULL", "2|ElemName|1|Shelf|NULL",
                                      "2|FurnType|1|200000|NULL", "2|PrimM|3|~|'first\r\nsecond\r\n'"}));
  EXPECT_EQ(rows("SELECT AttrType, AttrReal FROM TAttributes WHERE Name = 'UnitPos' ORDER BY UnitPos"),
            (std::vector<std::string>{"2|1.0", "2|2.0"}));
}

// "AttrList.txt" beside the catalogue, in whatever letter case, picks the
// exported attributes without regard to case; an empty one exports them all.
TEST_F(ModelDbWriteTest, AttributeListChoosesTheExportedAttributes) {
  struct Case {
    const char* file;
    const char* text;
    std::vector<std::string> names;
  } const cases[] = {
      {"attrlist.TXT", "unitname\r\nFURNTYPE\r\n", {"FurnType", "UnitName"}},
      {"AttrList.txt", "", {}},
  };
  ENT_HEADER* e = element(nullptr, "200000");
  elem_attr_set_text(e, "UnitName", "U");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(folder_.path() / "m.mdb");
    for (const auto& f : std::filesystem::directory_iterator(folder_.path()))
      if (f.path().extension() == ".txt" || f.path().extension() == ".TXT") std::filesystem::remove(f.path());
    { std::ofstream(folder_.path() / c.file, std::ios::binary) << c.text; }
    ModelDbResetAttrList();
    ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
    const std::vector<std::string> names = rows("SELECT Name FROM TAttributes ORDER BY Name");
    if (c.names.empty()) EXPECT_GE(names.size(), 5u);
    else EXPECT_EQ(names, c.names);
  }
}

// A member turned a quarter about z and moved: its placement to its owner and
// its sizes in its own axes.
TEST_F(ModelDbWriteTest, TurnedMemberMatrixAndSizes) {
  ENT_HEADER* cabinet = element(nullptr, "100000");
  MAT4 m;
  mat4_identity(&m);
  mat4_rotate_axis(&m, 3, 90.0);
  const D_POINT shift{100, 200, 300};
  mat4_translate(&m, &shift);
  CNTR* piece = box_piece(1, 0, {10, 20, 30});
  ENT_HEADER* part = body({piece}, m);
  cntr_free(&piece);
  elem_attr_set_text(part, "FurnType", "040000");
  add(cabinet, part);
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(rows("SELECT MatrA11, MatrA12, MatrA13, MatrA14, MatrA21, MatrA22, MatrA23, MatrA24, MatrA31, MatrA32, "
                 "MatrA33, MatrA34, XUnit, YUnit, ZUnit FROM TElems WHERE UnitPos = 2"),
            std::vector<std::string>{"0.0|-1.0|0.0|100.0|1.0|0.0|0.0|200.0|0.0|0.0|1.0|300.0|10.0|20.0|30.0"});
}

// Plain geometry only: the version row and its parameters, no element; 1.
TEST_F(ModelDbWriteTest, PlainGeometryGivesTheVersionRowOnly) {
  ENT_HEADER* base = element(nullptr, "010000");
  add(base, composite(OT_GROUP));
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(count("TElems"), "0");
  EXPECT_EQ(rows("SELECT MajorVer, MinorVer, CurrentDateTime IS NOT NULL FROM TVersion"),
            std::vector<std::string>{"4|0|1"});
  const std::vector<std::string> params =
      rows("SELECT UnitPos, HoldTable, Hold1, ParamName, ParamType, NumValue, StrValue FROM TParams ORDER BY ParamID");
  ASSERT_EQ(params.size(), 46u);
  EXPECT_EQ(params[0], "0|TVers|0|TAccessories Major Version|0|0.0|~");
  EXPECT_EQ(params[27], "0|TVers|0|TPanels Minor Version|0|0.0|~");
  EXPECT_EQ(params[44], "0|TVers|0|SceneFileName|1|0.0|" + folder_.str() + "Kitchen.j7");
}

// An existing file, writable or read-only, is not written into; an empty
// scene writes nothing.
TEST_F(ModelDbWriteTest, ExistingFileOrEmptySceneWritesNothing) {
  EXPECT_EQ(ModelDbWrite(path_.c_str(), 0), 0);
  EXPECT_FALSE(std::filesystem::exists(path_));
  element(nullptr, "200000");
  for (const bool read_only : {false, true}) {
    { std::ofstream(path_, std::ios::binary) << "kept"; }
    if (read_only) ::chmod(path_.c_str(), 0444);
    EXPECT_EQ(ModelDbWrite(path_.c_str(), 0), 0);
    EXPECT_EQ(ordel_test::file_bytes(path_), "kept");
    ::chmod(path_.c_str(), 0644);
    std::filesystem::remove(path_);
  }
  // A folder at the path is no database and stays.
  std::filesystem::create_directory(path_);
  EXPECT_EQ(ModelDbWrite(path_.c_str(), 0), 0);
  EXPECT_TRUE(std::filesystem::is_directory(path_));
}

// A numbering that fails ends the write: rolled back and the new file gone.
TEST_F(ModelDbWriteTest, FailureThatEndsTheWriteLeavesNoFile) {
  element(nullptr, "200000");
  furn_model_seams.scene.renumber = [](int) { return 0; };
  EXPECT_EQ(ModelDbWrite(path_.c_str(), 0), 0);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// Prices: one TPrice row per material, none with the flag 0; a missing
// price is 0 and a missing N2 NULL.
TEST_F(ModelDbWriteTest, EachMaterialIsPricedOnce) {
  furn_model_seams.prices.num_param = [](int id, const char* name, double* v) {
    if (std::string(name) == "Price") return *v = 12.34567 * id, 1;
    if (std::string(name) == "N1" && id == 7) return *v = 2.5, 1;
    if (std::string(name) == "MatType") return *v = 3.9, 1;
    return 0;
  };
  furn_model_seams.prices.text_param = [](int id, const char* name, std::string* v) {
    if (std::string(name) == "MatName") return *v = "M" + std::to_string(id), 1;
    return 0;
  };
  for (int price : {7, 7, 9, -1, 0}) elem_attr_set_number(element(nullptr, "200000"), "PriceID", price);
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 1), 1);
  EXPECT_EQ(rows("SELECT PriceID, MatID, MatName, Price, N1, N2, S1 FROM TPrice ORDER BY PriceID"),
            (std::vector<std::string>{"7|3|M7|86.4197|2|~|~", "9|3|M9|111.111|~|~|~"}));
  std::filesystem::remove(path_);
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(count("TPrice"), "0");
}

// As the module installs them: the price entries are the catalogue's
// materials table rows, named parameters its fields.
TEST_F(ModelDbWriteTest, PricesComeFromTheCataloguesMaterialsTable) {
  // An empty text is written as NULL, as a missing one.
  write_table({{100, 16, "BW", "15,Board white", 3, "Board white 16", "Boards"}, {200, 2, "E2", "7,Edge two"}});
  const auto kept_item_param = furn_elem_seams.items.item_param;
  item_param_read_install();
  furn_model_seams_install();
  for (int price : {100, 200, 300}) elem_attr_set_number(element(nullptr, "200000"), "PriceID", price);
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 1), 1);
  furn_elem_seams.items.item_param = kept_item_param;
  EXPECT_EQ(rows("SELECT PriceID, MatID, MatName, MatTypeName, S1, S3 FROM TPrice ORDER BY PriceID"),
            (std::vector<std::string>{"100|3|Board white 16|Boards|BW|15,Board white", "200|0|~|~|E2|7,Edge two",
                                      "300|0|~|~|~|~"}));
}

// The works table's works: a work whose data are too short is left out and
// the next is still written; each work's parameters go to TParams.
TEST_F(ModelDbWriteTest, WorksRowsSkipAShortWorkAndGoOn) {
  element(nullptr, "200000");
  furn_model_seams.scene.works_next = [](std::int32_t after, MODEL_WORK_DATA* out) {
    *out = MODEL_WORK_DATA{};
    if (after >= 3) return 1;
    out->id = after + 1;
    out->name = "W" + std::to_string(out->id);
    out->type = 3;
    out->data.assign(out->id == 2 ? 4 : 8, 0);
    const double allowance = 1.5 * out->id;
    if (out->id != 2) std::memcpy(out->data.data(), &allowance, sizeof allowance);
    return 1;
  };
  ASSERT_EQ(ModelDbWrite(path_.c_str(), 0), 1);
  EXPECT_EQ(rows("SELECT WorkPos, Name, Type, IsParametric FROM TWorks ORDER BY WorkPos"),
            (std::vector<std::string>{"1|W1|3|-1", "3|W3|3|-1"}));
  EXPECT_EQ(rows("SELECT UnitPos, Hold1, Hold2, ParamName, NumValue FROM TParams WHERE HoldTable = 'TWorks' "
                 "ORDER BY ParamID"),
            (std::vector<std::string>{"0|1|0|Allowance|1.5", "0|1|1|PanPolyType|0.0", "0|3|0|Allowance|4.5",
                                      "0|3|1|PanPolyType|0.0"}));
}

// Contour and slot rows of one owner share its parameters; each row writes
// its own (Hold1 its number); Length and Square are whole numbers.
TEST_F(ModelDbWriteTest, PathAndSlotRowsWriteTheirOwnParameters) {
  MODEL_DB db;
  ASSERT_TRUE(db.Open(path_.c_str(), 0));
  std::vector<PARAM_ROW> shared;
  PATH_ROW a, b;
  a.params = b.params = &shared;
  a.PathID = 1;
  a.Length = 2000.5;
  a.Square = 24000.4;
  b.PathID = 2;
  b.Length = 3.5;
  for (PATH_ROW* r : {&a, &b}) {
    PARAM_ROW p;
    ParamRowSet(&p, "TPaths", r->PathID, 1, 1, "X1", 0, r->PathID * 10.0, "");
    PathRowAddParam(r, p);
  }
  EXPECT_TRUE(PathRowWrite(a, &db, 7));
  EXPECT_TRUE(PathRowWrite(b, &db, 7));
  std::vector<SLOT_ROW> slots;
  ASSERT_TRUE(SlotsFromPropilText("1,1,0,10,4,8,50,0", 16, 500, &shared, &slots));
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_TRUE(SlotRowWrite(slots[0], &db, 7));
  db.Close();
  EXPECT_EQ(rows("SELECT PathID, PanelPos, IsParametric, IsTCuts, Length, Square FROM TPaths ORDER BY PathID"),
            (std::vector<std::string>{"1|7|-1|0|2000|24000", "2|7|-1|0|4|-1"}));
  EXPECT_EQ(rows("SELECT UnitPos, HoldTable, Hold1, ParamName, NumValue FROM TParams ORDER BY ParamID"),
            (std::vector<std::string>{"7|TPaths|1|X1|10.0", "7|TPaths|2|X1|20.0", "7|TSlots|1|SlotType|1.0"}));
  EXPECT_EQ(rows("SELECT SlotPos, PanelPos, Plane, BegX, BegY, EndX, EndY, Width, Depth, Map, IsParametric FROM TSlots"),
            std::vector<std::string>{"1|7|-1|50.0|16.0|550.0|16.0|4.0|8.0|0|-1"});
}

TEST(ModelDbParams, RowsRoundAndInbuiltValuesParse) {
  PARAM_ROW p;
  ParamRowSet(&p, "TPanels", 1, 2, 3, "Width", 0, 12.34567, "");
  EXPECT_DOUBLE_EQ(p.NumValue, 12.346);
  ParamRowSet(&p, "TPanels", 1, 2, 3, std::string(300, 'n').c_str(), 1, 0, std::string(300, 's').c_str());
  EXPECT_EQ(p.ParamName.size(), 255u);
  EXPECT_EQ(p.StrValue.size(), 255u);

  struct Case {
    std::string bytes;
    int result;
    const char* name;
    double v1, v2, v3;
    int i0, i9;
  } const cases[] = {
      {std::string("\x02name\0", 6), 0, "", 0, 0, 0, 0, 0},
      {std::string("\x01" "Sink\0" "1\0" "2.5\0" "3\0" "7\0" "\x01", 18), 1, "Sink", 2.5, 0, 7, 0, 0},
      {std::string("\x01" "T\0" "4\0" "1\0" "2\0" "3\0" "4\0" "5\0" "6\0" "7\0" "8\0" "9\0" "10\0" "\x01", 27), 1, "T", 0,
       0, 0, 1, 10},
      {std::string("\x01" "U\0" "9\0" "1\0", 8), 1, "U", 0, 0, 0, 0, 0},
      {std::string("\x01" "Cut\0" "2\0" "4.5\0", 11), 0, "Cut", 0, 4.5, 0, 0, 0},  // no end marker
      {std::string("\x01" "Cut\0" "2\0" "4.5", 10), 0, "Cut", 0, 0, 0, 0, 0},      // a token running off the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    INBUILT_INFO info;
    EXPECT_EQ(InbuiltAttrParse(&info, c.bytes.data(), c.bytes.size()), c.result);
    EXPECT_STREQ(info.name, c.name);
    EXPECT_EQ(info.values[0], c.v1);
    EXPECT_EQ(info.values[1], c.v2);
    EXPECT_EQ(info.values[2], c.v3);
    EXPECT_EQ(info.ints[0], c.i0);
    EXPECT_EQ(info.ints[9], c.i9);
  }
}

}  // namespace

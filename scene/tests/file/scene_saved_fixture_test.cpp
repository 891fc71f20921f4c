// A scene saved by an earlier build of the writer still opens: data/sample_saved.j7
// is the sample scene (scene/tools/) as make_sample_scene wrote it, kept as
// it was written so that later changes of the writer cannot hide a reader
// that no longer takes what users already have on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "testing/build_paths.h"
#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/msg/txt.h"
#include "core/scenefile/views.h"
#include "geom/curves/spline.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "geom/solid/brep_stream.h"
#include "geom/tests/geo_test.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/blocks/blockdefs.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_read.h"
#include "scene/layers/layers.h"
#include "scene/model/scene_model.h"
#include "scene/named/named_tables.h"
#include "scene/tests/file/file_bytes.h"
#include "scene/tools/sample_scene.h"
#include "testing/temp_folder.h"

namespace {

// The file name is appended as it stands, so the directory that build_path returns has to end in a
// separator.
const std::string kFixture = ordel_test::build_path(SCENE_TEST_DATA) + "sample_saved.j7";

// Gives each test an empty sample model with the app records allocated, and keeps the messages of
// the reader within reach through lines(). The two helpers serve the tests below: load_and_save
// turns a scene into comparable bytes, and attr turns an attribute value into comparable text.
class SavedFixtureTest : public geo_test::GeoMessagesTest {
 protected:
  // The base class goes first and the model before the app records; TearDown undoes the three in
  // the opposite order. A fatal failure of the ASSERT here makes gtest skip the test body.
  void SetUp() override {
    GeoMessagesTest::SetUp();
    ASSERT_TRUE(sample_model_setup());
    app_records_alloc();
    // Written through the app_record pointer, so it has to follow app_records_alloc, and it has to
    // be set before the first load of a test.
    app_record->merge_load = 1;
  }
  // Frees in the reverse order of SetUp, with the message base class last, as it was set up first.
  void TearDown() override {
    app_records_free();
    sample_model_free();
    GeoMessagesTest::TearDown();
  }
  // The bytes of the file as the writer saves what was read from them (after
  // the header, which counts saves); "" when they are refused. The scene is
  // emptied again.
  std::string load_and_save(const std::string& bytes) {
    // Both corners are required arguments of the load; nothing here reads them afterwards.
    D_POINT box[2];
    // The load takes its bytes from this block and not from disk, so "sample.j7" is only a name
    // and no such file is written. The block stays the property of this helper.
    void* block = VMalloc(static_cast<std::int32_t>(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    const int loaded = scene_load_file("sample.j7", &box[0], &box[1], nullptr, nullptr, &scene_state.scene_objects,
                                       block, static_cast<std::int32_t>(bytes.size()));
    // Released whether or not the load succeeded, and before the save, so what the save writes
    // must come from the scene alone and not from the input block.
    VFree(block);
    std::string saved;
    std::int32_t count = 0;
    const std::string path = folder_.str() + "saved.j7";
    // The order of the condition matters: a refused load short-circuits the save, so saved stays
    // empty. A failed save leaves it empty too, which is why callers test the result for empty
    // before they compare it.
    if (loaded && scene_save(path.c_str(), 0, &count, nullptr, nullptr, nullptr)) saved = ordel_test::file_bytes(path);
    // Runs on the refused path as well, so the next call starts from the same empty scene. It has
    // to come after the save, which writes what the scene still holds.
    scene_model_new();
    return saved;
  }
  // Each load_and_save call writes saved.j7 here over the one before; the bytes have been read
  // back into a string by then.
  ordel_test::TempFolder folder_{"saved_fixture"};

  // The display text of the object's value of the named attribute.
  static std::string attr(const ENT_HEADER* e, const char* name) {
    // Definition 0 means that no definition has this name. The two marker texts let a failed
    // EXPECT_EQ show whether the definition or the object's value was absent, without a null
    // pointer reaching the comparison.
    const std::int32_t def = blk_find_by_name(name);
    if (!def) return "<no definition>";
    // The returned copy belongs to the caller, hence the VFree below once the text has been taken
    // from it.
    void* value = obj_attr_value_copy(def, e);
    if (!value) return "<none>";
    std::string text;
    // A number is held as the raw bytes of a double, other types as zero-terminated text. The
    // number is cut to its whole part for display: 16.0 gives "16", and 16.7 would give "16" too,
    // so this helper suits whole values only.
    if (blk_at(def)->type == ATTR_NUMBER) {
      double v = 0;
      std::memcpy(&v, value, sizeof v);
      text = std::to_string(static_cast<int>(v));
    } else {
      text = static_cast<const char*>(value);
    }
    VFree(value);
    return text;
  }
};

TEST_F(SavedFixtureTest, TheSampleSceneSavedBeforeOpensWithEveryObject) {
  D_POINT box[2];
  // Here the file is read by its path, with no memory block and size 0. The check is fatal because
  // everything below follows pointers into the loaded scene.
  ASSERT_EQ(
      scene_load_file(kFixture.c_str(), &box[0], &box[1], nullptr, nullptr, &scene_state.scene_objects, nullptr, 0), 1)
      << ::testing::PrintToString(lines());
  std::vector<ENT_HEADER*> o;
  // Copies the linked list into a vector so that the checks can name objects by position. The
  // order of the list is part of what is tested.
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) o.push_back(e);
  // The same order as objects 0 to 12 of kLengthFields below, so an index here and an object
  // number there mean the same record.
  const std::vector<int> types = {OT_POINT, OT_LINE,  OT_LINE, OT_CIRCLE, OT_ARC,  OT_GROUP, OT_POLYLINE,
                                  OT_SPLINE, OT_PATH, OT_LIGHT, OT_BREP,  OT_BREP, OT_INSERT};
  // Fatal, because the loop and the checks after it index o by fixed positions.
  ASSERT_EQ(o.size(), types.size());
  for (std::size_t i = 0; i < o.size(); ++i) EXPECT_EQ(o[i]->type, types[i]) << "object " << i;

  const auto* p = ent_data_as<D_POINT>(o[0]);
  // Compared exactly, without a tolerance: whole numbers and 1.5 have exact double values, so a
  // save and load must give back the same ones.
  EXPECT_EQ((std::vector<double>{p->x, p->y, p->z}), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(o[0]->colour, 2);
  EXPECT_EQ(ent_data_as<LINE_DATA>(o[1])->end.x, 4);
  EXPECT_EQ(ent_data_as<LINE_DATA>(o[2])->end.y, 3);
  EXPECT_EQ(ent_data_as<CIRCLE_DATA>(o[3])->radius, 1.5);
  // A quarter turn has no exact binary value, so the sweep alone gets a tolerance, about the
  // rounding error of a double of that size.
  EXPECT_NEAR(ent_data_as<ARC_DATA>(o[4])->sweep, std::numbers::pi / 2, 1e-15);

  // The attribute sets: oak 16 on the first line and the group, birch 18 on the second.
  EXPECT_EQ(attr(o[1], "Material"), "oak");
  EXPECT_EQ(attr(o[1], "Thick"), "16");
  EXPECT_EQ(attr(o[2], "Material"), "birch");
  EXPECT_EQ(attr(o[2], "Thick"), "18");
  // The group carries the set itself; its members are not asked.
  EXPECT_EQ(attr(o[5], "Material"), "oak");
  // The second line lies on the layer "walls".
  ASSERT_NE(layer_at(&layer_table, o[2]->layer), nullptr);
  // The object holds only a reference into layer_table, so it is resolved through layer_at and the
  // name is compared, which does not depend on where the layer sits in the table.
  EXPECT_STREQ(layer_at(&layer_table, o[2]->layer)->name, "walls");

  // These counts are also stored as fields of the file, and kLengthFields lists them: 2 group
  // members, 5 polyline points, 6 spline points, 10 knots and 1 path member.
  EXPECT_EQ(ent_data_as<GROUP_DATA>(o[5])->members.count, 2);
  EXPECT_EQ(ent_data_as<CONTOUR>(o[6])->point_count, 5);
  EXPECT_EQ(ent_data_as<SPLINE_DATA>(o[7])->point_count, 6);
  EXPECT_EQ(ent_data_as<SPLINE_DATA>(o[7])->knot_count, 10);
  EXPECT_EQ(ent_data_as<PATH_DATA>(o[8])->members.count, 1);
  // The two bodies share one pool shape of two pieces.
  EXPECT_EQ(ent_data_as<BREP_DATA>(o[10])->stream, ent_data_as<BREP_DATA>(o[11])->stream);
  // Together with the equal streams above, a count of 1 shows that the second body refers to the
  // shape of the first and that no copy of it was added.
  EXPECT_EQ(solid_state.brep_streams.count, 1);
  // The insert of the block "chair" and its two members.
  ASSERT_EQ(scene_state.block_table.count, 1);
  // Blocks are looked up by index from 0, unlike the attribute definitions, where 0 stands for
  // "not found".
  const BLOCK_DEF* chair = block_at(0);
  ASSERT_NE(chair, nullptr);
  EXPECT_STREQ(chair->name, "chair");
  EXPECT_EQ(chair->members.count, 2);
  EXPECT_EQ(views_count(), 1);
  // Checked last, so it covers the whole test: neither the load nor the lookups after it may have
  // given a message.
  EXPECT_TRUE(lines().empty()) << ::testing::PrintToString(lines());
}

// Read twice into one scene, the file's values are shared, not added again:
// its definitions hold as many values after the second load as after the
// first, and both loads' objects name the same ones.
TEST_F(SavedFixtureTest, ReadingAFileAgainAddsNoValues) {
  D_POINT box[2];
  // Loads the fixture into whatever the scene already holds. Nothing empties the scene between the
  // two calls, which is the point of the test.
  const auto load = [&] {
    return scene_load_file(kFixture.c_str(), &box[0], &box[1], nullptr, nullptr, &scene_state.scene_objects, nullptr,
                           0);
  };
  ASSERT_EQ(load(), 1);
  // Taken after the first load and used again after the second, so the test also relies on both
  // definitions keeping their ids.
  const std::int32_t material = blk_find_by_name("Material"), thick = blk_find_by_name("Thick");
  ASSERT_NE(material, 0);
  ASSERT_NE(thick, 0);
  // The total over all definitions. The counts per definition are 2 each: oak and birch for
  // Material, 16 and 18 for Thick.
  const std::int32_t values = attr_table.values.count;
  EXPECT_EQ(blk_at(material)->values.count, 2);
  EXPECT_EQ(blk_at(thick)->values.count, 2);
  // The first object is the point, so the one after it is the first line, which carries oak.
  ENT_HEADER* first_line = scene_state.scene_objects.first->links[0].next;
  ASSERT_EQ(load(), 1);
  EXPECT_EQ(attr_table.values.count, values);
  EXPECT_EQ(blk_at(material)->values.count, 2);
  EXPECT_EQ(blk_at(thick)->values.count, 2);
  ENT_HEADER* again = first_line;
  // The file has 13 objects and the second load appends its own behind them. From index 1, 13
  // steps lead to index 14, which is index 1 of the second load: the same line again.
  for (int i = 0; i < 13; ++i) again = again->links[0].next;
  ASSERT_NE(again, nullptr);
  // Confirms that the walk ended on a line before its attribute is read; a changed number of
  // objects would show here first.
  ASSERT_EQ(again->type, OT_LINE);
  // Both lookups use the one definition id from the first load, so the second load's line must
  // have been tied to that definition and not to a new one. Each copy is freed separately below.
  void* a = obj_attr_value_copy(material, first_line);
  void* b = obj_attr_value_copy(material, again);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(static_cast<const char*>(a), "oak");
  EXPECT_STREQ(static_cast<const char*>(b), "oak");
  VFree(a);
  VFree(b);
}

// Every length and count field of the fixture, where it lies and what it
// holds; `named`: a length of a section or record, whose damage the message
// names.
struct LengthField {
  const char* name;
  // Offset in bytes from the start of the file.
  std::size_t at;
  // Size of the field in bytes: 1, 2 or 4, stored low byte first.
  int width;
  // What the fixture holds at that place; the test compares it with the file before it changes
  // anything.
  std::uint32_t value;
  bool named;
};
// Listed in file order, with offsets that belong to this one saved file. Neighbours can be checked
// against each other: type name 0 has its length byte at 75 and 5 bytes of name, so the next
// length lies at 75 + 1 + 5 = 81. Object 0 has a 4-byte length at 3161 and 49 bytes of record, and
// 2 more bytes come before the next length: 3161 + 4 + 49 + 2 = 3216. The end offset of block 0 is
// itself a file position, 3147, where shape table 1 begins.
constexpr LengthField kLengthFields[] = {
    {"construction table count", 9, 2, 0, false},
    {"type name count", 71, 4, 16, false},
    {"type name 0 length", 75, 1, 5, true},
    {"type name 1 length", 81, 1, 6, true},
    {"type name 2 length", 88, 1, 5, true},
    {"type name 3 length", 94, 1, 7, true},
    {"type name 4 length", 102, 1, 4, true},
    {"type name 5 length", 107, 1, 5, true},
    {"type name 6 length", 113, 1, 5, true},
    {"type name 7 length", 119, 1, 6, true},
    {"type name 8 length", 126, 1, 4, true},
    {"type name 9 length", 131, 1, 7, true},
    {"type name 10 length", 139, 1, 7, true},
    {"type name 11 length", 147, 1, 6, true},
    {"type name 12 length", 154, 1, 9, true},
    {"type name 13 length", 164, 1, 6, true},
    {"type name 14 length", 171, 1, 6, true},
    {"type name 15 length", 178, 1, 5, true},
    {"layer count", 184, 4, 2, false},
    {"layer record size", 188, 2, 64, false},
    {"sub-section count", 318, 1, 3, false},
    {"frames length", 319, 2, 2, true},
    {"frame count", 321, 2, 0, false},
    {"ambient length", 323, 2, 16, true},
    {"views length", 341, 2, 128, true},
    {"view count", 343, 2, 1, false},
    {"view 0 name length", 464, 1, 6, true},
    {"head block length", 483, 4, 1325, false},
    {"head parameter block count", 497, 2, 70, false},
    {"head parameter block 1 length", 501, 2, 349, true},
    {"head parameter block 4 length", 854, 2, 24, true},
    {"head parameter block 5 length", 882, 2, 27, true},
    {"head parameter block 7 length", 913, 2, 2, true},
    {"head parameter block 8 length", 919, 2, 4, true},
    {"head parameter block 9 length", 927, 2, 12, true},
    {"head parameter block 10 length", 943, 2, 4, true},
    {"head parameter block 11 length", 951, 2, 4, true},
    {"head parameter block 12 length", 959, 2, 60, true},
    {"head parameter block 13 length", 1023, 2, 8, true},
    {"head parameter block 14 length", 1035, 2, 16, true},
    {"head parameter block 15 length", 1055, 2, 4, true},
    {"head parameter block 16 length", 1063, 2, 2, true},
    {"head parameter block 25 length", 1069, 2, 4, true},
    {"head parameter block 26 length", 1077, 2, 4, true},
    {"head parameter block 27 length", 1085, 2, 4, true},
    {"head parameter block 28 length", 1093, 2, 4, true},
    {"head parameter block 29 length", 1101, 2, 4, true},
    {"head parameter block 999 length", 1109, 2, 4, true},
    {"head parameter block 1001 length", 1117, 2, 12, true},
    {"head parameter block 1002 length", 1133, 2, 8, true},
    {"head parameter block 1003 length", 1145, 2, 8, true},
    {"head parameter block 1004 length", 1157, 2, 1, true},
    {"head parameter block 1005 length", 1162, 2, 24, true},
    {"head parameter block 1006 length", 1190, 2, 2, true},
    {"head parameter block 1007 length", 1196, 2, 8, true},
    {"head parameter block 1008 length", 1208, 2, 8, true},
    {"head parameter block 1011 length", 1220, 2, 1, true},
    {"head parameter block 1012 length", 1225, 2, 1, true},
    {"head parameter block 1013 length", 1230, 2, 1, true},
    {"head parameter block 1014 length", 1235, 2, 4, true},
    {"head parameter block 1015 length", 1243, 2, 4, true},
    {"head parameter block 1016 length", 1251, 2, 4, true},
    {"head parameter block 1017 length", 1259, 2, 32, true},
    {"head parameter block 1018 length", 1295, 2, 4, true},
    {"head parameter block 1019 length", 1303, 2, 4, true},
    {"head parameter block 1020 length", 1311, 2, 4, true},
    {"head parameter block 1021 length", 1319, 2, 2, true},
    {"head parameter block 1022 length", 1325, 2, 2, true},
    {"head parameter block 1023 length", 1331, 2, 4, true},
    {"head parameter block 1024 length", 1339, 2, 4, true},
    {"head parameter block 1025 length", 1347, 2, 4, true},
    {"head parameter block 1026 length", 1355, 2, 4, true},
    {"head parameter block 1027 length", 1363, 2, 42, true},
    {"head parameter block 1028 length", 1409, 2, 4, true},
    {"head parameter block 1029 length", 1417, 2, 4, true},
    {"head parameter block 1030 length", 1425, 2, 4, true},
    {"head parameter block 1031 length", 1433, 2, 4, true},
    {"head parameter block 1032 length", 1441, 2, 4, true},
    {"head parameter block 1033 length", 1449, 2, 4, true},
    {"head parameter block 1034 length", 1457, 2, 4, true},
    {"head parameter block 1035 length", 1465, 2, 4, true},
    {"head parameter block 1036 length", 1473, 2, 4, true},
    {"head parameter block 1037 length", 1481, 2, 4, true},
    {"head parameter block 1038 length", 1489, 2, 4, true},
    {"head parameter block 1039 length", 1497, 2, 8, true},
    {"head parameter block 1040 length", 1509, 2, 4, true},
    {"head parameter block 1041 length", 1517, 2, 2, true},
    {"head parameter block 1042 length", 1523, 2, 2, true},
    {"head parameter block 1043 length", 1529, 2, 2, true},
    {"head parameter block 1044 length", 1535, 2, 16, true},
    {"head parameter block 2000 length", 1555, 2, 3, true},
    {"head parameter block 2001 length", 1562, 2, 184, true},
    {"head parameter block 2002 length", 1750, 2, 1, true},
    {"head parameter block 2019 length", 1755, 2, 18, true},
    {"head parameter block 2022 length", 1777, 2, 4, true},
    {"head parameter block 2024 length", 1785, 2, 4, true},
    {"head parameter block 2026 length", 1793, 2, 4, true},
    {"head parameter block 2031 length", 1801, 2, 4, true},
    {"head parameter block 2999 length", 1809, 2, 3, true},
    {"head block length", 1814, 4, 0, false},
    {"attribute 0 name length", 1820, 1, 9, true},
    {"attribute 0 title length", 1830, 1, 9, true},
    {"attribute 0 value 0 size", 1846, 4, 4, true},
    {"attribute 0 value 1 size", 1855, 4, 6, true},
    {"attribute 1 name length", 1866, 1, 6, true},
    {"attribute 1 title length", 1873, 1, 10, true},
    {"attribute 1 value 0 size", 1890, 4, 8, true},
    {"attribute 1 value 1 size", 1903, 4, 8, true},
    {"attribute set buffer size", 1917, 2, 16, false},
    {"attribute set 0 pair count", 1919, 2, 2, false},
    {"attribute set 1 pair count", 1937, 2, 2, false},
    {"attribute set 2 pair count", 1955, 2, 0, false},
    {"draft size", 1957, 4, 0, false},
    {"pool shape count", 1961, 4, 1, false},
    {"shape 0 piece count", 1967, 2, 2, false},
    {"shape 0 piece 0 points", 1971, 2, 8, false},
    {"shape 0 piece 0 edges", 1973, 2, 12, false},
    {"shape 0 piece 0 faces", 1975, 2, 6, false},
    {"shape 0 piece 0 loops", 1977, 2, 6, false},
    {"shape 0 piece 1 points", 2443, 2, 8, false},
    {"shape 0 piece 1 edges", 2445, 2, 12, false},
    {"shape 0 piece 1 faces", 2447, 2, 6, false},
    {"shape 0 piece 1 loops", 2449, 2, 6, false},
    {"shape 0 surface count", 2913, 2, 0, false},
    {"block definition count", 2915, 4, 1, false},
    {"block 0 name length", 2919, 1, 5, false},
    {"block 0 member count", 2977, 4, 2, false},
    {"block 0 end offset", 2985, 4, 3147, true},
    {"block 0 member 0 record length", 2991, 4, 73, true},
    {"block 0 member 0 blob length", 3018, 2, 65535, false},
    {"block 0 member 1 record length", 3070, 4, 73, true},
    {"block 0 member 1 blob length", 3097, 2, 65535, false},
    {"shape table 1 count", 3147, 4, 0, false},
    {"shape table 2 count", 3151, 4, 0, false},
    {"object count", 3155, 4, 13, false},
    {"object 0 (Point) record length", 3161, 4, 49, true},
    {"object 0 (Point) blob length", 3188, 2, 65535, false},
    {"object 1 (Line) record length", 3216, 4, 73, true},
    {"object 1 (Line) blob length", 3243, 2, 65535, false},
    {"object 2 (Line) record length", 3295, 4, 73, true},
    {"object 2 (Line) blob length", 3322, 2, 65535, false},
    {"object 3 (Circle) record length", 3374, 4, 81, true},
    {"object 3 (Circle) blob length", 3401, 2, 65535, false},
    {"object 4 (Arc) record length", 3461, 4, 145, true},
    {"object 4 (Arc) blob length", 3488, 2, 65535, false},
    {"object 5 (Group) record length", 3612, 4, 363, true},
    {"object 5 (Group) blob length", 3639, 2, 65535, false},
    {"object 5 (Group) member count", 3817, 4, 2, false},
    {"object 5 (Group) member 0 record length", 3823, 4, 73, true},
    {"object 5 (Group) member 0 blob length", 3850, 2, 65535, false},
    {"object 5 (Group) member 1 record length", 3902, 4, 73, true},
    {"object 5 (Group) member 1 blob length", 3929, 2, 65535, false},
    {"object 6 (PolyLine) record length", 3981, 4, 322, true},
    {"object 6 (PolyLine) blob length", 4008, 2, 65535, false},
    {"object 6 (PolyLine) point count", 4140, 4, 5, false},
    {"object 6 (PolyLine) start count", 4144, 4, 1, false},
    {"object 7 (Spline) record length", 4309, 4, 415, true},
    {"object 7 (Spline) blob length", 4336, 2, 65535, false},
    {"object 7 (Spline) point count", 4340, 2, 6, false},
    {"object 7 (Spline) item count", 4342, 2, 6, false},
    {"object 7 (Spline) knot count", 4344, 2, 10, false},
    {"object 8 (Path) record length", 4730, 4, 285, true},
    {"object 8 (Path) blob length", 4757, 2, 65535, false},
    {"object 8 (Path) member count", 4936, 4, 1, false},
    {"object 8 (Path) member 0 record length", 4942, 4, 73, true},
    {"object 8 (Path) member 0 blob length", 4969, 2, 65535, false},
    {"object 9 (Light) record length", 5021, 4, 145, true},
    {"object 9 (Light) blob length", 5048, 2, 65535, false},
    {"object 10 (BRep) record length", 5172, 4, 209, true},
    {"object 10 (BRep) blob length", 5199, 2, 65535, false},
    {"object 11 (BRep) record length", 5387, 4, 209, true},
    {"object 11 (BRep) blob length", 5414, 2, 65535, false},
    {"object 12 (Insert) record length", 5602, 4, 205, true},
    {"object 12 (Insert) blob length", 5629, 2, 65535, false},
    {"tail block length", 5811, 4, 872, false},
    {"tail parameter block count", 5825, 2, 11, false},
    {"tail parameter block 6 length", 5829, 2, 61, true},
    {"tail parameter block 17 length", 5894, 2, 41, true},
    {"tail parameter block 18 length", 5939, 2, 260, true},
    {"tail parameter block 19 length", 6203, 2, 265, true},
    {"tail parameter block 20 length", 6472, 2, 37, true},
    {"tail parameter block 21 length", 6513, 2, 1, true},
    {"tail parameter block 22 length", 6518, 2, 8, true},
    {"tail parameter block 23 length", 6530, 2, 8, true},
    {"tail parameter block 24 length", 6542, 2, 8, true},
    {"tail parameter block 1047 length", 6554, 2, 128, true},
    {"tail parameter block 2020 length", 6686, 2, 1, true},
    {"tail block length", 6689, 4, 0, false},
};

// Changed by one either way, each field makes the file refused with a message
// (naming the damaged part where the field is a length) and nothing of it
// kept, or read as the whole scene it was (a buffer size that is merely
// larger than needed).
// Named entries go with the scene: saved with the switch on, opened in an
// emptied scene as they were (the bytes then stay the same), opened beside
// an entry of another name with their ids and references renumbered.
TEST_F(SavedFixtureTest, NamedEntriesSurviveASaveAndOpen) {
  D_POINT box[2];
  ASSERT_EQ(scene_load_file(kFixture.c_str(), &box[0], &box[1], nullptr, nullptr, &scene_state.scene_objects, nullptr, 0),
            1);
  // Stays on until the end of the test, because load_and_save saves again and its output must
  // still contain the entries.
  named_tables.save_all = 1;
  const double wh[2] = {40, 20};
  // The first shape of an empty table gets id 1, and the reference of the body below is built on
  // that.
  ASSERT_EQ(named_shape_add("Profile", 1000, wh, sizeof wh), 1);
  const std::uint8_t joint[28] = {5};
  // The reference is the flag NAMED_SHAPE_REF combined with the shape's id, here 1 for "Profile".
  ASSERT_EQ(named_body_add("Band", 2, NAMED_SHAPE_REF | 1, joint, sizeof joint), 1);
  const std::string path = folder_.str() + "named.j7";
  std::int32_t count = 0;
  // This file is used twice: its bytes are opened in an emptied scene, and further down the file
  // is opened by its path beside another entry.
  ASSERT_EQ(scene_save(path.c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
  const std::string with_entries = ordel_test::file_bytes(path);
  scene_model_new();
  // Shows that the table is empty before the reload, so a "Profile" found afterwards can only come
  // from the file.
  EXPECT_EQ(named_tables.shapes.count, 0);
  const std::string once = load_and_save(with_entries);
  ASSERT_FALSE(once.empty()) << ::testing::PrintToString(lines());
  EXPECT_NE(once.find("Profile"), std::string::npos);
  // The comparison is between two generations of the same round trip: once is the output of one
  // load and save, and sending it through again must not change a byte.
  EXPECT_EQ(load_and_save(once), once);
  // Beside an entry of its own the file's ids move up by one.
  ASSERT_EQ(named_shape_add("Other", 1000, wh, sizeof wh), 1);
  // The scene is deliberately not emptied first. "Other" already has id 1, so "Profile", which has
  // id 1 in the file, has to become 2.
  ASSERT_EQ(scene_load_file(path.c_str(), &box[0], &box[1], nullptr, nullptr, &scene_state.scene_objects, nullptr, 0),
            1);
  ASSERT_NE(named_shape_by_name("Profile"), nullptr);
  EXPECT_EQ(named_shape_by_name("Profile")->id, 2);
  ASSERT_NE(named_body_by_name("Band"), nullptr);
  // The reference must move with the shape. Left at 1, "Band" would point at "Other".
  EXPECT_EQ(named_body_by_name("Band")->shape, NAMED_SHAPE_REF | 2);
  scene_model_new();
  // The switch is global state, so it is put back for the tests that run after this one.
  named_tables.save_all = 0;
}

// Changes one field at a time by plus and minus one and loads the result. Two outcomes pass: the
// file is refused with a message and leaves nothing behind, or it is read as exactly the whole
// scene. A load that succeeds with other content fails the test.
TEST_F(SavedFixtureTest, AChangedLengthIsARefusedFileNeverAShorterScene) {
  const std::string file = ordel_test::file_bytes(kFixture);
  ASSERT_FALSE(file.empty());
  // The yardstick is the fixture after one load and save, not its own bytes, because a changed
  // file that still loads is compared after the same round trip.
  const std::string whole = load_and_save(file);
  ASSERT_FALSE(whole.empty()) << ::testing::PrintToString(lines());
  // The text that the message for a damaged length has to begin with, taken from the message table
  // so that the test does not repeat its wording.
  const std::string damaged = txt_load(SCENE_TXT_DAMAGED);
  for (const LengthField& f : kLengthFields) {
    std::uint32_t stored = 0;
    // Puts the value together from its low byte upwards. For the head block length the bytes 2D 05
    // 00 00 give 45 + 5 * 256 = 1325. The cast to unsigned char keeps bytes from 80 hex up from
    // being sign-extended into the higher bits.
    for (int i = 0; i < f.width; ++i)
      stored |= static_cast<std::uint32_t>(static_cast<unsigned char>(file[f.at + i])) << (8 * i);
    // Fatal: if an offset in the table were wrong, the change below would hit some unrelated byte
    // and the outcome would prove nothing about this field.
    ASSERT_EQ(stored, f.value) << f.name;
    // The largest value that fits: 255 for one byte, 65535 for two. Four bytes need their own
    // case, since shifting a 32-bit 1 by 32 is undefined.
    const std::uint32_t top = f.width == 4 ? 0xFFFFFFFFu : (1u << (8 * f.width)) - 1;
    for (const int delta : {1, -1}) {
      // Leaves out changes that would wrap round. A count of 0 is only raised, and a blob length
      // of 65535 is only lowered.
      if ((delta < 0 && f.value == 0) || (delta > 0 && f.value == top)) continue;
      SCOPED_TRACE(std::string(f.name) + (delta > 0 ? " + 1" : " - 1"));
      std::string changed = file;
      // The cast turns -1 into FFFFFFFF hex, and the unsigned addition wraps to one less: 5
      // becomes 4.
      const std::uint32_t v = f.value + static_cast<std::uint32_t>(delta);
      // Writes back in the same width and byte order, so the file keeps its size and every other
      // byte.
      for (int i = 0; i < f.width; ++i) changed[f.at + i] = static_cast<char>(v >> (8 * i));
      // Emptied for each change, so that the messages checked below belong to this load alone.
      lines().clear();
      // A negative result means that a refused file left something in the scene, 0 that it was
      // refused cleanly, and a positive one that it was loaded.
      const int loaded = sample_load_check(changed.data(), changed.size());
      ASSERT_GE(loaded, 0) << "something of the refused file stayed";
      if (loaded) {
        // A changed field may be accepted only if it makes no difference to the scene, which the
        // equal bytes prove. The message checks below are for refused files and are skipped.
        EXPECT_EQ(load_and_save(changed), whole);
        continue;
      }
      ASSERT_FALSE(lines().empty()) << "refused without a word";
      if (f.named) {
        // With position 0, rfind can match only at the very start, so this asks whether the line
        // begins with the damaged text. One such line among the messages is enough.
        const auto said = [&](const std::string& l) { return l.rfind(damaged, 0) == 0; };
        EXPECT_TRUE(std::any_of(lines().begin(), lines().end(), said)) << ::testing::PrintToString(lines());
      }
    }
  }
}

}  // namespace

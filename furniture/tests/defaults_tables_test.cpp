// The room defaults tables on a copy of the main database the build made,
// through the module's options connection.
#include "furniture/room/defaults_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/dbhelp.h"
#include "core/tests/capture.h"
#include "core/text/guid.h"
#include "furniture/options/options_db.h"
#include "furniture/plugins/include/ordel/event_plugin.h"
#include "furniture/room/room_seams.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/main_db_copy.h"

namespace {

using Record = std::vector<std::uint8_t>;

// The offset is in bytes from the start of the record and need not be a multiple of 8, so the
// value is copied out rather than read through a cast pointer. Nothing checks the range: 8 bytes
// must remain after it.
double f64_at(const Record& r, int at) {
  double v;
  std::memcpy(&v, r.data() + at, 8);  // the test runs on a little-endian host
  return v;
}
std::int32_t i32_at(const Record& r, int at) {
  std::int32_t v;
  std::memcpy(&v, r.data() + at, 4);
  return v;
}
// Takes bytes up to the first zero, so the field has to be terminated inside the record.
std::string text_at(const Record& r, int at) { return reinterpret_cast<const char*>(r.data() + at); }
// Byte offset of a field in the row of one type. Rows lie ORDEL_CONFIG_LONG_ROW_SIZE apart with
// type 0 first, and callers add to the field for array elements: ORDEL_LONG_DIMS + 8 is the second
// double.
int row_at(int type, int field) { return ORDEL_CONFIG_LONG_ROWS + ORDEL_CONFIG_LONG_ROW_SIZE * type + field; }

class DefaultsTablesTest : public furn_test::MainDbCopy {
 protected:
  // The opening tables are global and would outlive the fixture, so they are released before the
  // database copy goes.
  void TearDown() override {
    FreeStdOpeningTables();
    MainDbCopy::TearDown();
  }
  // ASSERT_EQ leaves only this helper: a failed statement marks the test as failed, yet the test
  // body runs on.
  static void exec(const char* sql) { ASSERT_EQ(db_execute(furn_options_db(), sql, {}), 1) << sql; }
};

// One row per case: NULL or empty columns, a type beyond the ten rows checked, and a second row
// for a type already there.
TEST_F(DefaultsTablesTest, ReadTakesDefaultsForNullsAndSkipsForeignTypes) {
  exec("UPDATE RoomDefs SET Side2 = NULL, LookFloor = NULL, HangLevel = ''");
  exec("UPDATE CommonDefs SET RootPath = 'C:\\Ordel\\', ModelPath = NULL");
  exec("INSERT INTO LLDefs ([type], d1, d2) VALUES (12, 1, 1)");
  // The later row wins: d1 gives 2500, while the NULL d2 falls back to 600. As p41 sits at index
  // 12 of the cut parameters, p43 is found at 14.
  exec("INSERT INTO LLDefs ([type], d1, d2, p43) VALUES (5, 2500, NULL, 7.5)");  // after the build's row 5
  exec("UPDATE LLDefs SET d1 = NULL, mtid = '{A0000000-0000-0000-0000-00000000000B}' WHERE [type] = 7");
  // Filled with 0xEE so that a field the reader leaves alone can't pass for an empty text or a
  // zero.
  Record r(ORDEL_CONFIG_SIZE, 0xEE);
  ASSERT_EQ(ReadConfiguration(r.data()), 1);
  EXPECT_EQ(text_at(r, ORDEL_CONFIG_ROOT_PATH), "C:\\Ordel\\");
  EXPECT_EQ(text_at(r, ORDEL_CONFIG_MODEL_PATH), "");
  EXPECT_EQ(f64_at(r, 528), 3500);
  EXPECT_EQ(f64_at(r, ORDEL_CONFIG_ROOM + 16), 2700);
  EXPECT_EQ(i32_at(r, ORDEL_CONFIG_LOOK_IDS + 8), 31);
  EXPECT_EQ(text_at(r, ORDEL_CONFIG_HANG_LEVEL), "1500~1700");
  EXPECT_EQ(i32_at(r, row_at(5, ORDEL_LONG_TYPE)), 5);
  EXPECT_EQ(f64_at(r, row_at(5, ORDEL_LONG_DIMS)), 2500);
  EXPECT_EQ(f64_at(r, row_at(5, ORDEL_LONG_DIMS + 8)), 600);
  EXPECT_EQ(f64_at(r, row_at(5, ORDEL_LONG_CUT_PARS + 8 * 14)), 7.5);
  EXPECT_EQ(f64_at(r, row_at(7, ORDEL_LONG_DIMS)), 4000);
  const int groups[10] = {1, 1, 1, 2, 2, 2, 2, 4, 2, 2};
  for (int type = 0; type < 10; ++type) EXPECT_EQ(i32_at(r, row_at(type, ORDEL_LONG_GROUP)), groups[type]) << type;
  // The id's GUID: Data1 little-endian first, Data4's bytes last, then a zero number.
  EXPECT_EQ(r[row_at(7, ORDEL_LONG_MTID) + 3], 0xA0);
  // A0000000 is stored as 00 00 00 A0, which puts A0 at byte 3. The GUID takes 16 bytes and the
  // number four more, 20 for an id.
  EXPECT_EQ(r[row_at(7, ORDEL_LONG_MTID) + 15], 0x0B);
  EXPECT_EQ(i32_at(r, row_at(7, ORDEL_LONG_MTID) + 16), 0);
}

// Changes texts, doubles, short and long integers and an id, then compares the whole record, so a
// field lost on either way shows up without a check of its own.
TEST_F(DefaultsTablesTest, WriteAndReadKeepEveryField) {
  Record out(ORDEL_CONFIG_SIZE, 0);
  ASSERT_EQ(ReadConfiguration(out.data()), 1);
  // Copied over the text that was read. A shorter text could leave old bytes behind its
  // terminator, and the comparison at the end looks at those too.
  std::strcpy(reinterpret_cast<char*>(out.data() + ORDEL_CONFIG_MODEL_PATH), "/models/");
  std::strcpy(reinterpret_cast<char*>(out.data() + ORDEL_CONFIG_HANG_LEVEL), "1500~1700~900");
  const double thickness = 250.5;
  std::memcpy(out.data() + ORDEL_CONFIG_ROOM + 40, &thickness, 8);
  const std::int16_t hide = 22;
  std::memcpy(out.data() + ORDEL_CONFIG_HIDE_TYPE, &hide, 2);
  // Indexes 12 to 15 get 41 to 44. With equal values, a column mixed up with its neighbour on one
  // side only would go unnoticed.
  for (int i = 0; i < 4; ++i) {  // p41..p44 each its own value
    const double p = 41 + i;
    std::memcpy(out.data() + row_at(3, ORDEL_LONG_CUT_PARS + 8 * (12 + i)), &p, 8);
  }
  OID id{};
  guid_from_text(&id.guid, "{12345678-9ABC-DEF0-1122-334455667788}");
  // The first three groups of the text are stored little-endian (12345678 as 78 56 34 12, 9ABC as
  // BC 9A), the last eight bytes in the order written, then four zero bytes for the number.
  const std::uint8_t guid_bytes[20] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 0x11, 0x22,
                                       0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0, 0, 0, 0};
  std::memcpy(out.data() + row_at(9, ORDEL_LONG_SIDE_IDS + 20 * 11), guid_bytes, 20);
  const std::int32_t cut = 3;
  std::memcpy(out.data() + row_at(0, ORDEL_LONG_CUTS + 4), &cut, 4);
  ASSERT_EQ(WriteConfiguration(out.data()), 1);

  // Both records start zeroed, so bytes that the reader never fills are equal in the final
  // comparison.
  Record in(ORDEL_CONFIG_SIZE, 0);
  ASSERT_EQ(ReadConfiguration(in.data()), 1);
  EXPECT_EQ(in, out);
}

// With no RoomDefs row to update the write fails as a whole. The changed root path is the witness:
// it must read back empty, as before.
TEST_F(DefaultsTablesTest, WriteAddsNoRowsAndRollsBack) {
  Record r(ORDEL_CONFIG_SIZE, 0);
  ASSERT_EQ(ReadConfiguration(r.data()), 1);
  std::strcpy(reinterpret_cast<char*>(r.data() + ORDEL_CONFIG_ROOT_PATH), "/changed/");
  exec("DELETE FROM RoomDefs");
  EXPECT_EQ(WriteConfiguration(r.data()), 0);
  Record again(ORDEL_CONFIG_SIZE, 0);
  ASSERT_EQ(ReadConfiguration(again.data()), 1);
  EXPECT_EQ(text_at(again, ORDEL_CONFIG_ROOT_PATH), "");
  EXPECT_EQ(f64_at(again, ORDEL_CONFIG_ROOM), 4000);  // no row: the defaults
}

// Five tables are read in one go. StdBay is kind 2, its rows come in the order inserted, and a
// longer name is cut to its first 50 characters.
TEST_F(DefaultsTablesTest, StandardOpeningsAreReadWholeOrNotAtAll) {
  // A table whose names may be longer than the record keeps.
  exec("DROP TABLE StdBay");
  exec("CREATE TABLE StdBay (Name TEXT(255), Width DOUBLE, Height DOUBLE, SnapH DOUBLE)");
  exec("INSERT INTO StdBay VALUES ('Ниша 600', 600, 1900, 0)");
  exec("INSERT INTO StdBay VALUES ('123456789012345678901234567890123456789012345678901234567890', 700, 1800, 10)");
  ASSERT_EQ(ReadStdOpenings(), 1);
  const int counts[STD_OPENING_KINDS] = {2, 2, 2, 1, 1};
  for (int i = 0; i < STD_OPENING_KINDS; ++i) ASSERT_EQ(furn_std_openings.count[i], counts[i]) << i;
  const STD_OPENING& bay = furn_std_openings.rows[2][1];
  EXPECT_EQ(std::string(bay.name), "12345678901234567890123456789012345678901234567890");
  EXPECT_EQ(bay.width, 700);
  EXPECT_EQ(bay.snap_height, 10);
  EXPECT_EQ(furn_std_openings.rows[0][0].snap_height, 800);

  // One missing table is enough to empty all five kinds, including the rows left by the successful
  // read above.
  exec("DROP TABLE StdLug");
  EXPECT_EQ(ReadStdOpenings(), 0);
  for (int i = 0; i < STD_OPENING_KINDS; ++i) {
    EXPECT_EQ(furn_std_openings.count[i], 0);
    EXPECT_EQ(furn_std_openings.rows[i], nullptr);
  }
}

}  // namespace

namespace {

class OpeningDefaultsTest : public DefaultsTablesTest {
 protected:
  // Capturing starts after the base set-up, so the tests count only messages that follow it; this
  // is how they tell a silent failure from a reported one.
  void SetUp() override {
    DefaultsTablesTest::SetUp();
    capture_ = std::make_unique<test_capture::Capture>();
  }
  void TearDown() override {
    capture_.reset();
    DefaultsTablesTest::TearDown();
  }
  std::unique_ptr<test_capture::Capture> capture_;
};

TEST_F(OpeningDefaultsTest, RowsFillTheirEntriesAndMissingPathsAreDropped) {
  const std::string library = folder_.str() + "doors.lib";
  // The file has to exist, since a library path that leads nowhere is dropped.
  std::ofstream(library) << "x";
  OpeningDefaultsBuiltIn();
  furn_opening_defaults[4].width = 123;  // not in the table below: kept
  // No row below reaches entry 3, so 456 must survive the read.
  furn_opening_defaults[3].width = 456;
  exec("DELETE FROM WDefs");
  const std::string door = "INSERT INTO WDefs ([Type], Width, Height, Depth, Elevation, ProtoPath) VALUES (1, 800, 2000, 150, 0, '" + library + "')";
  exec(door.c_str());
  exec("INSERT INTO WDefs ([Type], Width, Height, Depth, Elevation, ProtoPath) VALUES (0, 1400, 1200, 250, 850, '/nowhere/win.lib')");
  exec("INSERT INTO WDefs ([Type], Width, Height, Depth, Elevation) VALUES (9, 500, 500, 100, 0)");  // clamped to 4
  ASSERT_EQ(ReadOpeningDefaults(), 1);
  EXPECT_EQ(furn_opening_defaults[1].kind, 106);
  EXPECT_EQ(furn_opening_defaults[1].width, 800);
  EXPECT_EQ(furn_opening_defaults[1].depth, 150);
  EXPECT_EQ(std::string(furn_opening_defaults[1].name), library);
  EXPECT_EQ(furn_opening_defaults[0].elevation, 850);
  // Only the path is lost; the row's numbers, such as the elevation 850, are still taken.
  EXPECT_EQ(std::string(furn_opening_defaults[0].name), "");
  EXPECT_EQ(furn_opening_defaults[4].kind, 113);
  // The row of type 9 lands here and replaces the 123 set above, while the kind stays that of
  // entry 4.
  EXPECT_EQ(furn_opening_defaults[4].width, 500);
  EXPECT_EQ(furn_opening_defaults[3].width, 456);
  EXPECT_EQ(furn_opening_defaults[2].width, 300);
  EXPECT_TRUE(test_capture::lines().empty());
}

TEST_F(OpeningDefaultsTest, WriteThenReadGivesTheSameEntries) {
  OpeningDefaultsBuiltIn();
  furn_opening_defaults[2].depth = 120;
  furn_opening_defaults[0].elevation = 750;
  ASSERT_EQ(WriteOpeningDefaults(), 1);
  // Puts the built-in values back in memory, so 120 and 750 can come only from the table.
  OpeningDefaultsBuiltIn();
  furn_opening_defaults[2].depth = 1;
  ASSERT_EQ(ReadOpeningDefaults(), 1);
  EXPECT_EQ(furn_opening_defaults[2].depth, 120);
  EXPECT_EQ(furn_opening_defaults[0].elevation, 750);
  EXPECT_EQ(furn_opening_defaults[3].kind, 111);
}

// Both failures return 0, but a table lacking the column restores the built-in values silently
// (width 5 becomes 1000, not the row's 10), whereas a missing table gives one message.
TEST_F(OpeningDefaultsTest, ATableWithoutTypeGivesTheBuiltInValues) {
  exec("DROP TABLE WDefs");
  exec("CREATE TABLE WDefs (Width DOUBLE, Height DOUBLE, Depth DOUBLE, Elevation DOUBLE, ProtoPath TEXT(255))");
  exec("INSERT INTO WDefs VALUES (10, 10, 10, 10, '')");
  furn_opening_defaults[0].width = 5;
  EXPECT_EQ(ReadOpeningDefaults(), 0);
  EXPECT_EQ(furn_opening_defaults[0].width, 1000);
  EXPECT_EQ(furn_opening_defaults[0].elevation, 800);
  EXPECT_EQ(furn_opening_defaults[1].height, 1900);
  EXPECT_TRUE(test_capture::lines().empty());  // without a message

  exec("DROP TABLE WDefs");
  EXPECT_EQ(ReadOpeningDefaults(), 0);
  EXPECT_EQ(test_capture::lines().size(), 1u);
}

}  // namespace

namespace {

// The lambdas set as seams capture nothing, so they collect the paths here.
std::vector<std::string> g_libraries;

class GroupTreeTest : public OpeningDefaultsTest {
 protected:
  // Back end choice, seams and collected paths are global; each is reset so that the next test
  // starts from the same state.
  void TearDown() override {
    FreeGroupTree(&tree_);
    furn_module_state.furn_catalogue_db = 0;
    room_seams = ROOM_SEAMS{};
    g_libraries.clear();
    OpeningDefaultsTest::TearDown();
  }
  // Starts zeroed because TearDown frees it even after a test that loaded no tree.
  GROUP_TREE tree_{};
};

TEST_F(GroupTreeTest, TheDefaultsDatabaseHoldsTheTreeOfTheDatabaseBackEnd) {
  furn_module_state.furn_catalogue_db = 1;
  exec("INSERT INTO J7_GRP VALUES (70000, 2, 'Полки', NULL)");  // kept as 16 bits
  ASSERT_EQ(LoadGroupTree(&tree_, nullptr), 1);
  ASSERT_EQ(tree_.count, 3);
  EXPECT_EQ(tree_.items[1].id, 2);
  EXPECT_EQ(tree_.items[1].parent, 1);
  EXPECT_EQ(std::string(tree_.items[1].path), "Kitchen\\Cabinets");
  // 70000 - 65536 = 4464 is what remains in 16 bits.
  EXPECT_EQ(tree_.items[2].id, static_cast<std::int16_t>(70000));
  EXPECT_EQ(std::string(tree_.items[2].path), "");
  EXPECT_TRUE(test_capture::lines().empty());

  // Another table that is missing: reported, and the tree read before is gone.
  EXPECT_EQ(LoadGroupTree(&tree_, "NoGroups"), 0);
  EXPECT_EQ(tree_.count, 0);
  EXPECT_EQ(tree_.items, nullptr);
  ASSERT_EQ(test_capture::lines().size(), 1u);
  EXPECT_NE(test_capture::lines()[0].find("NoGroups"), std::string::npos);
}

// With furn_catalogue_db left at 0 the name is taken as a file path and gets \".dbf\" added, as
// the message shows.
TEST_F(GroupTreeTest, TheMemoryBackEndWantsADbaseFile) {
  const std::string missing = folder_.str() + "groups";
  EXPECT_EQ(LoadGroupTree(&tree_, missing.c_str()), 0);
  ASSERT_EQ(test_capture::lines().size(), 1u);
  EXPECT_NE(test_capture::lines()[0].find(missing + ".dbf"), std::string::npos);
}

TEST_F(GroupTreeTest, MaterialLibraryListIsWrittenWholeAndReadBack) {
  const char* paths[] = {"/lib/wood.mlb", "/lib/Металл.mlb"};
  ASSERT_EQ(WriteMaterialLibraryList(2, paths), 1);
  ASSERT_EQ(WriteMaterialLibraryList(2, paths), 1);  // replaces, not appends
  room_seams.mat_lib_manager_add = [](const char* path) { g_libraries.emplace_back(path); };
  EXPECT_EQ(ReadMaterialLibraryList(), 0);  // the material library code has not announced itself
  EXPECT_TRUE(g_libraries.empty());
  room_seams.mat_lib_manager_add = nullptr;
  // The hook is the announcement: after it the same read succeeds.
  EXPECT_EQ(MaterialListHook(nullptr), 1);
  EXPECT_EQ(ReadMaterialLibraryList(), 1);  // no manager: read and dropped
  room_seams.mat_lib_manager_add = [](const char* path) { g_libraries.emplace_back(path); };
  EXPECT_EQ(ReadMaterialLibraryList(), 1);
  // TearDown doesn't touch this global flag, so it is cleared here.
  material_list_announced = 0;
  // Each path once: the second write replaced the first, and the earlier reads passed nothing on.
  EXPECT_EQ(g_libraries, (std::vector<std::string>{"/lib/wood.mlb", "/lib/Металл.mlb"}));
}

}  // namespace

// The defaults record loaded and saved through the catalogue database back
// end's configuration slot on a copy of the main database.
#include "furniture/room/furniture_defaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objects/dbhelp.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/catalogue/catdb.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/options/options_db.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/main_db_copy.h"

namespace {

// Connects the defaults record to the catalogue database: the function table and the load and save
// slots are filled in SetUp and emptied in TearDown, since all of them are globals. The base
// supplies the copy of the database, so the tests may write to it.
class FurnitureDefaultsTest : public furn_test::MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    // A failed ASSERT in the base's SetUp only leaves that function, so without this test the
    // set-up would go on with no database.
    if (HasFatalFailure()) return;
    OBdbFunc = catdb_table();
    catalogue_seams.furn_room_config_db_load = &ReadConfiguration;
    catalogue_seams.furn_room_config_db_save = &WriteConfiguration;
    // 1 selects the catalogue database back end; the first test sets 0 to get the in-memory one.
    furn_module_state.furn_catalogue_db = 1;
  }
  void TearDown() override {
    // Freed first, while the function table, the slots and the database copy are all still in
    // place.
    FreeFurnitureDefaults();
    furn_module_state.furn_catalogue_db = 0;
    catalogue_seams.furn_room_config_db_load = nullptr;
    catalogue_seams.furn_room_config_db_save = nullptr;
    OBdbFunc = OBDB_FUNCS{};
    MainDbCopy::TearDown();
  }
  static void exec(const char* sql) { ASSERT_EQ(db_execute(furn_options_db(), sql, {}), 1) << sql; }
  static std::vector<double> levels() {
    const ROOM_PARAMS& r = furn_defaults->room;
    return std::vector<double>(r.hang_levels, r.hang_levels + r.hang_count);
  }
};

TEST_F(FurnitureDefaultsTest, StoredOptionsOrTheDefaultsWinOverTheDatabase) {
  // These values differ from what is expected after loading, so 2700, 300 and the levels 1500 and
  // 1700 can only have come from the stored options or the defaults.
  exec("UPDATE RoomDefs SET HWall = 3000, Thickness = 120, HangLevel = '900~1200~2100'");
  ASSERT_EQ(LoadFurnitureDefaults(), 1);
  ASSERT_NE(furn_defaults, nullptr);
  EXPECT_EQ(furn_defaults->room.HWall, 2700);
  EXPECT_EQ(furn_defaults->room.Thickness, 300);
  EXPECT_EQ(levels(), (std::vector<double>{1500, 1700}));
  EXPECT_EQ(furn_defaults->room.wall_looks.mapper_code, ROOM_LOOKS_WALL);
  EXPECT_EQ(furn_defaults->module_values[1], 200000);
  EXPECT_EQ(furn_defaults->groups.count, 2);  // J7_GRP of the defaults database

  // The in-memory back end keeps the database's hanging levels.
  furn_module_state.furn_catalogue_db = 0;
  ASSERT_EQ(LoadFurnitureDefaults(), 1);
  // This time the text in HangLevel counts: it is split at each "~" into three numbers.
  EXPECT_EQ(levels(), (std::vector<double>{900, 1200, 2100}));

  // Copies out of the loaded record, so the defaults have to be loaded before this call.
  WallTemplateFromDefaults();
  EXPECT_EQ(furn_wall_template().HWall, 2700);
  EXPECT_EQ(furn_wall_template().SidePlace, 2);
  EXPECT_EQ(furn_wall_template().looks.mapper_code, ROOM_LOOKS_WALL);
}

TEST_F(FurnitureDefaultsTest, SavingWritesWholeLevelsAndTheOptionsStick) {
  EXPECT_EQ(SaveFurnitureDefaults(), 0);  // no record yet
  ASSERT_EQ(LoadFurnitureDefaults(), 1);
  ROOM_PARAMS& room = furn_defaults->room;
  // Also drops the levels that were loaded; otherwise the saved text would hold more than the two
  // added below.
  RoomParamsInit(&room, 1);
  // Saved as 1500: the fraction is cut off, where rounding would give 1501.
  RoomParamsAddHangLevel(&room, 1500.7);
  RoomParamsAddHangLevel(&room, 1700);
  room.HWall = 2600;
  ASSERT_EQ(SaveFurnitureDefaults(), 1);
  ASSERT_TRUE(db_open_rows(furn_options_rs(), furn_options_db(), "SELECT HangLevel, HWall FROM RoomDefs", {}));
  EXPECT_EQ(rs_field_text(furn_options_rs(), "HangLevel"), "1500~1700");
  double wall = 0;
  rs_get_double_or_zero(furn_options_rs(), "HWall", &wall);
  // The recordset is shared by the whole options module, so it is closed as soon as the values are
  // read.
  furn_options_rs()->Close();
  EXPECT_EQ(wall, 2600);
  // Reloaded: the stored option for code 6 now gives the height.
  EXPECT_EQ(furn_defaults->room.HWall, 2600);
}

TEST_F(FurnitureDefaultsTest, DescriptionsAndTheModuleBlockGoBackWithNothingLost) {
  // Values set directly in the table, which loading and saving must carry through unchanged; sDt
  // and p14 are read back below.
  exec("UPDATE LLDefs SET sDt = '{0A0B0C0D-0001-0002-0102-030405060708}', p14 = 2.5 WHERE [type] = 0");
  exec("UPDATE LLDefs SET p13 = 7.25, d3 = 55 WHERE [type] = 5");
  ASSERT_EQ(LoadFurnitureDefaults(), 1);
  ElemDesc& panel = furn_defaults->long_defaults[0];
  ElemDesc& profile = furn_defaults->long_defaults[5];
  EXPECT_EQ(panel.kind, ELEM_PANEL);
  EXPECT_EQ(panel.panel.sides[0].attach.flags, 0x02);  // the third id only
  EXPECT_EQ(profile.kind, ELEM_PROFILE);
  EXPECT_EQ(profile.profile.length, 4000);
  EXPECT_EQ(furn_defaults->long_defaults[7].kind, ELEM_BALUSTRADE);
  // Only this length and the option value are changed, so every other difference after saving
  // would be a loss.
  profile.profile.length = 2400;
  furn_defaults->module_options.value = 7;
  ASSERT_EQ(SaveFurnitureDefaults(), 1);

  ASSERT_TRUE(db_open_rows(furn_options_rs(), furn_options_db(),
                           "SELECT sDt, p14, p13, d1, d3 FROM LLDefs ORDER BY [type]", {}));
  EXPECT_EQ(rs_field_text(furn_options_rs(), "sDt"), "{0A0B0C0D-0001-0002-0102-030405060708}");
  double v = 0;
  rs_get_double_or_zero(furn_options_rs(), "p14", &v);
  EXPECT_EQ(v, 2.5);
  // The rows are sorted by type, so five steps lead from type 0 to type 5; this relies on one row
  // for each type from 0 to 4.
  for (int i = 0; i < 5; ++i) furn_options_rs()->MoveNext();
  rs_get_double_or_zero(furn_options_rs(), "d1", &v);
  // The profile's length is stored in d1; d3 of the same row has no place in a profile and keeps
  // its 55.
  EXPECT_EQ(v, 2400);
  rs_get_double_or_zero(furn_options_rs(), "p13", &v);
  EXPECT_EQ(v, 7.25);  // a profile end's third parameter
  rs_get_double_or_zero(furn_options_rs(), "d3", &v);
  EXPECT_EQ(v, 55);  // not a profile's, kept
  furn_options_rs()->Close();
  // Reloaded from what was saved.
  EXPECT_EQ(furn_defaults->long_defaults[5].profile.length, 2400);
  EXPECT_EQ(furn_defaults->module_options.value, 7);
}

}  // namespace

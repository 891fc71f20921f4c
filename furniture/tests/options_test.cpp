/*
 * Checks the option records that are kept as rows of two tables, DefsNumArray for numbers and
 * DefsStrArray for texts, addressed by Key1 to Key3 and ParCode. Key1 tells the record: 1 room
 * defaults, 3 long kinds, 5 the order library, 6 placement, 7 work options. Tests put rows in
 * through the fixture's helpers or a record's own save, load them, and compare the fields or the
 * raw rows after saving. What has no row keeps a default or comes from the module's settings, so
 * those settings are shared state that the fixture saves and restores. The material lookups and
 * the menu index are global as well and must be set up before the calls that use them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/binding/dbbind.h"
#include "core/objects/dbhelp.h"
#include "core/tests/db_fixture.h"
#include "core/tests/test_env.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/menus/menucmd.h"
#include "frame/panels/panel_store.h"
#include "frame/registration/ui_register.h"
#include "furniture/catalogue/bridge.h"
#include "furniture/catalogue/catmem.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/options/option_records.h"
#include "furniture/options/options_db.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/main_db_copy.h"
#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "testing/temp_folder.h"

namespace {

using Rows = std::vector<std::string>;

// A copy of the main database the build made, opened as the options connection.
class OptionsTest : public furn_test::MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    // Tests overwrite the module's settings directly, so the whole structure is kept for TearDown.
    saved_ = furn_module_state.furn_settings;
    OBdbFunc.pArrays = &cat_arrays;  // as both back ends fill slot 17
  }
  void TearDown() override {
    OBdbFunc.pArrays = nullptr;
    // A test that stops at a failed assertion may leave its fault armed, so it is cleared before
    // the records are freed and the base closes down.
    plat::fault_clear();
    OptionRecordsFree();
    furn_module_state.furn_settings = saved_;
    module_defaults_services.material_find_by_name = nullptr;
    module_defaults_services.material_name_at = nullptr;
    MainDbCopy::TearDown();
  }
  // A failed assertion here ends only this helper and not the test that called it. The statement
  // is printed with the failure.
  void exec(const std::string& statement) { ASSERT_EQ(db_execute(furn_options_db(), statement.c_str(), {}), 1) << statement; }
  void num(int k1, int k2, int k3, int code, double v) {
    ASSERT_EQ(db_execute(furn_options_db(), "INSERT INTO DefsNumArray (Key1, Key2, Key3, ParCode, ParValue) VALUES (?, ?, ?, ?, ?)",
                         {k1, k2, k3, code, v}), 1);
  }
  void str(int k1, int k2, int k3, int code, const char* v) {
    ASSERT_EQ(db_execute(furn_options_db(), "INSERT INTO DefsStrArray (Key1, Key2, Key3, ParCode, ParValue) VALUES (?, ?, ?, ?, ?)",
                         {k1, k2, k3, code, v}), 1);
  }
  // Gives one string per row with the fields joined by "|", for example "2|6|ячейка".
  Rows rows(const std::string& statement) { return test_db::recordset_rows(furn_options_db(), statement); }

  FURN_SETTINGS saved_{};
};

TEST_F(OptionsTest, WorkOptionsTakeNamedSettingsForMissingRowsAndStoreNegatives) {
  // These values differ from the defaults where it matters: a reset gives 1 for (3, 1), 0 for (3,
  // 3) and 2 for (4, 2), while the load below must give 0, 3 and 7.
  furn_module_state.furn_settings.more_colours_db = 0;
  furn_module_state.furn_settings.mark_updated = 0;
  furn_module_state.furn_settings.caption_style = 3;
  furn_module_state.furn_settings.old_catalogue = 1;
  furn_module_state.furn_settings.create_picture = 7;
  WorkOptions w;
  w.Create();
  ASSERT_EQ(w.Load(), 1);  // no rows at all
  EXPECT_EQ(w.Get(3, 1), 0);
  EXPECT_EQ(w.Get(3, 2), 0);
  EXPECT_EQ(w.Get(3, 3), 3);
  EXPECT_EQ(w.Get(3, 4), 1);
  EXPECT_EQ(w.Get(4, 2), 7);
  EXPECT_EQ(w.Get(2, 3), -17);  // no setting: the default
  EXPECT_EQ(w.Get(2, 12), 20.0);

  num(7, 3, 0, 1, 1);
  num(7, 3, 0, 2, 1);
  num(7, 3, 0, 4, 0);
  // Stored as 17 and read as -17: this field is negative whatever sign the row has. Further down
  // -17 is stored and reads the same, so the sign is not simply flipped.
  num(7, 2, 0, 3, 17);
  num(7, 2, 0, 8, -41.5);
  // Rows with Key2 = 1 hold the ids, with ParCode as the index into long_ids.
  num(7, 1, 0, 4, 2345);
  num(7, 3, 5, 3, 9);  // Key3 not 0: not the field's row
  ASSERT_EQ(w.Load(), 1);
  EXPECT_EQ(w.Get(3, 1), 1);
  EXPECT_EQ(w.Get(3, 2), 1);
  EXPECT_EQ(w.Get(3, 3), 3) << "the missing caption style comes from its setting";
  EXPECT_EQ(w.Get(3, 4), 0);
  EXPECT_EQ(w.Get(2, 3), -17);
  EXPECT_EQ(w.Get(2, 8), -41.5);
  EXPECT_EQ(w.long_ids[4], 2345);
  exec("UPDATE DefsNumArray SET ParValue = -17 WHERE Key1 = 7 AND Key2 = 2 AND ParCode = 3");
  ASSERT_EQ(w.Load(), 1);
  EXPECT_EQ(w.Get(2, 3), -17);

  // Saved whole and read back; a failure part way leaves the table as it was.
  w.Set(2, 12, 33.5);
  ASSERT_EQ(w.Save(), 1);
  const Rows saved = rows("SELECT * FROM DefsNumArray WHERE Key1 = 7 ORDER BY Key2, ParCode");
  // The query takes all rows of Key1 = 7 whatever their Key3, so a field written twice would show
  // in the count.
  EXPECT_EQ(saved.size(), 10u + WorkOptions::fields().size());
  WorkOptions back;
  back.Create();
  ASSERT_EQ(back.Load(), 1);
  EXPECT_EQ(back.Get(2, 12), 33.5);
  EXPECT_EQ(back.long_ids[4], 2345);
  // A stored id that no 32-bit integer holds reads as 0, never converted.
  exec("UPDATE DefsNumArray SET ParValue = 1e300 WHERE Key1 = 7 AND Key2 = 1 AND ParCode = 4");
  ASSERT_EQ(back.Load(), 1);
  EXPECT_EQ(back.long_ids[4], 0);
  // Puts the id back to 2345, so that the table equals the saved snapshot again before the failing
  // save is compared with it.
  exec("UPDATE DefsNumArray SET ParValue = 2345 WHERE Key1 = 7 AND Key2 = 1 AND ParCode = 4");
  w.Set(2, 13, 1.0);
  // The save is made to fail after (2, 13) has changed in memory. If the steps before the failure
  // were not rolled back, the rows would differ from the snapshot.
  plat::fault_arm("dabrix.step", E_FAIL, 5);
  EXPECT_EQ(w.Save(), 0);
  plat::fault_clear();
  EXPECT_EQ(rows("SELECT * FROM DefsNumArray WHERE Key1 = 7 ORDER BY Key2, ParCode"), saved);
}

TEST_F(OptionsTest, WorkOptionsResetByPart) {
  WorkOptions w;
  w.Create();
  // 555 and 9 are none of the defaults checked here, so a value that survives a reset can be told
  // from one that was set again.
  for (const WorkOptions::Field& f : WorkOptions::fields()) w.Set(f.key2, f.code, 555);
  for (std::int32_t& id : w.long_ids) id = 9;
  // Resets part 3 alone, with (2, 12) and (2, 13) as the exceptions that go back to 20 and 10
  // whichever part is named.
  w.Reset(3);
  EXPECT_EQ(w.Get(3, 1), 1);
  EXPECT_EQ(w.Get(3, 3), 0);
  EXPECT_EQ(w.Get(2, 1), 555);
  EXPECT_EQ(w.Get(4, 2), 555);
  EXPECT_EQ(w.Get(2, 12), 20.0) << "reset on every call";
  EXPECT_EQ(w.Get(2, 13), 10.0);
  EXPECT_EQ(w.long_ids[0], 9);
  // Part 1 is the ids; the fields of part 2 still hold 555.
  w.Reset(1);
  EXPECT_EQ(w.long_ids[0], 0);
  EXPECT_EQ(w.Get(2, 1), 555);
  // Part 0 means all parts, so the fields that survived both earlier resets now go back too.
  w.Reset(0);
  EXPECT_EQ(w.Get(2, 1), 1);
  EXPECT_EQ(w.Get(4, 2), 2);
  EXPECT_EQ(w.Get(2, 11), -94);
}

TEST_F(OptionsTest, LongKindListDefaultsRowsGridAndCommandTexts) {
  ASSERT_TRUE(panel_store_init());
  // The core tables are registered while this flag is up; the end of the test lowers it again.
  ui_registration_open = 1;
  ASSERT_TRUE(ui_register_core_tables());
  // Only this one command is registered, so row 1 can take its text from the menu while row 0 has
  // to fall back to its caption.
  menucmd_add_item(0, 28073, 0, MC_TEXT, 0, 0, nullptr, ";long_length cornice", "Карниз по стене");
  menucmd_build_index();

  LongKindList l;
  l.Create();
  EXPECT_EQ(l.GetText1(1), "Карниз по стене") << "the command's status text";
  EXPECT_EQ(l.GetText2(1), txt_res_field(29310, 1));
  char caption[256];
  // Captions are numbered three to a row, row * 3 + column, so the third text of row 0 is caption
  // 2.
  LongKindRowCaption(caption, sizeof caption, 0 * 3 + 2);
  EXPECT_EQ(l.GetText3(0), caption) << "no command: the row caption";
  const std::string what = txt_res_field(29344, 3);
  EXPECT_EQ(std::string(caption), what + " '" + txt_res_field(29310, 0) + "'");
  EXPECT_EQ(l.GetGridCell(2, 7), txt_res_field(29386, 7));
  // The rows are 0 to 9; a row past the end gives an empty text.
  EXPECT_EQ(l.GetText1(10), "");

  // For Key2 1 to 3 the key chooses the text and ParCode the row. Key2 4 to 11 are the eight grid
  // columns, so 6 is column 2 and 12 is already outside.
  str(3, 1, 0, 4, "Свой текст");
  str(3, 6, 0, 5, "ячейка");      // ParCode 5: row 2, column 2
  str(3, 12, 0, 0, "мимо");       // another Key2: ignored
  str(3, 1, 0, 10, "мимо");       // another ParCode: ignored
  // Exactly 255 characters, the longest text that is kept whole.
  str(3, 2, 0, 9, std::string(300, 'x').substr(0, 255).c_str());
  ASSERT_EQ(l.Load(), 1);
  EXPECT_EQ(l.GetText1(4), "Свой текст");
  EXPECT_EQ(l.GetGridCell(2, 2), "ячейка");
  EXPECT_EQ(l.GetText2(9).size(), 255u);

  // A cell equal to its default is not written.
  l.SetGridCell(0, 0, txt_res_field(29384, 0));
  l.SetText2(3, std::string(400, 'y').c_str());
  EXPECT_EQ(l.GetText2(3).size(), 255u) << "cut where it enters";
  ASSERT_EQ(l.Save(), 1);
  // The cell came from ParCode 5 but is saved under its row, 2. The other 23 cells equal their
  // defaults and leave no rows.
  EXPECT_EQ(rows("SELECT ParCode, Key2, ParValue FROM DefsStrArray WHERE Key1 = 3 AND Key2 > 3"), Rows{"2|6|ячейка"});
  // The texts are treated differently from the grid: all 10 rows of 3 are written, defaults
  // included.
  EXPECT_EQ(rows("SELECT * FROM DefsStrArray WHERE Key1 = 3 AND Key2 <= 3").size(), 30u);

  // The grid is 3 rows of 8 cells. A list of 23 is refused as a whole and changes nothing.
  std::vector<std::string> cells = l.CopyGrid();
  ASSERT_EQ(cells.size(), 24u);
  cells.pop_back();
  EXPECT_EQ(l.SetGrid(cells), 0);
  EXPECT_EQ(l.GetGridCell(2, 2), "ячейка");
  cells.assign(24, "z");
  EXPECT_EQ(l.SetGrid(cells), 1);
  EXPECT_EQ(l.GetGridCell(1, 3), "z");

  int flags = 0;
  // The first argument chooses the answer and with it the type behind the pointer: 0 writes an int
  // of flags, while 2 and 4 write the second and third text into a char buffer. Other choices and
  // unknown commands answer 0.
  EXPECT_EQ(l.CommandText(0, 28073, &flags), 1);
  EXPECT_EQ(flags, 0xC000);
  char text[256];
  EXPECT_EQ(l.CommandText(2, 28082, text), 1);
  EXPECT_EQ(std::string(text), l.GetText2(9));
  EXPECT_EQ(l.CommandText(4, 28082, text), 1);
  EXPECT_EQ(std::string(text), l.GetText3(9));
  EXPECT_EQ(l.CommandText(1, 28082, text), 0);
  EXPECT_EQ(l.CommandText(0, 28000, &flags), 0);

  int count = 0;
  PROP_DESC* described = nullptr;
  l.DescribeRows(&count, &described);
  EXPECT_EQ(count, 30);
  EXPECT_EQ(described[29].caption_id, 29310);
  // The array of descriptions is allocated by the call and belongs to the caller.
  VFree(described);

  menucmd_free_index();
  ui_registration_open = 0;
  panel_store_free();
}

TEST_F(OptionsTest, PlacementAndOrderWorksRecords) {
  PlacementOptions p;
  EXPECT_EQ(p.snap, 50.0);
  // The switch is stored as 5 but loads as 1 and is saved as 1, so a nonzero value is brought down
  // to a plain flag.
  num(6, 1, 0, 0, 5);
  num(6, 1, 0, 3, 12.5);
  // Another Key2: had it been read, the width tolerance would be 99 and not 12.5.
  num(6, 2, 0, 3, 99);
  ASSERT_EQ(p.Load(), 1);
  EXPECT_EQ(p.on, 1);
  EXPECT_EQ(p.width_tolerance, 12.5);
  EXPECT_EQ(p.value2, 250.0);
  p.value5 = 3;
  ASSERT_EQ(p.Save(), 1);
  EXPECT_EQ(rows("SELECT ParCode, ParValue FROM DefsNumArray WHERE Key1 = 6 AND Key2 = 1 ORDER BY ParCode"),
            (Rows{"0|1", "1|50", "2|250", "3|12.5", "4|0", "5|3"}));

  // Key2 101 holds the library's path; for the items Key2 is the command code and ParCode says
  // which text of the item the row is.
  str(5, 101, 0, 1, "orderworks.so");
  str(5, 28116, 0, 2, "ExportOrder");
  str(5, 28116, 0, 4, "Выгрузка");
  OrderWorksDll o;
  // The list of codes ends at the 0, so two items are made, and 28115 gets one although it has no
  // rows.
  const std::int32_t codes[] = {28115, 28116, 0};
  o.SetItemCodes(codes);
  ASSERT_EQ(o.Load(), 1);
  EXPECT_EQ(o.path, "orderworks.so");
  ASSERT_EQ(o.item_count, 2);
  EXPECT_EQ(o.items[1].function_name, "ExportOrder");
  EXPECT_EQ(o.items[1].text4, "Выгрузка");
  EXPECT_EQ(o.items[1].function, nullptr) << "the library is never loaded";
  EXPECT_EQ(o.module, nullptr);
}

TEST_F(OptionsTest, RoomDefaultArraysWithMaterialsAndSurplusRows) {
  // The two lookups are each other's inverse for the one material, 3 and its name, so an id can go
  // out as a name and come back.
  module_defaults_services.material_name_at = [](int i) -> const char* { return i == 3 ? "Дуб" : nullptr; };
  module_defaults_services.material_find_by_name = [](const char* n) { return std::string(n) == "Дуб" ? 3 : 0; };
  ROOM_DEFAULTS d;
  d.Reset();
  d.pairs = {{10, 1.5}, {11, 2}};
  // The fields are entry, code and value. Code 1 is a material and is stored by name in the text
  // table; code 5 is stored as a number.
  d.lists1[1].entries = {{2, 1, 3}, {2, 5, 7}};  // list 1001: a material and a number
  d.set2.value = 8;
  d.set2.lists[4].entries = {{0, 4, 9}};
  EXPECT_TRUE(d.set2.HasList(1008));
  EXPECT_FALSE(d.set2.HasList(1003));
  // An unknown code is refused with 0.
  EXPECT_EQ(d.set2.SetValue(998, 1), 0);
  EXPECT_EQ(d.set2.SetValue(999, 1e12), 0);  // no 32-bit integer: refused, the value kept
  EXPECT_EQ(d.set2.value, 8);
  ASSERT_EQ(RoomDefaultsSave(d), 1);
  EXPECT_EQ(rows("SELECT * FROM DefsStrArray"), Rows{"1|1001|2|1|Дуб"});

  ROOM_DEFAULTS back;
  ASSERT_EQ(RoomDefaultsLoad(&back), 1);
  EXPECT_EQ(back.pairs, d.pairs);
  ASSERT_EQ(back.lists1[1].entries.size(), 2u);
  EXPECT_EQ(back.lists1[1].entries[0].code, 5);  // numbers first, then the text rows
  EXPECT_EQ(back.lists1[1].entries[0].value, 7);
  EXPECT_EQ(back.lists1[1].entries[1].code, 1);
  EXPECT_EQ(back.lists1[1].entries[1].entry, 2);
  EXPECT_EQ(back.lists1[1].entries[1].value, 3) << "the material by its name";
  EXPECT_EQ(back.set2.value, 8);
  EXPECT_EQ(back.set2.lists[4].entries.size(), 1u);

  // Fewer rows now: the old surplus rows lose Key1 and are read no more.
  d.pairs.clear();
  d.lists1[1].entries.clear();
  d.set2.lists[4].entries.clear();
  ASSERT_EQ(RoomDefaultsSave(d), 1);
  DEFS_ARRAYS_REQ q{0, 0, 0, 0, nullptr, nullptr};
  ASSERT_EQ(DefsArraysIo(furn_options_db(), &q), 1);
  // The first save wrote five numbers: two pairs, one list number, the value 8 and one entry of
  // the second set. Only the value is left, so four number rows and the one text row become
  // surplus.
  EXPECT_EQ(q.num_count, 1);
  EXPECT_EQ(q.str_count, 0);
  EXPECT_EQ(rows("SELECT * FROM DefsNumArray WHERE Key1 IS NULL").size(), 4u);
  EXPECT_EQ(rows("SELECT * FROM DefsStrArray WHERE Key1 IS NULL").size(), 1u);
}

}  // namespace

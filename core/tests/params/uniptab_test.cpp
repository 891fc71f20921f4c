/*
 * Checks CUniParTable, which keeps lists of numeric, text and id records and moves them to and
 * from three database tables. SetTables and the key fields choose the rows; Save, Load and Delete
 * then work on that selection, and a failed save leaves the tables as they were. The second half
 * collects an emitted mapping set into the lists and fills it back into another set, with
 * materials kept by name. These tests need no database, but do need sorted mappers and a small
 * material library in module_defaults_services.
 */
#include "core/params/uniptab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/params/mapper.h"
#include "core/tests/capture.h"
#include "core/tests/db_fixture.h"
#include "core/tests/test_env.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"

namespace {

using Rows = std::vector<std::string>;

// The tables differ in the type of ParValue. A GUID in braces with its dashes has 32 + 4 + 2 = 38
// characters, which fills Key0 and the value column of Oid exactly.
const std::vector<std::string> kTables = {
    "CREATE TABLE Num (Key0 TEXT(38), Key1 LONG, Key2 LONG, Key3 LONG, ParCode LONG, ParValue DOUBLE)",
    "CREATE TABLE Str (Key0 TEXT(38), Key1 LONG, Key2 LONG, Key3 LONG, ParCode LONG, ParValue TEXT(255))",
    "CREATE TABLE Oid (Key0 TEXT(38), Key1 LONG, Key2 LONG, Key3 LONG, ParCode LONG, ParValue TEXT(38))",
};
constexpr const char* kOwnerA = "{11111111-2222-3333-4444-555555555555}";
constexpr const char* kOwnerB = "{AAAAAAAA-2222-3333-4444-555555555555}";

class UniParTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }

  // A table of the test's database for an owner and Key1 (and Key2).
  void select(CUniParTable& t, const char* owner, int key1, int key2 = 0) {
    t.SetTables(db_.get(), "Num", "Str", "Oid");
    // Without an owner Key0 takes no part in the selection. A test that wants a numeric Key0 must
    // change use_key0 after calling select, as this line sets it anew.
    t.use_key0 = owner ? 1 : 0;
    if (owner) guid_from_text(&t.key0, owner);
    t.key1 = key1;
    t.key2 = key2;
  }
  Rows rows(const std::string& statement) { return db_.rows(statement); }

  // Members are built in order and destroyed in reverse, so the capture is in place before the
  // database opens and until after it closes.
  test_capture::Capture capture_;
  test_db::Database db_{kTables};
};

TEST_F(UniParTableTest, SavedSetsLoadBackAndStayApart) {
  CUniParTable a;
  select(a, kOwnerA, 3);
  a.AddNumValues(3, 0, 1, 10, 2.5);
  a.AddNumValues(3, 0, 2, 11, -7);
  a.AddStrValues(3, 0, 0, 1, "Орех 'светлый'", 0);
  a.AddStrValues(3, 0, 0, 2, "", 0);
  OID id{};
  guid_from_text(&id.guid, kOwnerB);
  id.kind = 99;
  _OidUniPar o;
  unipar_oid_init(&o, 3, 0, 0, 4, &id);
  a.oid_list.Add(o);
  ASSERT_EQ(a.Save(), 1);

  CUniParTable b;
  select(b, kOwnerB, 3);
  // Same Key1 and code as a record of the first owner, so Key0 alone keeps the two sets apart.
  b.AddNumValues(3, 0, 0, 10, 99);
  ASSERT_EQ(b.Save(), 1);
  EXPECT_EQ(rows("SELECT Key0, ParCode, ParValue FROM Num ORDER BY ParValue"),
            (Rows{std::string(kOwnerA) + "|11|-7", std::string(kOwnerA) + "|10|2.5", std::string(kOwnerB) + "|10|99"}));
  EXPECT_EQ(rows("SELECT ParValue FROM Str WHERE ParCode = 2"), Rows{"<null>"});  // an empty text is null

  CUniParTable back;
  select(back, kOwnerA, 3);
  // A record already in the list shows that Load replaces the content: two records must remain,
  // not three.
  back.AddNumValues(0, 0, 0, 0, 0);  // dropped by the load
  ASSERT_EQ(back.Load(), 1) << (test_capture::lines().empty() ? "" : test_capture::lines()[0]);
  ASSERT_EQ(back.num_list.GetSize(), 2);
  EXPECT_EQ(back.num_list[0].Key3, 1);
  EXPECT_EQ(back.num_list[1].Value, -7);
  ASSERT_EQ(back.str_list.GetSize(), 2);
  EXPECT_STREQ(back.str_list[0].Text, "Орех 'светлый'");
  EXPECT_STREQ(back.str_list[1].Text, "");
  ASSERT_EQ(back.oid_list.GetSize(), 1);
  EXPECT_EQ(back.oid_list[0].Oid.guid, id.guid);
  EXPECT_EQ(back.oid_list[0].Oid.kind, 0u);  // the kind word is not stored

  // Without Key0 the rows of every owner with that Key1 are selected.
  CUniParTable all;
  select(all, nullptr, 3);
  ASSERT_EQ(all.Load(), 1);
  // Two rows of the first owner and one of the second.
  EXPECT_EQ(all.num_list.GetSize(), 3);

  EXPECT_EQ(a.Delete(), 1);
  EXPECT_EQ(rows("SELECT Key0 FROM Num"), Rows{kOwnerB});
  EXPECT_TRUE(rows("SELECT * FROM Str").empty());
  // Success is silent: no message box was shown and no line reported.
  EXPECT_TRUE(capture_.boxes().shown().empty());
  EXPECT_TRUE(test_capture::lines().empty());
}

// A numeric Key0 selects its rows by number; other owners stay apart.
TEST_F(UniParTableTest, ANumericKey0KeepsItsOwnRows) {
  for (std::int32_t owner : {-1, 7}) {
    CUniParTable t;
    select(t, nullptr, 2);
    // Has to follow select, which has just set use_key0 to 0.
    t.use_key0 = UNIPAR_KEY0_NUMBER;
    t.key0_id = owner;
    t.AddNumValues(2, 1, 0, 3, owner * 10.0);
    t.AddStrValues(2, 1, 0, 1, owner < 0 ? "Дуб" : "Бук", 0);
    ASSERT_EQ(t.Save(), 1);
  }
  // The number is stored as its decimal text, since the Key0 column is text.
  EXPECT_EQ(rows("SELECT Key0, ParValue FROM Num ORDER BY ParValue"), (Rows{"-1|-10", "7|70"}));
  CUniParTable back;
  select(back, nullptr, 2);
  back.use_key0 = UNIPAR_KEY0_NUMBER;
  back.key0_id = -1;
  ASSERT_EQ(back.Load(), 1);
  ASSERT_EQ(back.str_list.GetSize(), 1);
  EXPECT_STREQ(back.str_list[0].Text, "Дуб");
  EXPECT_EQ(back.Delete(), 1);
  // Deleting for -1 takes its rows and leaves those of 7, though both share Key1 2.
  EXPECT_EQ(rows("SELECT Key0 FROM Str"), Rows{"7"});
}

TEST_F(UniParTableTest, SaveMakesTheSelectedRowsTheList) {
  CUniParTable t;
  select(t, nullptr, 1, 2);
  for (int i = 0; i < 5; ++i) t.AddNumValues(1, 2, 0, i, i);
  ASSERT_EQ(t.Save(), 1);
  CUniParTable other;  // Key2 3: not selected by t
  select(other, nullptr, 1, 3);
  other.AddNumValues(1, 3, 0, 50, 50);
  ASSERT_EQ(other.Save(), 1);

  // Two records over five rows: three rows go; five over two: three come.
  t.num_list.SetSize(2);
  ASSERT_EQ(t.Save(), 1);
  EXPECT_EQ(rows("SELECT ParCode FROM Num WHERE Key2 = 2"), (Rows{"0", "1"}));
  // The codes become 20, 30 and 40, so these rows cannot be mistaken for the earlier 2, 3 and 4
  // left behind.
  for (int i = 2; i < 5; ++i) t.AddNumValues(1, 2, 0, i * 10, i);
  ASSERT_EQ(t.Save(), 1);
  EXPECT_EQ(rows("SELECT ParCode FROM Num WHERE Key2 = 2"), (Rows{"0", "1", "20", "30", "40"}));
  EXPECT_EQ(rows("SELECT ParCode FROM Num WHERE Key2 = 3"), Rows{"50"});
  EXPECT_EQ(rows("SELECT Key0 FROM Num WHERE Key2 = 2"), Rows(5, "<null>"));  // Key0 not written without it

  // A Key2 of 0 selects by Key1 alone.
  CUniParTable wide;
  select(wide, nullptr, 1);
  ASSERT_EQ(wide.Load(), 1);
  // The five rows of Key2 2 and the one of Key2 3.
  EXPECT_EQ(wide.num_list.GetSize(), 6);
}

TEST_F(UniParTableTest, AnEmptyTableNameSkipsItsList) {
  CUniParTable t;
  select(t, kOwnerA, 4);
  t.AddNumValues(4, 0, 0, 1, 1);
  t.AddStrValues(4, 0, 0, 1, "kept out", 0);
  // A null name and an empty one both switch a list off, so the text record stays in memory and is
  // not written.
  t.SetTables(db_.get(), "Num", nullptr, "");
  ASSERT_EQ(t.Save(), 1);
  EXPECT_TRUE(rows("SELECT * FROM Str").empty());
  t.SetTables(db_.get(), "Num", "Str", "Oid");
  // Empties the lists but not the keys. With Num named again, the save treats the empty numeric
  // list as the wanted content and removes the stored row.
  t.Clear();
  t.AddStrValues(4, 0, 0, 1, "text", 0);
  ASSERT_EQ(t.Save(), 1);
  EXPECT_EQ(rows("SELECT * FROM Num").size(), 0u);  // the numeric list was empty: its rows went
  t.SetTables(db_.get(), "", "", "Oid");
  EXPECT_EQ(t.Load(), 1);
  // The list held one record from before: Load empties a list even when its table has no name.
  EXPECT_EQ(t.str_list.GetSize(), 0);
  EXPECT_EQ(t.Delete(), 1);
  // Delete passes over the unnamed table, so the text row survives.
  EXPECT_EQ(rows("SELECT ParValue FROM Str"), Rows{"text"});
}

TEST_F(UniParTableTest, FindByValueBindsTheText) {
  CUniParTable t;
  select(t, nullptr, 7);
  t.AddStrValues(7, 8, 9, 10, "O'Brien", 0);
  t.AddStrValues(7, 8, 9, 11, "plain", 0);
  ASSERT_EQ(t.Save(), 1);
  _StrUniPar found;
  ASSERT_EQ(t.FindByValue(&found, "O'Brien"), 1);
  EXPECT_EQ(found.Key1, 7);
  EXPECT_EQ(found.Key3, 9);
  EXPECT_EQ(found.ParCode, 10);
  EXPECT_STREQ(found.Text, "O'Brien");
  // Pasted between quotes, this text would close the literal and make the condition true for any
  // row. Bound as a parameter it is a plain value, which no row has.
  EXPECT_EQ(t.FindByValue(&found, "' OR ''='"), 0);
  // A miss clears the record, which still held code 10 from the search before.
  EXPECT_EQ(found.ParCode, 0);
  EXPECT_EQ(rows("SELECT * FROM Str").size(), 2u);
}

TEST_F(UniParTableTest, FailuresAreReportedAndChangeNothing) {
  CUniParTable t;
  select(t, nullptr, 1);
  t.AddNumValues(1, 0, 0, 1, 1);
  ASSERT_EQ(t.Save(), 1);

  // The text table is missing: the numeric rows written in the same save go back.
  t.SetTables(db_.get(), "Num", "Missing", "");
  t.num_list.RemoveAll();
  t.AddNumValues(1, 0, 0, 2, 2);
  t.AddStrValues(1, 0, 0, 1, "x", 0);
  EXPECT_EQ(t.Save(), 0);
  // Num had already been written when the text table failed, so code 1 in place of 2 shows that
  // the whole save was undone as one unit.
  EXPECT_EQ(rows("SELECT ParCode FROM Num"), Rows{"1"});
  ASSERT_EQ(test_capture::lines().size(), 1u);
  std::string expected;
  // The expected line comes from the same report routine, so the test pins the table and the
  // statement, not the wording. With no Key0 and Key2 0, the condition names Key1 alone.
  db_error_report(&expected, 1, "Missing", "DELETE FROM [Missing] WHERE [Key1] = ?");
  EXPECT_EQ(test_capture::lines()[0], expected);

  test_capture::lines().clear();
  EXPECT_EQ(t.Load(), 0);
  // Num itself is readable and has a row, but a failure in one table leaves no partly loaded lists
  // behind.
  EXPECT_EQ(t.num_list.GetSize(), 0);  // emptied after a failed load
  EXPECT_EQ(t.str_list.GetSize(), 0);
  ASSERT_EQ(test_capture::lines().size(), 1u);
  db_error_report(&expected, 1, "Missing", "SELECT * FROM [Missing] WHERE [Key1] = ?");
  EXPECT_EQ(test_capture::lines()[0], expected);

  // Without a connection nothing is tried and nothing reported.
  test_capture::lines().clear();
  // SetTables was not called, so there is no connection; the three calls answer 0 even with a
  // record waiting.
  CUniParTable none;
  none.AddNumValues(1, 0, 0, 1, 1);
  EXPECT_EQ(none.Save(), 0);
  EXPECT_EQ(none.Load(), 0);
  EXPECT_EQ(none.Delete(), 0);
  EXPECT_TRUE(test_capture::lines().empty());
}

TEST_F(UniParTableTest, ListOperations) {
  CUniParTable t;
  _NumUniPar records[3];
  unipar_num_init(&records[0], 1, 0, 0, 5, 1);
  unipar_num_init(&records[1], 1, 0, 0, 6, 2);
  unipar_num_init(&records[2], 1, 0, 0, 5, 3);
  EXPECT_EQ(t.SetNumList(records, 3), 3);
  _NumUniPar r{};
  // FindNum searches by code and GetNum takes a position from 0, so with three records 2 is the
  // last valid one and 3 is refused.
  EXPECT_EQ(t.FindNum(&r, 5), 1);
  EXPECT_EQ(r.Value, 1);  // the first of the code
  EXPECT_EQ(t.FindNum(&r, 7), 0);
  EXPECT_EQ(t.GetNum(&r, 3), 0);
  EXPECT_EQ(t.GetNum(&r, 2), 1);
  EXPECT_EQ(r.Value, 3);
  // Adding answers the new size of the list, not the position of the record: the fourth record
  // gives 4.
  EXPECT_EQ(t.AddNumValues(1, 0, 0, 8, 4), 4);
  EXPECT_EQ(t.AddStrValues(1, 0, 0, 8, std::string(300, 'y').c_str(), 0), 1);
  _StrUniPar s{};
  EXPECT_EQ(t.GetStr(&s, 0), 1);
  EXPECT_EQ(std::strlen(s.Text), 255u);
  EXPECT_EQ(t.GetStr(&s, -1), 0);
  OCArray<_NumUniPar> copy;
  t.CopyNumList(copy);
  EXPECT_EQ(copy.GetSize(), 4);
  // A count of 0 is a valid call that empties the list.
  EXPECT_EQ(t.SetNumList(records, 0), 0);
  EXPECT_TRUE(t.num_list.IsEmpty());
}

// The material library as a stand-in: index n is named "M<n>".
const char* material_name(int index) {
  // Static, so that the returned pointer outlives the call; the next call overwrites the name, so
  // it must be used or copied before then.
  static std::string name;
  // Indexes 1 to 50 have names. The test below uses 99 as a material the library does not know.
  if (index <= 0 || index > 50) return nullptr;
  name = "M" + std::to_string(index);
  return name.c_str();
}
// The inverse of material_name for its names: "M12" gives 12, and a name with another first letter
// gives 0, which is no material.
int material_index(const char* name) { return name[0] == 'M' ? std::atoi(name + 1) : 0; }

class MappingListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mapper_register_core();
    mapper_registry_sort();
    module_defaults_services.material_name_at = &material_name;
    module_defaults_services.material_find_by_name = &material_index;
  }
  void TearDown() override {
    mapper_registry_free();
    module_defaults_services = MODULE_DEFAULTS_SERVICES{};
  }
};

bool same_sets(const MAPSET& a, const MAPSET& b) {
  // The counts are compared before the loop, so an index taken from a is also valid in b.
  if (a.mapper_code != b.mapper_code || a.variant_count != b.variant_count || !rend_info_equal(&a.header, &b.header))
    return false;
  for (int i = 0; i < a.variant_count; ++i)
    if (a.entries[i].set != b.entries[i].set || a.entries[i].material != b.entries[i].material ||
        !tex_map_equal(&a.entries[i].mapping, &b.entries[i].mapping))
      return false;
  return true;
}

TEST_F(MappingListTest, AnEmittedSetFillsBackEqual) {
  MAPSET set;
  mapset_init(&set, 1005);
  // Variant 0 writes all 13 entries, so these two lines must come first; after the single variants
  // they would overwrite them.
  mapset_set_value(&set, 0, 6, 30.0f);  // every variant
  mapset_set_value(&set, 0, 1, 3.0f);
  mapset_set_value(&set, 4, 6, 45.0f);
  mapset_set_value(&set, 4, 1, 12.0f);
  mapset_set_value(&set, 7, 2, 0.25f);
  mapset_set_value(&set, 12, 15, 3.0f);
  mapset_set_value(&set, 0, 12, 2.0f);
  mapset_set_value(&set, 0, 31, 1.0f);
  // Properties 12, 31 and 33 belong to the header, whatever the variant. Setting codes 31 and 33
  // gives the levels 1, 0 and 5, so the count checked below is 3.
  mapset_set_value(&set, 0, 33, 5.0f);

  CUniParTable table;
  table.key1 = 6;
  const int calls = mapset_emit(&set, &unipar_collect_mapping, &table);
  // Each reported value becomes one record: a material goes to the text list under its library
  // name, the rest to the numeric list. Materials 3 and 12 both have names, so nothing is lost.
  EXPECT_EQ(calls, table.num_list.GetSize() + table.str_list.GetSize());
  EXPECT_GT(table.str_list.GetSize(), 0);
  EXPECT_EQ(table.num_list[0].Key1, 6);
  // Key2 carries the mapper code, and Key3 the variant.
  EXPECT_EQ(table.num_list[0].Key2, 1005);

  MAPSET back;
  mapset_init(&back, 1005);
  table.FillMappingList(&back, 0);
  EXPECT_TRUE(same_sets(set, back));
  EXPECT_EQ(back.entries[4].material, 12);
  // Entry 7 was given a scale of its own, yet it keeps the material 3 written through variant 0.
  EXPECT_EQ(back.entries[7].material, 3);
  EXPECT_EQ(back.header.level_count, 3);

  // A material without a name in the library is not kept.
  table.Clear();
  // 99 has no name, so no text record is made for entry 7, and on filling back it ends up with the
  // 3 of variant 0.
  mapset_set_value(&set, 7, 1, 99.0f);
  mapset_emit(&set, &unipar_collect_mapping, &table);
  mapset_free(&back);
  mapset_init(&back, 1005);
  table.FillMappingList(&back, 0);
  EXPECT_EQ(back.entries[7].material, 3);

  // Another Key1 is not this table's.
  table.key1 = 5;
  MAPSET untouched;
  mapset_init(&untouched, 1005);
  table.FillMappingList(&untouched, 0);
  MAPSET fresh;
  mapset_init(&fresh, 1005);
  EXPECT_TRUE(same_sets(untouched, fresh));
  mapset_emit(&set, &unipar_collect_mapping, nullptr);  // no table: nothing happens
  for (MAPSET* s : {&set, &back, &untouched, &fresh}) mapset_free(s);
}

TEST_F(MappingListTest, SelectorsChooseTheVariant) {
  CUniParTable table;
  table.key1 = 2;
  table.AddNumValues(2, 1005, 1, 6, 10.0);  // angle of variant 1 (Key3)
  // 260 is 256 + 4 and sends the value to variant 4; 256 + 40 asks for 40 and is held to the last
  // variant, 12. -1 means every variant and -2 the last one. With 1 and 100 the record goes to the
  // variant in its own Key3, which is 1.
  struct Case {
    int selector;
    int variant;
  } cases[] = {{260, 4}, {-1, 0}, {-2, 12}, {1, 1}, {256 + 40, 12}, {100, 1}};
  for (const Case& c : cases) {
    // A fresh set for each case, or an angle left by an earlier selector would pass for this
    // one's.
    MAPSET set;
    mapset_init(&set, 1005);
    table.FillMappingList(&set, c.selector);
    for (int v = 0; v < set.variant_count; ++v) {
      // Variant 0 stands for every variant.
      const bool expected = v == c.variant || c.variant == 0;
      EXPECT_EQ(set.entries[v].mapping.angle, expected ? 10.0f : 0.0f) << c.selector << " " << v;
    }
    mapset_free(&set);
  }
  MAPSET set;
  mapset_init(&set, 1005);
  table.FillMappingList0(&set);
  // FillMappingList0 puts the value on the last variant, as selector -2 does, and not on the
  // variant 1 named in the record.
  EXPECT_EQ(set.entries[12].mapping.angle, 10.0f);
  EXPECT_EQ(set.entries[1].mapping.angle, 0.0f);
  mapset_free(&set);
}

}  // namespace

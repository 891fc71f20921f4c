/*
 * Checks new model database files against the schema the model code describes. Each test makes a
 * file through ModelDbCreate or ModelDbCreateTables, then reads it back by SQL on its path or
 * through the library's catalogue objects, with the expected names, types and descriptions taken
 * from ModelTableColumns. One test writes rows through recordsets and compares what the
 * conversions left in the file. The last two run creation over files that already exist, which
 * ModelDbCreate refuses with 0 and ModelDbCreateTables completes.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dabrix/CADORecordset.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXKey.h"
#include "dabrix/CADOXTable.h"
#include "furniture/model/modeldb_schema.h"
#include "furniture/tests/modeldb_fixture.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"
#include "testing/temp_folder.h"

namespace {

using furn_test::ModelDbFiles;

// Gives the declared type the file must show for a column: type 3 becomes COUNTER when it numbers
// itself and LONG otherwise. A type without a case yields "?", so a column of a new type shows up
// as a mismatch until it is added here.
std::string declared_for(const MODEL_COLUMN_DEF& c) {
  switch (c.type) {
    case 3: return c.autoincrement ? "COUNTER" : "LONG";
    case 5: return "DOUBLE";
    case 6: return "CURRENCY";
    case 7: return "DATETIME";
    case 11: return "BIT";
    case 202: return "TEXT(255)";
    case 203: return "MEMO TEXT";
    default: return "?";
  }
}

TEST_F(ModelDbFiles, NewFileHasTheTwentyTwoTablesWithEveryColumnInOrder) {
  const std::string path = file("new.mdb");
  ASSERT_EQ(ModelDbCreate(path.c_str()), 1);
  int total = 0;
  for (int t = 0; t < MT_COUNT; ++t) {
    SCOPED_TRACE(ModelTableName(t));
    EXPECT_EQ(ModelTableList()[t].number, t);
    const MODEL_COLUMN_DEF* cols = nullptr;
    const int n = ModelTableColumns(t, &cols);
    total += n;
    const std::vector<std::string> info =
        rows(path, std::string("SELECT name, type, \"notnull\" FROM pragma_table_info('") + ModelTableName(t) + "')");
    ASSERT_EQ(static_cast<int>(info.size()), n);
    for (int i = 0; i < n; ++i) {
      // Nullable columns take NULL; the others, Yes/No fields and the counter are NOT NULL.
      const bool not_null = !cols[i].nullable && !cols[i].autoincrement;
      // A counter is expected with 0 in the last place whatever its nullable flag says, as in
      // "name|COUNTER|0".
      EXPECT_EQ(info[static_cast<std::size_t>(i)],
                std::string(cols[i].name) + "|" + declared_for(cols[i]) + "|" + (not_null ? "1" : "0"));
    }
    // No index but the ones the counters' numbering reads.
    for (const std::string& ix :
         rows(path, std::string("SELECT name FROM pragma_index_list('") + ModelTableName(t) + "')"))
      EXPECT_EQ(ix.rfind(std::string(ModelTableName(t)) + ".counter.", 0), 0u) << ix;
  }
  // One term per table, 182 columns in all. The loop takes its expectation from the same arrays it
  // checks, so only this fixed sum notices a column dropped from or added to them.
  EXPECT_EQ(total, 1 + 6 + 3 + 5 + 6 + 8 + 13 + 7 + 26 + 9 + 17 + 6 + 7 + 12 + 10 + 6 + 4 + 2 + 12 + 4 + 4 + 14);
  EXPECT_EQ(ModelTableName(22), nullptr);
  EXPECT_EQ(ModelTableName(-1), nullptr);
  EXPECT_EQ(ModelTableMajorVersion(22), 0);
}

// The descriptions come back through the library's column objects after the file is opened anew.
TEST_F(ModelDbFiles, EveryColumnKeepsItsDescriptionInTheFile) {
  const std::string path = file("d.mdb");
  ASSERT_EQ(ModelDbCreate(path.c_str()), 1);
  plat::Owned<CADOXCatalog> catalog(dbb.NewADOX_Catalog());
  ASSERT_TRUE(catalog);
  ASSERT_EQ(catalog->Open(ModelDbConnection(path.c_str()).c_str()), 1);
  EXPECT_EQ(catalog->GetTableCount(), MT_COUNT);
  for (int t = 0; t < MT_COUNT; ++t) {
    // Built on the open catalogue, as the column is on the table; declared in the loops, they are
    // released column first, then table, and the catalogue last.
    plat::Owned<CADOXTable> table(dbb.NewADOX_TableS(catalog.get(), ModelTableName(t)));
    ASSERT_TRUE(table);
    const MODEL_COLUMN_DEF* cols = nullptr;
    const int n = ModelTableColumns(t, &cols);
    for (int i = 0; i < n; ++i) {
      plat::Owned<CADOXColumn> column(dbb.NewADOX_ColumnS(table.get(), cols[i].name));
      ASSERT_TRUE(column);
      plat::Variant v;
      ASSERT_EQ(column->GetColumnValueProp("Description", &v), 1);
      const auto text = v.to_text();
      ASSERT_TRUE(text);
      // The property comes back as UTF-16 while the column array holds code page 1251, so the text
      // is converted before comparing.
      EXPECT_EQ(plat::utf16_to_cp1251(text.value), cols[i].description)
          << ModelTableName(t) << "." << cols[i].name;
      EXPECT_EQ(column->GetType(), cols[i].type);
    }
  }
}

// The written rows as the writers will give them: the counter numbers, Yes/No
// fields take 0 when not set, a double into an integer rounds half to even,
// Currency keeps four decimals, an empty text is NULL, "Order" and "Type" are
// names like any other.
TEST_F(ModelDbFiles, RecordsetsOfTheNewFileConvertAsJetDoes) {
  const std::string path = file("rows.mdb");
  ASSERT_EQ(ModelDbCreate(path.c_str()), 1);
  plat::Owned<CADODataBase> db(dbb.NewADO_Database());
  ASSERT_EQ(db->Open(ModelDbConnection(path.c_str()).c_str(), "", ""), 1);
  // Uses EXPECT because a fatal ASSERT returns no value and cannot stand in a lambda that returns
  // the recordset.
  auto open = [&](const char* table) {
    plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
    rs->SetCursorLocation(2);
    rs->SetCursorType(0);
    EXPECT_EQ(rs->Open(db.get(), table, 2), 1) << table;
    return rs;
  };
  {
    auto params = open("TParams");
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(params->AddNew(), 1);
      params->SetFieldValue("UnitPos", 7);
      params->SetFieldValue("StrValue", "");
      ASSERT_EQ(params->Update(), 1);
    }
    auto paths = open("TPaths");
    const double lengths[] = {2.5, 3.5, -2.5, 12.4999};
    for (double l : lengths) {
      ASSERT_EQ(paths->AddNew(), 1);
      paths->SetFieldValue("Length", l);
      ASSERT_EQ(paths->Update(), 1);
    }
    auto price = open("TPrice");
    ASSERT_EQ(price->AddNew(), 1);
    price->SetFieldValue("PriceID", 5);
    price->SetFieldValue("Price", 12.345678);
    price->SetFieldValue("N1", 0.5);
    price->SetFieldValue("N3", 1.5);
    ASSERT_EQ(price->Update(), 1);
    auto dec = open("TDecorates");
    ASSERT_EQ(dec->AddNew(), 1);
    dec->SetFieldValue("Order", 4);
    ASSERT_EQ(dec->Update(), 1);
    auto works = open("TWorks");
    ASSERT_EQ(works->AddNew(), 1);
    works->SetFieldValue("WorkPos", 1);
    works->SetFieldValue("Type", 9);
    works->SetFieldValue("IsParametric", true);
    ASSERT_EQ(works->Update(), 1);
  }
  // The recordsets ended with the block above; the database goes next, so the checks read what
  // reached the file and not what an open object still holds.
  db.reset();
  EXPECT_EQ(rows(path, "SELECT ParamID, UnitPos, StrValue FROM TParams ORDER BY ParamID"),
            (std::vector<std::string>{"1|7|~", "2|7|~", "3|7|~"}));
  // The ties 2.5, 3.5 and -2.5 go to the even 2, 4 and -2, while 12.4999 is simply nearest to 12.
  // Both flags were left unset and read 0.
  EXPECT_EQ(rows(path, "SELECT Length, IsParametric, IsTCuts FROM TPaths"),
            (std::vector<std::string>{"2|0|0", "4|0|0", "-2|0|0", "12|0|0"}));
  // 12.345678 is kept as 12.3457; in the integer fields 0.5 becomes 0 and 1.5 becomes 2, and N2,
  // which was not set, stays NULL, shown as "~".
  EXPECT_EQ(one(path, "SELECT Price, N1, N2, N3 FROM TPrice"), "12.3457|0|~|2");
  EXPECT_EQ(one(path, "SELECT \"Order\", IsParametric FROM TDecorates"), "4|0");
  // A true flag is stored as -1, not 1.
  EXPECT_EQ(one(path, "SELECT WorkPos, Type, IsParametric FROM TWorks"), "1|9|-1");
}

// An existing file, writable or read-only, is never prepared: 0 and the same bytes.
TEST_F(ModelDbFiles, ExistingFileIsRefusedUntouched) {
  struct Case {
    const char* name;
    bool read_only;
  };
  for (const Case c : {Case{"w.mdb", false}, Case{"r.mdb", true}}) {
    SCOPED_TRACE(c.name);
    const std::string path = file(c.name);
    ASSERT_EQ(ModelDbCreate(path.c_str()), 1);
    if (c.read_only) ::chmod(path.c_str(), 0444);
    const std::string before = ordel_test::file_bytes(path);
    EXPECT_EQ(ModelDbCreate(path.c_str()), 0);
    EXPECT_EQ(ordel_test::file_bytes(path), before);
  }
  // Content does not matter to the refusal: a file that is no database gets the same 0 and keeps
  // its text.
  const std::string junk = file("junk.mdb");
  { std::ofstream(junk) << "not a database"; }
  EXPECT_EQ(ModelDbCreate(junk.c_str()), 0);
  EXPECT_EQ(ordel_test::file_bytes(junk), "not a database");
}

// Over an existing database the creation keeps what is there and adds only what is missing.
TEST_F(ModelDbFiles, CreateTablesKeepsExistingTablesAndAddsTheMissingOnes) {
  const std::string path = file("part.mdb");
  ASSERT_EQ(ModelDbCreateTables(path.c_str(), ModelTableList(), 3), 1);
  // SQLite lists its own schema tables here too, under names starting with "sqlite_"; the filter
  // keeps them out of the count.
  EXPECT_EQ(rows(path, "SELECT COUNT(*) FROM pragma_table_list WHERE name LIKE 'T%'"),
            std::vector<std::string>{"3"});
  ASSERT_EQ(ModelDbCreateTables(path.c_str(), ModelTableList(), MT_COUNT), 1);
  EXPECT_EQ(rows(path, "SELECT COUNT(*) FROM pragma_table_list WHERE name LIKE 'T%'"),
            std::vector<std::string>{"22"});
  // Without its two objects the call reports false instead of using the null pointers.
  EXPECT_FALSE(ModelDbAddColumn("X", nullptr, nullptr, 3, 0, "", true, false));
}

}  // namespace

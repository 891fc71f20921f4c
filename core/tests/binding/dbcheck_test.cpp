// Table and column checks: a database file and a folder of dBase tables
// through the catalogue, tables and columns found by name, missing ones, and
// the record file's fields.
#include "core/binding/dbcheck.h"

#include <gtest/gtest.h>

#include "core/records/rcd.h"
#include "core/tests/db_fixture.h"
#include "core/tests/test_env.h"
#include "dabrix/CADOXCatalog.h"

namespace {

// The language texts are loaded once for the suite and released after its last test.
class DbCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  static void TearDownTestSuite() { txt_lang_free(); }
};

TEST_F(DbCheckTest, TablesAndColumnsOfADatabaseFile) {
  test_db::Database db({"CREATE TABLE Boards (Id INTEGER, Name TEXT(20), Width DOUBLE)"});
  struct Case {
    const char* table;
    const char* column;
    // 0 means no such table, 1 the table without the column (or none asked for), and otherwise the
    // column's place counted from 1, plus 1: Width is third, so 4.
    int result;
  };
  for (const Case c : {Case{"Boards", nullptr, 1}, Case{"boards", "width", 4}, Case{"Boards", "Id", 2},
                       Case{"Boards", "Depth", 1}, Case{"Doors", nullptr, 0}, Case{"", nullptr, 0}})
    EXPECT_EQ(db_find_table_column(1, db.path().c_str(), c.table, c.column), c.result)
        << c.table << " " << (c.column ? c.column : "-");
  // A file that does not exist gives the same 0 as a missing table.
  EXPECT_EQ(db_find_table_column(1, (db.path() + ".none").c_str(), "Boards", nullptr), 0);

  CADOXCatalog* catalog = nullptr;
  const std::string connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db.path();
  ASSERT_EQ(db_catalog_open(connection.c_str(), db.path().c_str(), &catalog), 1);
  EXPECT_EQ(db_catalog_find_table_column(catalog, "Boards", "Name"), 3);
  EXPECT_EQ(db_catalog_find_table_column(catalog, "boards", "Name"), 0);  // case counts here
  // Column names match in any case, unlike the table name in the catalogue search above.
  const char* wanted[] = {"id", "NAME", "Depth"};
  EXPECT_EQ(db_check_columns(catalog, "Boards", wanted, 2), 1);
  // Success is already 1, so the missing third name is reported as 3 + 1 = 4.
  EXPECT_EQ(db_check_columns(catalog, "Boards", wanted, 3), 4);
  EXPECT_EQ(db_check_columns(catalog, "Doors", wanted, 1), 0);
  // The catalogue opened above belongs to the caller, who has to destroy it.
  catalog->Destroy(1);

  // Open objects are closed and destroyed, their pointers cleared.
  CADODataBase* base = dbb.NewADO_Database();
  ASSERT_EQ(base->Open(connection.c_str(), "", ""), 1);
  CADORecordset* rs = dbb.NewADO_Recordset();
  ASSERT_EQ(rs->Open(base, "SELECT * FROM Boards", 1), 1);
  // Both are passed by address so that the call can clear the caller's pointers.
  db_objects_release(&rs, &base);
  EXPECT_EQ(rs, nullptr);
  EXPECT_EQ(base, nullptr);
  // Here rs is already null and the database address is missing; both must be tolerated.
  db_objects_release(&rs, nullptr);
}

TEST_F(DbCheckTest, RecordFileFieldsAndDbaseFolders) {
  ordel_test::TempFolder folder("dbcheck");
  const std::string path = folder.str() + "parts.dbf";
  RCD_FIELD f[2] = {};
  std::snprintf(f[0].name, sizeof f[0].name, "CODE");
  f[0].type = 'C';
  f[0].width = 8;
  std::snprintf(f[1].name, sizeof f[1].name, "QTY");
  f[1].type = 'N';
  f[1].width = 6;
  RCD h{};
  ASSERT_EQ(rcd_create(&h, nullptr, path.c_str(), f, 2), 1);
  // Closed first, because the checks below are given the path and not this handle.
  rcd_close(&h);
  const char* names[] = {"code", "Qty", "Price"};
  EXPECT_EQ(rcd_check_fields(path.c_str(), 2, names), 1);
  EXPECT_EQ(rcd_check_fields(path.c_str(), 3, names), 4);
  EXPECT_EQ(rcd_check_fields((folder.str() + "none.dbf").c_str(), 1, names), 0);
  // Numbered like the table search: QTY is field 2, so 3, and an absent field gives 1.
  EXPECT_EQ(rcd_field_position(path.c_str(), "qty"), 3);
  EXPECT_EQ(rcd_field_position(path.c_str(), "price"), 1);
  // The folder search below needs the ADO library, which an earlier test may already have loaded.
  if (!dbb_library_loaded()) {
    EXPECT_EQ(dbb_load_ado_library(), 1);
  }
  // With 0 as first argument the path is a folder, and the table is the file's name without its
  // extension.
  EXPECT_EQ(db_find_table_column(0, folder.str().c_str(), "parts", "QTY"), 3);
  EXPECT_EQ(db_find_table_column(0, folder.str().c_str(), "others", nullptr), 0);
}

}  // namespace

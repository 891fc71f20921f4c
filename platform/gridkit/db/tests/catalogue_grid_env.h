// The catalogue dialogs' database grid's tests share this fixture: a database
// file made here, opened through the real libDabrix.so loaded by name, and a
// grid on it. Texts are Windows-1251.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dabrix/CADOXCatalog.h"
#include "platform/gridkit/db/adogrid.h"
#include "platform/libraries/dynlib.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace catalogue_grid_test {

namespace gk = gridkit;
using gk::db::CAdoGridCtrl;

// What each hook saw, by hook.
struct Calls {
  // The counts seen after opening start at -1, so a value that was not set differs from the 0 of
  // an empty result.
  int before_open = 0, after_open_records = -1, after_open_fields = -1, cell_loaded = 0, before_close = 0;
  int refuse_open = 0, refuse_edit = 0, cell_updates = 0;
};
// One object shared by the test files that include this header; SetUp resets it.
inline Calls calls;

// Gives a test its own database file with known rows. The members are destroyed in reverse order,
// so their order below matters.
class CatalogueGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    // The object outlives a test, so counts from the one before must go first.
    calls = Calls{};
    // A failed assertion ends SetUp here, before functions are looked up in a library that did not
    // load.
    ASSERT_TRUE(lib_.loaded()) << lib_.error();
    make_.recordset = lib_.function<NewADO_RecordsetFn>("NewADO_Recordset");
    make_.catalog = {lib_.function<NewADOX_CatalogFn>("NewADOX_Catalog"),
                     lib_.function<NewADOX_TableSFn>("NewADOX_TableS"),
                     lib_.function<NewADOX_ColumnSFn>("NewADOX_ColumnS")};
    const auto new_db = lib_.function<NewADO_DatabaseFn>("NewADO_Database");
    ASSERT_TRUE(make_.recordset && make_.catalog.catalog && make_.catalog.table && make_.catalog.column && new_db);
    const std::string connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file_;
    plat::Owned<CADOXCatalog> catalog(make_.catalog.catalog());
    // Makes the file that Open needs a few lines below; 1 means success.
    ASSERT_EQ(catalog->CreateDatabase(connection.c_str()), 1);
    db_ = new_db();
    ASSERT_EQ(db_->Open(connection.c_str(), "", ""), 1);
    // The counter numbers the parts in insertion order: b is 1, a is 2, c is 3. Parts a and c
    // leave Ok and Weight to their defaults.
    for (const char* sql :
         {"CREATE TABLE Parts (ID COUNTER PRIMARY KEY, Name TEXT(20), Qty LONG DEFAULT 4, Ok YESNO DEFAULT True, "
          "Weight DOUBLE DEFAULT 0.5)",
          "CREATE TABLE Kinds (ID COUNTER PRIMARY KEY, Name TEXT(20))",
          "INSERT INTO Parts (Name, Qty, Ok, Weight) VALUES ('b', 2, False, 1.25)", "INSERT INTO Parts (Name, Qty) VALUES ('a', 7)",
          "INSERT INTO Parts (Name, Qty) VALUES ('c', 1)", "INSERT INTO Kinds (Name) VALUES ('door')"})
      ASSERT_EQ(db_->Execute(sql), 1) << sql;
  }
  void TearDown() override {
    // The grid works on db_, so it goes before the database is closed.
    grid_.reset();
    // Still null when SetUp stopped early.
    if (db_) {
      db_->Close();
      db_->Destroy(1);
    }
  }

  CAdoGridCtrl& grid() {
    // Made on first use, so a test that builds its own grid does not get this one as well.
    if (!grid_) grid_ = std::make_unique<CAdoGridCtrl>(make_);
    return *grid_;
  }
  int open(const char* sql) { return grid().OpenQuery(db_, sql); }
  std::string column(int col) {
    std::string out;
    // Skips the header row and the last row, which holds no record: three records make five rows,
    // and rows 1 to 3 are read.
    for (int r = 1; r < grid().GetRowCount() - 1; ++r) out += grid().GetItemText(r, col) + ";";
    return out;
  }
  std::string read(const char* sql) {
    plat::Owned<CADORecordset> rs(make_.recordset());
    // The question mark stands for a failed open, so a comparison with the expected text fails
    // visibly.
    if (!rs->Open(db_, sql, 0)) return "?";
    plat::Variant v;
    rs->GetFieldValue(0, v);
    return gk::ValueText(v);
  }
  plat::Variant value(const char* sql) {
    plat::Owned<CADORecordset> rs(make_.recordset());
    plat::Variant v = plat::Variant::from_utf8("?");
    if (rs->Open(db_, sql, 0)) rs->GetFieldValue(0, v);
    return v;
  }
  // A failed assertion leaves only this helper; the test records it and runs on.
  void exec(const char* sql) { ASSERT_EQ(db_->Execute(sql), 1) << sql; }
  // An in-place edit of a cell ended with text, as the editor ends it.
  void end_edit(int row, int col, const std::string& text) {
    grid().SetFocusCell(row, col);
    grid().OnEndEditCell(row, col, text);
  }

  // Declared first and so released last: the objects below come from this library's code.
  plat::DynLib lib_ = plat::DynLib::load("Dabrix.dll");
  gk::db::AdoGridFactories make_;
  ordel_test::TempFolder folder_{"catalogue_grid"};
  // Built from folder_, which must therefore stay declared above it.
  const std::string file_ = folder_.str() + "parts.mdb";
  CADODataBase* db_ = nullptr;
  std::unique_ptr<CAdoGridCtrl> grid_;
  ordel_test::HeadlessBoxes boxes_;
};

}  // namespace catalogue_grid_test

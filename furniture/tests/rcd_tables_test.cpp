// Record files on database tables: handles opened with a connection, through
// the record-file calls, over SQLite files and a folder of dBase tables made
// in the test; the rows are checked apart from the program with the SQLite C API.
#include "furniture/catalogue/rcd_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/binding/dbbind.h"
#include "core/tests/test_env.h"
#include "furniture/tests/sqlite_file.h"
#include "macro/tests/macro_test_env.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "testing/temp_folder.h"

namespace {

// Each test works through the single handle h_: it makes tables with the SQLite C API or with
// rcd_create, opens h_ on them, moves and edits through the record calls, then closes h_ and reads
// the file again from outside. SetUp binds the database library and installs the table support
// before a handle can be opened. TearDown goes the other way round, closing h_ first, because the
// handle was opened through both.
class RcdTablesTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    // Remembers whether this test did the loading, so that TearDown leaves a library loaded
    // earlier in the same process in place.
    bound_here_ = !dbb_library_loaded();
    if (bound_here_) {
      ASSERT_EQ(dbb_load_ado_library(), 1);
    }
    rcd_tables_install();
    db_ = folder_.str() + "Tables.mdb";
  }
  void TearDown() override {
    // Also reached when a test stops early or never opens h_, so rcd_close has to accept a zeroed
    // or already closed handle.
    rcd_close(&h_);
    rcd_tables_uninstall();
    if (bound_here_) dbb_unload_ado_library();
    MacroTest::TearDown();
  }
  // Five rows: Qty 1..5, Name "a", "", "c", "", "e".
  void five_rows() {
    // ID, Qty and the row's position are the same number, so a Qty read back tells which row is
    // current. The missing names are empty texts, not nulls.
    sqlite_file::exec(db_, "create table Items (ID int, Qty int, Name varchar(20));"
                           "insert into Items values (1, 1, 'a'), (2, 2, ''), (3, 3, 'c'), (4, 4, ''), (5, 5, 'e');");
  }
  // The 0 in the connection makes the table argument a table name; with 1 it is a select
  // statement.
  int open(const char* filter, const char* table = "Items") {
    RCD_CONNECTION c{db_.c_str(), 0};
    return rcd_open(&h_, &c, table, filter, 0);
  }
  // The value comes in an allocated buffer that the caller must free with VFree. A field that
  // can't be read gives -1, so use this only for numeric columns that never hold -1.
  double number(const char* field) {
    void* v = rcd_get_alloc_by_name(&h_, field);
    if (!v) return -1;
    double d = *static_cast<double*>(v);
    VFree(v);
    return d;
  }
  // The Qty of every visible row, first to last.
  std::vector<int> visible() {
    std::vector<int> out;
    // rcd_skip_fwd returns 0 on the last row without leaving it, which ends the loop; the rcd_eof
    // test covers an empty selection. The last visible row stays current afterwards.
    for (int more = rcd_first(&h_); more && !rcd_eof(&h_); more = rcd_skip_fwd(&h_))
      out.push_back(static_cast<int>(number("Qty")));
    return out;
  }

  ordel_test::TempFolder folder_{"rcd_tables"};
  std::string db_;
  RCD h_{};
  bool bound_here_ = false;
};

TEST_F(RcdTablesTest, ColumnTypesReadAsFieldLetters) {
  sqlite_file::exec(db_, "create table T (Price currency, Small tinyint, Short smallint, Name varchar(20), "
                         "Memo longtext, Flag bit, Amount double);"
                         "insert into T values (2.5, 7, 3, 'x', 'memo', 1, 1.25);");
  ASSERT_EQ(open(nullptr, "T"), 1);
  // One letter per column in the order of creation: currency R, both integers N, both texts C, bit
  // L, double F.
  const char* letters = "RNNCCLF";
  ASSERT_EQ(rcd_field_count(&h_), 7);
  for (int i = 0; i < 7; ++i) {
    RCD_FIELD f{};
    ASSERT_EQ(rcd_field_info(&h_, i, &f), 1);
    EXPECT_EQ(f.type, letters[i]) << i;
    if (i == 4) {
      EXPECT_EQ(f.width, 255) << "a memo is never cut to a zero width";
    }
  }
  EXPECT_EQ(number("Small"), 7);
  EXPECT_EQ(number("Flag"), 1);
  EXPECT_EQ(number("Amount"), 1.25);
  char text[256];
  ASSERT_EQ(rcd_get_text_by_name(&h_, "Memo", text), 1);
  EXPECT_STREQ(text, "memo");
  double d = 0;
  EXPECT_EQ(rcd_get(&h_, 0, &d, 0), 0) << "currency is not read as a number";
  EXPECT_EQ(h_.error, RCD_ERR_TYPE);
}

TEST_F(RcdTablesTest, CreateRefusesOtherLettersAndMakesNothing) {
  // The first field is acceptable, so the refusal must come from the second. F is refused here
  // although a double column reads back as F. The missing file shows that the fields are checked
  // before the database is made.
  for (char letter : {'T', 'F'}) {
    RCD_FIELD fields[2] = {{"NAME", 'C', 20, 0, {}}, {"X", letter, 8, 2, {}}};
    RCD_CONNECTION c{db_.c_str(), 0};
    EXPECT_EQ(rcd_create(&h_, &c, "Made", fields, 2), 0) << letter;
    EXPECT_EQ(h_.error, RCD_ERR_FIELDS);
    EXPECT_FALSE(plat::file_exists(db_)) << letter;
  }
  RCD_FIELD good[3] = {{"NAME", 'C', 20, 0, {}}, {"QTY", 'N', 8, 0, {}}, {"OK", 'L', 1, 0, {}}};
  RCD_CONNECTION c{db_.c_str(), 0};
  ASSERT_EQ(rcd_create(&h_, &c, "Made", good, 3), 1);
  // A successful create leaves the handle open on the new table. rcd_blank starts a row, the puts
  // fill it and rcd_update stores it.
  ASSERT_EQ(rcd_blank(&h_), 1);
  const double qty = 4, yes = 1;
  // The literal's bytes are in code page 1251 while the database holds UTF-8, hence the conversion
  // in the comparison below. The quotes inside the text must arrive unchanged.
  ASSERT_EQ(rcd_put_by_name(&h_, "NAME", "дуб 'светлый'"), 1);
  ASSERT_EQ(rcd_put_by_name(&h_, "QTY", &qty), 1);
  ASSERT_EQ(rcd_put_by_name(&h_, "OK", &yes), 1);
  ASSERT_EQ(rcd_update(&h_), 1);
  EXPECT_EQ(rcd_count(&h_), 1);
  rcd_close(&h_);
  EXPECT_EQ(sqlite_file::rows(db_, "select NAME, QTY, OK from Made", "-"),
            std::vector<std::string>{plat::cp1251_to_utf8("дуб 'светлый'") + "|4|-1"})
      << "a yes is stored as the database's -1";
}

TEST_F(RcdTablesTest, FilterMatchingNothingLeavesNoRow) {
  five_rows();
  // No Qty exceeds 5, yet the open succeeds: an empty selection is not an error. It reports both
  // ends at once and has no position 1 to go to.
  ASSERT_EQ(open("Qty>10"), 1);
  EXPECT_EQ(rcd_count(&h_), 0);
  EXPECT_EQ(rcd_bof(&h_), 1);
  EXPECT_EQ(rcd_eof(&h_), 1);
  EXPECT_EQ(rcd_goto(&h_, 1), 0);
  EXPECT_EQ(h_.error, RCD_ERR_POSITION);
}

TEST_F(RcdTablesTest, MovesStopAtTheEndsAndDeleteKeepsOrder) {
  five_rows();
  ASSERT_EQ(open(nullptr), 1);
  EXPECT_EQ(visible(), (std::vector<int>{1, 2, 3, 4, 5}));
  ASSERT_EQ(rcd_last(&h_), 1);
  // A refused move keeps the row and does not set the end flag; the loop in visible() relies on
  // the return value for this.
  EXPECT_EQ(rcd_skip_fwd(&h_), 0);
  EXPECT_EQ(number("Qty"), 5);
  EXPECT_EQ(rcd_eof(&h_), 0);
  ASSERT_EQ(rcd_first(&h_), 1);
  EXPECT_EQ(rcd_skip_back(&h_), 0);
  EXPECT_EQ(number("Qty"), 1);

  // Positions count from 1, so this is the row with Qty 3.
  ASSERT_EQ(rcd_goto(&h_, 3), 1);
  ASSERT_EQ(rcd_delete(&h_), 1);
  EXPECT_EQ(rcd_count(&h_), 4);
  EXPECT_EQ(number("Qty"), 4) << "the row after the deleted one is current";
  EXPECT_EQ(visible(), (std::vector<int>{1, 2, 4, 5}));
  rcd_close(&h_);
  EXPECT_EQ(sqlite_file::rows(db_, "select Qty from Items order by ID", "-"),
            (std::vector<std::string>{"1", "2", "4", "5"}));
}

TEST_F(RcdTablesTest, TextFiltersAndSyntaxError) {
  five_rows();
  // A bare field name serves as a condition: rows 2 and 4 have an empty Name and drop out.
  ASSERT_EQ(open("Name"), 1);
  EXPECT_EQ(visible(), (std::vector<int>{1, 3, 5})) << "an empty text excludes its row";
  // The squares for Qty 1 to 5 are 4, 1, 0, 1, 4, so 2, 3 and 4 pass. Rows 2 and 4 are back, so
  // the new filter replaces the old one instead of narrowing it.
  ASSERT_EQ(rcd_set_filter(&h_, "(Qty-3)*(Qty-3)<=1"), 1);
  EXPECT_EQ(visible(), (std::vector<int>{2, 3, 4}));
  shown();
  EXPECT_EQ(rcd_set_filter(&h_, "Qty>>"), 0);
  EXPECT_EQ(h_.error, RCD_ERR_CONDITION);
  const std::vector<std::string> lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), macro_test::said(13351));
}

TEST_F(RcdTablesTest, KeyedOpenAndAppendedRowCounted) {
  five_rows();
  // Out of order and with a 9 that no row has: the rows come as 2, 4 in table order, and the
  // unmatched key is passed over.
  const double keys[] = {4, 2, 9};
  RCD_CONNECTION c{db_.c_str(), 0};
  ASSERT_EQ(rcd_open_keyed(&h_, &c, "Items", "ID", keys, 3, 0), 1);
  EXPECT_EQ(visible(), (std::vector<int>{2, 4}));
  rcd_close(&h_);
  EXPECT_EQ(rcd_open_keyed(&h_, &c, "Items", "Name", keys, 3, 0), 0) << "a text key";
  EXPECT_EQ(h_.error, RCD_ERR_NAME);

  // The handle is opened again straight after the failed keyed open, without a close between.
  RCD_CONNECTION statement{db_.c_str(), 1};
  ASSERT_EQ(rcd_open(&h_, &statement, "select * from Items where Qty < 3", nullptr, 0), 1);
  EXPECT_EQ(visible(), (std::vector<int>{1, 2}));
}

TEST_F(RcdTablesTest, DbaseFolderTablesAndTableChecks) {
  const std::string dbf = folder_.str() + "dbf";
  ASSERT_TRUE(plat::make_folders(dbf));
  RCD_FIELD fields[2] = {{"NAME", 'C', 10, 0, {}}, {"QTY", 'N', 6, 0, {}}};
  RCD_CONNECTION c{dbf.c_str(), 0};
  ASSERT_EQ(rcd_create(&h_, &c, "Parts", fields, 2), 1);
  for (int i = 1; i <= 3; ++i) {
    const double qty = i;
    ASSERT_EQ(rcd_blank(&h_), 1);
    // The temporary string is gone after this statement, so rcd_put must take the characters
    // during the call.
    ASSERT_EQ(rcd_put(&h_, 0, ("p" + std::to_string(i)).c_str()), 1);
    ASSERT_EQ(rcd_put(&h_, 1, &qty), 1);
    ASSERT_EQ(rcd_update(&h_), 1);
  }
  rcd_close(&h_);
  // Reading p2 without any move shows that an open leaves the first matching row current.
  ASSERT_EQ(rcd_open(&h_, &c, "Parts", "QTY>1", 0), 1);
  EXPECT_EQ(rcd_count(&h_), 2);
  char name[16];
  ASSERT_EQ(rcd_get_text(&h_, 0, name), 1);
  EXPECT_STREQ(name, "p2");
  rcd_close(&h_);

  // The first argument goes with the kind of store: 2 for the dBase folder here, 1 for the
  // database file below. A missing field and a missing table both answer 0.
  EXPECT_EQ(DbTableHasField(2, dbf.c_str(), "Parts", "QTY"), 1);
  EXPECT_EQ(DbTableHasField(2, dbf.c_str(), "Parts", "SIZE"), 0);
  EXPECT_EQ(DbTableHasField(2, dbf.c_str(), "Other", "QTY"), 0);
  five_rows();
  EXPECT_EQ(MdbHasTable(db_.c_str(), "Items"), 1);
  EXPECT_EQ(MdbHasTable(db_.c_str(), "items"), 0) << "names compare exactly";
  EXPECT_EQ(DbTableHasField(1, db_.c_str(), "Items", "Qty"), 1);
  EXPECT_EQ(MdbHasTable((folder_.str() + "none.mdb").c_str(), "Items"), 0);
}

}  // namespace

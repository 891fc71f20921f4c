// The SQL pane's logic on a database made here, through the real libDabrix.so.
// Texts are Windows-1251.
#include "tesmar/core/db_sql.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "dabrix/CADOXCatalog.h"
#include "platform/text/codepage.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/resstr.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using tesmar::ado;
using tesmar::tagADO_TABLE_TYPE;

// Reads in binary mode so the bytes can be compared exactly. A file that cannot be opened gives an
// empty string, so a comparison with non-empty data still fails.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SqlText, KeywordsAreWholeWordsAndStringsRunToTheirQuote) {
  EXPECT_EQ(tesmar::SqlKeywords().size(), 228u);
  // The text packs the hard cases together: "selected" merely begins with a keyword, 'from' stands
  // in a string, end-exec has a hyphen, and the last string has no closing quote.
  const std::string text = "Select name, selected FROM t WHERE x = 'from' AND end-exec <> \"open";
  std::string marked;
  for (const tesmar::SqlSpan& s : tesmar::ColourSql(text))
    marked += (s.keyword ? "K:" : "S:") + text.substr(static_cast<std::size_t>(s.start), static_cast<std::size_t>(s.length)) + " ";
  // Keywords match in either case, end-exec counts as one word, the quoted from is marked as a
  // string and not as a keyword, and the open string runs to the end of the text.
  EXPECT_EQ(marked, "K:Select K:FROM K:WHERE S:'from' K:AND K:end-exec S:\"open ");
  // Milliseconds are shown as seconds with two decimals: 1234 becomes 1.23.
  EXPECT_EQ(tesmar::RunTimeLabel(1234), "1.23c");
  EXPECT_EQ(tesmar::RunTimeLabel(0), "0.00c");
}

TEST(SqlText, TheListShowsTablesViewsLinksAndSystemTablesOnlyWhenAsked) {
  const std::vector<tagADO_TABLE_TYPE> kinds = {{"T", 0}, {"V", 1}, {"L", 2}, {"S", 3}, {"A", 4}, {"X", 5}};
  const auto names = [](const std::vector<tagADO_TABLE_TYPE>& list) {
    std::string out;
    for (const auto& t : list) out += t.name;
    return out;
  };
  // Kinds 4 and 5 stay out of both lists; the flag adds kind 3 and nothing else.
  EXPECT_EQ(names(tesmar::ListedTables(kinds, false)), "TVL");
  EXPECT_EQ(names(tesmar::ListedTables(kinds, true)), "TVLS");
  const struct {
    const char* type;
    int kind;
  } types[] = {{"TABLE", 0}, {"VIEW", 1}, {"LINK", 2}, {"SYSTEM TABLE", 3}, {"ACCESS TABLE", 4}, {"table", 5}, {"", 5}};
  // Type names are compared exactly, so "table" in small letters falls to 5, the same kind as an
  // empty name.
  for (const auto& t : types) EXPECT_EQ(tesmar::TableKindOf(t.type), t.kind) << t.type;
}

TEST(SqlText, SchemaBrowserListsFortySchemasInOrder) {
  const auto& lines = tesmar::SchemaLines();
  ASSERT_EQ(lines.size(), 40u);
  // The position in the list equals the schema number here, and ShowSchema is called with that
  // same number further down.
  EXPECT_EQ(lines[27].schema, 27);
  EXPECT_EQ(lines[27].text, std::string("adSchemaForeignKeys - Внешние ключи каталога"));
  // A schema without a description shows its name alone, without a trailing dash.
  EXPECT_EQ(lines[39].text, "adSchemaTrustees");
}

// Each test gets a database with two related tables, a view and a few rows. db_ is the connection
// handed to the grid, which keeps a recordset on it between calls, so TearDown has to take the two
// down in a fixed order.
class SqlPane : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
    CADOXCatalog* catalog = ado().NewADOX_Catalog();
    ASSERT_EQ(catalog->CreateDatabase(connection_.c_str()), 1);
    // The catalog is a raw pointer and is destroyed by hand, before the new file is opened as a
    // database.
    catalog->Destroy(1);
    db_ = ado().NewADO_Database();
    ASSERT_EQ(db_->Open(connection_.c_str(), "", ""), 1);
    // The order matters: Kinds must exist before Goods refers to it, Goods before the view, and
    // the row with code 1 before the goods row that uses it. Pic is never filled, so both rows
    // start with Null there.
    for (const char* sql : {"CREATE TABLE Kinds (Code LONG PRIMARY KEY, Name TEXT(20))",
                            "CREATE TABLE Goods (ID COUNTER PRIMARY KEY, Name TEXT(20), Kind LONG REFERENCES Kinds "
                            "(Code), Pic LONGBINARY)",
                            "CREATE VIEW Cheap AS SELECT Name FROM Goods WHERE ID < 3",
                            "INSERT INTO Kinds VALUES (1, 'door')", "INSERT INTO Goods (Name, Kind) VALUES ('a', 1)",
                            "INSERT INTO Goods (Name) VALUES ('b')"})
      ASSERT_EQ(db_->Execute(sql), 1) << sql;
  }
  void TearDown() override {
    // The grid goes first because its recordset works over db_; closing and destroying the
    // connection before that would leave the grid with an object that is gone.
    grid_.Close(1);
    db_->Close();
    db_->Destroy(1);
  }

  ordel_test::TempFolder folder_{"tesmar_sql"};
  const std::string connection_ = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder_.str() + "db.mdb";
  CADODataBase* db_ = nullptr;
  tesmar::CAdoGridCtrl grid_;
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(SqlPane, TablesAndViewsGiveTheirStatements) {
  std::vector<tagADO_TABLE_TYPE> kinds;
  ASSERT_TRUE(tesmar::ReadTableKinds(connection_, kinds));
  std::string listed;
  for (const auto& t : tesmar::ListedTables(kinds, false)) listed += t.name + ":" + std::to_string(t.kind) + " ";
  // Tables are listed before views, by name within each kind, whatever order they were created in.
  EXPECT_EQ(listed, "Goods:0 Kinds:0 Cheap:1 ");
  EXPECT_EQ(tesmar::SelectForTable(kinds, "Goods", connection_), "SELECT * FROM [Goods]");
  // A view gives its own stored text, recognised by its WHERE, and not a SELECT over its name.
  EXPECT_NE(tesmar::SelectForTable(kinds, "Cheap", connection_).find("WHERE"), std::string::npos);
  // These two entries are made up in the list: a view that the database does not have falls back
  // to the plain SELECT, and a system table gets it like a table does.
  kinds.push_back({"Gone", 1});
  kinds.push_back({"MSysObjects", 3});
  EXPECT_EQ(tesmar::SelectForTable(kinds, "Gone", connection_), "SELECT * FROM [Gone]");
  EXPECT_EQ(tesmar::SelectForTable(kinds, "MSysObjects", connection_), "SELECT * FROM [MSysObjects]");
  EXPECT_FALSE(tesmar::ReadTableKinds("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder_.str() + "none.mdb", kinds));
}

// Names with blanks, quotes and statement text are listed and read as the
// tables they are, and the statement of one touches no other table.
TEST_F(SqlPane, HostileTableNamesAreReadAsNames) {
  const std::string quoted = "O'Brien's list", hostile = "x'; DROP TABLE Goods; --";
  // The statements run in pairs, since a table must exist before its row goes in. Inside the
  // brackets the apostrophe needs no doubling.
  for (const std::string& sql : {"CREATE TABLE [" + quoted + "] (Who TEXT(20))", "INSERT INTO [" + quoted + "] VALUES ('q')",
                                 "CREATE TABLE [" + hostile + "] (N LONG)", "INSERT INTO [" + hostile + "] VALUES (7)"})
    ASSERT_EQ(db_->Execute(sql.c_str()), 1) << sql;
  std::vector<tagADO_TABLE_TYPE> kinds;
  ASSERT_TRUE(tesmar::ReadTableKinds(connection_, kinds));
  std::string listed;
  for (const auto& t : tesmar::ListedTables(kinds, false)) listed += t.name + "|";
  // The bars on both sides demand a whole name. The leading one can match because Goods is listed
  // before these two names.
  EXPECT_NE(listed.find("|" + quoted + "|"), std::string::npos) << listed;
  EXPECT_NE(listed.find("|" + hostile + "|"), std::string::npos) << listed;

  const std::string read = tesmar::SelectForTable(kinds, quoted, connection_);
  EXPECT_EQ(read, "SELECT * FROM [" + quoted + "]");
  ASSERT_EQ(tesmar::RunIntoGrid(grid_, db_, read, false), 1);
  // Row 0 is the heading and column 0 the row number, so cell (1, 1) is the first field of the
  // first record.
  EXPECT_EQ(grid_.GetItemText(1, 1), "q");
  ASSERT_EQ(tesmar::RunIntoGrid(grid_, db_, tesmar::SelectForTable(kinds, hostile, connection_), false), 1);
  EXPECT_EQ(grid_.GetItemText(1, 1), "7");
  ASSERT_EQ(tesmar::RunIntoGrid(grid_, db_, "SELECT * FROM Goods ORDER BY ID", false), 1);
  // Goods still has its two rows after the odd table was read, so the DROP TABLE in that table's
  // name was never run. Column 2 is Name, as ID takes column 1.
  EXPECT_EQ(grid_.GetItemText(1, 2) + grid_.GetItemText(2, 2), "ab");
}

TEST_F(SqlPane, ColumnsSchemasAndProperties) {
  ASSERT_EQ(tesmar::RunIntoGrid(grid_, db_, "SELECT * FROM Goods ORDER BY ID", true), 1);
  // With editing on, two records give four rows: the heading, the records and one row more.
  EXPECT_EQ(grid_.GetRowCount(), 4);
  EXPECT_TRUE(grid_.IsEditable());
  EXPECT_EQ(grid_.GetGridLineColor(), 0x00C0C0AAu);

  tesmar::CResStr texts([](unsigned, std::string&) { return false; });
  tesmar::CAdoTypes types(texts);
  ASSERT_EQ(tesmar::ShowTableColumns(grid_, connection_, "Goods", types), 1);
  // The heading and one row for each of the four columns of Goods.
  EXPECT_EQ(grid_.GetRowCount(), 5);
  EXPECT_EQ(grid_.GetItemText(0, 1) + "|" + grid_.GetItemText(0, 2) + "|" + grid_.GetItemText(0, 3) + "|" +
                grid_.GetItemText(0, 4),
            std::string("Имя|Тип|Размер|Вн. тип"));
  EXPECT_EQ(grid_.GetItemText(2, 1), "Name");
  EXPECT_EQ(grid_.GetItemText(2, 3), "20");
  EXPECT_EQ(grid_.GetItemText(2, 4), "202");
  EXPECT_EQ(grid_.GetColumnWidth(0), 30);
  // Editing was on after the query above; showing the columns turns it off again.
  EXPECT_FALSE(grid_.IsEditable());

  ASSERT_EQ(tesmar::ShowSchema(grid_, db_, 27), 1);
  // The heading and a single row, because the database has one relation, from Goods to Kinds.
  ASSERT_EQ(grid_.GetRowCount(), 2);
  EXPECT_EQ(grid_.GetItemText(0, 3), "PK_TABLE_NAME");
  EXPECT_EQ(grid_.GetItemText(1, 3), "Kinds");
  EXPECT_EQ(grid_.GetItemText(1, 9), "Goods");
  EXPECT_EQ(grid_.GetColumnWidth(0), 50);
  EXPECT_EQ(tesmar::ShowSchema(grid_, db_, 33), 0);  // the provider has no cubes
  // A schema that fails clears the grid, so the relation shown before does not stay behind as if
  // it were the answer.
  EXPECT_EQ(grid_.GetRowCount(), 0);

  // The grid is empty after the failed schema, so a query runs again to give it the recordset that
  // the property calls below need.
  ASSERT_EQ(tesmar::RunIntoGrid(grid_, db_, "SELECT * FROM Goods ORDER BY ID", false), 1);
  // Starting from "x" shows that the call itself empties the text for an object that has no
  // attributes.
  std::string attributes = "x";
  EXPECT_FALSE(tesmar::AdoProperties(1, db_, nullptr, 0, &attributes).empty());
  EXPECT_EQ(attributes, "");
  const auto rs_rows = tesmar::AdoProperties(3, db_, grid_.GetRecordset(), 0, &attributes);
  ASSERT_FALSE(rs_rows.empty());
  EXPECT_EQ(rs_rows[0].number, "1");
  // The fourth argument is the field's index counted from 0, so 1 means Name.
  const auto field_rows = tesmar::AdoProperties(4, db_, grid_.GetRecordset(), 1, &attributes);
  ASSERT_FALSE(field_rows.empty());
  std::string table;
  for (const auto& row : field_rows)
    if (row.name == "BASETABLENAME") table = row.value;
  EXPECT_EQ(table, "Goods");
  RsFieldInfo info{};
  grid_.GetRecordset()->GetFieldInfo(1, &info);
  char hex[16];
  // The expected text is worked out from the field's own attributes, as capital hexadecimal digits
  // without a prefix, so the test does not depend on the provider's exact flags.
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(info.attributes));
  EXPECT_EQ(attributes, hex);
  EXPECT_TRUE(tesmar::AdoProperties(2, db_, nullptr, 0, &attributes).empty());
  EXPECT_EQ(tesmar::PropertyCaption(4), "Info: Field");
}

TEST_F(SqlPane, BinaryFieldsGoToFilesAndBackByteForByte) {
  // The grid is opened for editing because the insert below writes through its recordset.
  ASSERT_EQ(tesmar::RunIntoGrid(grid_, db_, "SELECT * FROM Goods ORDER BY ID", true), 1);
  const int pic = 3;  // field index of Pic
  std::string bytes;
  // Pic is field 3 although it stands in grid column 4: the field index does not count the row
  // number column. The field is still Null, so the read reports it and returns 0.
  EXPECT_EQ(tesmar::ReadBlob(grid_, 1, pic, bytes), 0);
  EXPECT_EQ(boxes_.last_text(), std::string("Пустое поле!"));

  std::string data;
  // Steps of 7 wrap at 256 and pass through all 256 byte values, zero bytes and line ends
  // included, so cutting at a zero or changing a line end would show in the comparison.
  for (int i = 0; i < 3000; ++i) data += static_cast<char>(i * 7);
  const std::string source = folder_.str() + "in.bin";
  // The unnamed stream closes at the end of the statement, so the file is complete before it is
  // made read-only.
  std::ofstream(source, std::ios::binary) << data;
  ASSERT_EQ(chmod(source.c_str(), 0444), 0);  // a read-only file inserts too
  ASSERT_EQ(tesmar::InsertBlobFromFile(grid_, 2, pic, source), 1);
  ASSERT_EQ(tesmar::ReadBlob(grid_, 2, pic, bytes), 1);
  const std::string target = folder_.str() + "out.bin";
  ASSERT_EQ(tesmar::WriteBlobFile(target, bytes), 1);
  EXPECT_EQ(read(target), data);

  EXPECT_EQ(tesmar::InsertBlobFromFile(grid_, 2, pic, folder_.str() + "missing.bin"), 0);
  EXPECT_EQ(boxes_.last_text(), std::string("Невозможно открыть файл ") + folder_.str() + "missing.bin");
  std::ofstream(folder_.str() + "empty.bin").close();
  // An empty file is refused without a box, so the count is kept to show that nothing new
  // appeared.
  const std::size_t shown = boxes_.count();
  EXPECT_EQ(tesmar::InsertBlobFromFile(grid_, 1, pic, folder_.str() + "empty.bin"), 0);
  EXPECT_EQ(boxes_.count(), shown);
  // The folder in the path does not exist and is not created; the write fails and the box names
  // the full path.
  EXPECT_EQ(tesmar::WriteBlobFile(folder_.str() + "no/such/out.bin", bytes), 0);
  EXPECT_EQ(boxes_.last_text(), std::string("Невозможно открыть файл ") + folder_.str() + "no/such/out.bin");
}

}  // namespace

// Linked tables: recorded in the database, readable through a temporary view
// at once and at every open, never written.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/catalog/catalog_store.h"
#include "libs/dbaccess/catalog/links.h"
#include "libs/dbaccess/engine/connection_string.h"
#include "libs/dbaccess/tests/support/engine_fixture.h"
#include "platform/files/paths.h"
#include "testing/xls_book.h"

namespace {

using dbx::cat::LinkInfo;
using rs_test::code_of;


class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = make_file("source.db", {"CREATE TABLE Items (id COUNTER, name TEXT(20))",
                                      "INSERT INTO Items (name) VALUES ('Шкаф')", "INSERT INTO Items (name) VALUES ('Полка')",
                                      "CREATE TABLE Parts (code TEXT(5))", "INSERT INTO Parts VALUES ('П1')"});
    here_ = make_file("here.db", {"CREATE TABLE Local (x LONG)"});
    connection_ = connect(here_);
  }

  std::string make_file(const char* name, std::initializer_list<const char*> statements) {
    const std::string path = folder_.str() + name;
    std::ofstream(path, std::ios::binary).flush();
    auto c = connect(path);
    for (const char* s : statements) c->execute(s, ado::adCmdText);
    return path;
  }

  static dbx::Ref<dbx::Connection> connect(const std::string& path, const char* mode = "") {
    auto c = dbx::make_ref<dbx::Connection>();
    c->open(kJetProvider + path + mode, "", "");
    return c;
  }

  // One field of a source's rows, joined by '|'.
  static std::string read(const dbx::Ref<dbx::Connection>& c, const std::string& source, int type, long field = 0) {
    auto rs = dbx::make_ref<dbx::Recordset>();
    rs->set_cursor_type(ado::adOpenStatic);
    rs->set_lock_type(ado::adLockOptimistic);
    rs->open(c, source, type);
    return rs_test::column(*rs, field);
  }

  LinkInfo link(const char* name, const char* remote) const { return {name, source_, remote, "MS Access"}; }

  int attachments() const {
    dbx::Statement st = dbx::cat::sql_statement(*connection_, "PRAGMA database_list");
    int n = 0;
    while (dbx::cat::next_row(*connection_, st)) ++n;
    return n - 2;  // main and temp
  }

  ordel_test::TempFolder folder_{"dabrix_links"};
  std::string source_, here_;
  dbx::Ref<dbx::Connection> connection_;
};

TEST_F(LinksTest, ReadableAtOnceAndAfterReopening) {
  dbx::cat::create_link(*connection_, link("Склад", "items"));
  EXPECT_EQ(read(connection_, "Склад", ado::adCmdTable, 1), "Шкаф|Полка");
  EXPECT_EQ(read(connection_, "SELECT name FROM [Склад] WHERE id = 2", ado::adCmdText), "Полка");

  connection_->close();
  connection_ = connect(here_, ";Mode=Read");
  EXPECT_EQ(read(connection_, "склад", ado::adCmdUnknown, 1), "Шкаф|Полка");
  const std::vector<LinkInfo> all = dbx::cat::links(*connection_);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].name, "Склад");
  EXPECT_EQ(all[0].source, source_);
  EXPECT_EQ(all[0].remote_table, "items");
  EXPECT_EQ(all[0].provider, "MS Access");
  ASSERT_TRUE(dbx::cat::find_link(*connection_, "СКЛАД"));
  EXPECT_FALSE(dbx::cat::find_link(*connection_, "Local"));
}

TEST_F(LinksTest, RefusesBadLinksAndKeepsNothingOfThem) {
  EXPECT_EQ(code_of([&] { dbx::cat::create_link(*connection_, {"L", folder_.str() + "none.db", "Items", ""}); }),
            dbx::kErrFileNotFound);
  EXPECT_EQ(code_of([&] { dbx::cat::create_link(*connection_, link("L", "Missing")); }), dbx::kDbNoTable);
  EXPECT_EQ(code_of([&] { dbx::cat::create_link(*connection_, link("local", "Items")); }), dbx::kErrObjectInCollection);
  EXPECT_EQ(attachments(), 0);
  EXPECT_TRUE(dbx::cat::links(*connection_).empty());

  dbx::cat::create_link(*connection_, link("L", "Items"));
  EXPECT_EQ(code_of([&] { dbx::cat::create_link(*connection_, link("l", "Parts")); }), dbx::kErrObjectInCollection);
}

TEST_F(LinksTest, SourceMissingAtOpenLeavesTheLinkOut) {
  dbx::cat::create_link(*connection_, link("L", "Items"));
  connection_->close();
  ASSERT_EQ(std::rename(source_.c_str(), (source_ + ".away").c_str()), 0);
  connection_ = connect(here_);
  EXPECT_EQ(dbx::cat::links(*connection_).size(), 1u);
  EXPECT_EQ(code_of([&] { read(connection_, "L", ado::adCmdTable); }), dbx::kDbNoTable);
}

TEST_F(LinksTest, LinksToOneSourceShareTheAttachment) {
  dbx::cat::create_link(*connection_, link("A", "Items"));
  dbx::cat::create_link(*connection_, link("B", "Parts"));
  EXPECT_EQ(attachments(), 1);
  connection_->close();
  connection_ = connect(here_);
  EXPECT_EQ(attachments(), 1);
  EXPECT_EQ(read(connection_, "B", ado::adCmdTable), "П1");

  dbx::cat::drop_link(*connection_, "a");
  EXPECT_EQ(attachments(), 1);
  EXPECT_EQ(code_of([&] { read(connection_, "A", ado::adCmdTable); }), dbx::kDbNoTable);
  EXPECT_EQ(read(connection_, "B", ado::adCmdTable), "П1");
  dbx::cat::drop_link(*connection_, "B");
  EXPECT_EQ(attachments(), 0);
  EXPECT_TRUE(dbx::cat::links(*connection_).empty());
  EXPECT_EQ(code_of([&] { dbx::cat::drop_link(*connection_, "B"); }), dbx::kErrItemNotFound);

  // The name is free again.
  dbx::cat::create_link(*connection_, link("A", "Parts"));
  EXPECT_EQ(read(connection_, "A", ado::adCmdTable), "П1");
}

TEST_F(LinksTest, WritesAreRefused) {
  dbx::cat::create_link(*connection_, link("L", "Items"));
  for (const char* sql : {"INSERT INTO L (name) VALUES ('x')", "UPDATE L SET name = 'x'", "DELETE FROM L"}) {
    try {
      connection_->execute(sql, ado::adCmdText);
      ADD_FAILURE() << sql;
    } catch (const plat::ComError& e) {
      EXPECT_NE(e.description().value_or("").find("только для чтения"), std::string::npos) << sql;
    }
  }
  auto rs = dbx::make_ref<dbx::Recordset>();
  rs->set_cursor_type(ado::adOpenKeyset);
  rs->set_lock_type(ado::adLockOptimistic);
  rs->open(connection_, "L", ado::adCmdTable);
  EXPECT_EQ(code_of([&] { rs->set_value(1, rs_test::text("x")); }), dbx::kDbPermissionDenied);
  EXPECT_EQ(read(connect(source_), "Items", ado::adCmdTable, 1), "Шкаф|Полка");
}


// dBase and Excel sources: a dBase link names the folder and the table's
// stem, an Excel link the workbook and a sheet; both read at once and after
// reopening, and neither is written through.
TEST_F(LinksTest, DbaseAndExcelSourcesAreReadAtOnceAndAfterReopening) {
  const std::string dbf_folder = folder_.str() + "dbf/";
  ASSERT_TRUE(plat::make_folders(dbf_folder));
  {
    auto folder = dbx::make_ref<dbx::Connection>();
    folder->open(kJetProvider + dbf_folder + ";Extended Properties=dBase IV", "", "");
    folder->execute("CREATE TABLE clients (NAME TEXT(10), DEBT DOUBLE)", ado::adCmdText);
    folder->execute("INSERT INTO clients VALUES ('Иванов', 12.5)", ado::adCmdText);
    folder->execute("INSERT INTO clients VALUES ('Петров', 3)", ado::adCmdText);
  }
  const std::string book = folder_.str() + "prices.xls";
  ASSERT_EQ(ordel_test::write_xls_book(book), "");

  dbx::cat::create_link(*connection_, {"Клиенты", dbf_folder, "clients", "dBase IV;HDR=NO;IMEX=2;"});
  dbx::cat::create_link(*connection_, {"Цены", book, "Prices", "Excel 5.0;HDR=NO;IMEX=2;"});
  dbx::cat::create_link(*connection_, {"Заметки", book, "Notes$", "Excel 5.0;"});
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "reopened" : "made");
    EXPECT_EQ(read(connection_, "SELECT NAME FROM [Клиенты] ORDER BY DEBT", ado::adCmdText), "Петров|Иванов");
    // Without a header row the first row is data and the columns are F1, F2...
    EXPECT_EQ(read(connection_, "SELECT F1 FROM [Цены]", ado::adCmdText), "Name|Шкаф|Полка");
    EXPECT_EQ(read(connection_, "SELECT hello FROM [Заметки]", ado::adCmdText), "");
    EXPECT_NE(rs_test::failure_of([&] { connection_->execute("DELETE FROM [Клиенты]", ado::adCmdText); })
                  .find("только для чтения"),
              std::string::npos);
    connection_->close();
    connection_ = connect(here_);
  }
  dbx::cat::drop_link(*connection_, "Цены");
  EXPECT_EQ(code_of([&] { read(connection_, "Цены", ado::adCmdTable); }), dbx::kDbNoTable);
  EXPECT_EQ(read(connection_, "Заметки", ado::adCmdTable), "");
  EXPECT_EQ(code_of([&] { dbx::cat::create_link(*connection_, {"L", book, "Missing", "Excel 5.0;"}); }),
            dbx::kDbNoTable);
  EXPECT_EQ(dbx::cat::links(*connection_).size(), 2u);
}

// A dBase folder whose name holds ';', '=' and an apostrophe is one value of
// the link's connection: its table reads as any other.
TEST_F(LinksTest, DbaseFoldersWithSeparatorsAreOneValue) {
  const std::string dbf_folder = folder_.str() + "it's; Password=x/";
  ASSERT_TRUE(plat::make_folders(dbf_folder));
  {
    auto folder = dbx::make_ref<dbx::Connection>();
    folder->open(dbx::jet_connection(dbf_folder) + ";Extended Properties=dBase IV", "", "");
    folder->execute("CREATE TABLE clients (NAME TEXT(10))", ado::adCmdText);
    folder->execute("INSERT INTO clients VALUES ('Иванов')", ado::adCmdText);
  }
  dbx::cat::create_link(*connection_, {"Клиенты", dbf_folder, "clients", "dBase IV;HDR=NO;IMEX=2;"});
  EXPECT_EQ(read(connection_, "SELECT NAME FROM [Клиенты]", ado::adCmdText), "Иванов");
}

// An SQL Server source is refused, as a link and as a connection, with the
// catalog left as it was.
TEST_F(LinksTest, SqlServerSourcesAreRefused) {
  const std::string why = rs_test::failure_of([&] {
    dbx::cat::create_link(*connection_, {"L", "", "Orders",
                                         "ODBC;Driver={SQL Server};Server=(local);Database=Northwind;"
                                         "Trusted_Connection=Yes;"});
  });
  EXPECT_EQ(why, plat::c_format("%08x ", static_cast<unsigned>(dbx::kErrProviderNotFound)) + "Источник SQL Server недоступен");
  EXPECT_TRUE(dbx::cat::links(*connection_).empty());
  EXPECT_FALSE(dbx::cat::name_in_use(*connection_, "L"));
  auto c = dbx::make_ref<dbx::Connection>();
  EXPECT_NE(rs_test::failure_of([&] {
              c->open("Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=orders", "", "");
            }).find("Источник SQL Server недоступен"),
            std::string::npos);
}

// A workbook opened with "Extended Properties=Excel 8.0" is a read-only
// catalog of its sheets; the header row names the columns.
TEST_F(LinksTest, AWorkbookIsAReadOnlyDatabaseOfItsSheets) {
  const std::string book = folder_.str() + "prices.xls";
  ASSERT_EQ(ordel_test::write_xls_book(book), "");
  auto c = dbx::make_ref<dbx::Connection>();
  c->open(kJetProvider + book + ";Extended Properties=Excel 8.0;", "", "");
  EXPECT_EQ(read(c, "SELECT Name FROM Prices WHERE Price > 100", ado::adCmdText), "Шкаф");
  EXPECT_EQ(read(c, "SELECT Sum(Price) FROM Prices", ado::adCmdText), "160.5");
  EXPECT_NE(code_of([&] { c->execute("DELETE FROM Prices", ado::adCmdText); }), S_OK);
  EXPECT_EQ(read(c, "SELECT Count(*) FROM Prices", ado::adCmdText), "2");

  const std::string not_book = folder_.str() + "not.xls";
  std::ofstream(not_book) << "plain text";
  auto d = dbx::make_ref<dbx::Connection>();
  EXPECT_EQ(code_of([&] { d->open(kJetProvider + not_book + ";Extended Properties=Excel 8.0;", "", ""); }), E_FAIL);
  EXPECT_FALSE(d->is_open());
}

}  // namespace

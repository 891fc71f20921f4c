// Linked tables of the four source kinds, made through the real libDabrix.so
// in a database made here. Texts are Windows-1251.
#include "tesmar/core/db_links.h"

#include <gtest/gtest.h>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXTable.h"
#include "platform/files/paths.h"
#include "platform/libraries/export.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/db_grid.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"
#include "testing/xls_book.h"

namespace {

using tesmar::ado;

// The path is appended right after "Data Source=", so extra properties have to follow the path and
// begin with their own semicolon.
constexpr char kJet[] = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";

// The values of the first field of a statement's rows, joined by '|'.
std::string column_of(const std::string& connection, const std::string& sql) {
  plat::Owned<CADODataBase> db(ado().NewADO_Database());
  // A failure comes back as marker text instead of an assertion, so the caller's comparison prints
  // which step failed beside the rows it expected.
  if (!db->Open(connection.c_str(), "", "")) return "<no database>";
  plat::Owned<CADORecordset> rs(ado().NewADO_RecordsetD(db.get()));
  if (!rs->Open(sql.c_str(), 1)) return "<no rows>";
  std::string out;
  for (; !rs->IsEof(); rs->MoveNext()) {
    plat::Variant v;
    rs->GetFieldValue(0, v);
    // The bar depends on the text gathered so far, not on the row number: a first value that is
    // empty gets no bar after it.
    out += (out.empty() ? "" : "|") + tesmar::ValueText(v);
  }
  return out;
}

// Each test gets a fresh folder in which here.mdb receives the links, while source.mdb, a dBase
// folder and an Excel book serve as sources. SetUp builds the files first and opens catalog_ on
// here.mdb last; the tests hand that catalog to MakeLink and then read the result back from the
// file.
class LinkedTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // Binding comes first because the steps below obtain their database objects through ado().
    ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
    make_database(here_, {"CREATE TABLE Local (x LONG)"});
    // The two system-like names differ in case on purpose: the listing test expects msysdata to
    // appear and MSysNotes to be left out.
    make_database(source_, {"CREATE TABLE Items (Name TEXT(20))", "INSERT INTO Items VALUES ('Шкаф')",
                            "CREATE TABLE MSysNotes (x LONG)", "CREATE TABLE msysdata (x LONG)"});
    // For dBase the data source is a folder and a table is a file in it, so the folder has to
    // exist before the connection is opened.
    ASSERT_TRUE(plat::make_folders(folder_.str() + "dbf"));
    make_database(folder_.str() + "dbf/", {"CREATE TABLE clients (NAME TEXT(10))", "INSERT INTO clients VALUES ('Иванов')"},
                  ";Extended Properties=dBase IV");
    ASSERT_EQ(ordel_test::write_xls_book(book_), "");
    catalog_.reset(ado().NewADOX_Catalog());
    ASSERT_EQ(catalog_->Open((kJet + here_).c_str()), 1);
  }

  static void make_database(const std::string& path, std::initializer_list<const char*> statements,
                            const std::string& properties = "") {
    if (properties.empty()) {
      // The creating catalog lives in this block alone, so it is released before the same file is
      // opened as a database. With extra properties, as for dBase, there is no database file to
      // create and the step is skipped.
      plat::Owned<CADOXCatalog> c(ado().NewADOX_Catalog());
      ASSERT_EQ(c->CreateDatabase((kJet + path).c_str()), 1);
    }
    plat::Owned<CADODataBase> db(ado().NewADO_Database());
    ASSERT_EQ(db->Open((kJet + path + properties).c_str(), "", ""), 1);
    for (const char* sql : statements) ASSERT_EQ(db->Execute(sql), 1) << sql;
  }

  std::string tables_here() {
    // A new catalog reads the tables from the file again. It replaces catalog_, so a pointer taken
    // from catalog_.get() earlier must not be used after this call.
    catalog_.reset(ado().NewADOX_Catalog());
    catalog_->Open((kJet + here_).c_str());
    std::string out;
    for (int i = 0; i < catalog_->GetTableCount(); ++i) {
      const std::string name = tesmar::ValueText(catalog_->GetTableName(i));
      // Searching backwards from position 0 can match at the start alone, which makes this a
      // case-sensitive prefix test.
      if (name.rfind("MSys", 0) != 0) out += name + " ";
    }
    return out;
  }

  // Members are built in the order written, so the folder must stand before the paths made from
  // it. Destruction runs backwards, which releases catalog_ before the folder goes.
  ordel_test::TempFolder folder_{"tesmar_links"};
  ordel_test::HeadlessBoxes boxes_;
  const std::string here_ = folder_.str() + "here.mdb", source_ = folder_.str() + "source.mdb",
                    dbf_ = folder_.str() + "dbf/clients.dbf", book_ = folder_.str() + "prices.xls";
  plat::Owned<CADOXCatalog> catalog_;
};

TEST(LinkKinds, TheFileDecidesTheKindAndEachKindItsConnectionAndArguments) {
  const struct {
    const char* path;
    int filter;
    int kind;
  } kinds[] = {{"/d/a.mdb", 3, 1}, {"/d/A.DBF", 1, 2}, {"/d/b.Xls", 1, 3}, {"/d/c.mdf", 2, 4},
               {"/d/c.db", 2, 2},  {"/d/c", 4, 4},     {"/d/c.txt", 0, -1}};
  // A known extension wins over the filter in either case of letters: A.DBF with filter 1 gives 2.
  // An unknown or absent one leaves the choice to the filter, so c.db with filter 2 gives 2, and
  // filter 0 gives -1.
  for (const auto& k : kinds) EXPECT_EQ(tesmar::LinkKindOf(k.path, k.filter), k.kind) << k.path;

  EXPECT_EQ(tesmar::LinkListConnection(1, "/d/a.mdb"), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb");
  EXPECT_EQ(tesmar::LinkListConnection(2, "/d/a.dbf"), "");
  EXPECT_EQ(tesmar::LinkListConnection(3, "/d/b.xls"),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/b.xls;Extended Properties=Excel 8.0;");
  // The catalog name is the file's name without folder and extension, here "sales".
  EXPECT_EQ(tesmar::LinkListConnection(4, "/d/sales.mdf"),
            "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=sales");

  const tesmar::LinkArguments dbase = tesmar::LinkArgumentsOf(2, "/data/clients.dbf");
  // The source for dBase is the folder with its closing slash; the file name is dropped, since the
  // table name stands for it.
  EXPECT_EQ(dbase.data_source, "/data/");
  EXPECT_EQ(dbase.provider, "dBase IV;HDR=NO;IMEX=2;");
  const tesmar::LinkArguments server = tesmar::LinkArgumentsOf(4, "/data/sales.mdf");
  EXPECT_FALSE(server.has_source);
  EXPECT_EQ(server.provider, "ODBC;Driver={SQL Server};Server=(local);Database=Northwind;Trusted_Connection=Yes;");
  EXPECT_EQ(tesmar::LinkArgumentsOf(1, "/d/a.mdb").has_provider, false);
}

TEST_F(LinkedTables, EachSourceListsItsTablesAndLinksOneReadBack) {
  const struct {
    int kind;
    std::string path, listed, table, link, first_column;
  } cases[] = {
      {1, source_, "Items msysdata ", "Items", "Склад", "Шкаф"},
      {2, dbf_, "clients ", "clients", "Клиенты", "Иванов"},
      {3, book_, "Notes Prices ", "Prices", "Цены", "Name|Шкаф|Полка"},
  };
  // For the Excel book the expected values begin with "Name": the heading cell is read as an
  // ordinary row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    std::string listed;
    for (const std::string& name : tesmar::LinkSourceTables(c.kind, c.path)) listed += name + " ";
    EXPECT_EQ(listed, c.listed);
    plat::Owned<CADOXTable> table(tesmar::MakeLink(catalog_.get(), c.kind, c.path, c.table, c.link));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(tesmar::ValueText(table->GetTableName()), c.link);
    // column_of opens its own connection to here.mdb, so the rows prove that the link was stored
    // in the file and not just in catalog_.
    EXPECT_EQ(column_of(kJet + here_, "SELECT * FROM [" + c.link + "]"), c.first_column);
  }
  // The names come back sorted, not in the order they were linked, which was Склад, Клиенты, Цены.
  EXPECT_EQ(tables_here(), "Local Клиенты Склад Цены ");
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(LinkedTables, SqlServerAndMissingChoicesLinkNothing) {
  // Listing an SQL Server database is refused in the library's box.
  EXPECT_TRUE(tesmar::LinkSourceTables(4, folder_.str() + "sales.mdf").empty());
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_NE(boxes_.last_text().find("Источник SQL Server недоступен"), std::string::npos);
  EXPECT_EQ(tesmar::MakeLink(catalog_.get(), 4, folder_.str() + "sales.mdf", "Orders", "Orders"), nullptr);
  EXPECT_NE(boxes_.last_text().find("Источник SQL Server недоступен"), std::string::npos);
  // No file chosen, or no table chosen.
  EXPECT_EQ(tesmar::MakeLink(catalog_.get(), -1, "", "", "L"), nullptr);
  EXPECT_EQ(tesmar::MakeLink(catalog_.get(), 1, source_, "", "L"), nullptr);
  EXPECT_EQ(tables_here(), "Local ");
}

}  // namespace

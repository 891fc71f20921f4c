// Comparison descriptions: written from databases made here (through the real
// libDabrix.so and libMarklo.so), compared byte for byte with what they must
// be, checked by xmllint, and read back. Texts are Windows-1251.
#include "tesmar/core/db_compare.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXTable.h"
#include "platform/files/paths.h"
#include "platform/libraries/export.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/xml.h"
#include "testing/headless_boxes.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

using tesmar::ado;

// Ends in "Data Source=", so a file path appended to it makes the complete connection string. The
// descriptions store that same string as SourceName.
constexpr char kCmpJet[] = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";

// Binary mode keeps line ends as they are, which the byte for byte comparisons need. A file that
// cannot be opened gives an empty string.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Puts a table on one line so that a single comparison covers it: name and Need, then for each
// field its name, order, type and size. "/key" marks a key field and "/off" one whose Need is 0,
// as in "Orders(0): ID/1/3/0/key/off". RName and Where are not shown and need checks of their own.
std::string fields_of(const tesmar::CBscTable& t) {
  std::string out = t.Name + "(" + std::to_string(t.Need) + "):";
  for (const tesmar::CBscField& f : t.fields)
    out += " " + f.Name + "/" + std::to_string(f.Order) + "/" + std::to_string(f.Type) + "/" + std::to_string(f.Size) +
           (f.Key ? "/key" : "") + (f.Need ? "" : "/off");
  return out;
}

// Each test gets three fresh databases: orders_ with two tables, a view and a linked table, other_
// with the table the link points at, and people_ with Cyrillic names.
class CompareDescriptions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
    ASSERT_EQ(tesmar::BindXmlLibrary(), 1);
    // other_ is made first because the link created in orders_ below refers to its Remote table.
    make(other_, {"CREATE TABLE Remote (x LONG)"});
    // The columns of Lines are in neither alphabetical nor key order, and its key spans the second
    // and fourth. Output that sorted the columns or moved the keys to the front would therefore
    // show up.
    make(orders_, {"CREATE TABLE Lines (Zeta TEXT(10), OrderId LONG, Alpha LONG, LineNo LONG, "
                   "CONSTRAINT pk PRIMARY KEY (OrderId, LineNo))",
                   "CREATE TABLE Orders (ID COUNTER PRIMARY KEY, Note TEXT(40))",
                   "CREATE VIEW Big AS SELECT * FROM Lines WHERE Alpha > 10"});
    plat::Owned<CADOXCatalog> catalog(ado().NewADOX_Catalog());
    ASSERT_EQ(catalog->Open((kCmpJet + orders_).c_str()), 1);
    // link is declared after the catalog it was made from, so it is released before it.
    plat::Owned<CADOXTable> link(ado().NewADOX_TableI(catalog.get(), -1));
    ASSERT_EQ(link->Create("Linked"), 1);
    ASSERT_EQ(link->CreateLink(other_.c_str(), "Remote", nullptr), 1);
    make(people_, {"CREATE TABLE Клиенты (Код COUNTER PRIMARY KEY, Имя TEXT(30), Город TEXT(20))"});
  }

  // Creates the file through a catalog, then opens it as a database to run the statements in
  // order. A failing statement is printed with the check.
  static void make(const std::string& path, std::initializer_list<const char*> statements) {
    plat::Owned<CADOXCatalog> c(ado().NewADOX_Catalog());
    ASSERT_EQ(c->CreateDatabase((kCmpJet + path).c_str()), 1);
    plat::Owned<CADODataBase> db(ado().NewADO_Database());
    ASSERT_EQ(db->Open((kCmpJet + path).c_str(), "", ""), 1);
    for (const char* sql : statements) ASSERT_EQ(db->Execute(sql), 1) << sql;
  }

  // A description of the sample database, written to a file.
  std::string write(const std::string& database, const std::string& name, const std::string& version = "1.0",
                    const std::string& comment = "") {
    // Filled by position: source, version, comment and an empty table list, which
    // LoadDatabaseSchema then fills from the same source.
    tesmar::CompareDescription d{kCmpJet + database, version, comment, {}};
    EXPECT_EQ(tesmar::LoadDatabaseSchema(d.source, d.tables), 1);
    const std::string path = folder_.str() + name;
    tesmar::WriteCompareDescription(path, d);
    return path;
  }

  // With --noout xmllint parses the file and prints nothing but errors. This checks that the XML
  // is well formed and that its bytes fit the declared encoding; no schema is involved.
  static void expect_valid(const std::string& path) {
    const auto run = ordel_test::run_program("/usr/bin/xmllint", {"--noout", path});
    EXPECT_EQ(run.status, 0) << run.output;
  }

  // Must stay ahead of the paths below, whose initial values call folder_.str(); members are
  // initialized in the order they are declared.
  ordel_test::TempFolder folder_{"tesmar_compare"};
  ordel_test::HeadlessBoxes boxes_;
  const std::string orders_ = folder_.str() + "orders.mdb", other_ = folder_.str() + "other.mdb",
                    people_ = folder_.str() + "people.mdb";
};

TEST_F(CompareDescriptions, WrittenFromADatabaseAsExpected) {
  // The version is passed as "1._" and expected as Ver="1.0" in the file.
  const std::string path = write(orders_, "orders.xml", "1._", "Заказы");
  // Compared as one string, so the odd tabs and line breaks after each element count as well.
  // Fields keep the column order of the table. LONG and COUNTER both come out as type 3 with size
  // 0, TEXT as 130 with its length. Both columns of the two-part key get Key="1". The view Big and
  // the table Linked do not appear.
  EXPECT_EQ(file_bytes(path),
            std::string("<?xml version='1.0' encoding=\"Windows-1251\"?>\n<!--Compare description-->\n") +
            "<ReperBase SourceName=\"" + kCmpJet + orders_ + "\" Ver=\"1.0\" Comment=\"Заказы\">\n"
            "<Tbl Name=\"Lines\" RName=\"\" Need=\"1\" Where=\"\">"
            "<Fld Name=\"Zeta\" RName=\"\" Need=\"1\" Order=\"1\" Type=\"130\" Size=\"10\" Key=\"0\"/>\n\t\t"
            "<Fld Name=\"OrderId\" RName=\"\" Need=\"1\" Order=\"2\" Type=\"3\" Size=\"0\" Key=\"1\"/>\n\t\t"
            "<Fld Name=\"Alpha\" RName=\"\" Need=\"1\" Order=\"3\" Type=\"3\" Size=\"0\" Key=\"0\"/>\n\t\t"
            "<Fld Name=\"LineNo\" RName=\"\" Need=\"1\" Order=\"4\" Type=\"3\" Size=\"0\" Key=\"1\"/>\n\t\t</Tbl>\n\t"
            "<Tbl Name=\"Orders\" RName=\"\" Need=\"1\" Where=\"\">"
            "<Fld Name=\"ID\" RName=\"\" Need=\"1\" Order=\"1\" Type=\"3\" Size=\"0\" Key=\"1\"/>\n\t\t"
            "<Fld Name=\"Note\" RName=\"\" Need=\"1\" Order=\"2\" Type=\"130\" Size=\"40\" Key=\"0\"/>\n\t\t</Tbl>\n\t"
            "\n</ReperBase>\n");
  expect_valid(path);

  // The same layout with Cyrillic table and field names, which must arrive as Windows-1251 bytes
  // to match the declared encoding.
  const std::string cyrillic = write(people_, "people.xml");
  EXPECT_EQ(file_bytes(cyrillic),
            std::string("<?xml version='1.0' encoding=\"Windows-1251\"?>\n<!--Compare description-->\n") +
            "<ReperBase SourceName=\"" + kCmpJet + people_ + "\" Ver=\"1.0\" Comment=\"\">\n"
            "<Tbl Name=\"Клиенты\" RName=\"\" Need=\"1\" Where=\"\">"
            "<Fld Name=\"Код\" RName=\"\" Need=\"1\" Order=\"1\" Type=\"3\" Size=\"0\" Key=\"1\"/>\n\t\t"
            "<Fld Name=\"Имя\" RName=\"\" Need=\"1\" Order=\"2\" Type=\"130\" Size=\"30\" Key=\"0\"/>\n\t\t"
            "<Fld Name=\"Город\" RName=\"\" Need=\"1\" Order=\"3\" Type=\"130\" Size=\"20\" Key=\"0\"/>\n\t\t</Tbl>\n\t"
            "\n</ReperBase>\n");
  expect_valid(cyrillic);
  // Covers both descriptions: neither loading nor writing showed a message box.
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(CompareDescriptions, ReadBackKeepsTablesFieldsAndHandEdits) {
  std::string text = file_bytes(write(orders_, "orders.xml", "2.3", "c"));
  // Hand edits: a table's RName and Where, a field's RName; a table left out.
  const auto replace = [&](const std::string& from, const std::string& to) {
    // Replaces the first match and stops at a missing one, so a changed output format fails here
    // instead of leaving the text unedited and the later checks misleading.
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  // The condition is written as &gt; in the file and must be read back as a plain ">".
  replace("<Tbl Name=\"Lines\" RName=\"\" Need=\"1\" Where=\"\">", "<Tbl Name=\"Lines\" RName=\"Строки\" Need=\"1\" Where=\"Alpha &gt; 1\">");
  replace("<Fld Name=\"Alpha\" RName=\"\"", "<Fld Name=\"Alpha\" RName=\"A\"");
  // Changes the table's own Need and leaves its two fields at Need="1". The reader has to carry
  // the 0 down to them.
  replace("<Tbl Name=\"Orders\" RName=\"\" Need=\"1\"", "<Tbl Name=\"Orders\" RName=\"\" Need=\"0\"");
  const std::string edited = folder_.str() + "edited.xml";
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // it is read back.
  std::ofstream(edited, std::ios::binary) << text;

  tesmar::CompareDescription d;
  std::vector<tesmar::CBscColumn> details;
  ASSERT_TRUE(tesmar::ReadCompareDescription(edited, d, details));
  EXPECT_EQ(d.source, kCmpJet + orders_);
  EXPECT_EQ(d.version + "|" + d.comment, "2.3|c");
  ASSERT_EQ(d.tables.size(), 2u);
  EXPECT_EQ(fields_of(d.tables[0]), "Lines(1): Zeta/1/130/10 OrderId/2/3/0/key Alpha/3/3/0 LineNo/4/3/0/key");
  // fields[2] is Alpha, the third field in file order, which was given the RName "A".
  EXPECT_EQ(d.tables[0].RName + "|" + d.tables[0].Where + "|" + d.tables[0].fields[2].RName, "Строки|Alpha > 1|A");
  // A table that takes no part reads all its fields as taking none.
  EXPECT_EQ(fields_of(d.tables[1]), "Orders(0): ID/1/3/0/key/off Note/2/130/40/off");
  // Four columns of Lines and two of Orders: a table left out by Need="0" still gives its column
  // details.
  ASSERT_EQ(details.size(), 6u);
  EXPECT_EQ(details[5].table + "." + details[5].column + " " + std::to_string(details[5].type) + "/" +
                std::to_string(details[5].size) + "[" + details[5].description + "]",
            "Orders.Note 130/40[]");

  // Written back the same, the left-out table's fields taking no part either.
  const std::string again = folder_.str() + "again.xml";
  tesmar::WriteCompareDescription(again, d);
  std::string expected = text;
  // Starts at the Orders element and turns each following Need="1" into Need="0", here the two
  // fields. The old and new texts are both 8 characters, and a replaced one no longer matches, so
  // the search moves on by itself. Orders is the last table, so Lines is not touched.
  for (std::size_t at = expected.find("<Tbl Name=\"Orders\""); (at = expected.find("Need=\"1\"", at)) != std::string::npos;)
    expected.replace(at, 8, "Need=\"0\"");
  EXPECT_EQ(file_bytes(again), expected);
}

TEST_F(CompareDescriptions, WhatIsNoDescriptionAndWhatIsLeftOut) {
  const std::string bad_ver = folder_.str() + "nover.xml", no_source = folder_.str() + "nosource.xml",
                    broken = folder_.str() + "broken.xml", odd = folder_.str() + "odd.xml";
  // An empty Ver is refused just as a missing SourceName is.
  std::ofstream(bad_ver) << "<ReperBase SourceName=\"x\" Ver=\"\"/>";
  std::ofstream(no_source) << "<ReperBase Ver=\"1.0\"/>";
  // The root element is never closed, so the XML itself does not parse.
  std::ofstream(broken) << "<ReperBase SourceName=\"x\" Ver=\"1.0\">";
  std::ofstream(odd) << "<ReperBase SourceName=\"x\" Ver=\"1.0\"><!-- hand --><Any Name=\"T\" Need=\"1\"><Other "
                        "Name=\"F\" Need=\"1\" Key=\"1\"/></Any></ReperBase>";
  tesmar::CompareDescription d;
  std::vector<tesmar::CBscColumn> details;
  // Besides the three files this tries an empty path and a file that does not exist. Each must
  // return false.
  for (const std::string& path : {std::string(), bad_ver, no_source, broken, folder_.str() + "none.xml"})
    EXPECT_FALSE(tesmar::ReadCompareDescription(path, d, details)) << path;
  // Elements of any name are tables and fields; the comment is passed over.
  ASSERT_TRUE(tesmar::ReadCompareDescription(odd, d, details));
  ASSERT_EQ(d.tables.size(), 1u);
  // Order, Type and Size are absent from the file and read as 0.
  EXPECT_EQ(fields_of(d.tables[0]), "T(1): F/0/0/0/key");

  // Views and links are no tables; their columns are still details.
  std::vector<tesmar::CBscTable> tables;
  ASSERT_EQ(tesmar::LoadDatabaseSchema(kCmpJet + orders_, tables), 1);
  // Lines and Orders; the view Big and the table Linked are skipped.
  EXPECT_EQ(tables.size(), 2u);
  ASSERT_EQ(tesmar::LoadColumnDetails(kCmpJet + orders_, details), 1);
  // The view is named Big and its column Zeta, so the lookup ignores case. The link's column x
  // comes from Remote in the other database.
  EXPECT_NE(tesmar::FindColumnDetail(details, "big", "zeta"), nullptr);
  EXPECT_NE(tesmar::FindColumnDetail(details, "LINKED", "x"), nullptr);
  // x exists under Linked, but a column counts only together with its own table.
  EXPECT_EQ(tesmar::FindColumnDetail(details, "Lines", "x"), nullptr);
  // A database that does not open leaves the tables as they were.
  EXPECT_EQ(tesmar::LoadDatabaseSchema(kCmpJet + folder_.str() + "none.mdb", tables), 0);
  EXPECT_EQ(tables.size(), 2u);
}

// A password entry is dropped with its separator, whether its key is Password, PWD or a longer
// name such as "Jet OLEDB:Database Password". A semicolon inside quotes does not end a value:
// pwd="a;b" goes as a whole. A value that had a password taken out is quoted again only if it
// needs it: "dBase IV" loses its quotes, while "Excel 8.0;HDR=NO" still holds a semicolon and gets
// double quotes in place of single ones.
TEST(CompareSource, PasswordsAreLeftOut) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Provider=P;Data Source=a.mdb;Password=s3;User ID=u", "Provider=P;Data Source=a.mdb;User ID=u"},
      {"Provider=P;Jet OLEDB:Database Password=x;Data Source=a.mdb;", "Provider=P;Data Source=a.mdb;"},
      {"pwd=\"a;b\";Data Source=a.mdb", "Data Source=a.mdb"},
      {"Provider=P;Data Source=a.mdb", "Provider=P;Data Source=a.mdb"},
      // A password inside a quoted value that is a connection string of its own.
      {"Data Source=d;Extended Properties=\"dBase IV;PWD=s3\"", "Data Source=d;Extended Properties=dBase IV"},
      {"Extended Properties='Excel 8.0;HDR=NO;Password=s3';X=1", "Extended Properties=\"Excel 8.0;HDR=NO\";X=1"},
      {"Data Source=\"a;\"\"b\";Password=x", "Data Source=\"a;\"\"b\""},
  };
  // This test has no fixture, so it binds the library itself.
  ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
  for (const auto& c : cases) EXPECT_EQ(tesmar::WithoutPasswords(c.in), c.out) << c.in;
}

}  // namespace

namespace {

// The editor's tree over a database's tables: key fields cannot be clicked,
// a table's box passes to its fields, and the checks go back as Need.
TEST_F(CompareDescriptions, TheTreesChecksBecomeNeed) {
  std::vector<tesmar::CBscTable> tables;
  ASSERT_EQ(tesmar::LoadDatabaseSchema(kCmpJet + orders_, tables), 1);
  tesmar::CXHtmlTree tree;
  tesmar::BuildCompareTree(tree, tables);
  const std::vector<int> top = tree.TopLevel();
  // With a separator after each table, table i stands at top[2 * i]: Lines at 0 and Orders at 2.
  ASSERT_EQ(top.size(), 4u);  // two tables, each followed by a separator
  EXPECT_TRUE(tree.item(top[1]).separator);
  const tesmar::CXHtmlTree::Item& lines = tree.item(top[0]);
  EXPECT_EQ(lines.text + "|" + std::to_string(lines.color), "Lines|" + std::to_string(0x00C00000));
  // The images of the four fields joined in order. Zeta and Alpha show image 1, the key fields
  // OrderId and LineNo image 2, which gives "1212".
  std::string images;
  for (int child : lines.children) images += std::to_string(tree.item(child).image);
  EXPECT_EQ(images, "1212");
  // A refused click returns false and leaves the box checked.
  EXPECT_FALSE(tree.ClickCheck(lines.children[1]));  // a key field's box
  EXPECT_TRUE(tree.GetCheck(lines.children[1]));

  // The table's box also clears its key fields, which cannot be cleared one by one. Below, OrderId
  // and LineNo therefore read "/key/off".
  EXPECT_TRUE(tree.ClickCheck(top[0]));  // the table unchecks all its fields
  const tesmar::CXHtmlTree::Item& orders = tree.item(top[2]);
  // Clears Note alone. Orders keeps its own check because ID is still checked, so its Need stays
  // 1.
  EXPECT_TRUE(tree.ClickCheck(orders.children[1]));
  // Until this call the clicks have changed the tree and not the tables.
  tesmar::TakeCompareChecks(tree, tables);
  EXPECT_EQ(fields_of(tables[0]), "Lines(0): Zeta/1/130/10/off OrderId/2/3/0/key/off Alpha/3/3/0/off LineNo/4/3/0/key/off");
  EXPECT_EQ(fields_of(tables[1]), "Orders(1): ID/1/3/0/key Note/2/130/40/off");
}

}  // namespace

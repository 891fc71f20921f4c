// The linked-table dialog offscreen: the chosen file sets the kind and the
// table list, a line names the link, an empty name keeps the dialog open,
// and AddLinkedTable links only what was chosen.
#include "tesmar/qt/linkdlg.h"

#include <QLineEdit>
#include <QListWidget>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXTable.h"
#include "platform/libraries/export.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/ui_headless.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/db_grid.h"
#include "tesmar/qt/tests/fixture.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using tesmar::ado;
using tesmar::qt::CAddLinkDlg;

// Drives the dialog and AddLinkedTable against two Jet databases created afresh for each test:
// source_ offers the tables, and catalog_, opened on here_, receives the link. One test works a
// dialog directly; the other replaces link_dialog_runner, so a lambda answers the dialog that
// AddLinkedTable runs. This prefix plus a file path is the connection string for both creating and
// opening.
constexpr char kJet[] = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";

class LinkDialog : public tesmar_test::QtFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
    for (const std::string& path : {here_, source_}) {
      plat::Owned<CADOXCatalog> c(ado().NewADOX_Catalog());
      ASSERT_EQ(c->CreateDatabase((kJet + path).c_str()), 1);
    }
    plat::Owned<CADODataBase> db(ado().NewADO_Database());
    ASSERT_EQ(db->Open((kJet + source_).c_str(), "", ""), 1);
    // The first test expects only Orders in the list, so the MSys table must be filtered out.
    for (const char* sql : {"CREATE TABLE Orders (x LONG)", "CREATE TABLE MSysSecret (x LONG)"})
      ASSERT_EQ(db->Execute(sql), 1);
    catalog_.reset(ado().NewADOX_Catalog());
    ASSERT_EQ(catalog_->Open((kJet + here_).c_str()), 1);
  }
  void TearDown() override {
    // The runner is shared state that outlives the fixture. Left in place, a lambda that captured
    // this would point to a destroyed test.
    tesmar::qt::link_dialog_runner() = [](CAddLinkDlg& d) { return d.exec(); };
  }

  static std::string listed(const CAddLinkDlg& d) {
    std::string out;
    // A space follows each name, so one table gives "Orders " and an empty list gives "".
    for (int i = 0; i < d.tables()->count(); ++i) out += plat::qtui::cp1251(d.tables()->item(i)->text()) + " ";
    return out;
  }

  ordel_test::TempFolder folder_{"tesmar_linkdlg"};
  ordel_test::HeadlessBoxes boxes_;
  // Both paths are built from folder_, so they must be declared after it.
  const std::string here_ = folder_.str() + "here.mdb", source_ = folder_.str() + "source.mdb";
  // Declared last, so the catalog is released before the folder is destroyed.
  plat::Owned<CADOXCatalog> catalog_;
};

TEST_F(LinkDialog, TheFileSetsKindAndListAndALineNamesTheLink) {
  CAddLinkDlg d;
  EXPECT_EQ(d.kind(), -1);
  // The type box shows Excel, but the file is a database.
  boxes_.ui().push_file_choice(source_, 3);
  d.OnFile();
  EXPECT_EQ(d.kind(), 1);
  EXPECT_EQ(plat::qtui::cp1251(d.path_edit()->text()), source_);
  EXPECT_EQ(listed(d), "Orders ");
  d.tables()->setCurrentRow(0);
  EXPECT_EQ(d.source_table(), "Orders");
  EXPECT_EQ(plat::qtui::cp1251(d.name_edit()->text()), "Orders");
  ASSERT_EQ(boxes_.ui().file_choices().size(), 1u);
  EXPECT_EQ(boxes_.ui().file_choices()[0].title, "Файл для связи");

  d.name_edit()->clear();
  d.accept();
  // An unfinished dialog still has its initial result, which equals Rejected.
  EXPECT_EQ(d.result(), QDialog::Rejected);  // still open
  d.name_edit()->setText(plat::qtui::qstr("Заказы"));
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.link_name(), "Заказы");
}

TEST_F(LinkDialog, OnlyAChosenFileMakesALink) {
  // A name typed without a file: the dialog closes and nothing is linked.
  tesmar::qt::link_dialog_runner() = [](CAddLinkDlg& d) {
    d.name_edit()->setText("L");
    d.accept();
    // exec() is never called; the outcome is what accept() or reject() stored.
    return d.result();
  };
  EXPECT_EQ(tesmar::qt::AddLinkedTable(nullptr, catalog_.get()), nullptr);

  tesmar::qt::link_dialog_runner() = [this](CAddLinkDlg& d) {
    d.TakeFile(source_, 1);
    // Selecting the row also fills in the link name, without which accept() would not finish.
    d.tables()->setCurrentRow(0);
    d.accept();
    return d.result();
  };
  // The caller owns the returned table.
  plat::Owned<CADOXTable> made(tesmar::qt::AddLinkedTable(nullptr, catalog_.get()));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(tesmar::ValueText(made->GetTableName()), "Orders");
  plat::Variant type;
  made->GetTableType(&type);
  EXPECT_EQ(tesmar::ValueText(type), "LINK");

  tesmar::qt::link_dialog_runner() = [](CAddLinkDlg& d) {
    d.TakeFile("/nowhere/x.mdb", 1);
    d.reject();
    return d.result();
  };
  EXPECT_EQ(tesmar::qt::AddLinkedTable(nullptr, catalog_.get()), nullptr);
}

}  // namespace

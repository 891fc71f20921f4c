// The comparison pane and the description editor offscreen: a description
// made from a database chosen through the data-link prompt, saved, edited
// again; the balloon for what cannot be read; the inert buttons.
#include "tesmar/qt/comparepane.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <fstream>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADOXCatalog.h"
#include "platform/libraries/export.h"
#include "platform/qt/qt_text.h"
#include "tesmar/core/adotypes.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/xml.h"
#include "tesmar/qt/tests/fixture.h"
#include "tesmar/qt/texts.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using plat::qtui::cp1251;
using tesmar::qt::CBscFormDlg;
using tesmar::qt::CBscFormXmlDlg;

// Gives each test a new Jet database with one table, Goods, in a temporary folder. The fields ID
// and Name are what the tests look for in the tree and in the saved description.
class ComparePane : public tesmar_test::QtFixture {
 protected:
  void SetUp() override {
    // Both libraries must be bound before a catalog is made or a description read; a failed ASSERT
    // here keeps the test body from running.
    ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
    ASSERT_EQ(tesmar::BindXmlLibrary(), 1);
    const std::string conn = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db_;
    plat::Owned<CADOXCatalog> catalog(tesmar::ado().NewADOX_Catalog());
    ASSERT_EQ(catalog->CreateDatabase(conn.c_str()), 1);
    plat::Owned<CADODataBase> db(tesmar::ado().NewADO_Database());
    ASSERT_EQ(db->Open(conn.c_str(), "", ""), 1);
    ASSERT_EQ(db->Execute("CREATE TABLE Goods (ID COUNTER PRIMARY KEY, Name TEXT(20))"), 1);
  }
  void TearDown() override {
    // The runner outlives a test, while the tests' lambdas capture their locals, so it is put back
    // to plain exec().
    tesmar::qt::compare_dialog_runner() = [](CBscFormXmlDlg& d) { return d.exec(); };
  }

  // Searches recursively, because the fields lie below their tables. Null when nothing has that
  // exact text.
  static QTreeWidgetItem* item_named(QTreeWidget* tree, const char* text) {
    const auto found = tree->findItems(QString::fromLatin1(text), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
  // A widget that is not a line edit is taken for a plain text edit without a check, so pass only
  // these two kinds.
  static std::string text_of(QWidget* w) {
    if (auto* e = dynamic_cast<QLineEdit*>(w)) return cp1251(e->text());
    return cp1251(static_cast<QPlainTextEdit*>(w)->toPlainText());
  }

  // Must stay before the two paths, which are built from it.
  ordel_test::TempFolder folder_{"tesmar_cmppane"};
  ordel_test::HeadlessBoxes boxes_;
  const std::string db_ = folder_.str() + "goods.mdb", saved_ = folder_.str() + "goods.xml";
};

TEST_F(ComparePane, ANewDescriptionIsMadeSavedAndEditedAgain) {
  CBscFormDlg pane;
  // Stands in for exec(), so these checks run inside the click on button 1021 further down, with
  // the dialog alive but not shown modally.
  tesmar::qt::compare_dialog_runner() = [this](CBscFormXmlDlg& d) {
    EXPECT_TRUE(d.control(1001)->isEnabled());
    EXPECT_EQ(text_of(d.control(1090)), "1.0");
    // The answer is queued before the call that asks for a file.
    boxes_.ui().push_file_choices({db_});
    d.OnChooseDatabase();
    EXPECT_NE(text_of(d.control(1000)).find("goods.mdb"), std::string::npos);
    QTreeWidgetItem* name = item_named(d.tree_view(), "Name");
    EXPECT_NE(name, nullptr);
    // An ASSERT cannot be used in a lambda that returns int, so a missing item is left by hand
    // before it is used.
    if (!name) return 0;
    d.tree_view()->setCurrentItem(name);
    std::string type;
    // The expected type name comes from the same tables as the dialog's, so no text is fixed here.
    tesmar::CAdoTypes(tesmar::qt::strings()).GetTypeName(130, type, 0);
    EXPECT_EQ(text_of(d.control(1012)), type);
    EXPECT_EQ(text_of(d.control(1013)), "20");
    // A table has no type, so the box filled by the field must become empty.
    d.tree_view()->setCurrentItem(item_named(d.tree_view(), "Goods"));
    EXPECT_EQ(text_of(d.control(1012)), "");
    // The key field's box cannot be clicked; the other field is unchecked.
    EXPECT_FALSE(item_named(d.tree_view(), "ID")->flags() & Qt::ItemIsUserCheckable);
    // The field starts checked; this click takes it off, which the saved file must show as Need 0.
    d.ClickCheck(name);
    EXPECT_EQ(name->checkState(0), Qt::Unchecked);
    // An unfinished number on purpose: "2." must read back as "2.0".
    static_cast<QLineEdit*>(d.control(1090))->setText("2.");
    boxes_.ui().push_file_choices({saved_});
    d.OnSaveDescription();
    return 0;
  };
  static_cast<QPushButton*>(pane.control(1021))->click();

  tesmar::CompareDescription read;
  std::vector<tesmar::CBscColumn> details;
  // Reads the file itself, apart from the dialog that wrote it. Field 0 is ID, the key, and field
  // 1 is Name, the one unchecked above.
  ASSERT_TRUE(tesmar::ReadCompareDescription(saved_, read, details));
  EXPECT_EQ(read.version, "2.0");
  ASSERT_EQ(read.tables.size(), 1u);
  EXPECT_EQ(read.tables[0].fields[1].Need, 0);
  EXPECT_EQ(read.tables[0].fields[0].Key, 1);

  // Edit mode: the database button is off, a field shows type and size only.
  static_cast<QLineEdit*>(pane.control(1013))->setText(QString::fromStdString(saved_));
  // Proves that the dialog was run; otherwise the checks in the lambda could be passed over
  // unnoticed.
  bool shown = false;
  tesmar::qt::compare_dialog_runner() = [&](CBscFormXmlDlg& d) {
    shown = true;
    EXPECT_FALSE(d.control(1001)->isEnabled());
    d.tree_view()->setCurrentItem(item_named(d.tree_view(), "Name"));
    EXPECT_EQ(text_of(d.control(1013)), "20");
    EXPECT_EQ(text_of(d.control(1009)), "");
    EXPECT_EQ(item_named(d.tree_view(), "Name")->checkState(0), Qt::Unchecked);
    return 0;
  };
  static_cast<QPushButton*>(pane.control(1019))->click();
  EXPECT_TRUE(shown);
  // No balloon means that the saved description could be read.
  EXPECT_EQ(pane.last_balloon(), "");
}

TEST_F(ComparePane, AnUnreadableDescriptionGivesTheBalloonAndTheOtherButtonsDoNothing) {
  CBscFormDlg pane;
  bool shown = false;
  tesmar::qt::compare_dialog_runner() = [&](CBscFormXmlDlg&) { return shown = true, 0; };
  // The path box is still empty here, so the click must end in the balloon before a dialog is
  // made.
  static_cast<QPushButton*>(pane.control(1019))->click();
  EXPECT_FALSE(shown);
  EXPECT_EQ(pane.last_balloon(), std::string("Внимание|Ошибка в файле описания!"));

  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // chosen.
  std::ofstream(saved_) << "<ReperBase/>";
  boxes_.ui().push_file_choices({saved_});
  static_cast<QPushButton*>(pane.control(1018))->click();
  EXPECT_EQ(text_of(pane.control(1013)), saved_);
  for (int id : {1067, 1001, 1015}) static_cast<QPushButton*>(pane.control(id))->click();
  // The joined text is empty only if both boxes are, so one check covers the two.
  EXPECT_EQ(text_of(pane.control(1000)) + text_of(pane.control(1012)), "");
  EXPECT_FALSE(shown);
}

}  // namespace

// The structure window on Qt: a database made here shown in the tree grid,
// a field added through the right button's menu and the property-list
// control of dialog 218, a relation through the relations dialogs, and the
// window's open, create and compact buttons. Texts are Windows-1251.
#include "tesmar/qt/structdlg.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <filesystem>
#include <fstream>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADOXCatalog.h"
#include "platform/libraries/dynlib.h"
#include "platform/libraries/export.h"
#include "platform/qt/gridkit/gridview.h"
#include "platform/qt/qt_text.h"
#include "platform/settings/registry.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/embedded_res.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/tests/fixtures.h"
#include "tesmar/qt/fieldpad_host.h"
#include "tesmar/qt/linkdlg.h"
#include "tesmar/qt/tests/fixture.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using namespace tesmar::qt;
namespace gk = gridkit;

// Each test gets its own folder with a registry file and a shop.mdb holding one customer and one
// order. SetUp builds the database through the ADO wrappers and closes it, so the windows under
// test open a finished file. The dialogs are answered by hooks that a test installs before it
// triggers a command.
class StructureWindow : public tesmar_test::QtFixture {
 protected:
  void SetUp() override {
    // The registry is redirected first, so that what the registration below writes lands in the
    // test's folder.
    plat::set_registry_file(folder_.str() + "registry.reg");
    // A fatal assertion inside a helper only leaves the helper; this wrapper makes it end SetUp as
    // well.
    ASSERT_NO_FATAL_FAILURE(register_fieldpad());
    ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
    plat::program_resources().install_template_finder();
    plat::Owned<CADOXCatalog> c(tesmar::ado().NewADOX_Catalog());
    ASSERT_EQ(c->CreateDatabase(connection_.c_str()), 1);
    // The creating catalog is let go before the same file is opened through a connection.
    c.reset();
    plat::Owned<CADODataBase> db(tesmar::ado().NewADO_Database());
    ASSERT_EQ(db->Open(connection_.c_str(), "", ""), 1);
    // Each statement is executed on its own, so a failure names its SQL. Order 7 refers to
    // customer 1, who exists, so a foreign key from Orders to Customers can be added later without
    // an orphan row.
    for (const char* sql : {"CREATE TABLE Customers (CustomerID LONG PRIMARY KEY, Name TEXT(40))",
                            "CREATE TABLE Orders (OrderID LONG PRIMARY KEY, CustomerID LONG)",
                            "INSERT INTO Customers VALUES (1, 'Ann')", "INSERT INTO Orders VALUES (7, 1)"})
      ASSERT_EQ(db->Execute(sql), 1) << sql;
    db->Close();
  }
  void TearDown() override {
    // The hooks are process-wide and would otherwise answer dialogs in the next test.
    dialog_probe() = nullptr;
    structure_dialog_runner() = nullptr;
    plat::tmpl_set_finder(nullptr);
    plat::set_registry_file("");
  }
  // Gives null when no table has that name, so callers assert the result before using it.
  gk::CTreeItem* table(CStructBaseDlg& w, const char* name) {
    return w.grid().Child(w.grid().tables_node(), name);
  }
  // A right click on a node's row, the menu answered with a command.
  void right_click(CStructBaseDlg& w, gk::CTreeItem* node, int command) {
    ASSERT_TRUE(w.grid().SelectNode(node));
    plat::UiRect rect;
    ASSERT_TRUE(w.grid().GetCellRect(w.grid().NodeToIndex(node), 0, rect));
    // The answer is queued before the click, because the menu opens and takes its command inside
    // OnRButtonDown. When that returns, the command has run and its result can be checked.
    boxes_.ui().push_frame_step({plat::FrameStep::Menu, command, {}, {}});
    w.grid().OnRButtonDown({rect.left + 30, rect.top + 2});
  }
  // Reads the file directly instead of asking the window, so a check sees what was stored and not
  // what the tree shows. Rows come back ending in a newline, which the expected texts include.
  std::string sqlite(const std::string& sql) const { return tesmar_test::sqlite_read(file_, sql); }

  ordel_test::TempFolder folder_{"tesmar_structwnd"};
  // Members are initialised in declaration order: the path needs folder_, and connection_ needs
  // the path, so these three must keep their order.
  const std::string file_ = folder_.str() + "shop.mdb";
  const std::string connection_ = tesmar::JetConnection(file_);
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(StructureWindow, AFieldIsAddedThroughTheMenuAndTheFieldDialog) {
  CStructBaseDlg w(nullptr, connection_);
  ASSERT_TRUE(w.catalog());
  ASSERT_TRUE(table(w, "Orders"));
  EXPECT_EQ(w.grid().GetItemText(0, 4), "Индексированное");
  ASSERT_TRUE(w.grid().GetImageList());
  EXPECT_EQ(w.grid().GetImageList()->images.size(), 11u);
  EXPECT_EQ(w.grid().GetSubItemImageList()->images.size(), 5u);

  // Installed before the right click, since the field dialog opens within it. The probe only fills
  // in the properties, addressed by their captions, and does not close the dialog itself.
  dialog_probe() = [](plat::TmplDialog& d) {
    CFieldpad pad;
    ASSERT_TRUE(pad.Bind(d, tesmar::qt::kFieldpadId));
    pad.SetValue(nullptr, "Имя", CFieldpad::text("Total"));
    pad.SetValue(nullptr, "Тип", CFieldpad::text("4-х байтовое целое со знаком"));
    // This choice asks for an index without duplicates. It shows up below as the short text in the
    // tree's sub-item 3 and as unique = 1 in the file.
    pad.SetValue(nullptr, "Индексируемость", CFieldpad::text("Да (Совпадения не допускаются)"));
    pad.SetValue(nullptr, "Обязательность", plat::Variant::from_bool(true));
    pad.SetValue(nullptr, "Комментарий", CFieldpad::text("сумма"));
  };
  right_click(w, table(w, "Orders"), tesmar::kCmdAddField);
  // The table node is looked up again after the command, so the test does not rely on the old node
  // outliving a refresh of the tree.
  gk::CTreeItem* total = w.grid().Child(table(w, "Orders"), "Total");
  ASSERT_TRUE(total);
  EXPECT_EQ(total->GetData()->GetSubItem(3), "Совп-я не доп.");
  // The four-byte signed integer is stored as LONG, and the required flag set in the probe gives
  // notnull = 1.
  EXPECT_EQ(sqlite("SELECT type||'|'||[notnull] FROM pragma_table_info('Orders') WHERE name='Total'"), "LONG|1\n");
  EXPECT_EQ(sqlite("SELECT [unique] FROM pragma_index_list('Orders') WHERE name LIKE '%Total_Index'"), "1\n");

  // Reopened, the description is there; the field's menu deletes it with its index.
  CStructBaseDlg again(nullptr, connection_);
  // The second window has only the file to read from, so finding the text in sub-item 5 proves
  // that the comment was saved.
  EXPECT_EQ(again.grid().Child(table(again, "Orders"), "Total")->GetData()->GetSubItem(5), "сумма");
  // Queued ahead, because the question comes up while right_click is still running.
  boxes_.ui().push_answers({6});
  right_click(again, again.grid().Child(table(again, "Orders"), "Total"), tesmar::kCmdDeleteField);
  EXPECT_FALSE(again.grid().Child(table(again, "Orders"), "Total"));
  EXPECT_EQ(sqlite("SELECT count(*) FROM pragma_table_info('Orders') WHERE name='Total'"), "0\n");
}

TEST_F(StructureWindow, TheRelationsDialogAddsARelationWithBothCascades) {
  CStructBaseDlg w(nullptr, connection_);
  // One runner serves two dialogs, and the calls nest. The relations dialog arrives first; its
  // OnAdd opens the relation dialog, which comes through this same runner, fails the cast and
  // falls to the part below.
  structure_dialog_runner() = [](QDialog& d) {
    if (auto* r = dynamic_cast<CStructRelationsDlg*>(&d)) {
      // A table has to be current before its fields can be searched, so the order is table, field,
      // related table, related field.
      r->tables()->setCurrentRow(r->tables()->count() - 1);  // Orders
      for (int i = 0; i < r->fields()->count(); ++i)
        if (plat::qtui::cp1251(r->fields()->item(i)->text()) == "CustomerID") r->fields()->setCurrentRow(i);
      // The button is expected to be enabled with only the left side chosen.
      EXPECT_TRUE(r->add_button()->isEnabled());
      r->related_tables()->setCurrentRow(0);  // Customers
      r->related_fields()->setCurrentRow(0);
      r->OnAdd();
      // OnAdd has already stored the relation, so the result 0 (rejected) does not undo it.
      return 0;
    }
    // The relation dialog: its name as offered, both boxes ticked.
    for (QObject* o : d.children())
      if (auto* box = qobject_cast<QAbstractButton*>(o); box && box->isCheckable()) box->setChecked(true);
    d.accept();
    return d.result();
  };
  right_click(w, w.grid().tables_node(), tesmar::kCmdRelations);
  // The key is listed under Orders, the table that holds the referring field. The row reads: first
  // key (id 0), parent table Customers, then the update and delete rules from the two ticked
  // boxes.
  EXPECT_EQ(sqlite("SELECT id||'|'||[table]||'|'||on_update||'|'||on_delete FROM pragma_foreign_key_list('Orders')"),
            "0|Customers|CASCADE|CASCADE\n");
  // The offered name is the related table's name followed by the referring table's, Customers +
  // Orders.
  EXPECT_EQ(sqlite("SELECT count(*) FROM MSysDbxKeys WHERE name='CustomersOrders'"), "1\n");
}

TEST_F(StructureWindow, OpenCreateAndCompactTakeTheirFiles) {
  CStructBaseDlg w(nullptr, "");
  EXPECT_FALSE(w.catalog());
  const std::string made = folder_.str() + "new.mdb";
  // Each file choice is queued just before the command that takes it.
  boxes_.ui().push_file_choices({made});
  w.OnCreate();
  ASSERT_TRUE(w.catalog());
  EXPECT_TRUE(std::filesystem::exists(made));
  EXPECT_EQ(w.grid().root()->GetData()->GetItemText(), tesmar::JetConnection(made));
  boxes_.ui().push_file_choices({file_});
  w.OnOpen();
  ASSERT_TRUE(table(w, "Customers"));
  boxes_.ui().push_file_choices({made});
  w.OnCompact();
  EXPECT_TRUE(std::filesystem::exists(made));
  // This is the chosen path less its last letter; no file of that name may remain after
  // compacting.
  EXPECT_FALSE(std::filesystem::exists(folder_.str() + "new.md"));
  // A mixed-case extension opens the window empty.
  CStructBaseDlg mixed(nullptr, tesmar::JetConnection(folder_.str() + "x.Mdb"));
  EXPECT_FALSE(mixed.catalog());
}

}  // namespace

namespace {

// "Добавить связанную таблицу..." runs the linked-table dialog: the linked
// table appears with its fields and is recorded in the database.
TEST_F(StructureWindow, ALinkedTableIsAddedThroughItsDialog) {
  const std::string source = folder_.str() + "source.mdb";
  {
    // The enclosing block releases the catalog and the connection to source.mdb before the link
    // dialog opens that file.
    plat::Owned<CADOXCatalog> c(tesmar::ado().NewADOX_Catalog());
    ASSERT_EQ(c->CreateDatabase(tesmar::JetConnection(source).c_str()), 1);
    plat::Owned<CADODataBase> db(tesmar::ado().NewADO_Database());
    ASSERT_EQ(db->Open(tesmar::JetConnection(source).c_str(), "", ""), 1);
    ASSERT_EQ(db->Execute("CREATE TABLE Suppliers (Code LONG, Title TEXT(30))"), 1);
  }
  CStructBaseDlg w(nullptr, connection_);
  link_dialog_runner() = [&](CAddLinkDlg& d) {
    d.TakeFile(source, 1);
    d.tables()->setCurrentRow(0);
    d.accept();
    return d.result();
  };
  right_click(w, w.grid().tables_node(), tesmar::kCmdAddLink);
  // Put back at once: the lambda above refers to this test's local source, and TearDown does not
  // reset this hook.
  link_dialog_runner() = [](CAddLinkDlg& d) { return d.exec(); };
  gk::CTreeItem* linked = table(w, "Suppliers");
  ASSERT_TRUE(linked);
  EXPECT_TRUE(w.grid().Child(linked, "Title"));
  // The first name is the table's name here, the second its name in the source file; they agree
  // because the link was not renamed.
  EXPECT_EQ(sqlite("SELECT name||'|'||remote_table FROM MSysDbxLinks"), "Suppliers|Suppliers\n");
}

}  // namespace

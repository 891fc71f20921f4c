// The SQL pane in the program's real frame, offscreen, on a database made
// here: connecting through the answer script, the table list, runs, history,
// binary fields, columns, schemas, the properties drops and the splitter.
#include "tesmar/qt/sqlpane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <fstream>
#include <sstream>

#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXView.h"
#include "platform/qt/qt_text.h"
#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/services.h"
#include "tesmar/qt/app.h"
#include "tesmar/qt/frame.h"
#include "tesmar/qt/procsdlg.h"
#include "tesmar/qt/structdlg.h"
#include "tesmar/qt/splitter.h"
#include "tesmar/qt/tests/fixture.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using tesmar::qt::CBFormDlg;

// Each test gets its own small Jet database and its own program instance. The tests press the
// pane's controls by numeric id. File choices and box answers are queued beforehand, and modal
// dialogs go to a replaceable runner, so no step waits for a user.
class SqlPaneQt : public tesmar_test::QtFixture {
 protected:
  // The settings file is redirected before the program starts, and the database is closed again
  // before the pane opens it. A failed ASSERT here skips the test body, but TearDown still runs.
  void SetUp() override {
    plat::set_registry_file(folder_.str() + "registry.reg");
    ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
    const std::string conn = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file_;
    CADOXCatalog* catalog = tesmar::ado().NewADOX_Catalog();
    ASSERT_EQ(catalog->CreateDatabase(conn.c_str()), 1);
    catalog->Destroy(1);
    CADODataBase* db = tesmar::ado().NewADO_Database();
    ASSERT_EQ(db->Open(conn.c_str(), "", ""), 1);
    // The order matters: Goods refers to Kinds, Cheap reads Goods, and the row of Goods needs code
    // 1 in Kinds. Later counts rest on this data: one record in Goods and one foreign key.
    for (const char* sql : {"CREATE TABLE Kinds (Code LONG PRIMARY KEY)",
                            "CREATE TABLE Goods (ID COUNTER PRIMARY KEY, Name TEXT(20), Kind LONG REFERENCES Kinds "
                            "(Code), Pic LONGBINARY)",
                            "CREATE VIEW Cheap AS SELECT Name FROM Goods", "INSERT INTO Kinds VALUES (1)",
                            "INSERT INTO Goods (Name, Kind) VALUES ('a', 1)"})
      ASSERT_EQ(db->Execute(sql), 1) << sql;
    db->Close();
    db->Destroy(1);
    // The preferences are shared by the whole process; without this reset, allow_edit set by one
    // test would carry over to the next.
    tesmar::sql_preferences() = {};
    app_ = std::make_unique<tesmar::qt::TesmarApp>();
    ASSERT_TRUE(app_->init_instance({}));
    pane_ = dynamic_cast<CBFormDlg*>(app_->frame()->pane(tesmar::qt::kPaneSql)->widget());
    ASSERT_NE(pane_, nullptr);
    QDockWidget* dock = app_->frame()->pane(tesmar::qt::kPaneSql);
    dock->show();
    dock->raise();
    dock->resize(700, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app_->frame()));
  }
  // The runner is global and may hold a lambda that refers to locals of the finished test, so it
  // goes back to a plain exec(). The program is destroyed while the settings still point into the
  // temporary folder.
  void TearDown() override {
    tesmar::qt::sql_dialog_runner() = [](QDialog& d) { return d.exec(); };
    app_.reset();
    plat::set_registry_file("");
  }

  void click(int id) { QTest::mouseClick(pane_->control(id), Qt::LeftButton); }
  // The file is queued before the click, because the choice is asked for during it. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  void connect() {
    plat::headless_ui().push_file_choices({file_});
    click(1001);
    ASSERT_NE(pane_->connection(), nullptr);
  }
  // Replaces the whole editor text and presses the run button. The statement is read as UTF-8,
  // while texts read back are compared as Windows-1251; the statements used here are plain ASCII.
  void run(const char* sql) {
    static_cast<QPlainTextEdit*>(pane_->control(1079))->setPlainText(QString::fromUtf8(sql));
    click(1015);
  }

  // Declared first because file_ is built from it; members are destroyed in reverse order, so the
  // folder also outlives the program.
  ordel_test::TempFolder folder_{"tesmar_sqlpane"};
  const std::string file_ = folder_.str() + "goods.mdb";
  ordel_test::HeadlessBoxes boxes_;
  std::unique_ptr<tesmar::qt::TesmarApp> app_;
  // Belongs to the program's frame; not valid after app_ is reset.
  CBFormDlg* pane_ = nullptr;
};

// Run, schemas, columns and procedures all need a connection. The structure command (1018) is left
// out because it opens without one.
TEST_F(SqlPaneQt, WithoutAConnectionTheCommandsSayThereIsNone) {
  for (int id : {1015, 1021, 1019, 1067}) {
    // Cleared before each click, so that the message of the previous command cannot satisfy the
    // check for this one.
    const_cast<std::string&>(pane_->last_balloon()).clear();
    click(id);
    EXPECT_EQ(pane_->last_balloon(), std::string("Внимание!|Нет подключения к базе данных!")) << id;
  }
}

TEST_F(SqlPaneQt, ConnectingListsTablesAndViewsAndRunsShowTheirTime) {
  connect();
  EXPECT_EQ(plat::qtui::cp1251(static_cast<QLineEdit*>(pane_->control(1000))->text()),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file_);
  auto* list = static_cast<QListWidget*>(pane_->control(1017));
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
  // Tables come before views: sorted by name alone, Cheap would be first.
  EXPECT_EQ(names.join(","), "Goods,Kinds,Cheap");

  list->setCurrentRow(0);
  emit list->itemDoubleClicked(list->item(0));
  auto* editor = static_cast<QPlainTextEdit*>(pane_->control(1079));
  EXPECT_EQ(editor->toPlainText(), "SELECT * FROM [Goods]");

  click(1015);
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d\\dc$").match(static_cast<QLabel*>(pane_->control(1072))->text()).hasMatch());
  // Row 0 holds the headings and Goods has one record, so this grid has one row beyond those two.
  // The schema grid and the procedures dialog's result grid give 2 for a single record.
  EXPECT_EQ(pane_->grid().GetRowCount(), 3);
  EXPECT_TRUE(pane_->run_flag());
  EXPECT_FALSE(pane_->grid().IsEditable());

  // An empty editor runs nothing and keeps the time shown; its empty text
  // is in the history once.
  const QString shown = static_cast<QLabel*>(pane_->control(1072))->text();
  run("");
  run("");
  EXPECT_EQ(static_cast<QLabel*>(pane_->control(1072))->text(), shown);
  EXPECT_EQ(pane_->grid().GetRowCount(), 0);
  // The whole history is counted, not just the lines added here: an empty line left by an earlier
  // run of the test must not be joined by a second one.
  int empty = 0;
  for (int i = 0; i < tesmar::services().history->GetCount(); ++i) empty += tesmar::services().history->GetLine(i).empty();
  EXPECT_EQ(empty, 1);

  // A statement over two lines is kept as one line of the history (the
  // history file outlives the test: the statement is made new each time).
  const std::string mark = std::to_string(QDateTime::currentMSecsSinceEpoch());
  const std::string two_lines = "SELECT Name\nFROM Goods WHERE ID <> " + mark;
  run(two_lines.c_str());
  const std::string one_line = "SELECT Name FROM Goods WHERE ID <> " + mark;
  const tesmar::CCirFile& history = *tesmar::services().history;
  EXPECT_EQ(history.GetLine(history.GetCount() - 1), one_line);
  tesmar::qt::CSqlHistoryDlg dialog(history);
  // The dialog lists the history backwards: the newest line is last in the file and first in the
  // list.
  EXPECT_EQ(plat::qtui::cp1251(dialog.list()->item(0)->text()), one_line);
  EXPECT_EQ(dialog.list()->currentRow(), 0);
  EXPECT_EQ(tesmar::qt::CSqlHistoryDlg::line_color(1), qRgb(3, 3, 128));
  EXPECT_EQ(tesmar::qt::CSqlHistoryDlg::line_color(90), qRgb(14, 14, 128));
  // Stands in for exec(): the double click is emitted by hand, and the result the dialog then
  // holds is returned as if it had closed. The cast to a reference throws if some other dialog is
  // opened.
  tesmar::qt::sql_dialog_runner() = [](QDialog& d) {
    auto& h = dynamic_cast<tesmar::qt::CSqlHistoryDlg&>(d);
    emit h.list()->itemDoubleClicked(h.list()->item(0));
    return d.result();
  };
  // Emptied first, so the text found afterwards can only have come from the history dialog.
  editor->clear();
  pane_->OnHistory();
  EXPECT_EQ(plat::qtui::cp1251(editor->toPlainText()), one_line);

  // The answer Yes closes the connection before a new one.
  boxes_.ui().push_answers({plat::IDNO});
  click(1001);
  EXPECT_NE(pane_->connection(), nullptr);
  boxes_.ui().push_answers({plat::IDYES});
  click(1001);  // no file chosen: no connection
  EXPECT_EQ(pane_->connection(), nullptr);
  EXPECT_EQ(list->count(), 0);
}

TEST_F(SqlPaneQt, BinaryFieldsColumnsSchemasAndPropertyDrops) {
  connect();
  run("SELECT * FROM Goods");
  EXPECT_FALSE(pane_->OnGridRightClick(1, 4));  // editing is off: no menu
  tesmar::sql_preferences().allow_edit = true;
  // The statement is run again after the preference changes, so the check does not depend on an
  // already open grid picking it up. Grid columns are the fields shifted by one: ID 1, Name 2,
  // Kind 3, Pic 4.
  run("SELECT * FROM Goods");
  EXPECT_FALSE(pane_->OnGridRightClick(1, 2));  // not a binary column
  ASSERT_TRUE(pane_->OnGridRightClick(1, 4));
  std::string data;
  // The pattern holds zero bytes (at 0, 251, 502 and 753) and line-end bytes, so a copy that stops
  // at a zero or translates line ends would differ. The period 251 does not line up with blocks of
  // a power of two.
  for (int i = 0; i < 1000; ++i) data += static_cast<char>(i % 251);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the pane reads it.
  std::ofstream(folder_.str() + "in.bin", std::ios::binary) << data;
  plat::headless_ui().push_file_choices({folder_.str() + "in.bin"});
  pane_->OnInsertBlob();
  plat::headless_ui().push_file_choices({folder_.str() + "out.bin"});
  pane_->OnExtractBlob();
  std::stringstream out;
  out << std::ifstream(folder_.str() + "out.bin", std::ios::binary).rdbuf();
  EXPECT_EQ(out.str(), data);

  // Drops: the connection edit, a data cell and a header.
  auto* view = pane_->grid_view();
  plat::UiRect cell{}, header{};
  ASSERT_TRUE(pane_->grid().GetCellRect(1, 2, cell));
  ASSERT_TRUE(pane_->grid().GetCellRect(0, 2, header));
  // DropOn returns a number for what lies under the point: 1 the connection edit, 3 a data cell, 4
  // a heading, 0 nothing usable. With false as the last argument no dialog is needed; the heading
  // drop below omits it and goes through the runner.
  EXPECT_EQ(pane_->DropOn(pane_->control(1000), {2, 2}, false), 1);
  EXPECT_EQ(pane_->DropOn(view->viewport(), {cell.left + 2, cell.top + 2}, false), 3);
  QString attributes;
  tesmar::qt::sql_dialog_runner() = [&](QDialog& d) {
    auto& p = dynamic_cast<tesmar::qt::CAdoPropDlg&>(d);
    attributes = p.attributes()->text();
    EXPECT_GT(p.grid().GetRowCount(), 0);
    return 0;
  };
  EXPECT_EQ(pane_->DropOn(view->viewport(), {header.left + 2, header.top + 2}), 4);
  RsFieldInfo info{};
  // Fields count from 0 and grid columns from 1 after the leading column, so field 1 is Name, the
  // heading dropped at column 2.
  pane_->grid().GetRecordset()->GetFieldInfo(1, &info);
  // The dialog shows the attributes as upper-case hex without a prefix: 106 would read "6A".
  EXPECT_EQ(attributes, QString::number(info.attributes, 16).toUpper());

  auto* list = static_cast<QListWidget*>(pane_->control(1017));
  list->setCurrentRow(0);
  click(1019);
  // The column list replaces the query result in the same grid; two headings are joined to check
  // both at once.
  EXPECT_EQ(pane_->grid().GetItemText(0, 1) + pane_->grid().GetItemText(0, 4), std::string("ИмяВн. тип"));
  EXPECT_FALSE(pane_->run_flag());
  EXPECT_EQ(pane_->DropOn(view->viewport(), {cell.left + 2, cell.top + 2}, false), 0);  // not after a run

  tesmar::qt::sql_dialog_runner() = [](QDialog& d) {
    auto& s = dynamic_cast<tesmar::qt::CSelectSchemeDlg&>(d);
    s.list()->setCurrentRow(27);
    s.show_chosen();
    return d.result();
  };
  click(1021);
  // One heading row and one key, the reference from Goods to Kinds. Column 3 names the table that
  // the key points to.
  EXPECT_EQ(pane_->grid().GetRowCount(), 2);
  EXPECT_EQ(pane_->grid().GetItemText(1, 3), "Kinds");
  tesmar::qt::sql_dialog_runner() = [](QDialog& d) {
    auto& s = dynamic_cast<tesmar::qt::CSelectSchemeDlg&>(d);
    EXPECT_EQ(s.list()->currentRow(), 27);  // the last one chosen
    s.list()->setCurrentRow(33);
    s.show_chosen();
    return d.result();
  };
  click(1021);
  // Not even a heading row is left when this schema gives nothing, so rows of the previous schema
  // cannot be mistaken for its result.
  EXPECT_EQ(pane_->grid().GetRowCount(), 0);
}

TEST_F(SqlPaneQt, SchemaBrowserOpensOnTheLastSchemaAndShowsNothingWithoutOne) {
  tesmar::qt::CSelectSchemeDlg none(-1);
  EXPECT_EQ(none.list()->count(), 40);
  EXPECT_EQ(none.list()->selectedItems().size(), 0);
  // With no row selected the call must leave both the schema at -1 and the dialog result at 0,
  // which callers see as a cancelled dialog.
  none.show_chosen();
  EXPECT_EQ(none.schema(), -1);
  EXPECT_EQ(none.result(), 0);
  tesmar::qt::CSelectSchemeDlg keys(27);
  EXPECT_EQ(plat::qtui::cp1251(keys.list()->currentItem()->text()), std::string("adSchemaForeignKeys - Внешние ключи каталога"));
}

// The splitter remembers one bar position per direction. Positions are compared with what
// bar_position() reported after each move, not with 120 and 90, so the test does not depend on the
// bar landing exactly there.
TEST_F(SqlPaneQt, VerticalSwitchesTheSplitterKeepingEachPaneSize) {
  auto* splitter = pane_->splitter();
  splitter->resize(600, 400);
  auto* vertical = static_cast<QCheckBox*>(pane_->control(1043));
  ASSERT_TRUE(splitter->side_by_side());
  splitter->MoveBar(120);
  const int across = splitter->bar_position();
  vertical->setChecked(false);
  EXPECT_FALSE(splitter->side_by_side());
  splitter->MoveBar(90);
  const int down = splitter->bar_position();
  vertical->setChecked(true);
  EXPECT_TRUE(splitter->side_by_side());
  EXPECT_EQ(splitter->bar_position(), across);
  vertical->setChecked(false);
  EXPECT_EQ(splitter->bar_position(), down);
}


// "Процедуры..." opens the procedures dialog on the pane's connection: the
// provider's parameters disable the hand entry, a typed value runs the query.
TEST_F(SqlPaneQt, ProceduresRunOnThePaneConnection) {
  {
    // The procedure is stored through a separate catalog, released before the pane connects. The
    // procedure object goes before the catalog it was made from.
    CADOXCatalog* catalog = tesmar::ado().NewADOX_Catalog();
    ASSERT_EQ(catalog->Open(("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file_).c_str()), 1);
    CADOXProcedure* procedure = tesmar::ado().NewADOX_Procedure(catalog);
    ASSERT_EQ(procedure->Create("ByKind", "PARAMETERS [K] Long; SELECT Name FROM Goods WHERE Kind = [K]"), 1);
    procedure->Destroy(1);
    catalog->Destroy(1);
  }
  connect();
  bool shown = false;
  // The lambda returns a value, so ASSERT macros cannot be used in it; EXPECT with an early return
  // takes their place. The shown flag proves that the checks inside ran at all.
  tesmar::qt::sql_dialog_runner() = [&](QDialog& d) {
    auto* dialog = dynamic_cast<tesmar::qt::CProceduresDlg*>(&d);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return 0;
    shown = true;
    EXPECT_TRUE(dialog->schema());
    EXPECT_FALSE(dialog->name_edit()->isEnabled());
    EXPECT_FALSE(dialog->add_button()->isEnabled());
    EXPECT_EQ(dialog->type_box()->count(), 16);
    const auto found = dialog->procedures()->findItems("ByKind", Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1);
    if (found.empty()) return 0;
    dialog->procedures()->setCurrentItem(found[0]);
    EXPECT_EQ(dialog->parameter_grid().GetItemText(1, 0), "K");
    EXPECT_EQ(dialog->parameter_grid().GetItemText(1, 3), std::string("Входной"));
    EXPECT_NE(dialog->text_edit()->toPlainText().indexOf("PARAMETERS [K] Long"), -1);
    // Column 4 takes the value. With K = 1 the query finds the single record 'a', hence two rows:
    // the headings and one result.
    dialog->parameter_grid().SetItemText(1, 4, "1");
    dialog->OnRun();
    EXPECT_EQ(dialog->result_grid().GetRowCount(), 2);
    EXPECT_EQ(dialog->result_grid().GetItemText(0, 1), "Name");
    EXPECT_EQ(dialog->result_grid().GetItemText(1, 1), "a");
    return 0;
  };
  click(1067);
  EXPECT_TRUE(shown);
}

// "Структура..." opens the structure window on the pane's connection, or
// empty without one.
TEST_F(SqlPaneQt, StructureOpensTheWindowOnTheConnection) {
  std::vector<bool> shown_with_catalog;
  tesmar::qt::structure_dialog_runner() = [&](QDialog& d) {
    auto* window = dynamic_cast<tesmar::qt::CStructBaseDlg*>(&d);
    EXPECT_NE(window, nullptr);
    if (window) shown_with_catalog.push_back(window->catalog() != nullptr);
    return 0;
  };
  click(1018);
  connect();
  click(1018);
  // TearDown restores only the SQL runner. This one refers to the local vector and has to be
  // removed before the test returns.
  tesmar::qt::structure_dialog_runner() = nullptr;
  EXPECT_EQ(shown_with_catalog, (std::vector<bool>{false, true}));
}

}  // namespace

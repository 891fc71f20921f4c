// The "Панель SQL" pane and its dialogs: the connection, the table list, the
// query editor with its keyword colouring, the recordset grid beside or below
// it, the history, schema and ADO properties dialogs, binary fields and the
// drag picture. The database work is tesmar/core's (db_grid, db_sql); here are
// the widgets. Every handler catches what the core throws and shows it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/gridkit/gridview.h"
#include "tesmar/core/db_sql.h"
#include "tesmar/core/settings.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tesmar::qt {

class IconListBox;
class ResizableSplitter;

// The query editor's colouring: keywords (whole words) and strings.
class SqlHighlighter : public QSyntaxHighlighter {
 public:
  SqlHighlighter(QTextDocument* document, QColor keyword, QColor string);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  QColor keyword_, string_;
};

// The pane (template 139); its controls carry their ids as "ctlId".
class CBFormDlg : public QWidget {
 public:
  explicit CBFormDlg(QWidget* parent = nullptr);
  ~CBFormDlg() override;

  QWidget* control(int id) const;
  CAdoGridCtrl& grid() { return grid_; }
  plat::qtui::CGridView* grid_view() const { return view_; }
  ResizableSplitter* splitter() const { return splitter_; }
  CADODataBase* connection() const { return db_; }
  bool run_flag() const { return run_flag_; }
  // The last balloon shown ("title|text"), for tests.
  const std::string& last_balloon() const { return last_balloon_; }

  // The commands, as their buttons and menus call them.
  void OnConnect();
  // Connects to a connection string as "Соединение..." does after its
  // prompt (an open connection goes after the same question); false when the
  // database did not open or the question was declined.
  bool ConnectTo(const std::string& connection);
  void OnRun();
  void OnHistory();
  void OnSchema();
  void OnColumns();
  void OnProcedures();
  void OnStructure();
  void OnTableDoubleClick();
  void OnVertical();
  void OnInsertBlob();
  void OnExtractBlob();
  // A right click on the grid at a cell: whether the binary field menu
  // shows (the cell is then remembered).
  bool OnGridRightClick(int row, int col);
  // The drag picture dropped on a widget at a point of it (mode 1, 3 or 4
  // of the properties dialog; 0 nothing). The dialog is shown unless only
  // asked which mode.
  int DropOn(QWidget* target, QPoint point, bool show = true);

  // What the dialogs of the last command were given, for tests.
  int last_properties_mode() const { return last_mode_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void balloon(QWidget* at);
  // Closes the open connection, after the question unless there is none;
  // false when declined.
  bool disconnect_asked();
  bool connect_to(const std::string& connection);
  void fill_tables();
  void clear_grid();
  template <class F>
  void guarded(const char* where, F&& f);

  CAdoGridCtrl grid_;
  plat::qtui::CGridView* view_ = nullptr;
  QPlainTextEdit* editor_ = nullptr;
  SqlHighlighter* highlighter_ = nullptr;
  QLineEdit* connection_edit_ = nullptr;
  IconListBox* tables_ = nullptr;
  QLabel* time_label_ = nullptr;
  QCheckBox* vertical_ = nullptr;
  QLabel* picture_ = nullptr;
  ResizableSplitter* splitter_ = nullptr;
  std::vector<tagADO_TABLE_TYPE> kinds_;
  std::string connection_string_;
  CADODataBase* db_ = nullptr;
  bool run_flag_ = false;
  int last_schema_ = -1;
  int blob_row_ = -1, blob_field_ = -1;
  bool dragging_ = false;
  std::string last_balloon_;
  int last_mode_ = 0;
};

// The history dialog (template 241): the stored statements newest first.
class CSqlHistoryDlg : public QDialog {
 public:
  CSqlHistoryDlg(const CCirFile& history, QWidget* parent = nullptr);
  std::string chosen() const { return chosen_; }
  QListWidget* list() const { return list_; }
  // The colour of line j (1 the newest): red = green = 3j mod 256, blue 128.
  static QRgb line_color(int j);

 private:
  void take();
  QListWidget* list_;
  std::string chosen_;
};

// The schema browser (template 252).
class CSelectSchemeDlg : public QDialog {
 public:
  explicit CSelectSchemeDlg(int schema, QWidget* parent = nullptr);
  int schema() const { return schema_; }
  QListWidget* list() const { return list_; }
  // "Показать": with a selected line the schema is chosen and the dialog ends.
  void show_chosen();

 private:
  QListWidget* list_;
  int schema_;
};

// The ADO properties dialog (template 250): mode 1 connection, 3 recordset,
// 4 field.
class CAdoPropDlg : public QDialog {
 public:
  CAdoPropDlg(int mode, CADODataBase* db, CADORecordset* rs, int field, QWidget* parent = nullptr);
  ~CAdoPropDlg() override;
  gridkit::CGridCtrl& grid() { return grid_; }
  QLineEdit* attributes() const { return attributes_; }

 private:
  gridkit::CGridCtrl grid_;
  QWidget* view_ = nullptr;  // shows grid_; deleted before it
  QLineEdit* attributes_;
};

// Fills the SQL pane's seam of the frame (keeping the pages others give).
void InstallSqlPane();
// How the pane runs its modal dialogs (exec); tests put their own in.
std::function<int(QDialog&)>& sql_dialog_runner();

}  // namespace tesmar::qt

/*
 * Builds the SQL pane and its dialogs: it connects to a database, lists the tables, runs the
 * editor's text into a grid and shows schema, column and property data. Most commands reach their
 * handlers through guarded, which turns exceptions into messages. The handlers share db_, null
 * while nothing is connected, the connection string, the table kinds and one grid. run_flag_
 * records that a query filled the grid, which a drop on it requires. InstallSqlPane hooks the pane
 * into the frame and has to run before the frame asks for its page.
 */
#include "tesmar/qt/sqlpane.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"
#include "platform/ui/guard.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/services.h"
#include "tesmar/qt/controls.h"
#include "tesmar/qt/frame.h"
#include "tesmar/qt/menus.h"
#include "tesmar/qt/procsdlg.h"
#include "tesmar/qt/seams.h"
#include "tesmar/qt/splitter.h"
#include "tesmar/qt/structdlg.h"
#include "tesmar/qt/texts.h"

namespace tesmar::qt {

using plat::qtui::cp1251;
using plat::qtui::qstr;

namespace {

// The dynamic property that holds a control's number; control() and DropOn find widgets by it.
constexpr char kCtlId[] = "ctlId";

// Red is in the lowest byte: 0xC08040 gives red 0x40, green 0x80 and blue 0xC0.
QColor colour_of(int colorref) {
  return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

// Hands the same pointer back, so a widget can be numbered in the expression that creates it.
template <class W>
W* with_id(W* widget, int id) {
  widget->setProperty(kCtlId, id);
  return widget;
}

// The drag picture: bitmap 247 at rest, 248 while dragging (white the mask).
QPixmap drag_picture(bool dragging) {
  return QPixmap::fromImage(resource_picture(dragging ? "248" : "247", 0xFFFFFF));
}

// Builds a popup of a menu resource (its first popup's items).
void add_menu_items(QMenu& menu, int number, const std::function<void(int)>& run) {
  const std::vector<MenuNode> nodes = program_menu(number);
  if (nodes.empty()) return;
  const std::vector<MenuNode>& items = nodes.front().kind == MenuNode::Popup ? nodes.front().children : nodes;
  for (const MenuNode& n : items) {
    if (n.kind == MenuNode::Separator) {
      menu.addSeparator();
      continue;
    }
    QString text = qstr(n.text);
    // Qt shows the text after a tab in the shortcut column; this alone registers no shortcut.
    if (!n.key.empty()) text += "\t" + qstr(n.key);
    QAction* a = menu.addAction(text);
    // The number lets the caller find entries afterwards, to enable or disable them.
    a->setData(n.id);
    QObject::connect(a, &QAction::triggered, &menu, [run, id = n.id] { run(id); });
  }
}

// A dialog of a list above a row of two buttons, the first given, the second
// "Отмена" (rejects); the first button is returned.
QPushButton* list_dialog_layout(QDialog& dialog, QWidget* list, const char* first) {
  // Left unconnected: the caller decides what has to hold before the dialog accepts.
  auto* accept = new QPushButton(qstr(first), &dialog);
  auto* cancel = new QPushButton(qstr("Отмена"), &dialog);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(accept);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(list, 1);
  layout->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  return accept;
}

}  // namespace

// The way the pane runs its modal dialogs; tests put their own in.
std::function<int(QDialog&)>& sql_dialog_runner() {
  static std::function<int(QDialog&)> runner = [](QDialog& d) { return d.exec(); };
  return runner;
}

// --- highlighter ---

SqlHighlighter::SqlHighlighter(QTextDocument* document, QColor keyword, QColor string)
    : QSyntaxHighlighter(document), keyword_(keyword), string_(string) {}

// Each line is coloured from its own text alone; no block state is passed on to the next.
void SqlHighlighter::highlightBlock(const QString& text) {
  // Windows-1251 keeps one byte a character, so spans index the line alike.
  for (const SqlSpan& s : ColourSql(cp1251(text)))
    setFormat(s.start, s.length, s.keyword ? keyword_ : string_);
}

// --- pane ---

template <class F>
void CBFormDlg::guarded(const char* where, F&& f) {
  // Keeps these exceptions from leaving a slot or event handler and running into Qt's event loop.
  // A ComError is shown with its description or, without one, its error text; other standard
  // exceptions go to guard_failed with the place's name.
  try {
    f();
  } catch (const plat::ComError& e) {
    ShowMessage(e.description().value_or(e.error_message()));
  } catch (const std::exception& e) {
    plat::guard_failed(where, e.what());
  }
}

CBFormDlg::CBFormDlg(QWidget* parent) : QWidget(parent) {
  // Without a settings service the default look applies.
  const LookSettings look = services().settings ? ReadLookSettings(*services().settings) : LookSettings{};
  auto* top = new QHBoxLayout;
  connection_edit_ = with_id(new QLineEdit(this), 1000);
  connection_edit_->setReadOnly(true);
  auto* connect = with_id(new QPushButton(qstr("Соединение..."), this), 1001);
  connect->setToolTip(qstr(item_of(142, 2)));
  picture_ = with_id(new QLabel(this), 1073);
  picture_->setPixmap(drag_picture(false));
  picture_->installEventFilter(this);
  top->addWidget(connection_edit_, 1);
  top->addWidget(connect);
  top->addWidget(picture_);

  tables_ = with_id(new IconListBox(this), 1017);
  tables_->set_images(resource_picture("237", 0xFFFFFF));  // one picture a table kind
  editor_ = with_id(new QPlainTextEdit, 1079);
  editor_->setContextMenuPolicy(Qt::CustomContextMenu);
  highlighter_ = new SqlHighlighter(editor_->document(), colour_of(look.color_keyword), colour_of(look.color_string));
  grid_.SetImageList(resource_image_list("206", 16, 15, qRgb(255, 255, 255)));  // the row markers
  view_ = with_id(new plat::qtui::CGridView(grid_), 1023);
  // Mouse events of a scrolling view arrive at its viewport, so the filter sits there and not on
  // the view.
  view_->viewport()->installEventFilter(this);
  splitter_ = new ResizableSplitter(this);
  // The rectangle only gives a start; the layout below sets the real size, and the splitter's
  // resizeEvent places the panes again.
  splitter_->Attach(ResizableSplitter::kSideBySide, editor_, view_, QRect(0, 0, 400, 300), 50, 50);

  auto* middle = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(with_id(new QLabel(qstr("Таблицы:"), this), 1083));
  left->addWidget(tables_, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(with_id(new QLabel(qstr("Запрос:"), this), 1048));
  right->addWidget(splitter_, 1);
  middle->addLayout(left, 1);
  middle->addLayout(right, 3);

  // Two rows of three: the pane stays narrow enough to share the left docks.
  auto* bottom = new QGridLayout;
  // `tip` is the index given to item_of for the tooltip. The order here fixes the place in the
  // grid.
  const struct {
    int id;
    const char* text;
    int tip;
    void (CBFormDlg::*run)();
  } buttons[] = {{1015, "SQL", 0, &CBFormDlg::OnRun},           {1021, "Схема", 1, &CBFormDlg::OnSchema},
                 {1067, "Процедуры...", 3, &CBFormDlg::OnProcedures}, {1019, "Свойства", 4, &CBFormDlg::OnColumns},
                 {1018, "Структура...", 5, &CBFormDlg::OnStructure}};
  int at = 0;
  for (const auto& b : buttons) {
    auto* button = with_id(new QPushButton(qstr(b.text), this), b.id);
    button->setToolTip(qstr(item_of(142, b.tip)));
    QObject::connect(button, &QPushButton::clicked, this, [this, run = b.run] { guarded("SQL pane", [&] { (this->*run)(); }); });
    // The fifth button has at = 4 and lands in row 1, column 1, which leaves column 2 of that row
    // for the check box.
    bottom->addWidget(button, at / 3, at % 3);
    ++at;
  }
  vertical_ = with_id(new QCheckBox(qstr("Вертикально"), this), 1043);
  vertical_->setChecked(true);
  time_label_ = with_id(new QLabel(this), 1072);
  time_label_->setAlignment(Qt::AlignCenter);
  bottom->addWidget(vertical_, 1, 2);
  bottom->addWidget(time_label_, 2, 0, 1, 3);

  // A docked page takes the room the frame gives it: its rows of buttons do
  // not widen the dock.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(middle, 1);
  all->addLayout(bottom);

  QObject::connect(connect, &QPushButton::clicked, this, [this] { guarded("SQL pane", [&] { OnConnect(); }); });
  // Connected after the box was checked above, so that does not call OnVertical; the splitter
  // already starts side by side.
  QObject::connect(vertical_, &QCheckBox::toggled, this, [this] { OnVertical(); });
  QObject::connect(tables_, &QListWidget::itemDoubleClicked, this,
                   [this] { guarded("SQL pane", [&] { OnTableDoubleClick(); }); });
  QObject::connect(editor_, &QPlainTextEdit::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    add_menu_items(menu, 238, [this](int id) {
      guarded("SQL pane", [&] {
        switch (id) {
          case 32874: OnRun(); break;
          case 57635: editor_->cut(); break;
          case 57634: editor_->copy(); break;
          // Inserts the clipboard's plain text, so no formatting comes along.
          case 57637: editor_->insertPlainText(QApplication::clipboard()->text()); break;
          case 32876: OnHistory(); break;
          default: break;
        }
      });
    });
    // The menu is built anew for each request, so its entries are enabled by the selection and
    // clipboard of this moment. Separators carry no number and read as 0.
    const bool selection = editor_->textCursor().hasSelection();
    for (QAction* a : menu.actions()) {
      const int id = a->data().toInt();
      if (id == 57635 || id == 57634) a->setEnabled(selection);
      if (id == 57637) a->setEnabled(!QApplication::clipboard()->text().isEmpty());
    }
    menu.exec(editor_->mapToGlobal(at));
  });
}

CBFormDlg::~CBFormDlg() {
  // The view shows the grid, which goes before the children would: it goes first.
  view_->viewport()->removeEventFilter(this);
  picture_->removeEventFilter(this);
  QWidget* view = view_;
  // eventFilter tests view_ first, so events that come while the view is deleted do not touch it.
  view_ = nullptr;
  delete view;
  // The grid lets go of its data before the database it came from is closed, the same order as in
  // disconnect_asked.
  grid_.Close(1);
  if (db_) {
    db_->Close();
    db_->Destroy(1);
  }
}

// Searches children at every depth and returns null when none has the number. A missing property
// reads as 0, so asking for 0 would find the first unnumbered child.
QWidget* CBFormDlg::control(int id) const {
  for (QWidget* w : findChildren<QWidget*>())
    if (w->property(kCtlId).toInt() == id) return w;
  return nullptr;
}

// Tells the user that a connection is needed, over the given widget, for a second. The text also
// stays in last_balloon_, title and body joined by a bar.
void CBFormDlg::balloon(QWidget* at) {
  const std::string title = text_of(143), text = text_of(145);
  last_balloon_ = title + "|" + text;
  QToolTip::showText(at->mapToGlobal(at->rect().center()), qstr(title) + "\n" + qstr(text), at, at->rect(), 1000);
}

// Does not touch run_flag_; the handlers that fill the grid set it.
void CBFormDlg::clear_grid() {
  grid_.Close(0);
  grid_.DeleteAllItems();
  view_->viewport()->update();
}

void CBFormDlg::fill_tables() {
  tables_->clear();
  // When the kinds cannot be read the list stays empty. kinds_ keeps all that was read, while the
  // list shows what ListedTables lets through; OnTableDoubleClick uses kinds_ again.
  if (!ReadTableKinds(connection_string_, kinds_)) return;
  for (const tagADO_TABLE_TYPE& t : ListedTables(kinds_, sql_preferences().system_tables)) {
    const int row = tables_->add_item(qstr(t.name), t.kind);
    tables_->item(row)->setData(Qt::UserRole, t.kind);
  }
}

// True when nothing is connected any more, either from the start or because the user agreed. On
// false nothing has changed and the caller must stop.
bool CBFormDlg::disconnect_asked() {
  if (!db_) return true;
  if (!AskYesNo(text_of(144))) return false;
  // Cleared while the database is still open, since the grid may hold a recordset of it.
  clear_grid();
  tables_->clear();
  db_->Close();
  db_->Destroy(1);
  // The other handlers take a null db_ as not connected.
  db_ = nullptr;
  connection_edit_->clear();
  time_label_->clear();
  connection_string_.clear();
  return true;
}

void CBFormDlg::OnConnect() {
  // The old connection is given up before the new one is chosen, so cancelling the choice leaves
  // the pane unconnected.
  if (!disconnect_asked()) return;
  char buffer[1024] = "";
  {
    FadeCover fade(window(), palette().color(QPalette::Button), palette().color(QPalette::Dark));
    // A missing function counts as a cancelled choice.
    if (!ado().VCR_GetConnStr || !ado().VCR_GetConnStr(buffer)) {
      connection_edit_->clear();
      connection_string_.clear();
      return;
    }
  }
  connect_to(buffer);
}

// False when the user keeps the old connection or when the new one does not open.
bool CBFormDlg::ConnectTo(const std::string& connection) {
  return disconnect_asked() && connect_to(connection);
}

// Expects db_ to be null, which both callers get from disconnect_asked; an older object would be
// lost here. After a failed open the string and the edit keep what was tried, so db_ and not the
// string tells whether there is a connection.
bool CBFormDlg::connect_to(const std::string& connection) {
  connection_string_ = connection;
  connection_edit_->setText(qstr(connection_string_));
  db_ = ado().NewADO_Database();
  if (!db_) return false;
  if (!db_->Open(connection_string_.c_str(), "", "")) {
    db_->Destroy(1);
    db_ = nullptr;
    return false;
  }
  fill_tables();
  return true;
}

void CBFormDlg::OnRun() {
  if (!db_) return balloon(control(1001));
  // Each way out from here on has to put the old cursor back.
  const plat::CursorHandle old = plat::ui().set_cursor(plat::ui().wait_cursor());
  clear_grid();
  const std::string text = cp1251(editor_->toPlainText());
  // Added before the run, so a statement that fails is in the history too.
  if (services().history) services().history->Add(text);
  if (text.empty()) {
    plat::ui().set_cursor(old);
    return;
  }
  // Started after the grid is cleared, so the time covers RunIntoGrid alone.
  QElapsedTimer timer;
  timer.start();
  try {
    RunIntoGrid(grid_, db_, text, sql_preferences().allow_edit);
  } catch (...) {
    plat::ui().set_cursor(old);
    view_->viewport()->update();
    throw;
  }
  const auto ms = static_cast<std::uint32_t>(timer.elapsed());
  plat::ui().set_cursor(old);
  time_label_->setText(qstr(RunTimeLabel(ms)));
  // From now on DropOn accepts the grid as a target.
  run_flag_ = true;
  view_->viewport()->update();
}

void CBFormDlg::OnHistory() {
  if (!services().history) return;
  CSqlHistoryDlg dialog(*services().history, this);
  if (sql_dialog_runner()(dialog) != QDialog::Accepted) return;
  // Only puts the text into the editor; running it is left to the user.
  editor_->setPlainText(qstr(dialog.chosen()));
}

void CBFormDlg::OnSchema() {
  if (!db_) return balloon(control(1001));
  // Opens with the last schema selected. A cancelled dialog leaves both that choice and the grid
  // as they were.
  CSelectSchemeDlg dialog(last_schema_, this);
  {
    FadeCover fade(window(), palette().color(QPalette::Button), palette().color(QPalette::Dark));
    if (sql_dialog_runner()(dialog) != QDialog::Accepted) return;
  }
  last_schema_ = dialog.schema();
  clear_grid();
  // Reset before ShowSchema, so the flag is right even when that throws. Schema rows are no query
  // result, and DropOn must refuse them.
  run_flag_ = false;
  ShowSchema(grid_, db_, last_schema_);
  view_->viewport()->update();
}

void CBFormDlg::OnColumns() {
  // The grid is emptied even when only the balloon follows.
  clear_grid();
  if (!db_ || connection_string_.size() <= 1) return balloon(control(1001));
  // Without a current row the table name is empty.
  const std::string table = tables_->currentItem() ? cp1251(tables_->currentItem()->text()) : std::string();
  const CAdoTypes types(strings());
  ShowTableColumns(grid_, connection_string_, table, types);
  run_flag_ = false;
  view_->viewport()->update();
}

void CBFormDlg::OnProcedures() {
  if (!db_) return balloon(control(1001));
  CProceduresDlg dialog(db_, this);
  FadeCover fade(window(), palette().color(QPalette::Button), palette().color(QPalette::Dark));
  sql_dialog_runner()(dialog);
}

void CBFormDlg::OnStructure() {
  FadeCover fade(window(), palette().color(QPalette::Button), palette().color(QPalette::Dark));
  // Opens without a connection as well, then with an empty string. db_ is asked because
  // connection_string_ may still hold one that failed to open.
  ShowStructureWindow(this, db_ ? connection_string_ : std::string());
}

// Replaces the editor's text with a statement for the current table and does not run it.
void CBFormDlg::OnTableDoubleClick() {
  if (!tables_->currentItem()) return;
  const std::string statement = SelectForTable(kinds_, cp1251(tables_->currentItem()->text()), connection_string_);
  editor_->setPlainText(qstr(statement));
}

void CBFormDlg::OnVertical() {
  if (vertical_->isChecked()) splitter_->SetSideBySide();
  else splitter_->SetStacked();
}

// Decides whether a cell gets the blob menu and remembers the cell for its commands. Row 0 and
// column 0 are headings, so grid column 3 is field 2; blob_row_ stays a grid row, while
// blob_field_ counts from 0. Editing must be allowed even for extracting.
bool CBFormDlg::OnGridRightClick(int row, int col) {
  tagADO_COLFORMAT format;
  if (!sql_preferences().allow_edit || row < 1 || col < 1 || !grid_.GetColumnFormat(col - 1, format) ||
      format.type != 205)
    return false;
  blob_row_ = row;
  blob_field_ = col - 1;
  return true;
}

// Works on the cell that OnGridRightClick stored, so that has to return true first.
void CBFormDlg::OnInsertBlob() {
  plat::UiFileDialog dialog;
  dialog.title = std::string("Вставить из файла");
  dialog.filter = std::string("Файл (*.*)|*.*");
  dialog.path = "*.*";
  if (!plat::ui().choose_file(this, dialog)) return;
  // The dialog's path is in Windows-1251, while the file function gets UTF-8.
  InsertBlobFromFile(grid_, blob_row_, blob_field_, plat::cp1251_to_utf8(dialog.path));
}

void CBFormDlg::OnExtractBlob() {
  std::string bytes;
  // Read before asking for a path, so no dialog appears when there is nothing to save.
  if (!ReadBlob(grid_, blob_row_, blob_field_, bytes)) return;
  plat::UiFileDialog dialog;
  dialog.title = std::string("Сохранить в файл");
  dialog.filter = std::string("Файл (*.*)|*.*");
  dialog.path = "*.*";
  dialog.save = true;
  if (!plat::ui().choose_file(this, dialog)) return;
  WriteBlobFile(plat::cp1251_to_utf8(dialog.path), bytes);
}

// Finds what a drop at `point`, in the target's coordinates, refers to: 1 the connection, 3 the
// recordset, 4 one field, 0 nothing. The mode also goes to last_mode_. With `show` false it only
// reports and opens no dialog.
int CBFormDlg::DropOn(QWidget* target, QPoint point, bool show) {
  last_mode_ = 0;
  if (!db_ || !target || !isAncestorOf(target)) return 0;
  // The widget under the mouse is often an inner one without a number, such as a viewport; its
  // nearest numbered parent stands for it.
  QWidget* w = target;
  while (w && w != this && !w->property(kCtlId).isValid()) w = w->parentWidget();
  if (!w || w == this) return 0;
  int mode = 0, field = 0;
  const int id = w->property(kCtlId).toInt();
  if (id == 1000) {
    mode = 1;
  } else if (id == 1023 && grid_.GetRecordset() && run_flag_) {
    const QPoint at = target == view_->viewport() ? point : view_->viewport()->mapFrom(target, point);
    const gridkit::CCellID cell = grid_.GetCellFromPt({at.x(), at.y()});
    // Row 5, column 3 gives mode 3, and so does the corner at row 0, column 0. Row 0, column 3 is
    // a field heading: mode 4 with field 2.
    if (cell.IsValid() && (cell.row >= 1 || cell.col == 0)) {
      mode = 3;
    } else if (cell.IsValid() && cell.row == 0 && cell.col > 0) {
      mode = 4;
      field = cell.col - 1;
    }
  }
  last_mode_ = mode;
  if (mode && show) {
    CAdoPropDlg dialog(mode, db_, grid_.GetRecordset(), field, this);
    FadeCover fade(window(), palette().color(QPalette::Button), palette().color(QPalette::Dark));
    sql_dialog_runner()(dialog);
  }
  return mode;
}

// Runs the drag of the picture onto a control, and the right-click menu of the grid. Returning
// true keeps the event from the watched widget.
bool CBFormDlg::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::MouseButtonPress;
  const bool release = event->type() == QEvent::MouseButtonRelease;
  if (watched == picture_ && (press || release)) {
    auto* m = static_cast<QMouseEvent*>(event);
    if (press && m->button() == Qt::LeftButton) {
      dragging_ = true;
      picture_->setPixmap(drag_picture(true));
      // With the mouse grabbed the release comes to the picture wherever the pointer is, so this
      // filter sees the end of the drag.
      picture_->grabMouse(Qt::CrossCursor);
      return true;
    }
    // The release of any button ends the drag.
    if (release && dragging_) {
      dragging_ = false;
      picture_->setPixmap(drag_picture(false));
      // Let go before DropOn, which may open a modal dialog that needs the mouse.
      picture_->releaseMouse();
      const QPoint global = m->globalPosition().toPoint();
      // Null when the pointer is over no widget of this program; the drag then ends without
      // effect.
      if (QWidget* under = QApplication::widgetAt(global))
        guarded("SQL pane", [&] { DropOn(under, under->mapFromGlobal(global)); });
      return true;
    }
  } else if (view_ && watched == view_->viewport() && press) {
    auto* m = static_cast<QMouseEvent*>(event);
    if (m->button() == Qt::RightButton) {
      const gridkit::CCellID cell = grid_.GetCellFromPt({m->position().toPoint().x(), m->position().toPoint().y()});
      if (OnGridRightClick(cell.row, cell.col)) {
        QMenu menu(this);
        add_menu_items(menu, 207, [this](int id) {
          // Any command of this menu other than 32855 extracts.
          guarded("SQL pane", [&] { id == 32855 ? OnInsertBlob() : OnExtractBlob(); });
        });
        menu.exec(m->globalPosition().toPoint());
      }
      // A right press on the grid stops here even when no menu was shown.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- history dialog ---

QRgb CSqlHistoryDlg::line_color(int j) {
  const int c = (3 * j) % 256;
  return qRgb(c, c, 128);
}

CSqlHistoryDlg::CSqlHistoryDlg(const CCirFile& history, QWidget* parent) : QDialog(parent) {
  setWindowTitle(qstr("История выполнения запросов"));
  auto* list = new ColorListBox(this);
  list->setProperty(kCtlId, 1027);
  list_ = list;
  const int n = history.GetCount();
  // The highest index comes first. With three lines, indexes 2, 1 and 0 get colours 1, 2 and 3.
  for (int index = n - 1; index >= 0; --index) list->add_item(qstr(history.GetLine(index)), line_color(n - index));
  if (n > 0) list_->setCurrentRow(0);
  QPushButton* ok = list_dialog_layout(*this, list_, "OK");
  QObject::connect(ok, &QPushButton::clicked, this, [this] { take(); });
  QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this] { take(); });
}

// With no current line the dialog stays open, so chosen() is filled whenever the dialog was
// accepted through here.
void CSqlHistoryDlg::take() {
  if (!list_->currentItem()) return;
  chosen_ = cp1251(list_->currentItem()->text());
  accept();
}

// --- schema browser ---

CSelectSchemeDlg::CSelectSchemeDlg(int schema, QWidget* parent) : QDialog(parent), schema_(schema) {
  setWindowTitle(qstr("Элемент схемы базы данных"));
  list_ = new QListWidget(this);
  list_->setProperty(kCtlId, 1027);
  for (const SchemaLine& line : SchemaLines()) {
    auto* item = new QListWidgetItem(qstr(line.text), list_);
    // The schema number travels with the item, since the row need not equal it.
    item->setData(Qt::UserRole, line.schema);
  }
  // A negative number means that no schema was chosen yet, and nothing is preselected.
  if (schema_ >= 0)
    for (int i = 0; i < list_->count(); ++i)
      if (list_->item(i)->data(Qt::UserRole).toInt() == schema_) {
        list_->setCurrentRow(i);
        break;
      }
  QPushButton* show = list_dialog_layout(*this, list_, "Показать");
  show->setDefault(true);
  QObject::connect(show, &QPushButton::clicked, this, [this] { show_chosen(); });
  QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this] { show_chosen(); });
}

void CSelectSchemeDlg::show_chosen() {
  const QListWidgetItem* item = list_->currentItem();
  // A list can have a current item that is not selected; that counts as no choice, and the dialog
  // stays open.
  if (!item || !item->isSelected()) {
    schema_ = -1;
    return;
  }
  schema_ = item->data(Qt::UserRole).toInt();
  accept();
}

// --- ADO properties ---

CAdoPropDlg::CAdoPropDlg(int mode, CADODataBase* db, CADORecordset* rs, int field, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(qstr(PropertyCaption(mode)));
  auto* view = new plat::qtui::CGridView(grid_, this);
  view_ = view;
  view->setProperty(kCtlId, 1068);
  attributes_ = new QLineEdit(this);
  attributes_->setProperty(kCtlId, 1000);
  attributes_->setReadOnly(true);
  auto* ok = new QPushButton(qstr("OK"), this);
  auto* label = new QLabel(qstr("Аттрибуты:"), this);
  label->setProperty(kCtlId, 1083);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(attributes_);
  row->addStretch(1);
  row->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view, 1);
  layout->addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  std::string attributes;
  std::vector<PropertyRow> rows;
  // Caught here so that the dialog still opens after the message. rows is assigned only on
  // success, so the grid is then empty.
  try {
    rows = AdoProperties(mode, db, rs, field, &attributes);
  } catch (const plat::ComError& e) {
    ShowMessage(e.description().value_or(e.error_message()));
  }
  grid_.SetRowCount(static_cast<int>(rows.size()));
  grid_.SetColumnCount(3);
  grid_.SetFixedColumnCount(1);
  // There is no heading row, so property i goes into grid row i.
  grid_.SetFixedRowCount(0);
  grid_.SetEditable(false);
  grid_.SetListMode(true);
  grid_.SetSingleRowSelection(true);
  grid_.SetGridLineColor(0x00C0C0AA);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i);
    grid_.SetItemText(r, 0, rows[i].number);
    grid_.SetItemText(r, 1, rows[i].name);
    grid_.SetItemText(r, 2, rows[i].value);
  }
  grid_.AutoSizeColumns();
  attributes_->setText(qstr(attributes));
}

// The view shows grid_, a member that is destroyed before the base class deletes the child
// widgets, so the view is deleted first.
CAdoPropDlg::~CAdoPropDlg() { delete view_; }

// --- the seam ---

namespace {

// A database file that is no module set: the pane connects to it and comes
// to the front.
bool open_database(MainFrame& frame, const std::string& path) {
  QDockWidget* dock = frame.pane(kPaneSql);
  // Null when the dock holds some other page than this pane; the caller then gets false.
  auto* pane = dock ? dynamic_cast<CBFormDlg*>(dock->widget()) : nullptr;
  // Also false when the user declines to give up the present connection.
  if (!pane || !pane->ConnectTo(JetConnection(path))) return false;
  dock->show();
  dock->raise();
  return true;
}

}  // namespace

void InstallSqlPane() {
  static bool installed = false;
  // A second run would wrap pane_page around itself again.
  if (installed) return;
  installed = true;
  // A copy, captured by value below: a reference to the seam would make the new function call
  // itself. Other panes still get the page from the earlier function, or null when there was none.
  auto previous = frame_seams().pane_page;
  frame_seams().pane_page = [previous](int pane, QWidget* parent) -> QWidget* {
    if (pane == kPaneSql) return new CBFormDlg(parent);
    return previous ? previous(pane, parent) : nullptr;
  };
  frame_seams().open_database = open_database;
}

}  // namespace tesmar::qt

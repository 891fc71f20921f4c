/*
 * Builds the dialogs in which a database's structure is shown and changed, while the rules stay
 * with the form and model objects behind them. The main window owns a tree grid and a catalog, and
 * the grid asks for a name, a view text, a field, a link, the relations or a menu choice through
 * callbacks given to it in a StructureDialogs. The Qt dialogs are executed through one replaceable
 * runner; the field dialog is a template dialog with its own message procedure. Text is cp1251 on
 * the core's side and QString in the widgets, converted at the border. The grid shows what it read
 * from the catalog, so it is cleared before the catalog is destroyed.
 */
#include "tesmar/qt/structdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXTable.h"
#include "platform/qt/gridkit/gridview.h"
#include "platform/qt/qt_text.h"
#include "tesmar/qt/controls.h"
#include "platform/ui/ui.h"
#include "tesmar/core/bind.h"
#include "tesmar/qt/fieldpad_host.h"
#include "tesmar/qt/frame.h"
#include "tesmar/qt/linkdlg.h"
#include "tesmar/qt/menus.h"
#include "tesmar/qt/texts.h"

namespace tesmar::qt {

using plat::qtui::cp1251;
using plat::qtui::qstr;

namespace {

// Wait cursor while a database is read or compacted.
struct WaitCursor {
  // Qt keeps override cursors on a stack, so each push needs one restore. The destructor gives it
  // on an early return and on an exception too.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  // A copy would restore twice for one push.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// A strip of 16-pixel pictures of the resources, cyan the mask colour.
std::shared_ptr<const gridkit::GridImageList> strip(const char* name) {
  return resource_image_list(name, 16, 16, qRgb(0, 255, 255));
}

// An empty runner means plain exec(). The runner is looked up at each call, so one put in later
// counts from the next dialog on.
int run(QDialog& d) { return structure_dialog_runner() ? structure_dialog_runner()(d) : d.exec(); }

// Caption and pattern alternate, each ended by a bar.
constexpr const char* kFilter = "файлы MDB (*.mdb)|*.mdb|";

// The path is written only after a choice; on cancel it returns false and the caller's string
// stays as it was.
bool choose(const char* title, bool save, std::string& path) {
  plat::UiFileDialog dialog;
  dialog.title = title;
  dialog.filter = kFilter;
  dialog.path = "*.mdb";
  dialog.save = save;
  if (!plat::ui().choose_file(nullptr, dialog)) return false;
  path = dialog.path;
  return true;
}

// The parent owns the button. The id is kept as the "ctlId" property, since a Qt widget has no
// numeric control id of its own.
QPushButton* button(const char* text, int id, QWidget* parent) {
  auto* b = new QPushButton(qstr(text), parent);
  b->setProperty("ctlId", id);
  return b;
}

// --- 215: the table's name ---
class CGetNameDlg : public QDialog {
 public:
  // The form is held by reference and must outlive the dialog. Its name and hidden flag are shown
  // only when an existing table is edited; for a new one the boxes start blank.
  explicit CGetNameDlg(TableNameForm& form, QWidget* parent) : QDialog(parent), form_(form) {
    setWindowTitle(qstr("Указание имени таблицы"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(qstr("Имя:"), this), 0, 0);
    name_ = new QLineEdit(this);
    name_->setProperty("ctlId", 1000);
    grid->addWidget(name_, 0, 1);
    hidden_ = new QCheckBox(qstr("Скрыть от Access"), this);
    hidden_->setProperty("ctlId", 1043);
    grid->addWidget(hidden_, 1, 1);
    auto* ok = button("OK", 1, this);
    auto* cancel = button("Отмена", 2, this);
    grid->addWidget(ok, 2, 0);
    grid->addWidget(cancel, 2, 1);
    // accept is virtual, so the click reaches the override below and not the base version.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (form.edit) {
      name_->setText(qstr(form.name));
      hidden_->setChecked(form.hidden != 0);
    }
  }
  // The form judges the input. When it refuses, the base accept is not called and the dialog stays
  // open with what was typed.
  void accept() override {
    if (form_.Accept(cp1251(name_->text()), hidden_->isChecked())) QDialog::accept();
  }

 private:
  TableNameForm& form_;
  QLineEdit* name_;
  QCheckBox* hidden_;
};

// --- 223: a view or a procedure ---
class CViewDlg : public QDialog {
 public:
  CViewDlg(ViewForm& form, QWidget* parent) : QDialog(parent), form_(form) {
    setWindowTitle(qstr(form.Caption()));
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(qstr("Имя:"), this));
    name_ = new QLineEdit(qstr(form.name), this);
    name_->setProperty("ctlId", 1000);
    // The form decides whether the name may be changed; a disabled box still shows it, and
    // accept() still passes it on.
    name_->setEnabled(form.NameEnabled());
    box->addWidget(name_);
    text_ = new QPlainTextEdit(this);
    text_->setProperty("ctlId", 1012);
    std::string start = form.StartText();
    // The form's text has CRLF line ends and the editor works with LF. accept() turns them back,
    // so "a\r\nb" is edited as "a\nb" and handed over as "a\r\nb" again.
    text_->setPlainText(qstr(start).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box->addWidget(text_);
    auto* row = new QHBoxLayout;
    auto* ok = button("OK", 1, this);
    auto* cancel = button("Отмена", 2, this);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    box->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 320);
  }
  void accept() override {
    const std::string text = cp1251(text_->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    if (form_.Accept(cp1251(name_->text()), text)) QDialog::accept();
  }

 private:
  ViewForm& form_;
  QLineEdit* name_;
  QPlainTextEdit* text_;
};

// --- 231: a new relation ---
class AddRelationDlg : public QDialog {
 public:
  // The name and the two flags are the caller's own variables, written in accept() alone, so a
  // cancel leaves them untouched. The tables and fields are shown read-only because they were
  // already chosen in the relations dialog.
  AddRelationDlg(const RelationsModel& m, std::string& name, bool& update, bool& del, QWidget* parent)
      : QDialog(parent), name_out_(name), update_(update), delete_(del) {
    setWindowTitle(qstr("Отношение"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Each call takes the next grid row: the five lines fill rows 0 to 4, the check boxes 5 and 6,
    // the buttons 7. Only the name's edit is kept; the others just belong to the dialog.
    auto line = [&](const char* label, const std::string& text, int id, bool editable) {
      grid->addWidget(new QLabel(qstr(label), this), row, 0);
      auto* e = new QLineEdit(qstr(text), this);
      e->setProperty("ctlId", id);
      e->setReadOnly(!editable);
      grid->addWidget(e, row++, 1);
      return e;
    };
    name_ = line("Имя отношения:", name, 1000, true);
    line("Связанная таблица:", m.table(), 1012, false);
    line("Поле связанной таблицы:", m.field(), 1013, false);
    line("Таблица/Запрос:", m.related_table(), 1009, false);
    line("Поле таблицы/запроса:", m.related_field(), 1032, false);
    cascade_update_ = new QCheckBox(qstr("Каскадное обновление связанных полей"), this);
    cascade_update_->setProperty("ctlId", 1043);
    cascade_delete_ = new QCheckBox(qstr("Каскадное удаление связанных полей"), this);
    cascade_delete_->setProperty("ctlId", 1044);
    grid->addWidget(cascade_update_, row++, 1);
    grid->addWidget(cascade_delete_, row++, 1);
    auto* ok = button("OK", 1, this);
    auto* cancel = button("Отмена", 2, this);
    grid->addWidget(ok, row, 0);
    grid->addWidget(cancel, row, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  }
  void accept() override {
    const std::string name = cp1251(name_->text());
    // An empty name keeps the dialog open, and nothing has been written to the caller yet.
    if (name.empty()) return;
    name_out_ = name;
    update_ = cascade_update_->isChecked();
    delete_ = cascade_delete_->isChecked();
    QDialog::accept();
  }

 private:
  std::string& name_out_;
  bool &update_, &delete_;
  QLineEdit* name_;
  QCheckBox *cascade_update_, *cascade_delete_;
};

// --- 218: the field, through the property-list control ---
struct FieldContext final : fieldpad::IFieldpadEvents, PropertyRows {
  // Joins the form and the control in both directions: the form adds, reads and enables rows
  // through PropertyRows, and the control reports changes through IFieldpadEvents. The types must
  // outlive the context.
  explicit FieldContext(const CAdoTypes& types) : form(types) {}
  FieldForm form;
  // Filled by the form's Accept on OK, and copied to the caller only when the dialog ended with
  // OK.
  FieldDefinition result;
  CFieldpad pad;

  void Add(const char* category, const char* caption, const plat::Variant& value, long button) override {
    pad.AddProperty(category, caption, value, "  ", button, true);
  }
  // The list of choices travels in the value's place, and no button is asked for.
  void AddChoices(const char* category, const char* caption, const std::vector<std::string>& items) override {
    pad.AddProperty(category, caption, CFieldpad::choices(items), "  ", 0, true);
  }
  // No category is passed, so the caption alone names the row, here and in Enable.
  plat::Variant Get(const char* caption) override { return pad.GetValue(nullptr, caption); }
  void Enable(const char* caption, bool on) override { pad.EnableProperty(nullptr, caption, on); }

  // The form gets this context back as its rows, so while one property changes it can read or
  // switch others.
  void PropertyChanged(const std::string&, const std::string& caption, const plat::Variant& value) override {
    guarded("dialog", [&] { form.OnChange(*this, caption, value); });
  }
  void ButtonClicked(const std::string&, const std::string&, short, plat::Variant&) override {}
};

// The context pointer is the one RunFieldDialog passes. A result of 1 means the message was
// handled, 0 that it was not.
std::intptr_t field_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* ctx) {
  auto& c = *static_cast<FieldContext*>(ctx);
  if (message == plat::WM_INITDIALOG) {
    guarded("dialog", [&] {
      // Start adds the rows through the pad, so the pad has to be bound to its control first.
      c.pad.Bind(d, tesmar::qt::kFieldpadId);
      c.pad.Advise(&c);
      c.form.Start(c);
    });
    // The probe runs after the rows are in, so it meets a filled dialog.
    if (dialog_probe()) dialog_probe()(d);
    return 1;
  }
  if (message == plat::WM_DESTROY) {
    // Ends the event link made at the start, while the context still exists.
    c.pad.Advise(nullptr);
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = static_cast<int>(plat::lo_word(wparam));
  // Cancel skips Accept, so no definition is taken from the rows.
  if (id == plat::IDCANCEL) {
    d.end(plat::IDCANCEL);
    return 1;
  }
  if (id != plat::IDOK) return 0;
  // Stays false unless Accept returned true, so a refusal or an exception leaves the dialog open.
  bool close = false;
  guarded("dialog", [&] { close = c.form.Accept(c, c.result); });
  if (close) d.end(plat::IDOK);
  return 1;
}

}  // namespace

// Created at the first call and empty until someone sets it. The reference lets a caller replace
// the runner in place.
std::function<int(QDialog&)>& structure_dialog_runner() {
  static std::function<int(QDialog&)> runner;
  return runner;
}

std::function<CADOXTable*(QWidget*, CADOXCatalog*)>& structure_link_entry() {
  static std::function<CADOXTable*(QWidget*, CADOXCatalog*)> entry = &AddLinkedTable;
  return entry;
}

// The context lives on this stack frame for the whole modal run. On anything but OK the caller's
// definition is not touched.
bool RunFieldDialog(const CAdoTypes& types, FieldDefinition& out) {
  FieldContext c(types);
  if (run_dialog("#218", field_proc, &c) != plat::IDOK) return false;
  out = c.result;
  return true;
}

// --- The relations dialog ---

CStructRelationsDlg::CStructRelationsDlg(CADOXCatalog* catalog, const std::string& connection, QWidget* parent)
    : QDialog(parent), model_(catalog, connection) {
  setWindowTitle(qstr("Связи таблиц (Relation)"));
  auto* grid = new QGridLayout(this);
  // The index gives the place in a two by two layout, each list under its label: index 2 puts the
  // label in row 2 and the list in row 3 of column 0, index 1 the label in row 0 and the list in
  // row 1 of column 1.
  auto list = [&](const char* label, int id, int col) {
    grid->addWidget(new QLabel(qstr(label), this), col < 2 ? 0 : 2, col % 2);
    auto* l = new QListWidget(this);
    l->setProperty("ctlId", id);
    grid->addWidget(l, col < 2 ? 1 : 3, col % 2);
    return l;
  };
  tables_ = list("Связанная таблица", 1027, 0);
  related_tables_ = list("Таблица/запрос", 1061, 1);
  fields_ = list("Поле связанной таблицы", 1026, 2);
  related_fields_ = list("Поле таблицы/запроса", 1062, 3);
  auto* row = new QHBoxLayout;
  add_ = button("Добавить...", 1001, this);
  delete_ = button("Удалить...", 1015, this);
  auto* change = button("Изменить...", 1018, this);
  auto* cancel = button("Отмена", 2, this);
  for (QPushButton* b : {add_, delete_, change, cancel}) row->addWidget(b);
  grid->addLayout(row, 4, 0, 1, 2);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(tables_, &QListWidget::currentTextChanged, this, [this](const QString& t) {
    // show_model() refills the lists and so raises this signal itself; without the flag each
    // refill would choose again and start another refill. The text is empty when a list loses its
    // current line.
    if (filling_ || t.isEmpty()) return;
    guarded("relations", [&] { model_.ChooseTable(cp1251(t)); });
    // Choosing a table can change the other lists and the buttons, so everything is drawn again
    // from the model.
    show_model();
  });
  connect(fields_, &QListWidget::currentTextChanged, this, [this](const QString& t) {
    if (filling_ || t.isEmpty()) return;
    guarded("relations", [&] { model_.ChooseField(cp1251(t)); });
    show_model();
  });
  connect(related_tables_, &QListWidget::currentTextChanged, this, [this](const QString& t) {
    if (filling_ || t.isEmpty()) return;
    guarded("relations", [&] { model_.ChooseRelatedTable(cp1251(t)); });
    show_model();
  });
  connect(related_fields_, &QListWidget::currentTextChanged, this, [this](const QString& t) {
    if (filling_ || t.isEmpty()) return;
    model_.ChooseRelatedField(cp1251(t));
  });
  guarded("relations", [&] { model_.FillTables(); });
  show_model();
}

// Draws the four lists and both buttons from the model, which holds the real selection. The flag
// is up for the whole refill, so the handlers ignore the signals it causes.
void CStructRelationsDlg::show_model() {
  filling_ = true;
  auto fill = [](QListWidget* w, const std::vector<std::string>& lines, const std::string& current) {
    // Clearing loses the current line, so it is looked up again by its text. The comparison is in
    // cp1251, as the model keeps it; with no match no line is current.
    w->clear();
    for (const std::string& l : lines) w->addItem(qstr(l));
    for (int i = 0; i < w->count(); ++i)
      if (cp1251(w->item(i)->text()) == current) w->setCurrentRow(i);
  };
  auto fill_colours = [](QListWidget* w, const std::vector<RelationsModel::Line>& lines, const std::string& current) {
    w->clear();
    for (const RelationsModel::Line& l : lines) {
      auto* item = new QListWidgetItem(qstr(l.text), w);
      // The colour is packed with red in the low byte, then green, then blue: 0x0000FF gives
      // QColor(255, 0, 0). Plain lines keep the list's own text colour.
      if (l.colour != RelationsModel::kPlain)
        item->setForeground(QColor(l.colour & 0xFF, (l.colour >> 8) & 0xFF, (l.colour >> 16) & 0xFF));
    }
    for (int i = 0; i < w->count(); ++i)
      if (cp1251(w->item(i)->text()) == current) w->setCurrentRow(i);
  };
  fill(tables_, model_.tables(), model_.table());
  fill(related_tables_, model_.related_tables(), model_.related_table());
  fill_colours(fields_, model_.fields(), model_.field());
  fill_colours(related_fields_, model_.related_fields(), model_.related_field());
  add_->setEnabled(model_.add_enabled());
  delete_->setEnabled(model_.delete_enabled());
  filling_ = false;
}

// The model runs the addition and calls back for the name and the flags. The callback's false
// tells it that the user declined.
void CStructRelationsDlg::OnAdd() {
  guarded("relations", [&] {
    model_.Add([&](std::string& name, bool& update, bool& del) {
      AddRelationDlg dialog(model_, name, update, del, this);
      return run(dialog) == QDialog::Accepted;
    });
  });
}

void CStructRelationsDlg::OnDelete() {
  guarded("relations", [&] { model_.Delete(); });
  // The deletion may change the field colours and the buttons, so all is drawn again.
  show_model();
}

// --- The window ---

CStructBaseDlg::CStructBaseDlg(QWidget* parent, std::string connection)
    : QDialog(parent), connection_(std::move(connection)) {
  setWindowTitle(qstr("Структура базы"));
  // The types come first because the grid is built on them. They are also declared before the
  // grid, so they are destroyed after it.
  types_ = std::make_unique<CAdoTypes>(strings());
  grid_ = std::make_unique<CMyTreeGrid>(*types_);
  grid_->SetImageList(strip("212"));
  grid_->SetSubItemImageList(strip("213"));
  view_ = new plat::qtui::CGridView(*grid_, this);
  view_->setProperty("ctlId", 4097);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(view_, 1);
  auto* buttons = new QVBoxLayout;
  QPushButton* open = button("Открыть...", 1001, this);
  QPushButton* create = button("Создать...", 1015, this);
  QPushButton* compact = button("Сжатие...", 1019, this);
  QPushButton* cancel = button("Отмена", 2, this);
  for (QPushButton* b : {open, create, compact}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(open, &QPushButton::clicked, this, [this] { OnOpen(); });
  connect(create, &QPushButton::clicked, this, [this] { OnCreate(); });
  connect(compact, &QPushButton::clicked, this, [this] { OnCompact(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(900, 520);

  // The callbacks capture this window. The grid that keeps them belongs to the window, so the
  // pointer holds as long as they do.
  StructureDialogs dialogs;
  dialogs.table_name = [this](TableNameForm& f) {
    CGetNameDlg d(f, this);
    return run(d) == QDialog::Accepted;
  };
  dialogs.view = [this](ViewForm& f) {
    CViewDlg d(f, this);
    return run(d) == QDialog::Accepted;
  };
  dialogs.field = [this](FieldDefinition& out) { return RunFieldDialog(*types_, out); };
  dialogs.link = [this](CADOXCatalog* c) -> CADOXTable* {
    // With no entry set the grid gets null, the same answer as for no new table.
    return structure_link_entry() ? structure_link_entry()(this, c) : nullptr;
  };
  // The relations dialog works on the catalog itself, so its result is not needed here.
  dialogs.relations = [this](CADOXCatalog* c, const std::string& conn) {
    CStructRelationsDlg d(c, conn, this);
    run(d);
  };
  dialogs.menu = [this](int menu, gridkit::GridPoint) { return pick_menu_command(this, menu); };
  grid_->SetDialogs(std::move(dialogs));
  // Comes last, because showing a database needs the grid, its view and the callbacks in place.
  start();
}

CStructBaseDlg::~CStructBaseDlg() {
  // The order matters. The view is a child widget, which Qt would delete only in the base
  // destructor, after the grid member is gone; so it is detached and deleted here, while the grid
  // still exists. The catalog goes last, once no view can draw from it.
  grid_->SetView(nullptr);
  delete view_;
  view_ = nullptr;
  release_catalog();
}

// Empties the grid before the catalog it was filled from is destroyed. The pointer is then null,
// so a second call has nothing to destroy.
void CStructBaseDlg::release_catalog() {
  grid_->Clear();
  if (catalog_) catalog_->Destroy(1);
  catalog_ = nullptr;
}

// Expects an opened catalog. The wait cursor lasts until the repaint has been requested.
void CStructBaseDlg::show_catalog() {
  WaitCursor wait;
  grid_->ShowDatabase(catalog_, connection_);
  view_->viewport()->update();
}

void CStructBaseDlg::start() {
  // Without a connection, or with one that is not to an MDB file, the window simply starts empty.
  if (connection_.empty() || !ShowsMdb(connection_)) return;
  catalog_ = ado().NewADOX_Catalog();
  if (!catalog_ || !catalog_->Open(connection_.c_str())) return;
  show_catalog();
}

// The old database is released before the new one is tried, so after a failure the window is empty
// and does not go back. A new file is created first and then opened with the same connection
// string. A catalog that failed to open is kept until the next release.
bool CStructBaseDlg::ShowFile(const std::string& path, bool create) {
  release_catalog();
  connection_ = JetConnection(path);
  catalog_ = ado().NewADOX_Catalog();
  if (!catalog_) return false;
  if (create && !catalog_->CreateDatabase(connection_.c_str())) return false;
  if (!catalog_->Open(connection_.c_str())) return false;
  show_catalog();
  return true;
}

void CStructBaseDlg::OnOpen() {
  std::string path;
  // A cancelled prompt leaves the shown database alone, since ShowFile is what releases it.
  if (choose("Открыть базу", false, path)) guarded("structure", [&] { ShowFile(path, false); });
}

void CStructBaseDlg::OnCreate() {
  std::string path;
  if (choose("Создать базу", true, path)) guarded("structure", [&] { ShowFile(path, true); });
}

void CStructBaseDlg::OnCompact() {
  std::string path;
  if (!choose("Сжатие базы", false, path)) return;
  // Set after the prompt, so the file dialog keeps the normal cursor. The chosen file is
  // compacted; the shown database is not reloaded.
  WaitCursor wait;
  guarded("structure", [&] { CompactDatabase(path); });
}

// Returns when the window is closed; its destructor then releases the catalog.
void ShowStructureWindow(QWidget* parent, const std::string& connection) {
  CStructBaseDlg window(parent, connection);
  run(window);
}

}  // namespace tesmar::qt

/*
 * Builds the dialog that picks a table in another database file, and turns its answers into a link
 * through MakeLink. Choosing a file sets the source path and kind and refills the table list;
 * picking a table there proposes its name for the link; OK reads the name box back. The answers
 * are kept as cp1251 strings while the widgets hold Qt text, so qstr and cp1251 convert between
 * them.
 */
#include "tesmar/qt/linkdlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "dabrix/CADOXTable.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/ui.h"
#include "tesmar/core/db_links.h"
#include "tesmar/qt/controls.h"

namespace tesmar::qt {

using plat::qtui::cp1251;
using plat::qtui::qstr;

CAddLinkDlg::CAddLinkDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(qstr("Связанная таблица"));
  auto* grid = new QGridLayout(this);
  path_ = with_control_id(new QLineEdit(this), 1000);
  path_->setReadOnly(true);
  auto* file = with_control_id(new QPushButton(qstr("Файл..."), this), 1001);
  auto* odbc = with_control_id(new QPushButton(qstr("ODBC..."), this), 1015);
  // Nothing is connected to this button, so a file is the only source the dialog offers.
  odbc->setEnabled(false);
  grid->addWidget(path_, 0, 0);
  grid->addWidget(file, 0, 1);
  grid->addWidget(odbc, 1, 1);
  grid->addWidget(new QLabel(qstr("Таблицы:"), this), 1, 0);
  tables_ = with_control_id(new QListWidget(this), 1027);
  tables_->setSortingEnabled(true);
  grid->addWidget(tables_, 2, 0, 1, 2);
  grid->addWidget(new QLabel(qstr("Имя таблицы для представления:"), this), 3, 0, 1, 2);
  name_ = with_control_id(new QLineEdit(this), 1012);
  grid->addWidget(name_, 4, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  auto* ok = with_control_id(new QPushButton("OK", this), 1);
  auto* cancel = with_control_id(new QPushButton(qstr("Отмена"), this), 2);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 5, 0, 1, 2);
  connect(file, &QPushButton::clicked, this, [this] { OnFile(); });
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(tables_, &QListWidget::currentItemChanged, this, [this] { take_table(); });
}

void CAddLinkDlg::OnFile() {
  plat::UiFileDialog dialog;
  dialog.title = std::string("Файл для связи");
  dialog.filter = LinkFileFilter();
  dialog.path = "*.mdb";
  if (!plat::ui().choose_file(this, dialog)) return;
  TakeFile(dialog.path, dialog.filter_index);
}

void CAddLinkDlg::TakeFile(const std::string& path, int filter_index) {
  source_path_ = path;
  kind_ = LinkKindOf(path, filter_index);
  path_->setText(qstr(path));
  tables_->clear();
  for (const std::string& name : LinkSourceTables(kind_, path)) tables_->addItem(qstr(name));
}

void CAddLinkDlg::take_table() {
  // Clearing the list for another file can leave it without a current item, and then there is no
  // text to read.
  if (!tables_->currentItem()) return;
  source_table_ = cp1251(tables_->currentItem()->text());
  // Only a proposal: the user may overwrite it, and accept() takes the link's name from the box
  // while source_table_ keeps the name used in the source.
  name_->setText(qstr(source_table_));
}

void CAddLinkDlg::accept() {
  link_name_ = cp1251(name_->text());
  if (link_name_.empty()) return;
  QDialog::accept();
}

// Returns a reference to one static function object, so an assignment through it changes how later
// AddLinkedTable calls run the dialog.
std::function<int(CAddLinkDlg&)>& link_dialog_runner() {
  static std::function<int(CAddLinkDlg&)> runner = [](CAddLinkDlg& d) { return d.exec(); };
  return runner;
}

CADOXTable* AddLinkedTable(QWidget* parent, CADOXCatalog* catalog) {
  CAddLinkDlg dialog(parent);
  if (link_dialog_runner()(dialog) != QDialog::Accepted) return nullptr;
  return MakeLink(catalog, dialog.kind(), dialog.source_path(), dialog.source_table(), dialog.link_name());
}

}  // namespace tesmar::qt

/*
 * Provides the docked comparison page and the modal editor for comparison descriptions that the
 * page opens. In the editor, the tables of the description become a checkable tree model, which
 * rebuild_view copies into a tree widget whose items hold their model index. A click goes to the
 * model first, and sync_checks then copies the model's states back to the widget. Saving takes the
 * checks from the model into the tables and writes them with the version and comment.
 * InstallComparePane links the page into the frame's page factory.
 */
#include "tesmar/qt/comparepane.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"
#include "platform/ui/ui.h"
#include "tesmar/core/adotypes.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/xml.h"
#include "tesmar/qt/controls.h"
#include "tesmar/qt/frame.h"
#include "tesmar/qt/seams.h"
#include "tesmar/qt/texts.h"

namespace tesmar::qt {

using plat::qtui::cp1251;
using plat::qtui::qstr;

namespace {

constexpr char kDescriptionFilter[] = "Описание сравнений (*.xml)|*.xml||";
// The role under which a widget item keeps its index in tree_. It is the link between view and
// model, so the view has to be rebuilt whenever tree_ is.
constexpr int kTreeIndex = Qt::UserRole + 3;

// A button's icon of the resources, white its background.
QIcon resource_icon(const char* name) { return QIcon(QPixmap::fromImage(resource_picture(name, 0xFFFFFF, true))); }

// The tree's pictures (bitmap 263, magenta the mask): a table, a field, the key field.
const QImage& tree_pictures() {
  // Decoded on the first call and kept for the rest of the run; callers cut 16-pixel cells out of
  // it.
  static const QImage strip = resource_picture("263", 0xFF00FF);
  return strip;
}


QWidget* find_control(const QWidget* root, int id) {
  // The search covers nested children too and returns the first match. The isValid test matters
  // because a widget without the property would convert to 0 and pass for id 0.
  for (QWidget* w : root->findChildren<QWidget*>())
    if (w->property("ctlId").isValid() && w->property("ctlId").toInt() == id) return w;
  return nullptr;
}

}  // namespace

std::function<int(CBscFormXmlDlg&)>& compare_dialog_runner() {
  // One runner for the whole program, handed out by reference: a function assigned through it
  // replaces exec for later runs of the editor too.
  static std::function<int(CBscFormXmlDlg&)> runner = [](CBscFormXmlDlg& d) { return d.exec(); };
  return runner;
}

// --- editor ---

CBscFormXmlDlg::CBscFormXmlDlg(int mode, const std::string& path, QWidget* parent) : QDialog(parent), mode_(mode) {
  setWindowTitle(qstr("Настройка полей сравнения"));
  source_ = with_control_id(new QLineEdit(this), 1000);
  choose_ = with_control_id(new QPushButton(this), 1001);
  choose_->setIcon(resource_icon("258"));
  choose_->setToolTip(qstr("Выбрать базу данных"));
  view_ = with_control_id(new QTreeWidget(this), 1086);
  view_->setHeaderHidden(true);
  type_ = with_control_id(new QLineEdit(this), 1012);
  size_ = with_control_id(new QLineEdit(this), 1013);
  field_comment_ = with_control_id(new QPlainTextEdit(this), 1009);
  version_ = with_control_id(new QLineEdit(this), 1090);
  // One digit, a dot and one digit, with "_" shown for a blank; versions thus go from 0.0 to 9.9.
  version_->setInputMask("9.9;_");
  version_->setText("1.0");
  comment_ = with_control_id(new QPlainTextEdit(this), 1087);
  auto* more = with_control_id(new QPushButton(qstr("Дополнительно..."), this), 1015);
  more->setToolTip(qstr("Дополнительные настроёки"));
  auto* save = with_control_id(new QPushButton(qstr("Сохранить настройку..."), this), 1018);
  save->setToolTip(qstr("Сохранить в виде XML"));
  auto* close = with_control_id(new QPushButton(qstr("Закончить"), this), 2);

  auto* grid = new QGridLayout(this);
  grid->addWidget(with_control_id(new QLabel(qstr("Образец базы данных:"), this), 1083), 0, 0, 1, 2);
  auto* source_row = new QHBoxLayout;
  source_row->addWidget(source_, 1);
  source_row->addWidget(choose_);
  grid->addLayout(source_row, 1, 0, 1, 2);
  grid->addWidget(view_, 2, 0, 8, 1);
  grid->addWidget(with_control_id(new QLabel(qstr("Тип поля:"), this), 1048), 2, 1);
  grid->addWidget(type_, 3, 1);
  grid->addWidget(with_control_id(new QLabel(qstr("Длина:"), this), 1084), 4, 1);
  grid->addWidget(size_, 5, 1);
  grid->addWidget(with_control_id(new QLabel(qstr("Комментарий к полю в базе данных:"), this), 1063), 6, 1);
  grid->addWidget(field_comment_, 7, 1);
  grid->addWidget(with_control_id(new QLabel(qstr("Версия параметров настройки:"), this), 1085), 8, 1);
  grid->addWidget(version_, 9, 1);
  grid->addWidget(with_control_id(new QLabel(qstr("Комментарий к параметрам настройки:"), this), 1088), 10, 0, 1, 2);
  grid->addWidget(comment_, 11, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(more);
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(close);
  grid->addLayout(buttons, 12, 0, 1, 2);
  resize(640, 560);

  connect(choose_, &QPushButton::clicked, this, [this] { OnChooseDatabase(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSaveDescription(); });
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
  connect(view_, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelChanged(); });
  connect(view_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (!syncing_) ClickCheck(item);
  });

  // A new description starts with an empty tree until a database is chosen, and path is not used.
  // An existing one keeps its database, so the choose button is disabled.
  if (mode_ == kEdit) {
    choose_->setEnabled(false);
    // Any result but 1 marks the description as unreadable. The widgets then stay unfilled, and
    // Run answers kUnreadable without showing the dialog.
    unreadable_ = CatchComException([&] { return ReadCompareDescription(path, description_, details_) ? 1 : 0; }) != 1;
    if (!unreadable_) {
      source_->setText(qstr(description_.source));
      version_->setText(qstr(description_.version));
      comment_->setPlainText(qstr(description_.comment));
      BuildCompareTree(tree_, description_.tables);
      rebuild_view();
    }
  }
}

QWidget* CBscFormXmlDlg::control(int id) const { return find_control(this, id); }

// kUnreadable is 100, apart from the 0 and 1 with which QDialog's exec normally reports reject and
// accept.
int CBscFormXmlDlg::Run() { return unreadable_ ? kUnreadable : compare_dialog_runner()(*this); }

void CBscFormXmlDlg::rebuild_view() {
  // Filling the items fires itemChanged, which would otherwise be taken for clicks of the user and
  // change tree_.
  syncing_ = true;
  view_->clear();
  // Widget items by model index. A child looks up its parent here, so a parent has to stand before
  // its children in tree_.
  std::vector<QTreeWidgetItem*> made(static_cast<std::size_t>(tree_.count()), nullptr);
  for (int i = 0; i < tree_.count(); ++i) {
    const CXHtmlTree::Item& it = tree_.item(i);
    auto* item = it.parent < 0 ? new QTreeWidgetItem(view_) : new QTreeWidgetItem(made[static_cast<std::size_t>(it.parent)]);
    made[static_cast<std::size_t>(i)] = item;
    item->setData(0, kTreeIndex, i);
    // A separator is a blue bar 4 pixels high that can be neither selected nor checked. It still
    // holds its index, which sync_checks uses to pass it over.
    if (it.separator) {
      item->setFlags(Qt::NoItemFlags);
      item->setSizeHint(0, QSize(1, 4));
      item->setBackground(0, QColor(0, 0, 255));
      continue;
    }
    item->setText(0, qstr(it.text));
    // A picture is set only if its whole cell lies in the strip: image 2 needs a width of at least
    // 48.
    if (it.image >= 0 && (it.image + 1) * 16 <= tree_pictures().width())
      item->setIcon(0, QIcon(QPixmap::fromImage(tree_pictures().copy(it.image * 16, 0, 16, 16))));
    // The color has red in its lowest byte, so 0x0000FF shows red. A value of 0 keeps the view's
    // own text color.
    if (it.color) item->setForeground(0, QColor(it.color & 0xFF, (it.color >> 8) & 0xFF, (it.color >> 16) & 0xFF));
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    // The box is still drawn, since sync_checks gives it a state, but the user cannot toggle it.
    if (!it.check_enabled) flags &= ~Qt::ItemIsUserCheckable;
    item->setFlags(flags);
  }
  view_->expandAll();
  syncing_ = false;
  // The boxes are first set here, after the items exist; sync_checks raises and clears the flag by
  // itself.
  sync_checks();
}

void CBscFormXmlDlg::sync_checks() {
  // setCheckState fires itemChanged. Without the flag each change would come back through
  // ClickCheck, which calls this method again.
  syncing_ = true;
  for (QTreeWidgetItemIterator it(view_); *it; ++it) {
    const int index = (*it)->data(0, kTreeIndex).toInt();
    if (!tree_.item(index).separator) (*it)->setCheckState(0, tree_.GetCheck(index) ? Qt::Checked : Qt::Unchecked);
  }
  syncing_ = false;
}

void CBscFormXmlDlg::ClickCheck(QTreeWidgetItem* item) {
  if (!item) return;
  // The view has already flipped its own box by now. tree_ decides what the click really does, and
  // the full sync overwrites the view with that, including changes to other items.
  tree_.ClickCheck(item->data(0, kTreeIndex).toInt());
  sync_checks();
}

void CBscFormXmlDlg::OnChooseDatabase() {
  char buffer[1024] = "";
  // The present connection string is offered for editing in place. At most 1023 characters are
  // copied into the zeroed buffer, so it stays terminated.
  description_.source.copy(buffer, sizeof buffer - 1);
  // A missing function and a false result are treated alike: the source is emptied, in the field
  // and in the description.
  if (!ado().VCR_GetConnStr || !ado().VCR_GetConnStr(buffer)) {
    source_->clear();
    description_.source.clear();
    return;
  }
  description_.source = buffer;
  source_->setText(qstr(description_.source));
  if (LoadDatabaseSchema(description_.source, description_.tables) != 1) return;
  // The order is fixed: the tables make tree_, and rebuild_view reads tree_. The column details
  // come last because only OnTreeSelChanged reads them.
  BuildCompareTree(tree_, description_.tables);
  rebuild_view();
  LoadColumnDetails(description_.source, details_);
}

void CBscFormXmlDlg::OnTreeSelChanged() {
  QTreeWidgetItem* item = view_->currentItem();
  const int index = item ? item->data(0, kTreeIndex).toInt() : -1;
  // Only an item with a parent and no children is a field; for a table, a separator or no
  // selection the three boxes are emptied. The test for -1 comes first so that tree_ is never
  // asked for that index.
  if (index < 0 || tree_.item(index).separator || !tree_.item(index).children.empty() || tree_.item(index).parent < 0) {
    type_->clear();
    size_->clear();
    field_comment_->clear();
    return;
  }
  const CXHtmlTree::Item& field = tree_.item(index);
  // The detail is found by table and field name; the table's name is the text of the parent item.
  const CBscColumn* c = FindColumnDetail(details_, tree_.item(field.parent).text, field.text);
  if (!c) return;
  std::string type;
  CAdoTypes(strings()).GetTypeName(c->type, type, 0);
  type_->setText(qstr(type));
  size_->setText(QString::number(c->size));
  field_comment_->setPlainText(qstr(c->description));
}

void CBscFormXmlDlg::OnSaveDescription() {
  // The checks live in tree_ until now. They are taken before the file dialog, so the tables keep
  // them even if the user cancels and nothing is written.
  TakeCompareChecks(tree_, description_.tables);
  plat::UiFileDialog dialog;
  dialog.filter = kDescriptionFilter;
  dialog.save = true;
  if (!plat::ui().choose_file(this, dialog)) return;
  // The shown text keeps the mask's blanks ("2._"), which the writer makes 0.
  description_.version = cp1251(version_->displayText());
  description_.comment = cp1251(comment_->toPlainText());
  // The comma makes the lambda return 1 after the write, giving CatchComException an int result as
  // in the constructor.
  CatchComException([&] { return WriteCompareDescription(dialog.path, description_), 1; });
}

// --- pane ---

CBscFormDlg::CBscFormDlg(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  const struct {
    int label_id;
    const char* label;
    int button;
    const char* tip;
    int edit;
  } rows[] = {{1066, "Master:", 1001, "Исходная база (Откуда)", 1000},
              {1081, "Slave:", 1015, "Подчинённая база данных (Куда)", 1012}};
  int r = 0;
  for (const auto& row : rows) {
    grid->addWidget(with_control_id(new QLabel(row.label, this), row.label_id), r, 0);
    auto* b = with_control_id(new QPushButton("...", this), row.button);
    b->setToolTip(qstr(row.tip));
    b->setFixedWidth(24);
    grid->addWidget(b, r, 1);
    auto* edit = with_control_id(new QLineEdit(this), row.edit);
    edit->setMinimumWidth(40);
    // The edit spans columns 2 to 5, beside the label in column 0 and the button in column 1.
    grid->addWidget(edit, r, 2, 1, 4);
    ++r;
  }
  grid->addWidget(with_control_id(new QLabel("Description:", this), 1082), r, 0);
  const struct {
    int id;
    const char* text;
    const char* tip;
    void (CBscFormDlg::*run)();
  } buttons[] = {{1018, "260", "Откыть файл описания", &CBscFormDlg::OnOpenDescription},
                 {1019, "261", "Редактировать файл описания", &CBscFormDlg::OnEditDescription},
                 {1021, "262", "Создать новый файл описания", &CBscFormDlg::OnNewDescription}};
  // Column 0 holds the label, so the three buttons take columns 1 to 3. That leaves c at 4, where
  // the path edit starts and spans two columns.
  int c = 1;
  for (const auto& b : buttons) {
    auto* button = with_control_id(new QPushButton(this), b.id);
    // The text member names the icon's resource; it is no caption.
    button->setIcon(resource_icon(b.text));
    button->setToolTip(qstr(b.tip));
    button->setFixedWidth(24);
    // The member pointer is copied into the lambda because the buttons array is gone when a click
    // arrives.
    connect(button, &QPushButton::clicked, this, [this, run = b.run] { (this->*run)(); });
    grid->addWidget(button, r, c++);
  }
  auto* path = with_control_id(new QLineEdit(this), 1013);
  path->setMinimumWidth(40);
  grid->addWidget(path, r, c, 1, 2);
  ++r;
  grid->addWidget(with_control_id(new QPushButton(qstr("Сравнить..."), this), 1067), r, 5, Qt::AlignRight);
  grid->setColumnStretch(4, 1);
  // r is 3 here, the row of the last button. The empty row 4 takes the spare height and keeps the
  // controls at the top.
  grid->setRowStretch(r + 1, 1);
  // A docked page: the dock decides the size, the controls do not widen it.
  grid->setSizeConstraint(QLayout::SetNoConstraint);
  setMinimumSize(1, 1);
}

QWidget* CBscFormDlg::control(int id) const { return find_control(this, id); }

void CBscFormDlg::OnOpenDescription() {
  plat::UiFileDialog dialog;
  dialog.filter = kDescriptionFilter;
  if (!plat::ui().choose_file(this, dialog)) return;
  // The cast relies on the constructor having given id 1013 to a line edit; another widget type
  // under that id would break it here and in OnEditDescription.
  static_cast<QLineEdit*>(control(1013))->setText(qstr(dialog.path));
}

void CBscFormDlg::OnEditDescription() {
  int result = 0;
  {
    // The inner block destroys the editor and then the cover before the balloon is shown, so the
    // window is uncovered and enabled again by then.
    FadeCover fade(window(), palette().color(QPalette::Button), palette().color(QPalette::Dark));
    // The path is read before the editor exists. The editor becomes a child of the pane and has a
    // control 1013 of its own.
    CBscFormXmlDlg editor(CBscFormXmlDlg::kEdit, cp1251(static_cast<QLineEdit*>(control(1013))->text()), this);
    result = editor.Run();
  }
  if (result != CBscFormXmlDlg::kUnreadable) return;
  const std::string title = "Внимание", text = "Ошибка в файле описания!";
  // Kept because the tool tip vanishes after 1000 milliseconds.
  last_balloon_ = title + "|" + text;
  QToolTip::showText(mapToGlobal(rect().center()), qstr(title) + "\n" + qstr(text), this, rect(), 1000);
}

void CBscFormDlg::OnNewDescription() {
  FadeCover fade(window(), palette().color(QPalette::Button), palette().color(QPalette::Dark));
  CBscFormXmlDlg editor(CBscFormXmlDlg::kNew, {}, this);
  // The result can be dropped: unreadable_ is set only in edit mode.
  editor.Run();
}

void InstallComparePane() {
  static bool installed = false;
  // A second call would wrap the factory around itself once more.
  if (installed) return;
  installed = true;
  // The earlier factory is copied before the seam is overwritten, and the lambda passes on the
  // panes it does not know. Without an earlier one, those panes get null.
  auto previous = frame_seams().pane_page;
  frame_seams().pane_page = [previous](int pane, QWidget* parent) -> QWidget* {
    if (pane == kPaneCompare) return new CBscFormDlg(parent);
    return previous ? previous(pane, parent) : nullptr;
  };
}

}  // namespace tesmar::qt

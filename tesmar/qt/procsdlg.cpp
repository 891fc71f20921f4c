/*
 * Shows the database's stored procedures, lets the user edit the parameters of the selected one,
 * runs it and shows the rows it returns. Selecting a procedure replaces selected_ and the
 * parameter grid; a run copies the typed values from the grid into selected_ and afterwards copies
 * the output values back. Grid row 0 is the heading, so row n + 1 belongs to selected_[n], and
 * code that adds or removes a parameter must change both. The grids hold the data and the views
 * only draw it, so a handler that changes a grid then calls update() on its view.
 */
#include "tesmar/qt/procsdlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "platform/qt/gridkit/gridview.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/ui.h"
#include "tesmar/core/adotypes.h"
#include "tesmar/qt/texts.h"
#include "tesmar/qt/controls.h"

namespace tesmar::qt {

using plat::qtui::cp1251;
using plat::qtui::qstr;

namespace {

// Stacks the label over the control and gives the control the spare height. The box is created
// without a parent, and the splitter it is added to becomes its owner.
QWidget* labelled(const char* label, int label_id, QWidget* control) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(with_control_id(new QLabel(qstr(label)), label_id));
  layout->addWidget(control, 1);
  return box;
}

}  // namespace

CProceduresDlg::CProceduresDlg(CADODataBase* db, QWidget* parent) : QDialog(parent), db_(db) {
  setWindowTitle(qstr("Процедуры"));
  setSizeGripEnabled(true);
  list_ = with_control_id(new QListWidget, 1027);
  auto* params_view = new plat::qtui::CGridView(params_grid_);
  params_view_ = with_control_id(params_view, 1068);
  auto* result_view = new plat::qtui::CGridView(result_grid_);
  result_view_ = with_control_id(result_view, 1070);
  name_ = with_control_id(new QLineEdit, 1012);
  types_ = with_control_id(new QComboBox, 1050);
  add_ = with_control_id(new QPushButton(qstr("Добавить")), 1015);
  remove_ = with_control_id(new QPushButton(qstr("Удалить")), 1018);
  text_ = with_control_id(new QPlainTextEdit, 1000);
  auto* run = with_control_id(new QPushButton(qstr("Выполнить")), 1001);
  auto* cancel = with_control_id(new QPushButton(qstr("Отмена")), 2);

  auto* entry = new QGridLayout;
  entry->addWidget(with_control_id(new QLabel(qstr("Имя параметра:")), 1084), 0, 0);
  entry->addWidget(name_, 0, 1);
  entry->addWidget(add_, 0, 2);
  entry->addWidget(with_control_id(new QLabel(qstr("Тип параметра:")), 1063), 1, 0);
  entry->addWidget(types_, 1, 1);
  entry->addWidget(remove_, 1, 2);

  auto* top = new QSplitter(Qt::Horizontal);
  top->addWidget(labelled("Процедуры:", 1083, list_));
  auto* right = labelled("Параметры:", 1048, params_view);
  // The cast holds because labelled() gives its box a QVBoxLayout; a different layout there would
  // break this line. The entry fields thus land below the parameter grid.
  static_cast<QVBoxLayout*>(right->layout())->addLayout(entry);
  top->addWidget(right);
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(top);
  split->addWidget(labelled("Текст процедуры:", 1085, text_));
  split->addWidget(result_view);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(run);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);
  resize(720, 560);

  connect(list_, &QListWidget::currentRowChanged, this, [this] { OnSelectProcedure(); });
  connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(remove_, &QPushButton::clicked, this, [this] { OnRemove(); });
  connect(run, &QPushButton::clicked, this, [this] { OnRun(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  lists_ = LoadProcedureLists(db_);
  for (const std::string& name : lists_.procedures) list_->addItem(qstr(name));
  CAdoTypes types(strings());
  std::vector<std::string> names;
  types.ListTypeNames(names, 0);
  for (const std::string& n : names) types_->addItem(qstr(n));
  // Parameters are entered by hand only while lists_.schema is false; the same flag is handed to
  // FillParameterGrid and RunProcedure.
  for (QWidget* w : std::initializer_list<QWidget*>{name_, types_, add_, remove_}) w->setEnabled(!lists_.schema);
}

// The views are child widgets, which QWidget's destructor would delete only after the member grids
// they show are gone. Deleting them here, while the members still exist, keeps the order right,
// and Qt takes a deleted child off its parent's list, so it is not deleted twice.
CProceduresDlg::~CProceduresDlg() {
  delete params_view_;
  delete result_view_;
}

void CProceduresDlg::OnSelectProcedure() {
  if (!list_->currentItem()) return;
  const std::string name = cp1251(list_->currentItem()->text());
  // Replaces the working list, so rows added by hand for the procedure selected before are not
  // carried over.
  selected_ = ParametersOf(lists_.parameters, name);
  FillParameterGrid(params_grid_, selected_, lists_.schema, CAdoTypes(strings()));
  if (const std::optional<std::string> text = ProcedureText(db_, name)) text_->setPlainText(qstr(*text));
  params_view_->update();
}

void CProceduresDlg::OnAdd() {
  const std::string name = cp1251(name_->text());
  if (!list_->currentItem() || types_->currentIndex() < 0 || name.empty()) return;
  const std::string type_name = cp1251(types_->currentText());
  const int row = params_grid_.InsertRow(name.c_str());
  // Column 1 is the type and column 3 the direction. Column 4, not set here, is the value that
  // OnRun reads.
  params_grid_.SetItemText(row, 1, type_name);
  params_grid_.SetItemText(row, 3, ParameterDirectionText(1));
  params_grid_.AutoSizeColumns();
  int type = 0;
  CAdoTypes(strings()).FindTypeByName(type_name, type);
  // Direction 1 marks a parameter whose value OnRun sends but does not copy back into the grid.
  // The type code stays 0 unless FindTypeByName sets it.
  selected_.push_back({cp1251(list_->currentItem()->text()), name, 1, type, 0, {}});
  params_view_->update();
}

void CProceduresDlg::OnRemove() {
  const gridkit::CCellRange range = params_grid_.GetSelectedCellRange();
  // Row 0 is the heading, so a range that begins below 1 has no parameter to remove.
  if (range.minRow < 1 || range.maxRow < 1) return;
  params_grid_.DeleteRow(range.minRow);
  // Only the first row of a selected range goes. With minRow 3, grid row 3 and selected_[2] are
  // removed together, which keeps the later rows and entries in step.
  if (range.minRow - 1 < static_cast<int>(selected_.size())) selected_.erase(selected_.begin() + (range.minRow - 1));
  params_view_->update();
}

void CProceduresDlg::OnRun() {
  // Cleared before the selection is checked, so the rows of an earlier run never stay beside a run
  // that did not happen.
  result_grid_.DeleteAllItems();
  if (!list_->currentItem()) return;
  // Typed values live only in the grid until this point; entry i is read from row i + 1.
  for (std::size_t i = 0; i < selected_.size(); ++i)
    selected_[i].value = params_grid_.GetItemText(static_cast<int>(i) + 1, 4);
  std::string bad;
  const int ran = RunProcedure(db_, cp1251(list_->currentItem()->text()), selected_, lists_.schema, result_grid_, &bad);
  // Parameters that are not pure input may have received a value from the run, so their cells are
  // refreshed, whether or not the run succeeded.
  for (std::size_t i = 0; i < selected_.size(); ++i)
    if (selected_[i].direction != 1) params_grid_.SetItemText(static_cast<int>(i) + 1, 4, selected_[i].value);
  // bad names the parameter whose text is not a number. A run that fails with bad still empty
  // raises no box here.
  if (!ran && !bad.empty()) {
    const std::string text = "Значение параметра " + bad + " не является числом";
    plat::ui().message_box(nullptr, text.c_str(), "Tesmar", plat::MB_OK | plat::MB_ICONERROR);
  }
  params_view_->update();
  result_view_->update();
}

}  // namespace tesmar::qt

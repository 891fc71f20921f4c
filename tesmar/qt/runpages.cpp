/*
 * Builds the run page, the watch page, the sheet that holds both as tabs, and the dialog that
 * evaluates and changes a variable. The run page shows either a message or a result with a lamp
 * beside it, and a message blocks results until the page is reset. The watch page and the dialog
 * ask for values through RunLink, whose answers arrive in callbacks that may come after the asker
 * is gone. Each callback therefore holds a QPointer, and the watch page also counts generations to
 * drop answers to outdated questions.
 */
#include "tesmar/qt/runpages.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <string_view>

#include "platform/qt/gridkit/gridview.h"
#include "platform/qt/qt_text.h"
#include "platform/text/codepage.h"
#include "platform/ui/embedded_res.h"
#include "tesmar/core/project.h"
#include "tesmar/qt/controls.h"
#include "tesmar/qt/guarded.h"

namespace tesmar::qt {

using plat::qtui::cp1251;
using plat::qtui::qstr;

namespace {

constexpr int kCell = 16;
constexpr std::uint32_t kRed = 255, kBlack = 0;
constexpr const char* kIdle = ">>>";
constexpr const char* kNoAnswer = "(нет ответа)";
constexpr int kAnswerTimeMs = 2000;

// Drag and drop both ways (the edits' mode 3).
constexpr int kDragMode = DragEdit::kDragOut | DragEdit::kDropIn;

// The function field: a drag edit that keeps to one line.
class LineDragEdit final : public DragEdit {
 public:
  explicit LineDragEdit(QWidget* parent) : DragEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setFixedHeight(fontMetrics().height() + 10);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // The ignored event goes on to the parent widget instead of putting a line break into the
    // field.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->ignore();
      return;
    }
    DragEdit::keyPressEvent(event);
  }
};

// A widget of the form by its id, or a new one, taken into the page.
template <class T>
T* take(QWidget* form, QWidget* page, int id) {
  // The form's own control is preferred, so its template texts survive. It must be moved to the
  // page before the caller deletes the form, which would delete it too; a new control replaces a
  // missing one.
  T* w = control_by_id<T>(form, id);
  if (!w) w = new T(page);
  w->setParent(page);
  w->setProperty("ctlId", id);
  return w;
}

// Each break character becomes its own space, so "a\r\nb" turns into "a", two spaces and "b".
std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

// --- lamp -------------------------------------------------------------------

CLed::CLed(QWidget* parent) : QWidget(parent) {
  std::string_view png;
  if (plat::program_resources().picture("253", png))
    cells_.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<uint>(png.size()), "PNG");
  setFixedSize(kCell, kCell);
}

void CLed::SetLed(Colour colour, State state) {
  colour_ = colour;
  state_ = state;
  update();
}

void CLed::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The picture is a table of 16-pixel cells with states across and colours down. A state of value
  // 1 and a colour of value 2 are cut from x = 16, y = 32.
  painter.drawPixmap(0, 0, cells_, state_ * kCell, colour_ * kCell, kCell, kCell);
}

// --- run page ---------------------------------------------------------------

CPropRunDlg::CPropRunDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RunPage"));
  QWidget* form = load_template_form("#144", this);
  setWindowTitle(form ? form->windowTitle() : QStringLiteral("Выполнение"));
  auto* function_label = take<QLabel>(form, this, 1083);
  auto* parameter_label = take<QLabel>(form, this, 1048);
  auto* result_label = take<QLabel>(form, this, 1084);
  result_ = take<QPlainTextEdit>(form, this, 1013);
  // The labels and the result field now belong to the page, so deleting the form no longer reaches
  // them.
  delete form;
  // The function and parameter fields are made new rather than taken from the form, because they
  // need the drag-and-drop edit classes.
  function_ = new LineDragEdit(this);
  function_->setProperty("ctlId", 1000);
  function_->Register(kDragMode);
  parameters_ = new DragEdit(this);
  parameters_->setProperty("ctlId", 1012);
  parameters_->Register(kDragMode);
  parameters_->setFixedHeight(3 * fontMetrics().height() + 10);
  lamp_ = new CLed(this);
  lamp_->setProperty("ctlId", 1080);

  // The fields stretch across; the result in both directions.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->addWidget(function_label, 0, 0, 1, 2);
  grid->addWidget(function_, 1, 0, 1, 2);
  grid->addWidget(parameter_label, 2, 0, 1, 2);
  grid->addWidget(parameters_, 3, 0, 1, 2);
  grid->addWidget(result_label, 4, 0);
  grid->addWidget(lamp_, 4, 1, Qt::AlignRight);
  grid->addWidget(result_, 5, 0, 1, 2);
  // Row 5 holds the result, so it alone takes the spare height.
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(0, 1);
  ResetRunPage();
}

void CPropRunDlg::ResetRunPage() {
  // Clearing the flag lets ShowRunResult write again after a message.
  message_shown_ = false;
  result_->clear();
  lamp_->SetLed(CLed::blue, CLed::unlit);
}

void CPropRunDlg::ShowRunMessage(const std::string& text) {
  message_shown_ = true;
  // A message is flattened to one line, while ShowRunResult keeps the line breaks of its text.
  result_->setPlainText(qstr(one_line(text)));
  lamp_->SetLed(CLed::red, CLed::lit);
}

void CPropRunDlg::ShowRunResult(const std::string& text) {
  // A message, once shown, wins over results that come later, so the run's outcome cannot paint
  // over it.
  if (message_shown_) return;
  result_->setPlainText(qstr(text));
  lamp_->SetLed(CLed::green, CLed::lit);
}

void CPropRunDlg::ReadRunFunction(std::string& function, std::string& parameters) {
  // An empty name only brings up the tip for a second; both texts are still handed back, so the
  // caller has to deal with an empty function itself.
  if (function_->toPlainText().isEmpty()) {
    ++balloons_;
    const QString tip = QStringLiteral("<b>Внимание</b><br>Укажите имя стартовой функции!");
    QToolTip::showText(function_->mapToGlobal(QPoint(function_->width() / 2, function_->height())), tip, function_,
                       QRect(), 1000);
  }
  function = cp1251(function_->toPlainText());
  parameters = cp1251(parameters_->toPlainText());
}

void CPropRunDlg::SetRunFunction(const std::string& function, const std::string& parameters) {
  function_->setPlainText(qstr(function));
  parameters_->setPlainText(qstr(parameters));
  ResetRunPage();
}

std::string CPropRunDlg::result_text() const { return cp1251(result_->toPlainText()); }

// --- watch page -------------------------------------------------------------

// The grid of the page: Delete goes to the page, the rest to the grid.
class CPropVarDlg::Grid final : public gridkit::CGridCtrl {
 public:
  explicit Grid(CPropVarDlg& page) : CGridCtrl(1, 2, 1, 0), page_(page) {}
  void OnKeyDown(unsigned vk, unsigned mods) override {
    // Only a plain Delete removes watches; with a modifier held the key goes to the grid.
    if (vk == plat::VK_DELETE && mods == 0) {
      page_.DeleteSelectedRows();
      return;
    }
    CGridCtrl::OnKeyDown(vk, mods);
  }

 private:
  CPropVarDlg& page_;
};

namespace {

// The grid's view keeps Delete from the frame's delete command.
class WatchView final : public plat::qtui::CGridView {
 public:
  using CGridView::CGridView;

 protected:
  bool event(QEvent* e) override {
    // Qt sends ShortcutOverride before it matches shortcuts. Accepting it makes Delete arrive as
    // an ordinary key press, which can then reach the grid.
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
      e->accept();
      return true;
    }
    return CGridView::event(e);
  }
};

}  // namespace

// grid_ is a reference into what grid_owner_ holds, and members are built in declaration order, so
// the class must declare grid_owner_ first. Grid only stores its reference to the page here, as
// the page is still being built.
CPropVarDlg::CPropVarDlg(TalkMan& manager, RunLink& run, QWidget* parent)
    : QWidget(parent), manager_(manager), run_(run), grid_owner_(std::make_unique<Grid>(*this)), grid_(*grid_owner_) {
  setObjectName(QStringLiteral("WatchPage"));
  QWidget* form = load_template_form("#145", this);
  setWindowTitle(form ? form->windowTitle() : QStringLiteral("Переменные"));
  // Only the title is taken from the template; the page's content is the grid.
  delete form;
  grid_.SetItemText(0, 0, "Выражение");
  grid_.SetItemText(0, 1, "Значение");
  grid_.SetEditable(false);
  view_ = new WatchView(grid_, this);
  view_->setProperty("ctlId", 1016);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  answer_timer_ = new QTimer(this);
  answer_timer_->setSingleShot(true);
  answer_timer_->setInterval(kAnswerTimeMs);
  connect(answer_timer_, &QTimer::timeout, this, [this] { give_up(); });
  // The view must exist by now, because AddWatchRow redraws it. The rows must be in place before
  // RefreshWatches, which fills their value cells.
  for (const std::string& text : manager_.watches().items()) AddWatchRow(text);
  manager_.SetWatchPagePresent(true);
  RefreshWatches();
}

CPropVarDlg::~CPropVarDlg() {
  manager_.SetWatchPagePresent(false);
  // The view reaches its grid while it goes; the grid goes after it.
  delete view_;
}

void CPropVarDlg::set_answer_time(int ms) { answer_timer_->setInterval(ms); }

void CPropVarDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  // A third for the expression and the rest for the value: a width of 300 gives 100 and 200, while
  // 100 gives 33 and 66 because the division drops fractions.
  grid_.SetColumnWidth(0, w / 3);
  grid_.SetColumnWidth(1, w * 2 / 3);
  view_->Invalidate();
}

void CPropVarDlg::AddWatchRow(const std::string& expression) {
  const int row = grid_.InsertRow(expression.c_str());
  grid_.SetItemText(row, 0, expression);
  view_->Invalidate();
}

void CPropVarDlg::RefreshWatches() {
  // A new number makes answers to earlier questions fail the check in the callback, and the old
  // waiting list and its timer go with them.
  ++generation_;
  waiting_.clear();
  answer_timer_->stop();
  const int rows = grid_.GetRowCount();
  if (!run_.running()) {
    // Row 0 is the heading, so the watches start at row 1.
    for (int row = 1; row < rows; ++row) grid_.SetItemText(row, 1, kIdle);
    view_->Invalidate();
    return;
  }
  // Without a stop there is nothing to ask; the cells keep their values.
  if (run_.stop_number() == 0) return;
  const QPointer<CPropVarDlg> self(this);
  const int generation = generation_;
  for (int row = 1; row < rows; ++row) {
    const std::string old_text = grid_.GetItemText(row, 1);
    // The row is marked before the call, so an answer that comes during evaluate finds its mark
    // and can erase it.
    waiting_[row] = true;
    const bool asked = run_.evaluate(grid_.GetItemText(row, 0),
                                     [self, generation, row, old_text](const std::string& value, bool) {
                                       // self is tested first, as the page may be gone; then the
                                       // generation, as the row number may mean another expression
                                       // by now.
                                       if (!self || self->generation_ != generation) return;
                                       CPropVarDlg& page = *self;
                                       if (row >= page.grid_.GetRowCount()) return;
                                       page.waiting_.erase(row);
                                       // A value that differs from the text before this refresh
                                       // turns red: "5" then "6" is red, and a further "6" is
                                       // black again. The old text may also be the idle mark, so
                                       // the first value after it is normally red.
                                       page.grid_.SetItemFgColour(row, 1, value == old_text ? kBlack : kRed);
                                       page.grid_.SetItemText(row, 1, value);
                                       page.view_->Invalidate();
                                     });
    // A question that was not accepted gets no answer, so it must not keep the row waiting.
    if (!asked) waiting_.erase(row);
  }
  // One timer serves all rows, and it is not needed when each answer came at once or nothing was
  // asked.
  if (!waiting_.empty()) answer_timer_->start();
}

void CPropVarDlg::give_up() {
  // Only rows still without an answer are marked. The generation stays the same, so a late answer
  // can still replace the mark.
  for (const auto& [row, waiting] : waiting_)
    if (waiting && row < grid_.GetRowCount()) grid_.SetItemText(row, 1, kNoAnswer);
  view_->Invalidate();
}

void CPropVarDlg::DeleteSelectedRows() {
  const gridkit::CCellRange range = grid_.GetSelectedCellRange();
  if (!range.IsValid()) return;
  // The heading is kept out of the deletion: a selection of rows 0 to 2 with one fixed row removes
  // rows 1 and 2, and a selection of the heading alone removes nothing.
  const int first = std::max(range.minRow, grid_.GetFixedRowCount());
  if (first > range.maxRow) return;
  // The manager is told first, while the cells still hold the expressions.
  for (int row = first; row <= range.maxRow; ++row) manager_.RemoveWatch(grid_.GetItemText(row, 0));
  // Going from the bottom up keeps the numbers of the rows still to be deleted valid.
  for (int row = range.maxRow; row >= first; --row) grid_.DeleteRow(row);
  // Answers still on their way belong to rows that moved.
  ++generation_;
  waiting_.clear();
  grid_.ResetSelectedRange();
  view_->Invalidate();
}

// --- the sheet --------------------------------------------------------------

RunSheet::RunSheet(TalkMan& manager, RunLink& run, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RunSheet"));
  sheet_ = new ChildSheet(this);
  run_page_ = new CPropRunDlg(sheet_);
  watch_page_ = new CPropVarDlg(manager, run, sheet_);
  // The tab captions are the titles the pages set in their constructors.
  sheet_->addTab(run_page_, run_page_->windowTitle());
  sheet_->addTab(watch_page_, watch_page_->windowTitle());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(sheet_);
}

// --- variable dialog --------------------------------------------------------

CVariablesDlg::CVariablesDlg(TalkMan& manager, RunLink& run, QWidget* parent)
    : QDialog(parent), manager_(manager), run_(run) {
  setObjectName(QStringLiteral("VariablesDlg"));
  QWidget* form = load_template_form("#143", this);
  QLabel* labels[2] = {nullptr, nullptr};
  if (form) {
    setWindowTitle(form->windowTitle());
    int at = 0;
    // The first two labels found become the captions of the two fields; further ones go with the
    // form.
    for (QLabel* l : form->findChildren<QLabel*>())
      if (at < 2) labels[at++] = l;
  }
  expression_ = take<QLineEdit>(form, this, 1007);
  value_ = take<QPlainTextEdit>(form, this, 1009);
  // The buttons refresh (1011), add a watch (1001), assign the value (1015) and close the dialog
  // (2).
  for (int id : {1011, 1001, 1015, 2}) {
    QPushButton* b = take<QPushButton>(form, this, id);
    // With autoDefault on, a focused button would take Enter as a click; off, the key comes to the
    // dialog's keyPressEvent.
    b->setAutoDefault(false);
    buttons_[id] = b;
  }
  auto* grid = new QGridLayout(this);
  // The captions go to rows 0 and 2, just above their fields, and leave the form before it is
  // deleted.
  for (int i = 0; i < 2; ++i)
    if (labels[i]) labels[i]->setParent(this), grid->addWidget(labels[i], i * 2, 0);
  delete form;
  grid->addWidget(expression_, 1, 0);
  grid->addWidget(value_, 3, 0, 4, 1);
  grid->addWidget(buttons_[1011], 1, 1);
  grid->addWidget(buttons_[1001], 3, 1);
  grid->addWidget(buttons_[1015], 4, 1);
  grid->addWidget(buttons_[2], 6, 1, Qt::AlignBottom);
  grid->setRowStretch(5, 1);
  expression_->installEventFilter(this);
  value_->installEventFilter(this);
  connect(buttons_[1011], &QPushButton::clicked, this, [this] { guarded("dialog", [&] { OnRefresh(); }); });
  connect(buttons_[1001], &QPushButton::clicked, this, [this] { guarded("dialog", [&] { OnAdd(); }); });
  connect(buttons_[1015], &QPushButton::clicked, this, [this] { guarded("dialog", [&] { OnChange(); }); });
  connect(buttons_[2], &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton* CVariablesDlg::button(int id) const {
  const auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

void CVariablesDlg::set_expression(const std::string& expression) {
  expression_->setText(qstr(expression));
  // An empty expression only clears the field; nothing is asked and the value stays.
  if (!expression.empty()) evaluate(expression);
}

void CVariablesDlg::evaluate(const std::string& expression) {
  const QPointer<CVariablesDlg> self(this);
  run_.evaluate(expression, [self](const std::string& value, bool) {
    // The answer may come after the dialog has closed, hence the check. The text is shown whatever
    // the flag beside it says.
    if (self) self->value_->setPlainText(qstr(value));
  });
}

void CVariablesDlg::OnRefresh() {
  const std::string expression = cp1251(expression_->text());
  if (expression.empty()) return;
  // The old value goes first, so it cannot be taken for the new answer while that is awaited.
  value_->clear();
  evaluate(expression);
}

void CVariablesDlg::OnAdd() {
  const std::string expression = cp1251(expression_->text());
  if (!expression.empty()) manager_.AddWatch(expression);
}

void CVariablesDlg::OnChange() {
  // The answer to the assignment is dropped, so the value field keeps what the user typed.
  run_.assign(cp1251(expression_->text()), cp1251(value_->toPlainText()), [](const std::string&, bool) {});
}

bool CVariablesDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // The flag remembers the field that last had the focus, and moving to a button leaves it
    // alone. After the value field and then a button, Enter still assigns.
    if (watched == expression_) enter_flag_ = true;
    if (watched == value_) enter_flag_ = false;
  }
  // Enter in the value field is the dialog's Enter, not a line break.
  if (watched == value_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      // The filter sees the key before the edit does; returning true keeps the edit from adding a
      // line break.
      keyPressEvent(key);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CVariablesDlg::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    guarded("dialog", [&] {
      // Enter assigns when the value field was last in focus and evaluates when the expression
      // was. Evaluating here leaves the old value visible until the answer comes, unlike
      // OnRefresh.
      if (!enter_flag_) {
        OnChange();
        return;
      }
      const std::string expression = cp1251(expression_->text());
      if (!expression.empty()) evaluate(expression);
    });
    return;
  }
  // Other keys keep QDialog's handling, such as Escape closing the dialog.
  QDialog::keyPressEvent(event);
}

}  // namespace tesmar::qt

/*
 * Paints a property model as a list, keeps at most one live Qt editor over it, and turns mouse,
 * wheel, key and focus events into calls on the view and the model. Actions that can reach the
 * host's handlers run inside user(), which holds back refreshing until they end; rows_changed()
 * then brings scroll bar, editor and picture into line with the rows. The editor's row is
 * remembered by its control id, since an index may point elsewhere once rows come or go. Texts
 * cross between the model's code page 1251 and Qt's strings here.
 */
#include "libs/fieldpad/qt/widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>

#include "platform/qt/qt_surface.h"
#include "platform/text/codepage.h"

namespace fieldpad {
namespace {

QString qtext(const std::string& cp1251) { return QString::fromStdString(plat::cp1251_to_utf8(cp1251)); }
std::string cp1251(const QString& text) { return plat::utf8_to_cp1251(text.toStdString()); }

// Dates: days since 30.12.1899.
const QDate kDayZero(1899, 12, 30);

Qt::CursorShape cursor_shape(ListCursor c) {
  switch (c) {
    case ListCursor::size_we: return Qt::SizeHorCursor;
    case ListCursor::hand: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

Widget::Widget(Model& model, QWidget* parent) : QWidget(parent), model_(model), view_(model), font_(QStringLiteral("Tahoma")) {
  setObjectName(QStringLiteral("Fieldpad"));
  font_.setPixelSize(13);
  setFont(font_);
  // Every paint covers the whole window: nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive only while a button is held, and the cursor would not change
  // over the divider.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  // The callback holds a bare this, so the destructor has to clear it.
  model_.changed = [this] { rows_changed(); };
  bar_ = new QScrollBar(Qt::Vertical, this);
  bar_->setObjectName(QStringLiteral("scroll"));
  bar_->hide();
  view_.set_scroll_bar_width(style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  connect(bar_, &QScrollBar::valueChanged, this, [this](int top) { scrolled(top); });
  view_.resize(width(), height());
}

void Widget::layout_bar() {
  // Setting the range or value would otherwise emit valueChanged and enter scrolled(), which
  // closes the editor and comes back here through rows_changed().
  const QSignalBlocker quiet(bar_);
  bar_->setRange(0, view_.last_top());
  bar_->setPageStep(3);
  bar_->setValue(view_.top());
  const plat::UiRect r = view_.scroll_bar_rect();
  bar_->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  bar_->setVisible(view_.scroll_bar_shown());
}

void Widget::scrolled(int top) {
  // Scrolling ends the edit, as the wheel does.
  close_editor(false);
  user([&] { view_.wheel(); });
  // The refresh at the end of user() has set the bar back to the view's old first row. The new top
  // is therefore set after it, and rows_changed() moves the bar there again.
  view_.set_top(top);
  rows_changed();
}

Widget::~Widget() { model_.changed = nullptr; }

int Widget::editor_row() const { return editor_ ? model_.row_of_id(editor_id_) : -1; }

template <typename F>
void Widget::user(F&& action) {
  // The host's handlers may change the rows, or close the dialog that holds
  // this window: the view follows only while the window is still there.
  const QPointer<Widget> alive(this);
  // Actions can nest; the outermost one alone clears busy_ and refreshes, so a handler that
  // changes ten rows costs one refresh. The alive test comes first below because busy_ is gone
  // with the window.
  const bool outer = !busy_;
  busy_ = true;
  action();
  if (!alive || !outer) return;
  busy_ = false;
  rows_changed();
}

void Widget::rows_changed() {
  if (busy_) return;
  view_.set_top(view_.top());
  layout_bar();
  const int row = editor_row();
  if (editor_ && (row < 0 || view_.row_rect(row).bottom <= view_.row_rect(row).top)) {
    // The row went or its category closed: its edit goes with it.
    QWidget* w = editor_;
    // Cleared before hide(): hiding takes the focus away, and eventFilter() would otherwise see
    // the FocusOut of the current editor and try to commit to a row that is gone. Deletion is
    // deferred because a signal of this same editor may still be running.
    editor_ = nullptr;
    w->hide();
    w->deleteLater();
  }
  place_editor();
  update();
}

void Widget::paintEvent(QPaintEvent*) {
  plat::qtui::QtSurface picture(nullptr, width(), height());
  picture.set_font(font_);
  view_.draw(picture);
  QPainter(this).drawImage(0, 0, picture.image());
}

void Widget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The view must know the new size before the bar and the editor are placed by its rectangles.
  view_.resize(width(), height());
  rows_changed();
}

// Does nothing when no editor is open, as editor_row() is then -1. For a cell from 100,50 to
// 200,70 an edit line gets x 104, y 53, width 96 and height 17, so it still ends at the cell's
// right and bottom edges.
void Widget::place_editor() {
  const int row = editor_row();
  if (row < 0) return;
  const plat::UiRect r = view_.editor_rect(row);
  const int l = r.left, t = r.top, w = r.right - r.left, h = r.bottom - r.top;
  // Inside the value cell as each editor sits there.
  switch (model_.rows()[static_cast<std::size_t>(row)].editor) {
    case Editor::list: editor_->setGeometry(l, t - 1, w, h + 1); break;
    case Editor::date: editor_->setGeometry(l + 2, t + 1, w - 4, h - 2); break;
    case Editor::check: editor_->setGeometry(l + 5, t + 1, w - 5, h - 1); break;
    default: editor_->setGeometry(l + 4, t + 3, w - 4, h - 3); break;
  }
}

// Expects a valid index and no other open editor. The handlers capture the row's id and look the
// index up when they fire. They are connected after the initial value is in, so opening an editor
// changes nothing in the model.
void Widget::open_editor(int index) {
  const Row& row = model_.rows()[static_cast<std::size_t>(index)];
  const int id = row.id;
  QWidget* made = nullptr;
  switch (row.editor) {
    case Editor::edit: {
      auto* line = new QLineEdit(qtext(row.edit_text), this);
      line->setFrame(false);
      // Typing is handed to the model as it goes but raises no change yet: the end of the edit
      // commits it, or Escape drops it.
      connect(line, &QLineEdit::textEdited, this, [this, id](const QString& t) { model_.user_type(model_.row_of_id(id), cp1251(t)); });
      connect(line, &QLineEdit::returnPressed, this, [this] { close_editor(false); });
      made = line;
      break;
    }
    case Editor::multiline: {
      auto* memo = new QPlainTextEdit(row.value.vt() == plat::VT_BSTR ? qtext(row.display_text()) : QString(), this);
      memo->setFrameShape(QFrame::NoFrame);
      // Tab then leaves the memo, which ends the edit, instead of typing a tab character.
      memo->setTabChangesFocus(true);
      connect(memo, &QPlainTextEdit::textChanged, this, [this] { memo_changed_ = true; });
      made = memo;
      break;
    }
    case Editor::list: {
      auto* combo = new QComboBox(this);
      for (const std::string& c : row.choices) combo->addItem(qtext(c));
      combo->setCurrentIndex(row.chosen);
      // The signal comes from the user's choice alone, not from setCurrentIndex(), and the model
      // is given the index of the choice, not its text.
      connect(combo, &QComboBox::activated, this, [this, id](int i) {
        user([&] { model_.user_edit(model_.row_of_id(id), plat::Variant::from_i4(i)); });
      });
      made = combo;
      break;
    }
    case Editor::date: {
      // The cast drops the time of day: 45000.75 opens as day 45000, 15.03.2023, and a changed
      // date is stored as a whole number of days.
      auto* date = new QDateEdit(kDayZero.addDays(static_cast<qint64>(row.value.real())), this);
      date->setCalendarPopup(true);
      connect(date, &QDateEdit::dateChanged, this, [this, id](const QDate& d) {
        user([&] {
          model_.user_edit(model_.row_of_id(id), plat::Variant::from_date(static_cast<double>(kDayZero.daysTo(d))));
        });
      });
      made = date;
      break;
    }
    case Editor::check: {
      const bool on = row.value.integer() != 0;
      auto* check = new QCheckBox(qtext(prop_text(on ? Text::yes : Text::no)), this);
      check->setChecked(on);
      connect(check, &QCheckBox::clicked, this, [this, id, check] {
        const int now = model_.row_of_id(id);
        user([&] { model_.user_check(now); });
        // Qt has already flipped the box, but the host's handler may have set the value otherwise
        // or closed the editor. If the box is still the editor, it is set from the model;
        // setChecked() does not emit clicked, so this does not loop.
        if (editor_ == check && now >= 0) {
          const bool set = model_.rows()[static_cast<std::size_t>(now)].value.integer() != 0;
          check->setChecked(set);
          check->setText(qtext(prop_text(set ? Text::yes : Text::no)));
        }
      });
      made = check;
      break;
    }
    default: return;  // colour, picture, button and plain rows have no edit
  }
  made->setObjectName(QStringLiteral("editor"));
  made->installEventFilter(this);
  // The editor and its id are set before place_editor(), which finds the row through them.
  editor_ = made;
  editor_id_ = id;
  memo_changed_ = false;
  place_editor();
  made->show();
  made->setFocus(Qt::MouseFocusReason);
}

// The row and the memo's text are read first, then editor_ is cleared, and only then is the window
// hidden, so the FocusOut caused by hiding cannot end the edit a second time. The model hears of
// the change last. If the row is gone, nothing is committed.
void Widget::close_editor(bool escape) {
  if (!editor_) return;
  const int row = editor_row();
  QWidget* w = editor_;
  auto* memo = qobject_cast<QPlainTextEdit*>(w);
  const bool memo_changed = memo_changed_ && !escape;
  const QString memo_text = memo ? memo->toPlainText() : QString();
  editor_ = nullptr;
  memo_changed_ = false;
  w->hide();
  w->deleteLater();
  if (row < 0) return;
  user([&] {
    // Escape drops a typed change; a memo gives its text when it ends.
    if (escape) model_.user_end_edit(row, true);
    if (memo_changed) model_.user_edit(row, plat::Variant::from_utf8(memo_text.toStdString()));
    // Commits a typed text; after Escape user_end_edit() has already dropped it.
    view_.end_edit();
  });
}

// Escape is swallowed so that it does not go on to close a surrounding dialog. Losing the focus to
// a popup, such as the line's own context menu, leaves the edit open. Lists, dates and check boxes
// are not ended by a lost focus, as they hand over each change at once.
bool Widget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    close_editor(true);
    return true;
  }
  // A text or memo left for another window (OK pressed, say) ends its edit,
  // so that what was typed is not lost.
  if (watched == editor_ && event->type() == QEvent::FocusOut &&
      (qobject_cast<QLineEdit*>(editor_) || qobject_cast<QPlainTextEdit*>(editor_)) &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    close_editor(false);
  // The editor still receives its FocusOut after close_editor(), which is possible because its
  // deletion is deferred.
  return QWidget::eventFilter(watched, event);
}

bool Widget::own_window_click(int x, int y) {
  const ListHit hit = view_.hit_test(x, y);
  if (hit.row < 0 || hit.category) return false;
  const Row& row = model_.rows()[static_cast<std::size_t>(hit.row)];
  const plat::UiRect r = view_.row_rect(hit.row);
  const plat::UiRect button = view_.button_rect(hit.row);
  bool press = false;
  if (row.editor == Editor::button) press = row.enabled;
  else if (row.editor == Editor::picture) press = true;
  else if (row.editor == Editor::colour) press = row.enabled && x >= r.left + view_.divider(r.right - r.left);
  // A disabled row keeps its browse button: the host may still answer it.
  else press = x >= button.left && x < button.right && y >= button.top && y < button.bottom;
  if (!press) return hit.own_window;
  close_editor(false);
  const int id = row.id;
  user([&] { model_.user_button(model_.row_of_id(id)); });
  return true;
}

void Widget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  const QPointer<Widget> alive(this);
  if (own_window_click(at.x(), at.y())) return;
  if (!alive) return;
  // A memo gives its text before the view ends its edit.
  if (auto* memo = qobject_cast<QPlainTextEdit*>(editor_); memo && memo_changed_) {
    // Cleared first, so that this text is not committed again when the memo closes.
    memo_changed_ = false;
    const int row = editor_row();
    user([&] { model_.user_edit(row, plat::Variant::from_utf8(memo->toPlainText().toStdString())); });
    if (!alive) return;
  }
  user([&] { view_.mouse_down(at.x(), at.y()); });
  if (!alive) return;
  // The view ends the edit of any property row clicked and opens that row's.
  const int editing = view_.editing();
  // The view has already ended the old row's edit, so the window is just removed, without
  // close_editor(). A click on the row being edited keeps its editor.
  if (editor_ && editor_row() != editing) {
    QWidget* w = editor_;
    editor_ = nullptr;
    w->hide();
    w->deleteLater();
  }
  if (editing >= 0 && editor_row() != editing) open_editor(editing);
  update();
}

void Widget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Dragging changes the column widths and not the rows, so moving the editor and repainting is
  // enough. The resize cursor stays even when the pointer runs ahead of the divider.
  if (view_.dragging()) {
    view_.mouse_move(at.x(), at.y());
    place_editor();
    update();
  }
  setCursor(cursor_shape(view_.dragging() ? ListCursor::size_we : view_.cursor_at(at.x(), at.y())));
}

void Widget::mouseReleaseEvent(QMouseEvent* event) {
  view_.mouse_up();
  QWidget::mouseReleaseEvent(event);
}

// Qt sends this in place of the second press, so mousePressEvent() does not run again for a left
// double click. The hit is taken before the edit ends, while the rows are still as they were
// clicked.
void Widget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  const QPoint at = event->position().toPoint();
  const ListHit hit = view_.hit_test(at.x(), at.y());
  // A toggled category ends the edit first.
  if (hit.category && !hit.expand_box) close_editor(false);
  user([&] { view_.double_click(at.x(), at.y()); });
}

void Widget::wheelEvent(QWheelEvent* event) {
  // The wheel ends the edit, committing a changed text, and scrolls by rows.
  close_editor(false);
  user([&] { view_.wheel(); });
  // Whole notches count: -120 gives -1 step and moves three rows down, while a delta of 60 gives 0
  // and ends the edit without scrolling. The bar limits the value to its range and calls
  // scrolled() if it changed.
  if (const int steps = event->angleDelta().y() / 120) bar_->setValue(bar_->value() - 3 * steps);
  event->accept();
}

}  // namespace fieldpad

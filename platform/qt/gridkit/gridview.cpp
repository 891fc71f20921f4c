/*
 * Shows a gridkit grid in a Qt scroll area and supplies the widgets that edit its cells in place.
 * The view registers with the grid as its view and its editor factory. Mouse and key events are
 * turned into grid calls inside call_guarded, while the scroll bars hold the position that
 * update_viewport passes to the grid along with the viewport size. An edit runs in a QtInPlace,
 * which filters the events of its widget and reports its end to the grid once.
 */
#include "platform/qt/gridkit/gridview.h"

#include "platform/gridkit/treegrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_text.h"
#include "platform/types/calendar.h"
#include "platform/ui/guard.h"

namespace plat::qtui {

namespace gk = gridkit;

namespace {

unsigned mods_of(Qt::KeyboardModifiers m) {
  unsigned out = 0;
  if (m & Qt::ShiftModifier) out |= gk::MOD_SHIFT;
  if (m & Qt::ControlModifier) out |= gk::MOD_CTRL;
  if (m & Qt::AltModifier) out |= gk::MOD_ALT;
  return out;
}

gk::GridPoint point_of(const QPointF& p) { return {static_cast<int>(p.x()), static_cast<int>(p.y())}; }

QRect rect_of(const plat::UiRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Picture i of a strip, its transparent colour left out.
QImage list_picture(const gk::GridImageList& images, int i) {
  QImage out(images.width, images.height, QImage::Format_ARGB32);
  const std::vector<std::uint32_t>& px = images.images[static_cast<std::size_t>(i)];
  for (int y = 0; y < images.height; ++y)
    for (int x = 0; x < images.width; ++x) {
      const std::size_t k = static_cast<std::size_t>(y * images.width + x);
      const std::uint32_t c = k < px.size() ? px[k] : 0;
      const bool clear = images.transparent >= 0 && c == static_cast<std::uint32_t>(images.transparent);
      // Colours carry red in the low byte, so 0x0000FF comes out as opaque red; a transparent
      // pixel gets alpha 0.
      out.setPixel(x, y, clear ? 0u : qRgb(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c >> 16 & 0xFF)));
    }
  return out;
}

// An in-place editor as a widget over the cell. It ends once: by a key, by a
// choice in the list, or when the focus leaves it.
class QtInPlace final : public QObject, public gk::CInPlaceEditor {
 public:
  QtInPlace(gk::CGridCtrl& grid, QWidget* parent, const gk::EditorRequest& request)
      : CInPlaceEditor(request), grid_(grid) {
    switch (request.kind) {
      case gk::EditorKind::List: {
        auto* box = new QComboBox(parent);
        box->setEditable(request.style == gk::CGridCellCombo::DropDown);
        for (const std::string& o : request.options) box->addItem(qstr(o));
        if (const gk::GridImageList* images = request.images.get())
          for (int i = 0; i < box->count() && i < static_cast<int>(images->images.size()); ++i)
            box->setItemIcon(i, QIcon(QPixmap::fromImage(list_picture(*images, i))));
        if (request.list_width > 0) box->view()->setMinimumWidth(request.list_width);
        box->setCurrentIndex(request.current);
        QObject::connect(box, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { Choose(i); });
        widget_ = box;
        break;
      }
      case gk::EditorKind::DateTime: {
        auto* edit = new QDateTimeEdit(parent);
        edit->setDisplayFormat("dd.MM.yyyy H:mm:ss");
        double ole = 0;
        int y = 1899, mo = 12, d = 30, s = 0;
        // Text that does not parse leaves the widget's own default value. s counts seconds from
        // midnight: 45296 gives 12:34:56.
        if (gk::CGridCellDateTime::ParseDateTime(request.text, ole) && plat::civil_from_ole(ole, y, mo, d, s))
          edit->setDateTime(QDateTime(QDate(y, mo, d), QTime(s / 3600, s / 60 % 60, s % 60)));
        widget_ = edit;
        break;
      }
      case gk::EditorKind::Text: {
        auto* edit = new QLineEdit(parent);
        const unsigned ch = request.first_char;
        edit->setText(qstr(request.text));
        if (request.select_all) edit->selectAll();
        last_ = request.text;
        if (ch >= 0x20 && ch != 0x7F) {
          // The typed character replaces the text unless the check refuses it.
          const std::string typed(1, static_cast<char>(ch));
          if (!request.check || request.check(typed)) edit->setText(qstr(last_ = typed));
          else if (!request.silent) plat::ui().beep(0);
        }
        edit->setFrame(false);
        if (request.check) {
          // A refused change is undone: the text and the selection before it.
          QObject::connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
            const std::string t = cp1251(text);
            if (request_.check(t)) {
              last_ = t;
              return;
            }
            if (!request_.silent) plat::ui().beep(0);
            // setText does not emit textEdited, so restoring the text does not re-enter this
            // handler.
            edit->setText(qstr(last_));
            edit->setSelection(sel_.first, sel_.second - sel_.first);
            if (sel_.first == sel_.second) edit->setCursorPosition(sel_.first);
          });
        }
        widget_ = edit;
        break;
      }
    }
    QRect r = rect_of(request.rect);
    // A list height of 200 over a cell 20 high shows 10 items; the inner max keeps a cell without
    // height from dividing by zero.
    if (request.kind == gk::EditorKind::List && request.list_height > 0)
      static_cast<QComboBox*>(widget_.data())->setMaxVisibleItems(std::max(1, request.list_height / std::max(1, r.height())));
    widget_->setGeometry(r.adjusted(0, 0, -1, -1));
    widget_->installEventFilter(this);
    widget_->show();
    widget_->setFocus(Qt::OtherFocusReason);
  }

  // Silences the editor before it moves the focus: with ended_ set and the filter and connections
  // gone, hiding the widget cannot report a second end. The widget is only hidden here; the
  // destructor disposes of it.
  void Retire() override {
    ended_ = true;
    if (!widget_) return;
    widget_->removeEventFilter(this);
    QObject::disconnect(widget_, nullptr, this, nullptr);
    // The grid takes the focus back from the editor it covered.
    QWidget* view = widget_->parentWidget() ? widget_->parentWidget()->parentWidget() : nullptr;
    if (widget_->hasFocus() && view) view->setFocus(Qt::OtherFocusReason);
    widget_->hide();
  }

  ~QtInPlace() override {
    if (widget_) {
      widget_->removeEventFilter(this);
      QObject::disconnect(widget_, nullptr, this, nullptr);
      widget_->hide();
      // Deferred rather than deleted at once, since the editor may be ended from inside one of the
      // widget's own events, which still has to return through it.
      widget_->deleteLater();
    }
  }

  QWidget* widget() const { return widget_; }

  std::string Text() const override {
    if (auto* e = qobject_cast<QLineEdit*>(widget_)) return cp1251(e->text());
    if (auto* d = qobject_cast<QDateTimeEdit*>(widget_)) return cp1251(d->dateTime().toString("dd.MM.yyyy H:mm:ss"));
    if (auto* b = qobject_cast<QComboBox*>(widget_)) return b->currentIndex() >= 0 ? cp1251(b->currentText()) : "?";
    return {};
  }
  int CurSel() const override {
    auto* b = qobject_cast<QComboBox*>(widget_);
    return b ? b->currentIndex() : -1;
  }
  std::pair<int, int> GetSel() const override {
    auto* e = qobject_cast<QLineEdit*>(widget_);
    if (!e) return {0, 0};
    if (!e->hasSelectedText()) return {e->cursorPosition(), e->cursorPosition()};
    return {e->selectionStart(), e->selectionEnd()};
  }
  // Puts the text in place of the selection, as typing would. The check sees the whole text that
  // would result, before the widget changes: "9" typed over the "23" of "1234" is checked as
  // "194".
  void Type(std::string_view text) override {
    auto* e = qobject_cast<QLineEdit*>(widget_);
    if (!e) return;
    if (request_.check) {
      const auto [a, b] = GetSel();
      QString next = e->text();
      next.replace(a, b - a, qstr(text));
      if (!request_.check(cp1251(next))) {
        if (!request_.silent) plat::ui().beep(0);
        return;
      }
      last_ = cp1251(next);
    }
    e->insert(qstr(text));
  }
  void Key(unsigned vk, bool shift) override {
    if (vk == gk::VK_ESCAPE) {
      if (request_.kind == gk::EditorKind::List) return Choose(-1);
      return end(gk::VK_ESCAPE, request_.text, false);
    }
    if (request_.kind == gk::EditorKind::List && (vk == gk::VK_RETURN || vk == gk::VK_TAB)) return Choose(CurSel());
    end(vk, Text(), shift);
  }
  // Tells a combo cell the index, then ends the edit: a valid index as Return with that option's
  // text, a negative one as Escape with the old text. An index past the options counts as -1, so
  // with 3 options an index of 3 cancels.
  void Choose(int index) override {
    if (ended_) return;
    const gk::EditorRequest r = request_;
    if (index >= static_cast<int>(r.options.size())) index = -1;
    if (auto* combo = dynamic_cast<gk::CGridCellCombo*>(grid_.GetCell(r.row, r.col))) combo->ListChoice(index);
    if (index < 0) return end(gk::VK_ESCAPE, r.text, false);
    end(gk::VK_RETURN, r.options[static_cast<std::size_t>(index)], false);
  }
  // Leaving the cell keeps what was entered; key 0 stands for an end without a key. A list with
  // nothing current cancels through Choose(-1).
  void KillFocus() override {
    if (request_.kind == gk::EditorKind::List) return Choose(CurSel());
    end(0, Text(), false);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != widget_) return false;
    if (event->type() == QEvent::KeyPress) {
      sel_ = GetSel();  // what a refused change puts back
      auto* k = static_cast<QKeyEvent*>(event);
      // Qt reports Shift+Tab as a key of its own, Backtab; it is turned back into Tab with shift.
      const int vk = vk_from_qt_key(k->key() == Qt::Key_Backtab ? Qt::Key_Tab : k->key());
      const bool shift = (k->modifiers() & Qt::ShiftModifier) || k->key() == Qt::Key_Backtab;
      switch (vk) {
        case gk::VK_ESCAPE:
        case gk::VK_RETURN:
        case gk::VK_TAB:
          plat::call_guarded("grid editor key", [&] { Key(static_cast<unsigned>(vk), shift); });
          return true;
        case gk::VK_UP:
        case gk::VK_DOWN:
          // Lists and dates use the arrows to change their value, so only a text edit ends on
          // them.
          if (request_.kind != gk::EditorKind::Text) return false;
          plat::call_guarded("grid editor key", [&] { Key(static_cast<unsigned>(vk), shift); });
          return true;
        default:
          return false;
      }
    }
    if (event->type() == QEvent::FocusOut) {
      auto* combo = qobject_cast<QComboBox*>(widget_);
      // The combo's own popup takes the focus while it is open: not an end.
      if (combo && combo->view() && combo->view()->isVisible()) return false;
      plat::call_guarded("grid editor focus", [&] { KillFocus(); });
    }
    return false;
  }

 private:
  // The way out for an edit that was not retired. ended_ goes up before the callbacks, since
  // closing the editor can take its focus and lead back in here. on_end hears first, then the
  // grid; the copy of the request keeps the callback and the cell position usable if request_ goes
  // away meanwhile.
  void end(unsigned key, const std::string& text, bool shift) {
    if (ended_) return;
    ended_ = true;
    const gk::EditorRequest r = request_;
    if (r.on_end) r.on_end(key, text);
    grid_.EndInPlaceEdit(r.row, r.col, key, text, shift);
  }

  gk::CGridCtrl& grid_;
  // A child of the viewport, which may delete it first; the QPointer then turns null.
  QPointer<QWidget> widget_;
  bool ended_ = false;
  std::string last_;            // the last text the check accepted
  std::pair<int, int> sel_{0, 0};
};

}  // namespace

// The grid is borrowed and must outlive the view, whose destructor still calls it.
CGridView::CGridView(gk::CGridCtrl& grid, QWidget* parent) : QAbstractScrollArea(parent), grid_(grid) {
  grid_.SetView(this);
  grid_.SetEditorFactory(this);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves arrive only while a button is held.
  viewport()->setMouseTracking(false);
  update_viewport();
}

CGridView::~CGridView() {
  if (grid_.GetView() == this) grid_.SetView(nullptr);
  grid_.SetEditorFactory(&gk::headless_editors());
}

QWidget* CGridView::editor_widget() const {
  auto* e = dynamic_cast<QtInPlace*>(grid_.GetEditor());
  return e ? e->widget() : nullptr;
}

// The viewport as parent lets cell rectangles serve as widget positions, and lets Retire find the
// view as the widget's grandparent.
std::unique_ptr<gk::CInPlaceEditor> CGridView::Create(gk::CGridCtrl& grid, const gk::EditorRequest& request) {
  return std::make_unique<QtInPlace>(grid, viewport(), request);
}

void CGridView::Invalidate() {
  update_viewport();
  viewport()->update();
}

bool CGridView::HasFocus() const { return hasFocus() || (editor_widget() && editor_widget()->hasFocus()); }

// Fits the scroll bars to the grid, then hands it their positions and the viewport size. Changing
// a range can move a bar, which calls scrollContentsBy and comes back here; in_update_ stops that,
// and SetViewport reads the values after the ranges are set. With a viewport 400 wide, fixed
// columns 50 and a virtual width of 1000, the page is 350 and the range 0..600.
void CGridView::update_viewport() {
  if (in_update_) return;
  in_update_ = true;
  const QSize size = viewport()->size();
  const int page_w = std::max(0, size.width() - grid_.FixedColumnWidth());
  const int page_h = std::max(0, size.height() - grid_.FixedRowHeight());
  const int wide = grid_.VirtualWidth() - grid_.FixedColumnWidth();
  const int tall = grid_.VirtualHeight() - grid_.FixedRowHeight();
  horizontalScrollBar()->setRange(0, std::max(0, wide - page_w));
  horizontalScrollBar()->setPageStep(std::max(1, page_w));
  verticalScrollBar()->setRange(0, std::max(0, tall - page_h));
  verticalScrollBar()->setPageStep(std::max(1, page_h));
  verticalScrollBar()->setSingleStep(std::max(1, grid_.GetDefaultRowHeight()));
  grid_.SetViewport(horizontalScrollBar()->value(), verticalScrollBar()->value(), size.width(), size.height());
  in_update_ = false;
}

// Scrolls no further than needed to show the cell. The ranges are refreshed first, because a bar
// cuts off values beyond its range.
void CGridView::EnsureVisible(int row, int col) {
  update_viewport();
  plat::UiRect r{};
  if (!grid_.GetCellRect(row, col, r)) return;
  const int left = grid_.FixedColumnWidth(), top = grid_.FixedRowHeight();
  const QSize size = viewport()->size();
  if (col >= grid_.GetFixedColumnCount()) {
    // The min keeps a cell wider than the page from sliding under the fixed columns: in a view 400
    // wide with 50 fixed, a cell from 100 to 600 scrolls by 50, not 200.
    if (r.left < left) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (left - r.left));
    else if (r.right > size.width())
      horizontalScrollBar()->setValue(horizontalScrollBar()->value() + std::min(r.right - size.width(), r.left - left));
  }
  if (row >= grid_.GetFixedRowCount()) {
    if (r.top < top) verticalScrollBar()->setValue(verticalScrollBar()->value() - (top - r.top));
    else if (r.bottom > size.height())
      verticalScrollBar()->setValue(verticalScrollBar()->value() + std::min(r.bottom - size.height(), r.top - top));
  }
  update_viewport();
}

// Draws the whole grid into an off-screen image and copies it in one go. update_viewport runs
// first so that the grid draws for the present size and position.
void CGridView::paintEvent(QPaintEvent*) {
  plat::call_guarded("grid paint", [&] {
    update_viewport();
    const QSize size = viewport()->size();
    if (size.isEmpty()) return;
    QtSurface surface(nullptr, size.width(), size.height());
    surface.set_font(font());
    grid_.OnDraw(surface);
    QPainter painter(viewport());
    painter.drawImage(0, 0, surface.image());
  });
}

void CGridView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  update_viewport();
}

// The distances are ignored and everything is repainted: shifting the old pixels would carry the
// fixed rows and columns along.
void CGridView::scrollContentsBy(int, int) {
  update_viewport();
  viewport()->update();
}

void CGridView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    if (auto* tree = dynamic_cast<gridkit::CTreeGridCtrl*>(&grid_)) {
      plat::call_guarded("grid right click", [&] { tree->OnRButtonDown(point_of(event->position())); });
      viewport()->update();
      return;
    }
  }
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  plat::call_guarded("grid click", [&] {
    // The open edit is finished before the grid handles the click. If the loss of focus has
    // already ended it, ended_ makes a QtInPlace ignore this call.
    if (grid_.GetEditor()) grid_.GetEditor()->KillFocus();
    grid_.OnLButtonDown(point_of(event->position()), mods_of(event->modifiers()));
  });
  viewport()->update();
}

void CGridView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
  plat::call_guarded("grid click", [&] { grid_.OnLButtonUp(point_of(event->position())); });
  viewport()->update();
}

void CGridView::mouseMoveEvent(QMouseEvent* event) {
  plat::call_guarded("grid drag", [&] {
    grid_.OnMouseMove(point_of(event->position()), (event->buttons() & Qt::LeftButton) != 0);
  });
}

// Qt sends the second press of a double click here, not to mousePressEvent, so OnLButtonDown is
// not called for it; its release still reaches OnLButtonUp.
void CGridView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  plat::call_guarded("grid double click", [&] { grid_.OnLButtonDblClk(point_of(event->position())); });
  viewport()->update();
}

// Returning false makes Qt deliver Tab and Backtab to keyPressEvent.
bool CGridView::focusNextPrevChild(bool) { return false; }  // Tab belongs to the grid

// Printable text without Ctrl or Alt goes to OnChar, other known keys to OnKeyDown. Space is
// treated apart: it is a character unless Ctrl is held.
void CGridView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key() == Qt::Key_Backtab ? Qt::Key_Tab : event->key();
  unsigned mods = mods_of(event->modifiers());
  if (event->key() == Qt::Key_Backtab) mods |= gk::MOD_SHIFT;
  const int vk = vk_from_qt_key(key);
  const QString text = event->text();
  plat::call_guarded("grid key", [&] {
    const bool typed = !text.isEmpty() && text.at(0).isPrint() && !(mods & (gk::MOD_CTRL | gk::MOD_ALT));
    if (typed && vk != gk::VK_SPACE) {
      const std::string ch = cp1251(text.left(1));
      // The cast through unsigned char keeps bytes from 0x80 up positive: 0xC0 arrives as 192.
      grid_.OnChar(static_cast<unsigned char>(ch[0]));
      // One key event can carry several characters; OnChar takes the first, and an editor open
      // after that gets the rest: for "abc" that is "bc".
      if (auto* e = grid_.GetEditor(); e && text.size() > 1) e->Type(cp1251(text.mid(1)));
    } else if (vk == gk::VK_SPACE && !(mods & gk::MOD_CTRL)) {
      grid_.OnChar(' ');
    } else if (vk != 0) {
      grid_.OnKeyDown(static_cast<unsigned>(vk), mods);
    }
  });
  viewport()->update();
}

}  // namespace plat::qtui

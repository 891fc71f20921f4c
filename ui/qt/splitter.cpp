/*
 * Divides an area between two panes with a bar the user can drag. m_layout carries the state:
 * sync_client copies the widget's size and the presence of the panes into it, a splitter_ function
 * works out the bar and pane rectangles, and apply moves, shows or hides the panes to match.
 * Setup, layout, resizing and dropping the bar keep to that order, because a step worked out on an
 * old client size would misplace the panes. During a drag one of m_bDragV and m_bDragH is set, and
 * end_drag clears both.
 */
#include "ui/qt/splitter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QRubberBand>

#include "platform/ui/guard.h"

namespace uiqt {

namespace {

// The right and bottom edges of a UiRect lie outside it, so the width is the plain difference: 10
// to 30 gives 20.
QRect qrect(const plat::UiRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

void move_pane(QWidget* pane, const plat::UiRect& r, CResizableSplitter::SizedCallback sized) {
  // The pane has its new geometry and is shown before the callback runs, so the callback can lay
  // out its contents by the final size.
  pane->setGeometry(qrect(r));
  pane->show();
  if (sized) plat::call_guarded("splitter pane", [&] { sized(); });
}

}  // namespace

CResizableSplitter::CResizableSplitter() = default;
CResizableSplitter::~CResizableSplitter() = default;

bool CResizableSplitter::Attach(unsigned style, QWidget* parent, QWidget* first, QWidget* second, int id,
                                const QRect& rect, int first_min, int second_min) {
  m_nId = id;
  setParent(parent);
  setProperty("ctlId", id);
  setGeometry(rect);
  // QWidget::setParent hides a widget. The panes appear again when move_pane shows them, and the
  // splitter itself, reparented above, needs the show() at the end.
  for (QWidget* pane : {first, second})
    if (pane) pane->setParent(this);
  m_layout.min_top = m_layout.min_left = first_min;
  m_layout.min_bottom = m_layout.min_right = second_min;
  if (style & SPLIT_VERTICAL) SetupVertical(first, second, first_min, second_min);
  if (style & SPLIT_HORIZONTAL) SetupHorizontal(first, second, first_min, second_min);
  show();
  return true;
}

void CResizableSplitter::sync_client() {
  m_layout.client = {0, 0, width(), height()};
  // The pointers are turned into flags anew each time, so a pane pointer changed between two steps
  // counts from the next one.
  m_layout.has_left = m_pLeft, m_layout.has_right = m_pRight;
  m_layout.has_top = m_pTop, m_layout.has_bottom = m_pBottom;
}

void CResizableSplitter::apply() {
  const bool vert = m_layout.vert;
  QWidget* first = vert ? m_pLeft : m_pTop;
  QWidget* second = vert ? m_pRight : m_pBottom;
  // The hidden and placed flags are the layout step's answer; a pane with neither flag keeps its
  // geometry and visibility.
  if (m_layout.hidden_first && first) first->hide();
  if (m_layout.hidden_second && second) second->hide();
  // The layout step places the second (bottom) pane of a horizontal bar first.
  if (!vert && m_layout.placed_second && second) move_pane(second, m_layout.rc_bottom, m_pfnBottomSized);
  if (m_layout.placed_first && first)
    move_pane(first, vert ? m_layout.rc_left : m_layout.rc_top, vert ? m_pfnLeftSized : m_pfnTopSized);
  if (vert && m_layout.placed_second && second) move_pane(second, m_layout.rc_right, m_pfnRightSized);
  update();
}

void CResizableSplitter::SetupVertical(QWidget* left, QWidget* right, int left_min, int right_min) {
  m_pLeft = left, m_pRight = right;
  m_layout.min_left = left_min, m_layout.min_right = right_min;
  sync_client();
  splitter_setup_vertical(m_layout);
  apply();
}

void CResizableSplitter::SetupHorizontal(QWidget* top, QWidget* bottom, int top_min, int bottom_min) {
  m_pTop = top, m_pBottom = bottom;
  m_layout.min_top = top_min, m_layout.min_bottom = bottom_min;
  sync_client();
  splitter_setup_horizontal(m_layout);
  apply();
}

void CResizableSplitter::LayoutVertical(int x) {
  sync_client();
  // Cleared first, so that a flag left from an earlier step cannot make apply hide or move a pane.
  m_layout.placed_first = m_layout.placed_second = m_layout.hidden_first = m_layout.hidden_second = false;
  splitter_layout_vertical(m_layout, x);
  apply();
}

void CResizableSplitter::LayoutHorizontal(int y) {
  sync_client();
  m_layout.placed_first = m_layout.placed_second = m_layout.hidden_first = m_layout.hidden_second = false;
  splitter_layout_horizontal(m_layout, y);
  apply();
}

void CResizableSplitter::MoveBar(int pos) {
  sync_client();
  splitter_move_bar(m_layout, pos);
  apply();
}

void CResizableSplitter::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A resize can arrive before either orientation is set up, and then there is nothing to lay out.
  if (!m_layout.vert && !m_layout.horz) return;
  sync_client();
  splitter_resize(m_layout);
  apply();
}

void CResizableSplitter::paintEvent(QPaintEvent*) {
  if (!m_layout.vert && !m_layout.horz) return;
  QPainter painter(this);
  const QColor face = palette().color(QPalette::Button), line = palette().color(QPalette::Dark);
  QRect bar = qrect(m_layout.vert ? m_layout.bar_v : m_layout.bar_h);
  const QRect outer = m_layout.vert ? bar.adjusted(1, 0, -1, 0) : bar.adjusted(0, 1, 0, -1);
  const QRect inner = m_layout.vert ? bar.adjusted(2, 0, -2, 0) : bar.adjusted(0, 2, 0, -2);
  painter.setPen(face);
  painter.setBrush(Qt::NoBrush);
  // drawRect with a one-pixel pen covers one pixel more than the given width and height, hence the
  // -1. A vertical bar 7 wide at x 100 gets face colour in columns 101 and 105, dark lines in 102
  // and 104 and face colour between them.
  painter.drawRect(outer.adjusted(0, 0, -1, -1));
  painter.setPen(line);
  painter.setBrush(face);
  painter.drawRect(inner.adjusted(0, 0, -1, -1));
}

void CResizableSplitter::show_line(int pos) {
  if (!line_) line_ = new QRubberBand(QRubberBand::Line, this);
  // A band 3 pixels wide from the bar's middle across the whole splitter.
  line_->setGeometry(m_bDragV ? QRect(pos, 0, 3, height()) : QRect(0, pos - 2, width(), 3));
  line_->show();
}

void CResizableSplitter::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton && !IsDragging()) {
    m_bDragV = splitter_on_bar_v(m_layout, p.x(), p.y());
    // The vertical bar is tried first and excludes the other, so a drag has one direction.
    m_bDragH = !m_bDragV && splitter_on_bar_h(m_layout, p.x(), p.y());
    if (IsDragging()) {
      m_nDragLast = m_bDragV ? p.x() : p.y();
      // Taken before setFocus, which would otherwise make the splitter itself the widget to return
      // to.
      m_hFocus = QApplication::focusWidget();
      setFocus(Qt::MouseFocusReason);
      if (!m_bLiveResize) show_line(m_nDragLast);
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

void CResizableSplitter::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const bool over_v = splitter_on_bar_v(m_layout, p.x(), p.y()), over_h = splitter_on_bar_h(m_layout, p.x(), p.y());
  // The drag flags keep the resize cursor while the mouse has run off the bar during a drag.
  if (over_v || m_bDragV) setCursor(Qt::SizeHorCursor);
  else if (over_h || m_bDragH) setCursor(Qt::SizeVerCursor);
  else unsetCursor();
  if (!IsDragging()) return QWidget::mouseMoveEvent(event);
  const int pos = m_bDragV ? ClampX(p.x()) : ClampY(p.y());
  if (m_bLiveResize) {
    sync_client();
    splitter_drop_bar(m_layout, pos);
    apply();
  } else {
    show_line(pos);
  }
  m_nDragLast = pos;
}

void CResizableSplitter::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !IsDragging()) return QWidget::mouseReleaseEvent(event);
  const QPoint p = event->position().toPoint();
  sync_client();
  splitter_drop_bar(m_layout, m_bDragV ? p.x() : p.y());
  // The drag ends before apply, so the pane callbacks that apply runs already find IsDragging
  // false and the line hidden.
  end_drag();
  apply();  // the focus stays with the splitter
}

void CResizableSplitter::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && IsDragging()) {
    // No layout step is needed to cancel a line drag, as the panes have not moved since the press.
    // The QPointer is null if the earlier focus widget was deleted meanwhile.
    end_drag();
    if (m_hFocus) m_hFocus->setFocus(Qt::OtherFocusReason);
    return;
  }
  QWidget::keyPressEvent(event);
}

void CResizableSplitter::end_drag() {
  // With live resizing the line may never have been created.
  if (line_) line_->hide();
  m_bDragV = m_bDragH = false;
}

}  // namespace uiqt

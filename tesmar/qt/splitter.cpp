/*
 * Places two child widgets on either side of a bar and lets the mouse move it. Each arrangement
 * has its own Layout record, and each placement goes through LayoutSideBySide or LayoutStacked,
 * which store the bar, the pane rectangles and the pane size. Resizing and switching read that
 * size back and clamp it. A drag moves only a tracker value; the panes are placed on release.
 */
#include "tesmar/qt/splitter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tesmar::qt {

bool ResizableSplitter::Attach(int arrangement, QWidget* first, QWidget* second, const QRect& rect, int min_first,
                               int min_second) {
  first_ = first;
  second_ = second;
  first_->setParent(this);
  second_->setParent(this);
  first_->show();
  second_->show();
  // A resize event sent from here would lay out with no stored size yet; the placement in the
  // middle below then replaces it.
  setGeometry(rect);
  h_.min_first = v_.min_first = min_first;
  h_.min_second = v_.min_second = min_second;
  side_by_side_ = (arrangement & kStacked) == 0;
  Layout& l = side_by_side_ ? h_ : v_;
  l.set_up = true;
  if (side_by_side_)
    LayoutSideBySide(width() / 2);
  else
    LayoutStacked(height() / 2);
  return true;
}

int ResizableSplitter::bar_position() const {
  const QRect bar = bar_zone();
  return side_by_side_ ? bar.left() + kHalfWidth : bar.top() + kHalfWidth;
}

// The corners are inclusive. With x = 200 the bar is 197 to 202, the left pane ends at 198 and the
// right one starts at 202, so the panes overlap the bar zone and only 199 to 201 stays uncovered.
void ResizableSplitter::LayoutSideBySide(int x) {
  const int w = kHalfWidth;
  const QRect c = rect();
  h_.bar = QRect(QPoint(x - w, c.top()), QPoint(x + w - 1, c.bottom()));
  h_.first = QRect(QPoint(c.left(), c.top()), QPoint(x - w / 2 - 1, c.bottom()));
  h_.second = QRect(QPoint(h_.first.right() + 1 + w, c.top()), QPoint(c.right(), c.bottom()));
  h_.size = h_.first.width();
  if (first_) first_->setGeometry(h_.first);
  if (second_) second_->setGeometry(h_.second);
  update();
}

// With y = 150 in a height of 300 the bottom pane starts at 151 and is 149 high, and the top pane
// ends at 147.
void ResizableSplitter::LayoutStacked(int y) {
  const int w = kHalfWidth;
  const QRect c = rect();
  v_.bar = QRect(QPoint(c.left(), y - w), QPoint(c.right(), y + w - 1));
  v_.second = QRect(QPoint(c.left(), y + w / 2), QPoint(c.right(), c.bottom()));
  v_.first = QRect(QPoint(c.left(), c.top()), QPoint(c.right(), v_.second.top() - w - 1));
  v_.size = v_.second.height();
  if (first_) first_->setGeometry(v_.first);
  if (second_) second_->setGeometry(v_.second);
  update();
}

// Width 400 with minimums of 50 allows 50 to 350. Width 80 first lowers 60 to 30, then raises it
// to 50.
int ResizableSplitter::clamp(int position) const {
  const Layout& l = side_by_side_ ? h_ : v_;
  const int low = side_by_side_ ? rect().left() : rect().top();
  const int high = side_by_side_ ? rect().left() + width() : rect().top() + height();
  // Lowered first, then raised: with too little room the first pane's minimum wins.
  position = std::min(position, high - l.min_second);
  return std::max(position, low + l.min_first);
}

void ResizableSplitter::MoveBar(int position) {
  if (side_by_side_)
    LayoutSideBySide(position);
  else
    LayoutStacked(position);
}

void ResizableSplitter::SetSideBySide() { switch_to(true); }
void ResizableSplitter::SetStacked() { switch_to(false); }

// The first switch into an arrangement sets it up with the bar in the middle.
void ResizableSplitter::switch_to(bool side_by_side) {
  if (side_by_side_ == side_by_side) return;
  // Must be set before placing anything, since lay_out, clamp and MoveBar choose the arrangement
  // by it.
  side_by_side_ = side_by_side;
  Layout& l = side_by_side ? h_ : v_;
  if (l.set_up) {
    lay_out();
    return;
  }
  l.set_up = true;
  MoveBar(side_by_side ? width() / 2 : height() / 2);
}

// Keeps the left pane's width or the bottom pane's height.
void ResizableSplitter::lay_out() {
  // Inverts the size formulas: a left pane of 199 gives x = 1 + 199 = 200, a bottom pane of 149 in
  // 300 gives y = 300 - 1 - 149 = 150. The clamped result is stored as the new size, so a pane cut
  // down by a small window stays so when it grows.
  const int w = kHalfWidth;
  if (side_by_side_)
    LayoutSideBySide(clamp(w / 2 + h_.size));
  else
    LayoutStacked(clamp(height() - w / 2 - v_.size));
}

void ResizableSplitter::resizeEvent(QResizeEvent*) {
  if (first_) lay_out();
}

void ResizableSplitter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect bar = bar_zone();
  p.setPen(palette().color(QPalette::Button));
  p.drawRect(bar.adjusted(0, 0, -1, -1));
  const QRect inner = side_by_side_ ? bar.adjusted(0, 1, -1, -2) : bar.adjusted(1, 0, -2, -1);
  p.setPen(QColor(92, 92, 192));
  p.setBrush(QColor(92, 92, 92));
  p.drawRect(inner);
  if (dragging_) {
    // The tracker where the bar would go.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QRect t = side_by_side_ ? QRect(tracker_ - kHalfWidth / 2, 0, kHalfWidth, height())
                                  : QRect(0, tracker_ - kHalfWidth / 2, width(), kHalfWidth);
    p.fillRect(t, palette().color(QPalette::Button));
  }
}

void ResizableSplitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !bar_zone().contains(event->position().toPoint())) return;
  dragging_ = true;
  tracker_ = bar_position();
  // Read before setFocus below, or Esc would give the focus back to the splitter itself.
  focus_before_ = QApplication::focusWidget();
  grabMouse();
  // The focus brings the Esc key to keyPressEvent.
  setFocus();
}

void ResizableSplitter::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (!dragging_) {
    setCursor(bar_zone().contains(at) ? (side_by_side_ ? Qt::SizeHorCursor : Qt::SizeVerCursor) : Qt::ArrowCursor);
    return;
  }
  tracker_ = clamp(side_by_side_ ? at.x() : at.y());
  update();
}

void ResizableSplitter::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  // Cleared before MoveBar, so the repaint it asks for draws no tracker.
  dragging_ = false;
  releaseMouse();
  const QPoint at = event->position().toPoint();
  MoveBar(clamp(side_by_side_ ? at.x() : at.y()));
}

void ResizableSplitter::keyPressEvent(QKeyEvent* event) {
  if (dragging_ && event->key() == Qt::Key_Escape) {
    // The panes have not moved during the drag, so ending it is all there is to undo.
    dragging_ = false;
    releaseMouse();
    if (focus_before_) focus_before_->setFocus();
    update();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tesmar::qt

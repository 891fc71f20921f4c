/*
 * Puts a picture strip into a scrolling area. The widget feeds the strip the viewport's size, the
 * scroll bars' values, the focus and the clicks, and copies the strip's drawing to the screen.
 * refresh() brings size, ranges and offset into line, and painting compares revision numbers to
 * notice that the pictures have changed.
 */
#include "platform/qt/qt_titled_pics.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include "platform/qt/qt_surface.h"

namespace plat::qtui {

QtTitledPicsWidget::QtTitledPicsWidget(CTitledPicsWnd& strip, QWidget* parent)
    : QAbstractScrollArea(parent), strip_(strip), title_font_(QStringLiteral("Arial")) {
  title_font_.setPixelSize(12);
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  const QFontMetrics metrics(title_font_);
  // Measured with the font that paintEvent() draws with, so that layout and drawing agree.
  strip_.set_metrics(metrics.boundingRect(QLatin1Char('X')).height(), style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void QtTitledPicsWidget::refresh() {
  // The strip is laid out for the viewport before its total size is asked: a strip 500 wide in a
  // viewport of 300 scrolls from 0 to 200.
  strip_.Resize(viewport()->width(), viewport()->height());
  seen_revision_ = strip_.revision();
  int w = 0, h = 0;
  strip_.total_size(&w, &h);
  horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
  verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
  horizontalScrollBar()->setPageStep(std::max(1, strip_.cell_width()));
  verticalScrollBar()->setPageStep(std::max(1, strip_.cell_height()));
  horizontalScrollBar()->setSingleStep(std::max(1, strip_.cell_width()));
  verticalScrollBar()->setSingleStep(std::max(1, strip_.cell_height()));
  // Read after the ranges are set, since a smaller range may have clamped the values.
  strip_.set_scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
  viewport()->update();
}

void QtTitledPicsWidget::paintEvent(QPaintEvent*) {
  // Pictures added or removed since: the layout and the ranges follow.
  if (strip_.revision() != seen_revision_) {
    // New ranges can show or hide a scroll bar and so resize the viewport, which has no place
    // inside a paint. refresh() is therefore queued, and for this picture the strip is just laid
    // out again.
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
    strip_.Resize(viewport()->width(), viewport()->height());
  }
  QtSurface picture(nullptr, viewport()->width(), viewport()->height());
  picture.set_font(title_font_);
  strip_.set_focus(hasFocus());
  strip_.Draw(picture, nullptr, true);
  QPainter p(viewport());
  p.drawImage(0, 0, picture.image());
}

void QtTitledPicsWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  refresh();
}

void QtTitledPicsWidget::scrollContentsBy(int, int) {
  strip_.set_scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
  viewport()->update();
}

void QtTitledPicsWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const int code = event->button() == Qt::RightButton ? TPN_RCLICK : event->button() == Qt::LeftButton ? TPN_CLICK : 0;
  // Other buttons and clicks beside the pictures go to the base class, and the focus stays where
  // it was.
  if (!code || strip_.HitTest(at.x(), at.y()) < 0) return QAbstractScrollArea::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  strip_.Click(at.x(), at.y(), code);
  viewport()->update();
}

void QtTitledPicsWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() != Qt::LeftButton || strip_.HitTest(at.x(), at.y()) < 0)
    return QAbstractScrollArea::mouseDoubleClickEvent(event);
  setFocus(Qt::MouseFocusReason);
  strip_.Click(at.x(), at.y(), TPN_DBLCLK);
  viewport()->update();
}

void QtTitledPicsWidget::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void QtTitledPicsWidget::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

}  // namespace plat::qtui

/*
 * Answers the viewport's tooltip event itself: OnToolHitTest picks the row nearest to the mouse
 * and asks list_tip_wanted whether its text deserves a tip, and viewportEvent then shows or hides
 * the shared QToolTip.
 */
#include "ui/qt/listbox_tt.h"

#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

#include "ui/dialogs/tip_place.h"

namespace uiqt {

CListBoxTT::CListBoxTT(QWidget* parent) : QListWidget(parent) {}

CListBoxTT::~CListBoxTT() {
  if (QToolTip::isVisible()) QToolTip::hideText();
}

int CListBoxTT::OnToolHitTest(QPoint point, QString* text, QRect* item_rect) const {
  if (m_nTipMode == 0 || count() == 0) return -1;
  // The nearest item, as the list's own query gives it; the one below the last
  // too.
  int nearest = -1, best = 0;
  // Only the vertical distance counts. With rows at 0-19 and 20-39, y = 50 is 31 and 11 away, so
  // the second row wins.
  for (int row = 0; row < count(); ++row) {
    const QRect r = visualItemRect(item(row));
    // Hidden rows have an empty rectangle and must not win.
    if (r.isEmpty()) continue;
    const int distance = point.y() < r.top() ? r.top() - point.y() : point.y() > r.bottom() ? point.y() - r.bottom() : 0;
    if (nearest < 0 || distance < best) nearest = row, best = distance;
    if (distance == 0) break;
  }
  if (nearest < 0) return -1;
  const QString t = item(nearest)->text();
  const QRect r = visualItemRect(item(nearest));
  if (!list_tip_wanted(m_nTipMode, t.isEmpty(), fontMetrics().horizontalAdvance(t), r.width())) return -1;
  if (text) *text = t;
  if (item_rect) *item_rect = r;
  return nearest;
}

bool CListBoxTT::IsItemVisible(int index) const {
  if (count() == 0 || index < 0 || index >= count()) return true;
  const int line = std::max(1, fontMetrics().height());
  const int top = indexAt(QPoint(1, 1)).row();
  // An estimate in font heights: top row 3, a viewport of 100 and lines of 20 give 8 as the last
  // index accepted.
  return std::max(top, 0) + viewport()->height() / line >= index;
}

bool CListBoxTT::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QListWidget::viewportEvent(event);
  auto* help = static_cast<QHelpEvent*>(event);
  QString text;
  QRect rect;
  if (OnToolHitTest(help->pos(), &text, &rect) < 0) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  // Qt hides the tip once the mouse leaves rect, which is in viewport coordinates.
  QToolTip::showText(help->globalPos(), text, viewport(), rect);
  return true;
}

}  // namespace uiqt

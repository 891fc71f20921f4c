/*
 * Shows a small tip window beside an edit without taking the focus. Show measures the text, asks
 * the derived class's place for a screen rectangle and fits the window around it; paintEvent later
 * draws from that stored rectangle. Create has to give the parent first, or no text is painted.
 */
#include "ui/qt/tip_popup.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include "platform/qt/qt_text.h"
#include "ui/dialogs/tip_place.h"

namespace uiqt {

TipPopup::TipPopup() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
}

TipPopup::~TipPopup() = default;

bool TipPopup::Create(QWidget* parent) {
  m_pParent = parent;
  return true;
}

void TipPopup::Show(QWidget* edit, const char* text_cp1251) {
  // A visible tip keeps both its text and its place; hide it first to change them.
  if (isVisible() || !edit) return;
  if (!QApplication::focusWidget()) return;
  const QPoint at = edit->mapToGlobal(QPoint(0, 0));
  const plat::UiRect e{at.x(), at.y(), at.x() + edit->width(), at.y() + edit->height()};
  // Null keeps the text of the previous call, already padded with spaces.
  if (text_cp1251) m_strText = std::string(" ") + text_cp1251 + " ";
  const QFontMetrics metrics(m_pParent ? m_pParent->font() : font());
  const int w = metrics.horizontalAdvance(plat::qtui::qstr(m_strText)) + 2;
  const int h = metrics.height() + metrics.descent() + 2;
  m_rcText = place(e, w, h);
  // The window starts 3 pixels left of the text and 1 above it: a 60 by 20 text at (100, 50) gets
  // a 63 by 20 window at (97, 49).
  setGeometry(m_rcText.left - 3, m_rcText.top - 1, w + 3, h);
  show();
  raise();
}

void TipPopup::Hide() { hide(); }

void TipPopup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), m_clrBack);
  painter.setPen(palette().color(QPalette::Shadow));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (!m_pParent) return;
  painter.setFont(m_pParent->font());
  painter.setPen(m_clrText);
  // Turns the screen rectangle back into window coordinates, (3, 1) right after Show.
  const QRect text(m_rcText.left - x(), m_rcText.top - y(), m_rcText.right - m_rcText.left,
                   m_rcText.bottom - m_rcText.top);
  painter.drawText(text, Qt::TextWordWrap, plat::qtui::qstr(m_strText));
}

plat::UiRect CTipInfoWnd::place(const plat::UiRect& edit, int width, int height) const {
  return tip_place_edit_tip(edit, width, height, m_nPlacement, m_cxGap, m_cyGap).text;
}

plat::UiRect CEMInfoWnd::place(const plat::UiRect& edit, int width, int height) const {
  return tip_place_mask_info(edit, width, height, m_nPlacement, m_cxGap, m_cyGap).text;
}

}  // namespace uiqt

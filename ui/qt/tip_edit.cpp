/*
 * Ties a line edit to the tip window it owns, passing show, hide and move on to it and hiding it
 * when the user types.
 */
#include "ui/qt/tip_edit.h"

namespace uiqt {

CEditTip::CEditTip(QWidget* parent) : QLineEdit(parent), m_pTip(std::make_unique<CTipInfoWnd>()) {
  PreSubclassWindow();
  // Only the user's edits hide the tip: textEdited is not sent for setText.
  QObject::connect(this, &QLineEdit::textEdited, this, [this] { OnChange(); });
}

CEditTip::~CEditTip() = default;

void CEditTip::PreSubclassWindow() {
  if (parentWidget()) m_pTip->Create(parentWidget());
}

void CEditTip::ShowTip(bool show, const char* text_cp1251) {
  // An edit made without a parent may have got one since, so the tip's creation is tried again
  // here.
  if (!m_pTip->m_pParent) PreSubclassWindow();
  if (show) m_pTip->Show(this, text_cp1251);
  else m_pTip->Hide();
}

int CEditTip::OffsetTip(int dx, int dy) {
  if (!m_pTip->m_pParent || (dx == 0 && dy == 0)) return 0;
  m_pTip->move(m_pTip->pos() + QPoint(dx, dy));
  // The text rectangle is in screen coordinates and painting subtracts the window's position from
  // it, so both must move together.
  m_pTip->m_rcText = {m_pTip->m_rcText.left + dx, m_pTip->m_rcText.top + dy, m_pTip->m_rcText.right + dx,
                      m_pTip->m_rcText.bottom + dy};
  m_pTip->update();
  return 1;
}

void CEditTip::OnChange() {
  if (isModified()) m_pTip->Hide();
}

}  // namespace uiqt

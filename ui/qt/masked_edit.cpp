/*
 * Runs typed characters and the loss of focus through the shared mask rules. Both work on a cp1251
 * copy of the text, which is written back only when the rules changed it, and both report through
 * the message window m_pInfo.
 */
#include "ui/qt/masked_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "platform/qt/qt_text.h"
#include "platform/ui/guard.h"
#include "ui/qt/dlg_bases.h"

namespace uiqt {

using plat::qtui::cp1251;
using plat::qtui::qstr;

CEditMasked::CEditMasked(QWidget* parent) : QLineEdit(parent), m_pInfo(std::make_unique<CEMInfoWnd>()) {
  PreSubclassWindow();
}

CEditMasked::~CEditMasked() = default;

void CEditMasked::PreSubclassWindow() {
  if (parentWidget()) m_pInfo->Create(parentWidget());
}

void CEditMasked::SetText(const char* text_cp1251) {
  setText(text_cp1251 ? qstr(text_cp1251) : qstr(m_strDefault));
}

int CEditMasked::CountSigns() const { return masked_count_signs(cp1251(text())); }

void CEditMasked::MoveSignFirst() {
  const std::string now = cp1251(text());
  if (masked_count_signs(now) == 0) return;
  setText(qstr(masked_sign_first(now)));
  end(false);
}

// QWidget handles the Tab key as a move of the focus. sendEvent is synchronous, so OnKillFocus can
// run before this returns; OnChar therefore calls it last.
void CEditMasked::move_on() {
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(this, &tab);
}

void CEditMasked::OnChar(int c) {
  if (!m_pInfo->m_pParent) PreSubclassWindow();
  MASK_EDIT_STATE state{cp1251(text()), 0, 0};
  if (hasSelectedText()) {
    state.sel_start = selectionStart();
    state.sel_end = selectionEnd();
  } else {
    // Without a selection both ends are the cursor position, an empty range.
    state.sel_start = state.sel_end = cursorPosition();
  }
  const std::string before = state.text;
  const MASK_CHAR_RESULT r = masked_edit_char(*this, state, c);
  if (r.beep) QApplication::beep();
  if (r.message == MaskMessage::show) m_pInfo->Show(this, r.message_text.c_str());
  if (r.message == MaskMessage::hide) m_pInfo->Hide();
  if (state.text != before) {
    setText(qstr(state.text));
    // Must follow setText, which clears the modified flag; setText does not emit textEdited
    // either, hence the explicit signal.
    setModified(true);
    emit textEdited(text());
  }
  // setText leaves the cursor at the end, so the rules' position is set afterwards.
  setCursorPosition(state.sel_end);
  if (r.move_on) move_on();
}

void CEditMasked::keyPressEvent(QKeyEvent* event) {
  int c = -1;
  if (event->key() == Qt::Key_Backspace) {
    c = 8;
  } else if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && event->text().size() == 1 &&
             event->text()[0].isPrint()) {
    const std::string b = cp1251(event->text());
    // Unsigned, since cp1251 letters lie above 127: a byte of 192 as a negative char would look
    // like "no character" to the test below.
    if (b.size() == 1) c = static_cast<unsigned char>(b[0]);
  }
  if (c < 0) return QLineEdit::keyPressEvent(event);
  plat::call_guarded("masked edit", [&] { OnChar(c); });
}

void CEditMasked::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  plat::call_guarded("masked edit", [&] { OnKillFocus(QApplication::focusWidget()); });
}

void CEditMasked::OnKillFocus(QWidget* getting_focus) {
  QWidget* parent = parentWidget();
  QWidget* cancel = parent ? find_control(parent, 2) : nullptr;
  if (!cancel && parent && parent->parentWidget()) cancel = find_control(parent->parentWidget(), 2);
  std::string now = cp1251(text());
  // The null test matters: with no Cancel button found and no widget getting the focus, two nulls
  // would compare equal and pass for Cancel.
  const MASK_LEAVE_RESULT r = masked_edit_leave(*this, now, getting_focus && getting_focus == cancel);
  if (!r.checked) return;
  if (cp1251(text()) != now) setText(qstr(now));
  if (r.error.empty()) {
    m_pInfo->Hide();
    return;
  }
  // With the edit as its context, the timer call is dropped if the edit is destroyed first.
  if (r.refocus) {
    // The focus is still moving away: take it back once that is done.
    QTimer::singleShot(0, this, [this] {
      setFocus(Qt::OtherFocusReason);
      selectAll();
    });
  }
  selectAll();
  m_pInfo->Show(this, r.error.c_str());
}

}  // namespace uiqt

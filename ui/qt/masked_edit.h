// The masked edit of the class-library dialogs: a line edit that filters what
// is typed by the rules of ui/dialogs/masked_edit.h and checks its text with
// the dialog's validator, showing the validator's error in a message window
// beside itself. Leaving it for the Cancel button (id 2) checks nothing.
#pragma once

#include <QLineEdit>
#include <memory>

#include "ui/dialogs/masked_edit.h"
#include "ui/qt/tip_popup.h"

namespace uiqt {

class CEditMasked : public QLineEdit, public MASK_RULES {
 public:
  explicit CEditMasked(QWidget* parent = nullptr);
  ~CEditMasked() override;

  // The message window uses the font of the edit's parent; made here, or by
  // the first character or check when the edit is made without a parent.
  void PreSubclassWindow();
  // The text, or m_strDefault for null.
  void SetText(const char* text_cp1251);
  int CountSigns() const;
  void MoveSignFirst();
  // One typed character (cp1251; 8 backspace).
  void OnChar(int c);
  CEMInfoWnd& info() { return *m_pInfo; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void OnKillFocus(QWidget* getting_focus);
  void move_on();

  std::unique_ptr<CEMInfoWnd> m_pInfo;
};

}  // namespace uiqt

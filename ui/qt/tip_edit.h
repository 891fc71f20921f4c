// The tip edit: a line edit that can show a one-line tip beside itself
// (CTipInfoWnd), which the user's first change of the text hides; text set by
// the program leaves it. Dialogs move the tip with OffsetTip when they move.
#pragma once

#include <QLineEdit>
#include <memory>

#include "ui/qt/tip_popup.h"

namespace uiqt {

class CEditTip : public QLineEdit {
 public:
  explicit CEditTip(QWidget* parent = nullptr);
  ~CEditTip() override;

  // Makes the tip with the edit's parent for its font (the constructor does it
  // for an edit made with a parent).
  void PreSubclassWindow();
  // show: the tip with the text (null: the previous text); a visible tip keeps
  // its text. Otherwise hides it.
  void ShowTip(bool show, const char* text_cp1251);
  bool IsTipVisible() const { return m_pTip->isVisible(); }
  // Moves a made tip by (dx, dy): 0 when it has no window or both are 0, else 1.
  int OffsetTip(int dx, int dy);
  CTipInfoWnd& tip() { return *m_pTip; }

 private:
  void OnChange();

  std::unique_ptr<CTipInfoWnd> m_pTip;
};

}  // namespace uiqt

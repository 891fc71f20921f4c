// The small floating message windows beside an edit: the tip of a tip edit
// (CTipInfoWnd) and the error message of a masked edit (CEMInfoWnd). Both are
// topmost tool windows with a thin border that never take the focus, show
// one text in the font of the edit's parent on a light orange ground, and are
// placed by ui/dialogs/tip_place.h. A visible window keeps its text: showing
// it again changes nothing; nothing is shown while no window has the focus.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <string>

#include "platform/ui/ui.h"

namespace uiqt {

class TipPopup : public QWidget {
 public:
  TipPopup();
  ~TipPopup() override;

  // Remembers the window whose font the text uses (the edit's parent).
  virtual bool Create(QWidget* parent);
  // Shows the text (null: the previous one) beside the edit.
  void Show(QWidget* edit, const char* text_cp1251);
  void Hide();

  QPointer<QWidget> m_pParent;
  plat::UiRect m_rcText{};  // screen coordinates
  std::string m_strText = " ";
  QColor m_clrBack{255, 212, 110};
  QColor m_clrText{0, 0, 0};
  int m_cxGap = 2, m_cyGap = 2;
  int m_nPlacement = 0;

 protected:
  // Where the text goes for the edit's rectangle and the text's size.
  virtual plat::UiRect place(const plat::UiRect& edit, int width, int height) const = 0;
  void paintEvent(QPaintEvent* event) override;
};

class CTipInfoWnd : public TipPopup {
 protected:
  plat::UiRect place(const plat::UiRect& edit, int width, int height) const override;
};

class CEMInfoWnd : public TipPopup {
 protected:
  plat::UiRect place(const plat::UiRect& edit, int width, int height) const override;
};

}  // namespace uiqt

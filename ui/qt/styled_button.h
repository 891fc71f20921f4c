// The styled button: a push button that draws an icon or bitmap with its
// text, shows its border (flat: only while the mouse is over it or it is
// pressed), shows the gray image until the mouse comes over it, can toggle,
// and tells its dialog of a right click (OnControlNotify with 0x8100).
// Images come from the language library by number; gray ones are made from
// them or loaded by their own number.
#pragma once

#include <QImage>
#include <QPushButton>

namespace uiqt {

class CButtonStyled : public QPushButton {
 public:
  enum : int { IMAGE_ICON = 3, IMAGE_BITMAP = 4 };

  explicit CButtonStyled(QWidget* parent = nullptr);
  ~CButtonStyled() override;

  // Loads image `image_id` (0: none, true) of the given kind at cx × cy (0:
  // its own size), with a gray image by `gray_id` or made when `make_gray`.
  // False when an image (or a wanted gray one) cannot be had: the button then
  // draws its text only.
  bool SetImage(int image_id, int gray_id, bool make_gray, int type, int cx, int cy);
  // Border, then icon 8511 + index of the size kind (1 16, 2 22, 3 32 pixels)
  // with a made gray image.
  bool SetStyleState(int icon_index, int size_kind, int border);
  void SetBorder(int border) { m_nBorder = border, update(); }
  void SetChecked(bool checked) { m_bChecked = checked, update(); }

  bool m_bChecked = false;
  int m_nBorder = 1;
  bool m_bFlat = true;
  bool m_bToggle = false;
  bool m_bFocusRect = false;
  bool m_bHotText = false;
  QImage m_hImage, m_hImageGray;
  int m_nImageKind = IMAGE_ICON;
  int m_nLayout = 3;
  int m_cyImage = 0, m_cxImage = 0;
  bool m_bHover = false;
  bool m_bRButton = false;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace uiqt

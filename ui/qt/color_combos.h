// Owner-drawn controls of the settings and printing dialogs: a combo of the
// program's 256 palette colours, a combo of the 18 colour schemes, and a push
// button with a drop-down arrow whose rightmost 16 pixels open a menu of
// further commands (ui/dialogs/color_combo.h holds their arithmetic).
#pragma once

#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>

namespace uiqt {

class CComboBoxColor256 : public QComboBox {
 public:
  explicit CComboBoxColor256(QWidget* parent = nullptr);
  // Items 0..239, then 240 + k for each bit k of mask; the item of palette
  // index `current` selected, or none.
  void Fill(unsigned mask, unsigned char current);
  // The selected item's palette index; 15 without a selection.
  int GetSelectedColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CComboBoxColorScheme : public QComboBox {
 public:
  explicit CComboBoxColorScheme(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CMenuBtn : public QPushButton {
 public:
  CMenuBtn();
  ~CMenuBtn() override;

  // Creates the button in `parent` at `rect`; the parent's dialog receives
  // the menu's commands (OnCommand with the item's id).
  bool Create(const QString& text, const QRect& rect, QWidget* parent, int id);
  // In place of dialog item `placeholder_id` of `parent` (hidden), with its text.
  bool CreateFromDlgItem(int placeholder_id, QWidget* parent, int id);
  // MF_SEPARATOR 0x800, MF_GRAYED 0x1, MF_CHECKED 0x8 are kept.
  bool AppendItem(unsigned id, const char* text_cp1251, unsigned flags);
  // The face picture: bitmap `bitmap_id` of the language library with
  // `mask_colour` (0x00BBGGRR) clear; 0 when it has none.
  int SetBitmap(unsigned bitmap_id, unsigned mask_colour);

  QMenu m_menu;
  int m_bPushed = 0, m_bMenuOpen = 0, m_bHasItems = 0, m_bHasBitmap = 0;
  QWidget* m_pMenuOwner = nullptr;
  QImage m_bitmap, m_bitmapDisabled;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace uiqt

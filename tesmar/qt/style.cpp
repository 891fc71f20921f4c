/*
 * Turns the numeric style setting into one of six looks and puts a look on the whole application.
 * Each look is a row of palette colours and a small tool bar style sheet over Qt's Fusion style.
 */
#include "tesmar/qt/style.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace tesmar::qt {

PaintStyle paint_style_of(int gui_style) {
  switch (gui_style) {
    case 0:
      return PaintStyle::basic;
    case 1:
      return PaintStyle::xp;
    case 2:
      return PaintStyle::office2003;
    case 3:
      return PaintStyle::studio2005;
    case 5:
      return PaintStyle::office2010_black;
    default:
      // Any other number, such as 4 or -1, gets the default below, so the result is a valid row of
      // the table of looks.
      break;
  }
  return PaintStyle::office2007;
}

void apply_paint_style(PaintStyle style) {
  struct Look {
    QColor window, base, text, button, highlight;
    const char* bars;
  };
  // Indexed by the enumerator's value, so the rows must keep the order of PaintStyle:
  // office2010_black is 5, the sixth row.
  static const Look looks[] = {
      {QColor(212, 208, 200), Qt::white, Qt::black, QColor(212, 208, 200), QColor(10, 36, 106),
       "QToolBar { border: none; }"},
      {QColor(236, 233, 216), Qt::white, Qt::black, QColor(236, 233, 216), QColor(49, 106, 197),
       "QToolBar { background-color: #e3dfcd; border: none; }"},
      {QColor(195, 218, 249), Qt::white, Qt::black, QColor(221, 236, 254), QColor(255, 192, 111),
       "QToolBar { background-color: #81a9e2; border: none; }"},
      {QColor(240, 240, 234), Qt::white, Qt::black, QColor(240, 240, 234), QColor(193, 210, 238),
       "QToolBar { background-color: #e5e5dc; border: none; }"},
      {QColor(191, 219, 255), Qt::white, Qt::black, QColor(220, 235, 255), QColor(255, 213, 141),
       "QToolBar { background-color: #afd2ff; border: none; }"},
      {QColor(83, 83, 83), QColor(240, 240, 240), Qt::white, QColor(105, 105, 105), QColor(255, 213, 141),
       "QToolBar { background: #535353; } QMenuBar { background: #535353; color: white; }"},
  };
  const Look& look = looks[static_cast<int>(style)];
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Starting from Fusion's own palette keeps colours of an earlier look from lingering.
  QPalette palette = QApplication::style()->standardPalette();
  palette.setColor(QPalette::Window, look.window);
  palette.setColor(QPalette::Base, look.base);
  // Black in every look: the base is light even in the dark one, whose white text is for the
  // window and the buttons.
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::WindowText, look.text);
  palette.setColor(QPalette::Button, look.button);
  palette.setColor(QPalette::ButtonText, look.text);
  palette.setColor(QPalette::Highlight, look.highlight);
  qApp->setPalette(palette);
  qApp->setStyleSheet(QString::fromLatin1(look.bars));
}

}  // namespace tesmar::qt

// The picture strip on screen: a scrolling area whose viewport the strip
// paints, with the mouse and the focus handed to it.
#pragma once

#include <QAbstractScrollArea>

#include "platform/ui/titled_pics.h"

namespace plat::qtui {

class QtTitledPicsWidget final : public QAbstractScrollArea {
 public:
  QtTitledPicsWidget(CTitledPicsWnd& strip, QWidget* parent);
  // The scroll ranges again after the pictures changed.
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  CTitledPicsWnd& strip_;
  QFont title_font_;
  int seen_revision_ = -1;
};

}  // namespace plat::qtui

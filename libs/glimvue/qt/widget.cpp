/*
 * Shows the control's rendered pixels in a Qt window: the control's repaint callback schedules an
 * update, and each paint event renders afresh at the widget's current size.
 */
#include "libs/glimvue/qt/widget.h"

#include <QImage>
#include <QPainter>

namespace glimvue {

Widget::Widget(NvxViewCtrl& control, QWidget* parent) : QWidget(parent), control_(control) {
  setObjectName(QStringLiteral("Glimvue"));
  // The object outlives its window; it stops calling once the window is gone.
  control_.AddRef();
  control_.repaint = [this] { update(); };
}

Widget::~Widget() {
  // The callback captures this widget, so it goes before the reference does: the object may live
  // on.
  control_.repaint = nullptr;
  control_.Release();
}

void Widget::paintEvent(QPaintEvent*) {
  std::vector<std::uint32_t> pixels;
  control_.render(width(), height(), pixels);
  if (pixels.empty()) return;
  QImage image(width(), height(), QImage::Format_RGB32);
  for (int y = 0; y < height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width(); ++x) {
      const std::uint32_t c = pixels[static_cast<std::size_t>(y) * width() + x];
      // Red is the low byte of a pixel: 0x000000FF becomes qRgb(255, 0, 0).
      line[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
  }
  QPainter(this).drawImage(0, 0, image);
}

}  // namespace glimvue

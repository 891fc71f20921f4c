/*
 * Paints what the control's document has received and repaints when that changes. The constructor
 * hooks the drawing's changed callback to update(), so a change only schedules a paint, and the
 * destructor unhooks it. Resize and paint events write the window's size into the shared Drawing,
 * where fitting the view needs it. paintEvent maps world coordinates to pixels through the
 * drawing's centre and scale and goes through the items in the order received, so later ones lie
 * on top.
 */
#include "libs/cdwdraw/qt/widget.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace cdwdraw {
namespace {

// Styles 1 (main), 2 (thin) and the rest (dashed).
QPen pen_of(int style) {
  QPen pen(Qt::black);
  // A cosmetic pen keeps its width in pixels whatever transform the painter has.
  pen.setCosmetic(true);
  pen.setWidthF(style == 1 ? 2.0 : 1.0);
  // Styles of 0 and below are not dashed: they get the thin solid pen.
  if (style >= 3) pen.setStyle(Qt::DashLine);
  return pen;
}

}  // namespace

Widget::Widget(std::shared_ptr<Drawing> drawing, QWidget* parent) : QWidget(parent), drawing_(std::move(drawing)) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  setFocusPolicy(Qt::StrongFocus);
  // The callback holds a plain this, while the drawing is shared and can outlive the window. The
  // destructor therefore has to clear it.
  drawing_->changed = [this] { update(); };
}

Widget::~Widget() { drawing_->changed = nullptr; }

void Widget::resizeEvent(QResizeEvent* event) {
  drawing_->width = event->size().width(), drawing_->height = event->size().height();
  QWidget::resizeEvent(event);
}

void Widget::paintEvent(QPaintEvent*) {
  Drawing& d = *drawing_;
  d.width = width(), d.height = height();
  // This comes before any drawing because at() multiplies by the scale: at 0 all points would fall
  // on one pixel.
  if (d.scale <= 0) d.fit();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(190, 190, 190), 1));
  // A one-pixel outline reaches one pixel past the rectangle's size, so without the -1 the right
  // and bottom edges would be cut off.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  // World to window: y up.
  const auto at = [&d, this](double x, double y) {
    // With a 600 x 400 window, centre (45, 0) and scale 2, the point (55, 10) lands at 300 + 20 =
    // 320 across and 200 - 20 = 180 down.
    return QPointF(width() / 2.0 + (x - d.cx) * d.scale, height() / 2.0 - (y - d.cy) * d.scale);
  };
  const auto line = [&](const Item& item) {
    painter.setPen(pen_of(item.style));
    painter.drawLine(at(item.v[0], item.v[1]), at(item.v[2], item.v[3]));
  };
  for (const Item& item : d.items) {
    switch (item.kind) {
      case Item::Line: line(item); break;
      case Item::Circle: {
        painter.setPen(pen_of(item.style));
        const double r = item.v[2] * d.scale;
        painter.drawEllipse(at(item.v[0], item.v[1]), r, r);
        break;
      }
      case Item::Hatch: {
        QPainterPath outline;
        for (const Item& b : item.boundary) {
          outline.moveTo(at(b.v[0], b.v[1]));
          outline.lineTo(at(b.v[2], b.v[3]));
        }
        painter.fillPath(outline, QBrush(Qt::black, Qt::BDiagPattern));
        for (const Item& b : item.boundary) line(b);
        break;
      }
      case Item::Text: {
        painter.setPen(Qt::black);
        QFont font = painter.font();
        // Text never goes below 6 pixels: height 2.5 at scale 1.8 gives 4.5, cut to 4, raised to
        // 6. This also keeps the size positive, as setPixelSize requires.
        font.setPixelSize(std::max(6, static_cast<int>(item.v[2] * d.scale)));
        painter.setFont(font);
        painter.drawText(at(item.v[0], item.v[1]), QString::fromLocal8Bit(item.text.c_str()));
        break;
      }
      case Item::Dimension: {
        // The dimension line through the third point: level, upright or along the two points.
        const double ax = item.v[0], ay = item.v[1], bx = item.v[2], by = item.v[3], px = item.v[4], py = item.v[5];
        // The feet of the two extension lines start as the horizontal case. For the points
        // (10,20), (30,40), (50,60) they are (10,60) and (30,60); style 1 makes them (50,20) and
        // (50,40).
        double a2x = ax, a2y = py, b2x = bx, b2y = py;
        if (item.style == 1) {
          a2x = px, a2y = ay, b2x = px, b2y = by;
        } else if (item.style == 2) {
          const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
          // The unit normal to the line between the points; coinciding points get (0, 1) instead
          // of a division by zero.
          const double nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 1;
          // The signed distance of the third point from that line. For (0,0), (10,0) and (3,4) the
          // normal is (0,1) and off is 4, so the feet are (0,4) and (10,4).
          const double off = (px - ax) * nx + (py - ay) * ny;
          a2x = ax + nx * off, a2y = ay + ny * off, b2x = bx + nx * off, b2y = by + ny * off;
        }
        painter.setPen(pen_of(2));
        painter.drawLine(at(ax, ay), at(a2x, a2y));
        painter.drawLine(at(bx, by), at(b2x, b2y));
        painter.drawLine(at(a2x, a2y), at(b2x, b2y));
        painter.setBrush(Qt::black);
        for (const QPointF& end : {at(a2x, a2y), at(b2x, b2y)}) painter.drawEllipse(end, 2.0, 2.0);
        // The circle case sets no brush of its own, so a black brush left here would fill the
        // circles that follow.
        painter.setBrush(Qt::NoBrush);
        QString label = QString::fromLocal8Bit(item.text.c_str()).replace(QLatin1Char('~'), QLatin1Char(' ')).trimmed();
        // Without a text the label is the length between the feet in world units, not pixels. A
        // horizontal dimension from (10,20) to (30,40) reads 20, not the slanted 28.2843.
        if (label.isEmpty()) label = QString::number(std::hypot(b2x - a2x, b2y - a2y), 'g', 6);
        painter.setPen(Qt::black);
        const QPointF mid = (at(a2x, a2y) + at(b2x, b2y)) / 2;
        const QRectF box(mid.x() - 100, mid.y() - 18, 200, 16);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, label);
        break;
      }
    }
  }
}

}  // namespace cdwdraw

/*
 * Puts a ToolbarCtl on screen: the control keeps layout, hit testing and button states, while the
 * widget lends it a font, a picture and the mouse. Captions take a detour, since the control
 * reports them through a callback while it paints and paintEvent draws the gathered list
 * afterwards. A press is remembered by button index, so that the release can undo the pressed look
 * and decide whether it was a click. The control is held by reference and must outlive the widget.
 */
#include "platform/qt/qt_toolbar.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_text.h"

namespace plat::qtui {

QtToolbarWidget::QtToolbarWidget(ToolbarCtl& control, QWidget* parent) : QWidget(parent), control_(control) {
  // Without tracking, moves arrive only while a button is held, and the hot button would not
  // follow a free mouse.
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent has to cover the whole widget; its picture
  // has the widget's full size.
  setAttribute(Qt::WA_OpaquePaintEvent);
  control_.set_text_callbacks(&QtToolbarWidget::extent, &QtToolbarWidget::caption, this);
}

void QtToolbarWidget::extent(const std::string& text, int* cx, int* cy, void* context) {
  // Measured in the widget's own font, which is also the painter's default in paintEvent, so the
  // layout fits the drawn text.
  const QFontMetrics metrics(static_cast<QtToolbarWidget*>(context)->font());
  *cx = metrics.horizontalAdvance(qstr(text));
  *cy = metrics.height();
}

void QtToolbarWidget::caption(Surface2D&, const std::string& text, const UiRect& rect, bool disabled, void* context) {
  static_cast<QtToolbarWidget*>(context)->captions_.push_back({text, rect, disabled});
}

void QtToolbarWidget::paintEvent(QPaintEvent*) {
  // The control draws frames and pictures on a picture in memory; captions
  // go on top in the widget's font.
  QtSurface picture(nullptr, width(), height());
  // Emptied before the control paints, or the captions of earlier paints would be drawn again.
  captions_.clear();
  control_.paint(picture, ui().system_color(COLOR_BTNFACE), ui().system_color(COLOR_BTNSHADOW),
                 ui().system_color(COLOR_BTNHIGHLIGHT));
  QPainter p(this);
  p.drawImage(0, 0, picture.image());
  for (const Caption& c : captions_) {
    p.setPen(palette().color(c.disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText));
    // UiRect excludes its right and bottom edges while a QRect made of two points includes them:
    // left 10 and right 50 give the points 10 and 49, a width of 40.
    p.drawText(QRect(QPoint(c.rect.left, c.rect.top), QPoint(c.rect.right - 1, c.rect.bottom - 1)),
               Qt::AlignCenter | Qt::TextSingleLine, qstr(c.text));
  }
}

void QtToolbarWidget::set_pressed(int index, bool on) {
  const TbButton* b = control_.button(index);
  if (!b) return;
  // Only the pressed bit changes. The button is found by index, but its state is set by command.
  const std::uint8_t state = on ? (b->state | TBSTATE_PRESSED) : (b->state & ~TBSTATE_PRESSED);
  control_.set_state(b->command, static_cast<std::uint8_t>(state));
  update();
}

void QtToolbarWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  const int index = control_.hit_test(at.x(), at.y());
  const TbButton* b = control_.button(index);
  // A disabled button leaves pressed_ alone, so the release that follows goes to the base class.
  if (!b || !(b->state & TBSTATE_ENABLED)) return;
  pressed_ = index;
  set_pressed(index, true);
}

void QtToolbarWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressed_ < 0) return QWidget::mouseReleaseEvent(event);
  const int index = pressed_;
  // Cleared, and the button raised, before click runs, so one press gives at most one click.
  pressed_ = -1;
  set_pressed(index, false);
  const QPoint at = event->position().toPoint();
  // Released off the pressed button: nothing happens, as with any button.
  if (control_.hit_test(at.x(), at.y()) == index) control_.click(at.x(), at.y());
  update();
}

void QtToolbarWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const int hot = control_.hit_test(at.x(), at.y());
  if (hot != control_.hot()) {
    control_.set_hot(hot);
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void QtToolbarWidget::leaveEvent(QEvent* event) {
  if (control_.hot() >= 0) {
    control_.set_hot(-1);
    update();
  }
  QWidget::leaveEvent(event);
}

bool QtToolbarWidget::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::string tip = control_.tooltip(help->pos().x(), help->pos().y());
    if (tip.empty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), qstr(tip), this);
    return true;
  }
  return QWidget::event(event);
}

}  // namespace plat::qtui

/*
 * Plays key and mouse input on widgets by building Qt events on the stack and handing them to
 * sendEvent, which runs the handlers before it returns. A caller therefore sees the direct effect
 * of one step before it sends the next. Keys and text go to the focus child picked by key_target,
 * while mouse events go to exactly the widget given. What the handlers post for later needs
 * pump_pending.
 */
#include "platform/qt/qt_events.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace plat::qtui {
namespace {

QWidget* key_target(QWidget* widget) {
  QWidget* focus = widget ? widget->window()->focusWidget() : nullptr;
  if (focus && (focus == widget || widget->isAncestorOf(focus))) return focus;
  return widget;
}

}  // namespace

void pump_pending() {
  // Handling an event may post further ones, which the next round picks up; the fixed count keeps
  // widgets that post without end from holding the caller here.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

void send_key(QWidget* widget, int qt_key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = key_target(widget);
  if (!target) return;
  QString text;
  // Other keys carry no text, so a letter key sent this way types nothing; send_text is for that.
  if (qt_key == Qt::Key_Return || qt_key == Qt::Key_Enter) text = QStringLiteral("\r");
  else if (qt_key == Qt::Key_Escape) text = QString(QChar(27));
  QKeyEvent press(QEvent::KeyPress, qt_key, modifiers, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qt_key, modifiers, text);
  QCoreApplication::sendEvent(target, &release);
}

void send_text(QWidget* widget, const QString& text) {
  QWidget* target = key_target(widget);
  if (!target) return;
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
}

void send_click(QWidget* widget, QPoint at, bool double_click) {
  if (!widget) return;
  // Only x is tested: (-1, -1) means the centre, (0, 0) the top left corner.
  if (at.x() < 0) at = widget->rect().center();
  const QPointF local(at), global(widget->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
  // The double click follows a whole single click, so the widget gets press, release, double
  // click, release.
  if (double_click) {
    QMouseEvent twice(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &twice);
    QMouseEvent up(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
  }
}

void send_button(QWidget* widget, Qt::MouseButton button, QPoint at) {
  if (!widget) return;
  if (at.x() < 0) at = widget->rect().center();
  const QPointF local(at), global(widget->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

}  // namespace plat::qtui

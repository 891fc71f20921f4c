// Playing the user on real widgets: the answer script's lines become key and
// mouse events sent to the widgets, as a user's would arrive.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

namespace plat::qtui {

// Handles the events pending now (posted ones included).
void pump_pending();
// A key pressed and released on the widget (its focus child when it has one).
void send_key(QWidget* widget, int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Text typed into the widget as one input (an input method's commit): one change.
void send_text(QWidget* widget, const QString& text);
// A left click at a point of the widget (its centre when the point is null).
void send_click(QWidget* widget, QPoint at = QPoint(-1, -1), bool double_click = false);
// A mouse button pressed and released at a point of the widget (its middle when none).
void send_button(QWidget* widget, Qt::MouseButton button, QPoint at = QPoint(-1, -1));

}  // namespace plat::qtui

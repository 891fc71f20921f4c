// The command window on Qt widgets: a scroll area (class "CmdWnd", child id
// 999, a vertical scroll bar) around the toolkit-free model of ui/cmdwnd. It
// turns key and text events into the model's key-down and character messages
// through the one key table, paints the model through a surface over the
// widget's font and draws the blinking caret.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>

namespace uiqt {

class CmdWndWidget final : public QAbstractScrollArea {
 public:
  explicit CmdWndWidget(QWidget* parent = nullptr);
  ~CmdWndWidget() override;

  // The command font: the model measures it anew.
  void set_command_font(const QFont& font);
  // Whether the caret is drawn now (it blinks while the window has the focus).
  bool caret_visible() const { return caret_on_ && hasFocus(); }
  // Brings the scroll bar and the picture up to date with the model.
  void sync();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void scroll_action(int action);

  QBasicTimer blink_;
  bool caret_on_ = true;
  bool syncing_ = false;
};

// The factory the frame hosts the command window through.
QWidget* cmdwnd_widget_create(QWidget* parent);

}  // namespace uiqt

// The control's window on Qt: the list drawn by the toolkit-free view (the
// same drawing as headless, on the widget's picture in its own font), the
// mouse handed to the view, and the in-place editor of the row the view
// opens (an edit line, a choice list, a date, a memo or a check box) placed
// over the row's value cell. Browse and push buttons, the colour cell and
// picture rows answer clicks as their own windows would.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

class QScrollBar;

#include "libs/fieldpad/list_view.h"
#include "libs/fieldpad/model.h"

namespace fieldpad {

class Widget final : public QWidget {
 public:
  Widget(Model& model, QWidget* parent);
  ~Widget() override;

  const ListView& view() const { return view_; }
  QScrollBar* scroll_bar() const { return bar_; }
  // The open in-place editor and its row (null and -1 when none is open).
  QWidget* editor() const { return editor_; }
  int editor_row() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True when the click went to a row's own window (a button, the colour
  // picker, a picture row's button).
  bool own_window_click(int x, int y);
  void open_editor(int row);
  void place_editor();
  // Ends the edit as the view does (a changed text is committed) and removes the window.
  void close_editor(bool escape);
  void rows_changed();
  // The scroll bar follows the rows' height and the view's first row.
  void layout_bar();
  void scrolled(int top);
  // A user's action that may change the rows: the view follows afterwards.
  template <typename F>
  void user(F&& action);

  Model& model_;
  ListView view_;
  QFont font_;
  QScrollBar* bar_ = nullptr;
  QPointer<QWidget> editor_;
  int editor_id_ = 0;      // the control id of the editor's row
  bool memo_changed_ = false;
  bool busy_ = false;
};

}  // namespace fieldpad

// A splitter for dialogs: two panes side by side or one above the other with
// a bar between them that the mouse drags (Esc during a drag leaves them as
// they were). Each arrangement keeps its own pane size; nothing is saved.
#pragma once

#include <QRect>
#include <QWidget>

namespace tesmar::qt {

class ResizableSplitter : public QWidget {
 public:
  enum Arrangement { kSideBySide = 1, kStacked = 2 };
  static constexpr int kHalfWidth = 3;  // w: the bar zone is 2w wide

  explicit ResizableSplitter(QWidget* parent = nullptr) : QWidget(parent) { setMouseTracking(true); }

  // Takes the two panes (first left or on top), with their minimums; the
  // arrangement from the flag. The splitter takes `rect` in its parent.
  bool Attach(int arrangement, QWidget* first, QWidget* second, const QRect& rect, int min_first, int min_second);
  // Side by side the left pane becomes `position` wide; stacked the bottom
  // pane starts at `position`. No minimum applies.
  void MoveBar(int position);
  void SetSideBySide();
  void SetStacked();

  bool side_by_side() const { return side_by_side_; }
  int bar_position() const;  // x or y of the bar's middle
  QRect bar_zone() const { return side_by_side_ ? h_.bar : v_.bar; }
  bool dragging() const { return dragging_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Layout {
    bool set_up = false;
    int min_first = 0, min_second = 0;
    int size = 0;  // the left pane's width / the bottom pane's height
    QRect bar, first, second;
  };
  void LayoutSideBySide(int x);
  void LayoutStacked(int y);
  int clamp(int position) const;
  void switch_to(bool side_by_side);
  void lay_out();

  QWidget* first_ = nullptr;
  QWidget* second_ = nullptr;
  bool side_by_side_ = true;
  Layout h_, v_;
  bool dragging_ = false;
  int tracker_ = 0;
  QWidget* focus_before_ = nullptr;
};

}  // namespace tesmar::qt

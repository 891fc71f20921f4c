// The resizable splitter of the class-library dialogs: a control over an area
// of a dialog whose two panes (any widgets, another splitter too) become its
// children and are laid out by ui/dialogs/splitter_layout.h. Dragging the bar
// shows a line that follows the mouse (or moves the panes at once with live
// resizing); the panes move when the button is released; Esc cancels the drag
// and gives the focus back.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/dialogs/splitter_layout.h"

class QRubberBand;

namespace uiqt {

class CResizableSplitter : public QWidget {
 public:
  using SizedCallback = void (*)();
  // Orientation bits of Attach's style.
  enum : unsigned { SPLIT_VERTICAL = 1, SPLIT_HORIZONTAL = 2 };

  CResizableSplitter();
  ~CResizableSplitter() override;

  // Creates the splitter in `parent` at `rect` (parent coordinates) with
  // control id `id`; the panes become its children. Style bit 1 a vertical
  // bar (first pane left), bit 2 a horizontal one (first pane top). True.
  bool Attach(unsigned style, QWidget* parent, QWidget* first, QWidget* second, int id, const QRect& rect,
              int first_min, int second_min);
  void SetupVertical(QWidget* left, QWidget* right, int left_min, int right_min);
  void SetupHorizontal(QWidget* top, QWidget* bottom, int top_min, int bottom_min);
  void LayoutVertical(int x);
  void LayoutHorizontal(int y);
  void MoveBar(int pos);
  int GetSplitPos() const { return splitter_split_pos(m_layout); }
  int ClampX(int x) const { return splitter_clamp_x(m_layout, x); }
  int ClampY(int y) const { return splitter_clamp_y(m_layout, y); }
  bool IsDragging() const { return m_bDragV || m_bDragH; }

  QWidget* m_pLeft = nullptr;
  QWidget* m_pRight = nullptr;
  QWidget* m_pTop = nullptr;
  QWidget* m_pBottom = nullptr;
  SizedCallback m_pfnLeftSized = nullptr, m_pfnRightSized = nullptr, m_pfnTopSized = nullptr,
                m_pfnBottomSized = nullptr;
  int m_nId = 0;
  bool m_bLiveResize = false;
  SPLITTER_LAYOUT m_layout;  // one-pane modes and minima are read from here

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void sync_client();
  void apply();  // the panes to the layout's rectangles
  void show_line(int pos);
  void end_drag();

  bool m_bDragV = false, m_bDragH = false;
  int m_nDragLast = 0;
  QPointer<QWidget> m_hFocus;  // the focus before the drag
  QRubberBand* line_ = nullptr;
};

}  // namespace uiqt

// The grid kit's view on Qt: a scroll area that paints a CGridCtrl's cells
// through the Qt 2D surface, hands mouse and keys to the grid's operations
// and hosts its in-place editors as real widgets (a line edit, a combo box,
// a date-time edit). The grid stays the model: the view keeps no cell state.
#pragma once

#include <QAbstractScrollArea>

#include "platform/gridkit/gridctrl.h"

namespace plat::qtui {

class CGridView : public QAbstractScrollArea, public gridkit::GridView, public gridkit::EditorFactory {
 public:
  // Shows grid (not owned; it must outlive the view or be detached first).
  explicit CGridView(gridkit::CGridCtrl& grid, QWidget* parent = nullptr);
  ~CGridView() override;

  gridkit::CGridCtrl& grid() const { return grid_; }
  // The editor widget while an edit runs, else null.
  QWidget* editor_widget() const;

  // GridView
  void Invalidate() override;
  void EnsureVisible(int row, int col) override;
  bool HasFocus() const override;
  void TakeFocus() override { setFocus(Qt::MouseFocusReason); }
  // EditorFactory
  std::unique_ptr<gridkit::CInPlaceEditor> Create(gridkit::CGridCtrl& grid,
                                                  const gridkit::EditorRequest& request) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void update_viewport();

  gridkit::CGridCtrl& grid_;
  bool in_update_ = false;
};

}  // namespace plat::qtui

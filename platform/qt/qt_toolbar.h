// The toolbar control on screen: a widget that paints the control's layout,
// turns the mouse into its hot button, clicks and tooltips.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "platform/ui/toolbar_ctl.h"

namespace plat::qtui {

class QtToolbarWidget final : public QWidget {
 public:
  QtToolbarWidget(ToolbarCtl& control, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Caption {
    std::string text;
    UiRect rect;
    bool disabled;
  };
  static void extent(const std::string& text, int* cx, int* cy, void* context);
  static void caption(Surface2D& surface, const std::string& text, const UiRect& rect, bool disabled, void* context);
  void set_pressed(int index, bool on);

  ToolbarCtl& control_;
  std::vector<Caption> captions_;  // collected while the control paints
  int pressed_ = -1;
};

}  // namespace plat::qtui

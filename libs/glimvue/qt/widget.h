// The preview's window: it paints the control's picture at its size (GL
// draws off-screen through the platform's provider and the widget shows
// the pixels), and repaints whenever a method changed the material.
#pragma once

#include <QWidget>

#include "libs/glimvue/control.h"

namespace glimvue {

class Widget final : public QWidget {
 public:
  Widget(NvxViewCtrl& control, QWidget* parent);
  ~Widget() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  NvxViewCtrl& control_;
};

}  // namespace glimvue

// The control's window: the sheet with what the document received (lines,
// circles, hatch boundaries, texts, dimensions), seen through the drawing's
// view (centre and scale), which the view commands change.
#pragma once

#include <memory>

#include <QWidget>

#include "libs/cdwdraw/drawing.h"

namespace cdwdraw {

class Widget final : public QWidget {
 public:
  Widget(std::shared_ptr<Drawing> drawing, QWidget* parent);
  ~Widget() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::shared_ptr<Drawing> drawing_;
};

}  // namespace cdwdraw

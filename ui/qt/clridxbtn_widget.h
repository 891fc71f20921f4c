// The colour-index button on Qt: a push button that paints itself through the
// model's owner drawing.
#pragma once

#include <QPushButton>

#include "ui/dialogs/clridxbtn.h"

namespace uiqt {

class ClrIdxButton : public QPushButton {
 public:
  explicit ClrIdxButton(QWidget* parent = nullptr);

  CClrIdxBtn& model() { return model_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CClrIdxBtn model_;
};

}  // namespace uiqt

/*
 * Paints a push button by filling an owner-draw item from the Qt widget's state, letting the model
 * draw it on an off-screen surface and copying the image to the widget.
 */
#include "ui/qt/clridxbtn_widget.h"

#include <QPainter>

#include "platform/qt/qt_surface.h"

namespace uiqt {

ClrIdxButton::ClrIdxButton(QWidget* parent) : QPushButton(parent) {}

void ClrIdxButton::paintEvent(QPaintEvent*) {
  plat::qtui::QtSurface surface(nullptr, width(), height());
  surface.set_font(font());
  plat::DrawItem item{};
  item.ctl_type = plat::ODT_BUTTON;
  // An unset property gives 0.
  item.ctl_id = property("ctlId").toInt();
  item.action = plat::ODA_DRAWENTIRE;
  item.state = (isDown() ? plat::ODS_SELECTED : 0u) | (hasFocus() ? plat::ODS_FOCUS : 0u) |
               (isEnabled() ? 0u : plat::ODS_DISABLED);
  item.rect = {0, 0, width(), height()};
  item.surface = &surface;
  model_.DrawItem(&item);
  QPainter(this).drawImage(0, 0, surface.image());
}

}  // namespace uiqt

/*
 * Runs template dialogs modally, under a fade cover when a visible main window exists, and holds
 * the one probe function its callers share.
 */
#include "tesmar/qt/fieldpad_host.h"

#include <QApplication>
#include <QPalette>

#include "tesmar/qt/controls.h"

namespace tesmar::qt {

std::function<void(plat::TmplDialog&)>& dialog_probe() {
  static std::function<void(plat::TmplDialog&)> probe;
  return probe;
}

int run_dialog(const char* name, plat::TmplProc proc, void* context) {
  QWidget* main = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("TesmarFrame") && w->isVisible()) main = w;
  if (!main) return plat::tmpl_host().run_modal(nullptr, name, proc, context, 0);
  // The cover is a named local so that it lasts until run_modal has returned.
  FadeCover fade(main, main->palette().color(QPalette::Button), main->palette().color(QPalette::Dark));
  return plat::tmpl_host().run_modal(nullptr, name, proc, context, 0);
}

}  // namespace tesmar::qt

/*
 * Makes a QApplication when the process has none, keeps the owner window in one process-wide
 * variable and runs dialogs either live or from the answer script. ensure_app reads the
 * environment and lets own_app_on_screen choose between the offscreen arguments and Qt's own pick;
 * it has to run before a widget is built. run_modal asks the UI backend whether the run is
 * scripted, then waits for the user or plays the steps and forces the dialog shut.
 */
#include "libs/reports/qt/common.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <cstdlib>
#include <cstring>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_ui.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/ui_headless.h"

namespace repvex {
namespace {

plat::WindowHandle g_owner = nullptr;

}  // namespace

bool own_app_on_screen(const char* ui_mode, const char* qpa, const char* display, const char* wayland,
                       bool (*plugin_starts)()) {
  const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
  if (set(ui_mode) && std::strcmp(ui_mode, "headless") == 0) return false;
  // Only the start is compared, so a platform name with options behind it counts too.
  if (set(qpa) && (std::strncmp(qpa, "offscreen", 9) == 0 || std::strncmp(qpa, "minimal", 7) == 0)) return false;
  // With QT_QPA_PLATFORM set, missing display names do not rule the screen out; the plugin test
  // settles it.
  if (!set(qpa) && !set(display) && !set(wayland)) return false;
  return plugin_starts();
}

bool app_on_screen() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void ensure_app() {
  if (QCoreApplication::instance()) return;
  // Kept for the process's life: Qt reads its arguments later.
  static int argc = 3;
  // With argc lowered to 1 the two platform arguments stay in the array but outside the count, so
  // Qt does not see them.
  static char arg0[] = "Repvex", arg1[] = "-platform", arg2[] = "offscreen";
  static char* argv[] = {arg0, arg1, arg2, nullptr};
  // With a display the preview opens where the user sees it; Qt then picks
  // the platform itself, as it would for the caller.
  if (own_app_on_screen(std::getenv("ORDEL_UI"), std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                        std::getenv("WAYLAND_DISPLAY"), &plat::qtui::platform_plugin_starts))
    argc = 1;
  // Never deleted: the process may hold it to its end. A caller that ended
  // its own application meanwhile gets a new one.
  new QApplication(argc, argv);
}

void journal(const std::string& line) { plat::headless_ui().journal(line); }

plat::WindowHandle app_owner() { return g_owner; }
void set_app_owner(plat::WindowHandle owner) { g_owner = owner; }
QWidget* widget_of_handle(plat::WindowHandle window) { return plat::qtui::widget_of_window(window); }

void center_on_screen(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect desk = screen->geometry();
  const int right = desk.x() + desk.width(), bottom = desk.y() + desk.height();
  // On a 1920-wide screen at x 0 a 620-wide window lands at 650; were the screen at x 100, at
  // (2020 - 620) / 2 = 700.
  window.move((right - window.width()) / 2, window.y());
  window.move(window.x(), (bottom - window.height()) / 2);
}

int run_modal(QDialog& dialog) {
  using Step = plat::HeadlessUi::DialogStep;
  auto* qt = dynamic_cast<plat::qtui::QtBackend*>(&plat::ui());
  const bool scripted = !qt || qt->scripted();
  const plat::ModalScope modal;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  plat::qtui::pump_pending();
  if (!scripted) {
    while (dialog.isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return dialog.result();
  }
  // The whole batch is taken up front; steps left when the dialog closes early are dropped, not
  // passed to the next dialog.
  for (const Step& step : plat::headless_ui().take_dialog_steps()) {
    if (!dialog.isVisible()) break;
    switch (step.kind) {
      case Step::Grab:
        plat::qtui::pump_pending();
        if (!dialog.grab().save(QString::fromUtf8(step.text.c_str()), "PNG")) journal("grab: " + step.text);
        break;
      case Step::Enter: plat::qtui::send_key(&dialog, Qt::Key_Return); break;
      case Step::Esc: plat::qtui::send_key(&dialog, Qt::Key_Escape); break;
      case Step::Close: dialog.close(); break;
      default: journal(plat::qtui::cp1251(dialog.windowTitle()) + ": step refused"); break;
    }
    plat::qtui::pump_pending();
  }
  // Three tries, each only while the dialog is still up: a child may swallow Esc and a close may
  // be refused, so reject() comes last.
  if (dialog.isVisible()) plat::qtui::send_key(&dialog, Qt::Key_Escape), plat::qtui::pump_pending();
  if (dialog.isVisible()) dialog.close(), plat::qtui::pump_pending();
  if (dialog.isVisible()) dialog.reject();
  return dialog.result();
}

}  // namespace repvex

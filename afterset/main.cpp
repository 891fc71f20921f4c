// Afterset: run once by the installer after copying the product, it brings
// the product's databases up to date from the set-up file beside it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "afterset/core/bind.h"
#include "afterset/core/log.h"
#include "afterset/core/setup.h"
#include "afterset/stage_dlg.h"
#include "platform/ui/embedded_res.h"
#ifdef AFTERSET_WITH_QT
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_ui.h"
#endif

namespace {

// ORDEL_UI=qt or headless; unset, Qt when there is a display to show it on.
bool wants_qt() {
  if (const char* ui = std::getenv("ORDEL_UI")) return std::string(ui) == "qt";
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  const bool qt = wants_qt();
#ifdef AFTERSET_WITH_QT
  if (qt && !plat::qtui::ui_start_qt(argc, argv)) {
    std::fputs("Afterset: the Qt user interface does not start\n", stderr);
    return 1;
  }
  // The window's context menu sends its item back through the backend.
  if (auto* backend = dynamic_cast<plat::qtui::QtBackend*>(&plat::ui()))
    backend->set_command_sink([](plat::WindowHandle owner, int command) { afterset::CStageDlg::MenuCommand(owner, command); });
#else
  (void)argc, (void)argv;
  if (qt) std::fputs("Afterset: built without Qt, running headless\n", stderr);
#endif
  plat::program_resources().install_template_finder();
  afterset::RunLog log;
  log.Start();
  afterset::Dabrix dabrix;
  std::string said;
  int code = 1;
  if (!afterset::BindDabrix(dabrix, "Dabrix.dll", &said)) {
    log.Line(said.empty() ? "Dabrix: нет нужных функций" : said);
  } else {
    afterset::CIniFile setup("SetupInf.ini", true);
    afterset::CStageDlg dialog(dabrix, setup, log);
    code = dialog.DoModal();
  }
  afterset::UnbindDabrix(dabrix);
  log.End(code);
#ifdef AFTERSET_WITH_QT
  if (qt) plat::qtui::ui_stop_qt();
#endif
  return code;
}

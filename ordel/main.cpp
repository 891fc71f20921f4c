// Ordel: the furniture design program. The one place that names every layer:
// the core runs whichever module the program chooses.
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/app/seams.h"
#include "core/entry/entry.h"
#include "furniture/frame/module_main.h"
#ifdef ORDEL_WITH_QT
#include "frame/qt/qt_frame_host.h"
#include "platform/gl/qt/qt_gl_provider.h"
#include "platform/qt/gridkit/tmplview.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_ui.h"
#include "ui/qt/cmdwnd_widget.h"
#endif
#include "exchange/layer.h"
#include "platform/text/codepage.h"
#include "settings/dialogs/wait_boxes.h"
#include "materials/dialogs/mattable_dlg.h"
#include "materials/layer.h"
#include "settings/layer.h"

int main(int argc, char** argv) {
  const bool wait_box = argc > 1 && std::string_view(argv[1]) == WAIT_BOX_KEY;
  // The box's helper answers to no script of the program's.
  if (wait_box) unsetenv("ORDEL_ANSWERS");
#ifdef ORDEL_WITH_QT
  const plat::qtui::UiStart ui = plat::qtui::ui_start_from_environment(argc, argv);
  if (ui == plat::qtui::UiStart::Failed) return 2;
  if (ui == plat::qtui::UiStart::Qt) {
    qt_frame_install();
    plat::qtui::tmpl_grid_views_install();
    qt_frame_seams.frame_command_window_factory = &uiqt::cmdwnd_widget_create;
  }
  // On a real display the views draw into the toolkit's windows; offscreen and
  // headless they draw through EGL.
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  const std::string_view platform = qpa ? qpa : "";
  if (ui == plat::qtui::UiStart::Qt && platform != "offscreen" && platform != "minimal")
    plat::gl_set_provider(&plat::gl_qt_provider());
#endif
  // Started again to show the wait box while the program is busy.
  if (wait_box) return wait_box_helper_main();
  // The command line as one text, the way the program reads it.
  std::string command_line;
  bool first = true;
  for (int i = 1; i < argc; ++i) {
    // -headless picks the user interface and is no argument of the program's.
    if (std::string_view(argv[i]) == "-headless" || std::string_view(argv[i]) == "/headless") continue;
    if (!first) command_line += ' ';
    first = false;
    const std::string arg = plat::utf8_to_cp1251(argv[i]);
    command_line += arg.find(' ') == std::string::npos ? arg : "\"" + arg + "\"";
  }
  app_seams.module_main = &ModuleMain;
  exchange_layer_init();
  settings_layer_init();
  materials_layer_init();
  if (ui == plat::qtui::UiStart::Qt) {
    // The material table pastes the system clipboard's picture.
    mattable_seams.clipboard_dib = [](std::size_t* size) -> const void* {
      static std::string held;
      held = plat::qtui::clipboard_dib();
      *size = held.size();
      return held.empty() ? nullptr : held.data();
    };
  }
  GuardedWinMain(nullptr, nullptr, command_line.c_str(), 0);
}

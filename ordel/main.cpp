// Ordel: the furniture design program. The one place that names every layer:
// the core runs whichever module the program chooses.
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/entry/entry.h"
#ifdef ORDEL_WITH_QT
#include "platform/gl/qt/qt_gl_provider.h"
#include "platform/qt/qt_ui.h"
#endif
#include "ordel/wiring/startup.h"
#include "platform/text/codepage.h"
#include "settings/dialogs/wait_boxes.h"

int main(int argc, char** argv) {
  const bool wait_box = argc > 1 && std::string_view(argv[1]) == WAIT_BOX_KEY;
  // The box's helper answers to no script of the program's.
  if (wait_box) unsetenv("ORDEL_ANSWERS");
#ifdef ORDEL_WITH_QT
  const plat::qtui::UiStart ui = plat::qtui::ui_start_from_environment(argc, argv);
  if (ui == plat::qtui::UiStart::Failed) return 2;
  const bool qt_ui = ui == plat::qtui::UiStart::Qt;
  // On a real display the views draw into the toolkit's windows; offscreen and
  // headless they draw through EGL.
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  const std::string_view platform = qpa ? qpa : "";
  if (ui == plat::qtui::UiStart::Qt && platform != "offscreen" && platform != "minimal")
    plat::gl_set_provider(&plat::gl_qt_provider());
#else
  const bool qt_ui = false;
#endif
  wiring::install_owners(qt_ui);
  // Started again to show the wait box while the program is busy.
  if (wait_box) return wait_box_helper_main();
  // The command line as one text, the way the program reads it.
  std::string command_line;
  bool first = true;
  for (int i = 1; i < argc; ++i) {
    // -headless picks the user interface and is no argument of the program's.
    if (std::string_view(argv[i]) == "-headless" || std::string_view(argv[i]) == "/headless") continue;
    // --empty-slots: the program starts, prints the slots no owner filled, and ends.
    if (std::string_view(argv[i]) == "--empty-slots") {
      wiring::list_empty_slots_at_start();
      continue;
    }
    if (!first) command_line += ' ';
    first = false;
    const std::string arg = plat::utf8_to_cp1251(argv[i]);
    command_line += arg.find(' ') == std::string::npos ? arg : "\"" + arg + "\"";
  }
  GuardedWinMain(nullptr, nullptr, command_line.c_str(), 0);
}

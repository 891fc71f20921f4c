// Drives the report forms library as the program's report window does, until
// that window exists: loads libRepvex.so by name from the program folder, plays
// the window's calls on a preview of the file's text (create the form, the
// report with the form as owner, size, attach, show, read the page and the
// page count, resize, close) answering the form's WM_USER messages as the
// window will, then prints the same text directly. What it sees goes to
// standard output. Usage: repvex_driver [--show] FILE (UTF-8 text); with
// --show on a display the preview stays up until the user closes it.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"
#include "repvex/repvex.h"

namespace {

template <class F>
F entry(const plat::DynLib& lib, const char* name) {
  F f = lib.function<F>(name);
  if (!f) std::fprintf(stderr, "repvex_driver: %s is missing\n", name);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const bool show_window = argc == 3 && std::string(argv[1]) == "--show";
  if (argc != 2 && !show_window) {
    std::fprintf(stderr, "usage: repvex_driver [--show] FILE\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  const std::optional<std::string> file = plat::read_file(path);
  if (!file) {
    std::fprintf(stderr, "repvex_driver: cannot read %s\n", path);
    return 1;
  }
  const std::string text = plat::utf8_to_cp1251(*file);
  plat::DynLib lib = plat::DynLib::load("Repvex.DLL");
  if (!lib) {
    std::fprintf(stderr, "repvex_driver: %s\n", lib.error().c_str());
    return 1;
  }
  auto create_form = entry<RepCreatePreviewFormFn>(lib, "_CreateRPvForm");
  auto create_reports = entry<RepCreateReportsFn>(lib, "_CreateReports");
  auto set_size = entry<RepSetFormSizeFn>(lib, "_SetFormSize");
  auto show = entry<RepFormShowFn>(lib, "_FormShow");
  auto action = entry<RepFormActionFn>(lib, "_RPvFormAction");
  if (!create_form || !create_reports || !set_size || !show || !action) return 1;

  // The report window: its handle, and its answers to the form.
  static char window_tag;
  plat::WindowHandle window = &window_tag;
  void* form = nullptr;
  int zoom = 100, previous_zoom = 100;
  plat::ui().set_window_handler(window, [&](unsigned, std::uintptr_t code, std::intptr_t value) -> std::optional<std::intptr_t> {
    std::printf("notification %d %d\n", static_cast<int>(code), static_cast<int>(value));
    switch (code) {
      case 1:  // generation finished: fit the page
        previous_zoom = zoom;
        action(form, REP_ZOOM_FIT, &zoom);
        return 0;
      case 3: return previous_zoom;
      default: return 0;
    }
  });

  form = create_form(window, nullptr);
  void* report = form ? create_reports(form, "TxtRep", "", text.c_str()) : nullptr;
  if (!form || !report) {
    std::fprintf(stderr, "repvex_driver: no preview\n");
    return 1;
  }
  set_size(form, 800, 600);
  action(form, REP_ATTACH, report);
  show(form, 1);
  int page = 0, pages = 0;
  action(form, REP_CURRENT_PAGE, &page);
  action(form, REP_PAGE_COUNT, &pages);
  std::printf("page %d of %d, zoom fitted\n", page, pages);
  if (show_window) {
    std::fflush(stdout);
    plat::qtui::run_until_windows_closed();
  }
  set_size(form, 640, 480);
  action(form, REP_DELETE, nullptr);
  plat::ui().set_window_handler(window, nullptr);

  // Printed at once: no report is handed back.
  const bool none = create_reports(nullptr, "txtrep", "", text.c_str()) == nullptr;
  std::printf("printed directly%s\n", none ? "" : ", but a report came back");
  return none ? 0 : 1;
}

// A caller of the preview form as the program's report window is: a parent
// widget whose WM_USER messages are recorded and answered, and a report text.
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "libs/reports/qt/common.h"
#include "platform/ui/ui.h"
#include "testing/headless_boxes.h"

namespace repvex_test {

// n lines of Latin and Cyrillic text (Windows-1251), each ending in CR LF.
inline std::string report_text(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i)
    text += std::to_string(i) + " \xd1\xf2\xf0\xee\xea\xe0 line " + std::to_string(i) + "\r\n";  // "Строка"
  return text;
}

// The application comes before any widget of the test.
struct AppFirst {
  AppFirst() { repvex::ensure_app(); }
};

class ParentWindow : AppFirst {
 public:
  ParentWindow() {
    widget.resize(900, 700);
    widget.show();
    plat::ui().set_window_handler(&widget, [this](unsigned message, std::uintptr_t code, std::intptr_t value) -> std::optional<std::intptr_t> {
      if (message != 0x400) return std::nullopt;
      seen.push_back({static_cast<int>(code), static_cast<int>(value)});
      return code == 3 ? zoom_reply : std::optional<std::intptr_t>(0);
    });
  }
  ~ParentWindow() { plat::ui().set_window_handler(&widget, nullptr); }
  void* handle() { return &widget; }

  QWidget widget;
  std::vector<std::pair<int, int>> seen;       // wparam, lparam
  std::optional<std::intptr_t> zoom_reply = 150;  // the answer to notification 3
  ordel_test::HeadlessBoxes boxes;
};

}  // namespace repvex_test

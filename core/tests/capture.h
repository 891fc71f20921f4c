// What the core tells the user during a test: the system-error reporter's codes
// and arguments, and the message service's lines and boxes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "testing/headless_boxes.h"

namespace test_capture {

struct Report {
  int code;
  std::string arg;  // empty when none was given
  bool operator==(const Report&) const = default;
};

inline std::vector<Report>& reports() {
  static std::vector<Report> r;
  return r;
}
inline std::vector<std::string>& lines() {
  static std::vector<std::string> l;
  return l;
}

// Installs the recorders for the scope of a test.
class Capture {
 public:
  Capture() {
    reports().clear();
    lines().clear();
    msg_reset();
    msg_state.msg_mute = 0;
    msg_state.msg_collect = 0;
    msg_seams.msg_window_add_line = [](const char* text, int) { lines().emplace_back(text); };
    app_seams.msg_compose_by_type = [](int code, const char* arg) { reports().push_back({code, arg ? arg : ""}); };
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture() {
    app_seams.msg_compose_by_type = nullptr;
    msg_seams.msg_window_add_line = nullptr;
    msg_reset();
  }
  const ordel_test::HeadlessBoxes& boxes() const { return boxes_; }

 private:
  ordel_test::HeadlessBoxes boxes_;
};

}  // namespace test_capture

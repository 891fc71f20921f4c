// The headless backend as a test uses it: boxes kept but not echoed, the record
// emptied, answers scripted (box answers here, the rest through ui()); every
// script is dropped and the echo restored when the test's scope ends.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/ui_headless.h"

namespace ordel_test {

class HeadlessBoxes {
 public:
  explicit HeadlessBoxes(std::initializer_list<int> answers = {}) {
    ui().set_echo_to_stderr(false);
    ui().reset_record();
    ui().clear_scripts();
    ui().push_answers(answers);
  }
  HeadlessBoxes(const HeadlessBoxes&) = delete;
  HeadlessBoxes& operator=(const HeadlessBoxes&) = delete;
  ~HeadlessBoxes() {
    ui().clear_scripts();
    ui().set_echo_to_stderr(true);
  }

  static plat::HeadlessUi& ui() { return plat::headless_ui(); }
  const std::vector<plat::HeadlessUi::ShownBox>& shown() const { return ui().boxes(); }
  std::size_t count() const { return shown().size(); }
  // The last box's text; empty when none was shown.
  std::string last_text() const { return shown().empty() ? std::string() : shown().back().text; }
};

}  // namespace ordel_test

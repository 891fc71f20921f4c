// Running macro files in the macro layer's tests: macro files in a fresh
// folder, the control statements' handlers, and a stand-in for the command
// `macro` (a quoted path, then whole values as parameters) so that macros
// can call macros below the layer that asks for file names.
#pragma once

#include <fstream>
#include <string>

#include "macro/control.h"
#include "macro/run.h"
#include "macro/tests/macro_test_env.h"

namespace macro_test {

inline int stand_in_macro() {
  const std::int32_t keywords[] = {KW_DONE, IDLIST_END};
  if (req_ask(nullptr, nullptr, "path", REQ_F_STRING) != REQ_STRING) return 0;
  const std::string path = req_answer_text();
  const auto base = static_cast<std::int32_t>(mac_run.params.size());
  for (;;) {
    const int r = req_ask(keywords, nullptr, "value", REQ_F_WHOLE | REQ_F_KEYWORD);
    if (r == REQ_DONE) break;
    if (r != REQ_WHOLE) return 0;
    mac_param_append_answer();
  }
  return mac_run_file(path.c_str(), base, 0) ? 3 : 0;
}

class MacroRunTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    mac_run_reset();
    mac_control_set_handlers();
    cmd_set_handler(37, &stand_in_macro);
  }
  void TearDown() override {
    mac_stop_all();
    mac_run_reset();
    MacroTest::TearDown();
  }

  // Writes a macro file into the folder; its path.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = folder_.str() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Runs a macro text to its end through the command loop (nothing typed).
  void run(const std::string& text) {
    const std::string path = write("main.mac", text);
    Feed feed{};
    ASSERT_TRUE(mac_run_file(path.c_str(), 0, 0));
    mac_cmd_loop();
  }
  static double number(const char* expression) {
    double x = -12345;
    EXPECT_TRUE(mac_eval_number(expression, &x, 1)) << expression;
    return x;
  }
  static std::string text(const char* name) {
    char out[MAC_STRING_MAX + 1] = "";
    const MAC_REF ref = mac_lookup_var(name, 1, 0);
    EXPECT_TRUE(ref && mac_get_string_arg(ref, out)) << name;
    return out;
  }
  // The position report of a failed line.
  std::vector<std::string> position(int line, const std::string& text, const std::string& path) const {
    char said_line[512];
    std::snprintf(said_line, sizeof said_line, txt_load(5869), line, text.c_str());
    return {said_line, said(5870, path)};
  }

  ordel_test::TempFolder folder_{"m16b_run"};
};

}  // namespace macro_test

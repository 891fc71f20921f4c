// Shared set-up of the macro layer's tests: the language library, the command
// registry with the core's vocabulary and built-ins, the interpreter over a
// fresh run-time record, and the message lines kept as they are shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/containers/macstate.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/panels/panel_store.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"
#include "frame/window/frame_state.h"
#include "macro/builtins.h"
#include "macro/cmd_state.h"
#include "macro/cmdloop.h"
#include "macro/eval.h"
#include "macro/layer.h"
#include "macro/line_reader.h"
#include "macro/macro_state.h"
#include "macro/scanner.h"
#include "macro/value.h"
#include "platform/files/paths.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace macro_test {

// A command waiting in the command input, as a modeless dialog needs for its
// answer: the nesting of one command and the headless line reader.
class CommandInputScope {
 public:
  CommandInputScope() : read_(macro_seams.read_line), nesting_(cmd_state.nesting), record_(ui_record) {
    macro_seams.read_line = &read_line_headless;
    cmd_state.nesting = 1;
    if (!ui_record) ui_record = &own_record_;
  }
  ~CommandInputScope() {
    ui_record = record_;
    cmd_state.nesting = nesting_;
    macro_seams.read_line = read_;
  }
  CommandInputScope(const CommandInputScope&) = delete;
  CommandInputScope& operator=(const CommandInputScope&) = delete;

 private:
  decltype(macro_seams.read_line) read_;
  int nesting_;
  UI_RECORD* record_;
  UI_RECORD own_record_{};
};

struct Line {
  std::string text;
  int mode;
};
inline std::vector<Line> g_lines;

// A message as it is shown: the id's text, ": " and the argument.
inline std::string said(int id, const std::string& argument = "") {
  const std::string text = txt_load(id);
  if (argument.empty()) return text;
  return text.empty() ? argument : text + ": " + argument;
}

// An expression's value as text: strings as they are, numbers in the given
// format (%g unless said), a failure as "<error n>".
inline std::string value_text(const std::string& expression, const char* number_format = "%g") {
  mac_interp.pc = expression.c_str();
  int form = 0;
  if (!mac_eval(&form)) return "<error " + std::to_string(app_state.mac_error_code) + ">";
  const MAC_REF r = mac_pop();
  std::uint8_t tag = 0;
  mac_get_type_tag(r, &tag);
  char out[256] = "";
  if (tag == MAC_STRING) return mac_get_string_arg(r, out) ? out : "?";
  double x = 0;
  if (!mac_get_number(r, &x)) return "?";
  std::snprintf(out, sizeof out, number_format, x);
  return out;
}

class MacroTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (HasFatalFailure()) return;
    frame_seams.command_loop.builtins_register = &mac_builtins_register;
    vocab_register_core();
    ui_registration_open = 0;
    ASSERT_TRUE(cmdreg_build_command_index());
    ASSERT_TRUE(cmdreg_build_keyword_index());
    ASSERT_TRUE(cmdreg_build_function_index());
    mac_state_create();
    mac_setup();
    cmd_state_reset();
    frame_state.command_loop_flag = 1;
    msg_state.msg_mute = 0;
    msg_state.msg_collect = 0;
    g_lines.clear();
    msg_seams.msg_window_add_line = [](const char* text, int mode) { g_lines.push_back({text, mode}); };
  }
  void TearDown() override {
    msg_seams.msg_window_add_line = nullptr;
    msg_reset();
    frame_state.command_loop_flag = 0;
    mac_release();
    mac_state_free();
    cmdreg_free();
    frame_seams.command_loop.builtins_register = nullptr;
    StoreTest::TearDown();
  }

  // The texts shown since the last call, and forgets them.
  static std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const Line& l : g_lines) out.push_back(l.text);
    g_lines.clear();
    return out;
  }

};

}  // namespace macro_test

namespace macro_test {

// Lines the line reader hands over one by one; then the input ends (18).
inline std::vector<std::string> g_feed;
inline std::vector<std::string> g_prompts;
inline int fed_line(const char* prompt, const std::int32_t*, const std::int32_t*, const char*, ReqLineFn, int) {
  g_prompts.push_back(prompt);
  if (g_feed.empty()) return REQ_END;
  const std::string next = g_feed.front();
  g_feed.erase(g_feed.begin());
  if (next == "<esc>") return 0;
  std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", next.c_str());
  cmd_line.pc = 0;
  return next.empty() ? REQ_DONE : 3;
}

// Installs the fed reader for a test's scope.
class Feed {
 public:
  Feed(std::initializer_list<std::string> lines) : saved_(macro_seams.read_line) {
    g_feed.assign(lines);
    g_prompts.clear();
    macro_seams.read_line = &fed_line;
  }
  ~Feed() {
    macro_seams.read_line = saved_;
    g_feed.clear();
  }

 private:
  decltype(macro_seams.read_line) saved_;
};

}  // namespace macro_test

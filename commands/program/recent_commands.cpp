#include "commands/program/recent_commands.h"

#include <cstdio>
#include <string>

#include "commands/open_command.h"
#include "core/app/appsvc.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "ui/cmdwnd/cmdwnd.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/yesno.h"

namespace {

constexpr std::int32_t kMruWord = 2021, kMrmWord = 2034;
constexpr int kSceneList = 0, kMacroList = 1;
constexpr int kNumberPrompt = 16704, kNumberRefused = 13709, kTexts = 13710, kFileMissing = 13007;
constexpr int kMsgInsideMacro = 13145;
// Fields of kTexts: no scene with the number, no macro with it, the clearing question.
constexpr int kFieldNoScene = 1, kFieldNoMacro = 2, kFieldClear = 3;
constexpr int kRecentPathSize = 260;
// The command window's echo of the queued line is cut here.
constexpr std::size_t kEchoMax = 504;

int number_check(double value) {
  if (value >= 0 && value <= 9) return 1;
  msg_show(kNumberRefused, nullptr, 0);
  return 0;
}

// Both words: the number asked when the word itself was typed (0 when another
// command runs the body), then the entry opened or the list cleared.
int recent_command(std::int32_t word, int list, int (*open)(int n)) {
  int n = 0;
  if (cmd_state.current == word) {
    n = 1;
    const int r = req_ask_int(0, nullptr, nullptr, &n, txt_load(kNumberPrompt), &number_check, 0, nullptr);
    if (r != 3) return r;
  }
  if (n > 0) return open(n);
  int clear = 1;
  const std::string question = txt_res_field(kTexts, kFieldClear);
  const int r = req_ask_yes_no(&clear, question.c_str(), 0, 0, 0, nullptr, 0);
  if (r != 3) return r;
  if (clear) recent_files_clear(1, list);
  return 3;
}

// The n-th name of a list into path; 0 after the message when there is none
// or its file is gone (which also leaves the list).
int recent_entry(int n, int list, int missing_field, char* path) {
  if (!recent_get(path, n, 0, list)) {
    char text[kRecentPathSize];
    std::snprintf(text, sizeof text, txt_res_field(kTexts, missing_field), n);
    msg_show(TXT_ID_BARE, text, 0);
    return 0;
  }
  if (!file_exists(path, 1)) {
    msg_show(kFileMissing, path, 0);
    recent_files_remove(path, 1, list);
    return 0;
  }
  return 1;
}

}  // namespace

void recent_commands_set_handlers() {
  cmd_set_handler(kMruWord, &cmd_mru);
  cmd_set_handler(kMrmWord, &cmd_mrm);
}

int cmd_mru() { return recent_command(kMruWord, kSceneList, &recent_scene_open); }

int cmd_mrm() {
  // A macro's own text may not start another macro from the list.
  if (cmd_macro_feeds()) {
    msg_show(kMsgInsideMacro, nullptr, 0);
    return 0;
  }
  return recent_command(kMrmWord, kMacroList, &recent_macro_run);
}

int recent_scene_open(int n) {
  char path[kRecentPathSize];
  if (!recent_entry(n, kSceneList, kFieldNoScene, path)) return 0;
  char quoted[TEXT_QUOTE_SIZE];
  text_quote(path, quoted);
  cmdwnd_print_line(nullptr, ("// " + std::string(quoted)).c_str(), CMDWND_STYLE_MESSAGE);
  return scene_open_file(path);
}

int recent_macro_run(int n) {
  char path[kRecentPathSize];
  if (!recent_entry(n, kMacroList, kFieldNoMacro, path)) return 0;
  char quoted[TEXT_QUOTE_SIZE];
  text_quote(path, quoted);
  const std::string line = std::string(";macro ") + quoted + " done";
  if (!AddStrToStartupBuffer(line.c_str())) return 0;
  cmdwnd_print((" //" + line).substr(0, kEchoMax).c_str(), 1, 0, 0);
  return 3;
}

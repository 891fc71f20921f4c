/*
 * Opens a scene by its place in the recent-file list, or empties that list after a question. The
 * command handler first settles on a number; one above 0 goes to the opener, while 0 leads to the
 * clearing question. The opener looks the path up, tests that the file is there, echoes the path
 * and hands it to the scene loader, whose result it returns.
 */
#include "commands/recent_commands.h"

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
#include "ui/cmdwnd/cmdwnd.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/yesno.h"

namespace {

constexpr std::int32_t kMruWord = 2021;
constexpr int kSceneList = 0;
constexpr int kNumberPrompt = 16704, kNumberRefused = 13709, kTexts = 13710, kFileMissing = 13007;
// Fields of kTexts: no scene with the number, the clearing question.
constexpr int kFieldNoScene = 1, kFieldClear = 3;
constexpr int kRecentPathSize = 260;

// Lets 0 through as well as 1 to 9, because 0 is how the user asks for the list to be cleared; 10
// or -1 shows the refusal and gives 0.
int number_check(double value) {
  if (value >= 0 && value <= 9) return 1;
  msg_show(kNumberRefused, nullptr, 0);
  return 0;
}

}  // namespace

void recent_commands_set_handlers() { cmd_set_handler(kMruWord, &cmd_mru); }

int cmd_mru() {
  int n = 0;
  // Under any other command word the prompt is skipped and n stays 0, which goes straight to the
  // clearing question.
  if (cmd_state.current == kMruWord) {
    n = 1;
    const int r = req_ask_int(0, nullptr, nullptr, &n, txt_load(kNumberPrompt), &number_check, 0, nullptr);
    if (r != 3) return r;
  }
  if (n > 0) return recent_scene_open(n);
  int clear = 1;
  const std::string question = txt_res_field(kTexts, kFieldClear);
  const int r = req_ask_yes_no(&clear, question.c_str(), 0, 0, 0, nullptr, 0);
  if (r != 3) return r;
  if (clear) recent_files_clear(1, kSceneList);
  return 3;
}

int recent_scene_open(int n) {
  char path[kRecentPathSize];
  if (!recent_get(path, n, 0, kSceneList)) {
    char text[kRecentPathSize];
    std::snprintf(text, sizeof text, txt_res_field(kTexts, kFieldNoScene), n);
    msg_show(TXT_ID_BARE, text, 0);
    return 0;
  }
  if (!file_exists(path, 1)) {
    msg_show(kFileMissing, path, 0);
    recent_files_remove(path, 1, kSceneList);
    return 0;
  }
  char quoted[TEXT_QUOTE_SIZE];
  text_quote(path, quoted);
  cmdwnd_print_line(nullptr, ("// " + std::string(quoted)).c_str(), CMDWND_STYLE_MESSAGE);
  return scene_open_file(path);
}

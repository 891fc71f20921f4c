/*
 * Runs the two commands that pass the scene to an outside editor and back. The outgoing one asks
 * for its keyword, a confirmation and a path, writes the file and only then starts the editor on
 * it. The incoming one asks for a file and applies its entries to the scene. A prompt that is not
 * completed ends either command with the prompt's own code; after that, 0 means failure and 3
 * success.
 */
#include "commands/modelling/look_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/modelling/look_file.h"
#include "core/app/appsvc.h"
#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/pathname.h"
#include "frame/commands/cmdreg.h"
#include "macro/scanner.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/warnbox.h"
#include "ui/prompts/fileprompt.h"
#include "ui/prompts/yesno.h"

namespace {

constexpr std::int32_t kCmdLook = 1071;
constexpr std::int32_t kCmdLookback = 1072;
constexpr std::int32_t kKwAuto = 17117;
constexpr std::int32_t kKwOverwrite = 17070;
constexpr std::int32_t kKwCancel = 17001;
constexpr int kAskHandOver = 15801;
constexpr int kPromptLookFile = 15692;
constexpr int kWarnTitle = 15680;
constexpr int kWarnExists = 15501;
constexpr int kMsgNotFound = 4224;
constexpr int kMsgWritten = 4225;
constexpr int kMsgEditorMissing = 38100;
constexpr int kMsgDamaged = 38101;

const char* const kEditorName = "Tintor";

// The scene file's own name with the look extension; asks before replacing
// an existing file. 3 to go on, 0 declined or no room for the name.
int auto_name(char* path) {
  const SCENE_INFO* info = scene_file_state.scene_info_current;
  std::snprintf(path, 260, "%s", info->path);
  if (!path_replace_ext(path, 260, "j7l")) return 0;
  if (!plat::file_exists(file_native_name(path))) return 3;
  const std::int32_t answers[] = {kKwOverwrite, kKwCancel, IDLIST_END};
  std::int32_t index = 0;
  const std::string title = txt_load(kWarnTitle), text = txt_load(kWarnExists);
  if (!warn_dialog_two_texts(title.c_str(), text.c_str(), path, answers, &index)) return 0;
  // The answer's place in the list above decides: 0 is overwriting, and any other place declines.
  return static_cast<std::int16_t>(index) == 0 ? 3 : 0;
}

// Starts the editor from the program folder with the file as its one
// argument (an argument vector: no shell sees the path); 0 when it is not there.
int start_editor(const char* path) {
  const std::string program = plat::program_folder() + kEditorName;
  if (!plat::file_exists(program)) return 0;
  return proc_start_args({plat::utf8_to_cp1251(program), path}, nullptr);
}

}  // namespace

int cmd_look() {
  const std::int32_t keywords[] = {kKwAuto, IDLIST_END};
  const int choice = req_ask(keywords, keywords, "", REQ_F_KEYWORD);
  const bool automatic = choice == REQ_KEYWORD && inp_answer.chosen_id == kKwAuto;
  // A done, label or empty answer goes on to the path prompt; other results end the command before
  // anything is asked or written.
  if (!automatic && choice != REQ_DONE && choice != REQ_LABEL && choice != REQ_EMPTY) return choice;
  int yes = 1;
  const std::string question = txt_load(kAskHandOver);
  const int asked = req_ask_yes_no(&yes, question.c_str(), 0, 0, 0, nullptr, 0);
  // A plain "no" is a completed answer, so it returns 3 with nothing written.
  if (asked != 3 || !yes) return asked;
  char path[260] = "";
  const SCENE_INFO* info = scene_file_state.scene_info_current;
  const bool has_path = info && info->path[0];
  const std::string prompt = txt_load(kPromptLookFile);
  if (!has_path) std::snprintf(path, sizeof path, "Untitled.j7l");
  // The automatic name is derived from the scene's path. A scene without one goes to the prompt
  // even after the keyword, starting from the placeholder name.
  if (has_path && automatic) {
    if (auto_name(path) != 3) return 0;
  } else if (const int r = inp_resolve_file_path_va(path, prompt.c_str(), nullptr, 0, ".j7l", nullptr); r != 3) {
    return r;
  }
  int broken = 0;
  if (look_write_file(path, &broken) != 3) return 0;
  msg_show(kMsgWritten, path, 1);
  // The file is complete by now, so an editor that does not start costs a message and the command
  // still returns 3.
  if (!start_editor(path)) msg_show(kMsgEditorMissing, path, 1);
  return 3;
}

int cmd_lookback() {
  char path[260] = "";
  const std::string prompt = txt_load(kPromptLookFile);
  if (const int r = inp_file_name_prompt_va(path, prompt.c_str(), 0, 0, nullptr, ".j7l", nullptr); r != 3) return r;
  std::FILE* file = std::fopen(file_native_name(path).c_str(), "rb");
  // Left before the undo step begins, so a file that cannot be opened adds no step.
  if (!file) return 0;
  int not_found = 0;
  // One step: the settings copied before a damaged entry are taken back together.
  undo_begin_step(kCmdLookback);
  const int result = look_read_file(file, &not_found);
  undo_commit_step();
  std::fclose(file);
  // Both messages can follow one run: an entry may match no object before the reading meets a
  // damaged one.
  if (!result) msg_show(kMsgDamaged, path, 1);
  if (not_found) msg_show(kMsgNotFound, nullptr, 1);
  return result;
}

void look_commands_set_handlers() {
  cmd_set_handler(kCmdLook, &cmd_look);
  cmd_set_handler(kCmdLookback, &cmd_lookback);
}

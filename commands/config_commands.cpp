/*
 * Asks for a configuration file name, then has the scene's configuration code write or apply that
 * file. Both handlers start the prompt from the path kept in the application record and return the
 * prompt's own result when it is not 3. After a save the chosen path is kept for the next prompt;
 * a load also drops the undo history and has the views brought in line.
 */
#include "commands/config_commands.h"

#include <cstdio>
#include <string>

#include "core/app/app_record.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/ftype.h"
#include "frame/commands/cmdreg.h"
#include "scene/params/config_file.h"
#include "scene/undo/undo.h"
#include "ui/prompts/fileprompt.h"

namespace {

constexpr std::int32_t kConfigWord = 1022, kRconfigWord = 1041;
constexpr int kKindConfig = 2;
constexpr int kBare = 13001;
constexpr int kSaved = 12583, kLoaded = 12584, kSaveFailed = 5325;
constexpr int kAskSave = 15596, kAskLoad = 15597;
constexpr std::size_t kSavedShown = 79, kLoadedShown = 254;

// The file-name prompt for a configuration file, from path (APP_PATH_SIZE bytes).
int ask_config_path(int prompt, int saving, char* path) {
  static const char* const kExtensions[] = {".cfg", nullptr};
  const std::string filter = ftype_filter_build1(0, kKindConfig, 0);
  int index = 1;
  return inp_file_name_prompt_simple(&index, path, txt_load(prompt), kExtensions, saving, 0, filter.c_str());
}

// The text and the path in one message line, cut to `shown` characters.
void say_with_path(int text, const char* path, std::size_t shown) {
  std::string line = std::string(txt_load(text)) + path;
  // The limit covers text and path together: with 79, a text of 30 characters leaves 49 for the
  // path.
  if (line.size() > shown) line.resize(shown);
  msg_show(kBare, line.c_str(), 1);
}

void keep_path(const char* path) {
  if (app_record) std::snprintf(app_record->config_path, sizeof app_record->config_path, "%s", path);
}

}  // namespace

int cmd_config() {
  char path[APP_PATH_SIZE] = "";
  if (app_record) {
    std::snprintf(path, sizeof path, "%s", app_record->config_path);
    char ext[APP_PATH_SIZE];
    // Offers the name without its extension, cut at the last dot, so "plan.v2.cfg" is offered as
    // "plan.v2".
    if (path_get_ext(path, ext)) path[std::string(path).rfind('.')] = '\0';
  }
  const int r = ask_config_path(kAskSave, 1, path);
  if (r != 3) return r;
  if (!config_file_save(path)) {
    msg_show(kBare, txt_load(kSaveFailed), 0);
    return 0;
  }
  say_with_path(kSaved, path, kSavedShown);
  keep_path(path);
  return 3;
}

int cmd_rconfig() {
  char path[APP_PATH_SIZE] = "";
  if (app_record) std::snprintf(path, sizeof path, "%s", app_record->config_path);
  const int r = ask_config_path(kAskLoad, 0, path);
  if (r != 3) return r;
  // Comes before the file is applied, so the history is gone even when the file is then refused.
  undo_clear_history();
  const int result = config_file_apply("", path);
  if (result != CONFIG_APPLIED) {
    // Any result other than CONFIG_APPLIED is itself the number of the message to show.
    msg_show(result, path, 0);
    return 0;
  }
  if (config_seams.views_history_clear) config_seams.views_history_clear();
  undo_apply_journal_switch();
  if (config_seams.views_layout) config_seams.views_layout();
  say_with_path(kLoaded, path, kLoadedShown);
  return 3;
}

void config_commands_set_handlers() {
  cmd_set_handler(kConfigWord, &cmd_config);
  cmd_set_handler(kRconfigWord, &cmd_rconfig);
}

/*
 * Settles whether the current scene may be replaced or closed, asking the user and saving when the
 * answer is yes. A yes passes through the save dialog, the replace question and then the save
 * routine held in the shared seams; the scene's path, window title and recent list are brought up
 * to date after that routine reports success. The save command works with the same state and
 * seams, and its install has to fill the save routine before a yes can succeed.
 */
#include "commands/save_update.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/app/seams.h"
#include "core/files/filetest.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "frame/window/frame_commands.h"
#include "geom/model/o_slots.h"
#include "geom/model/scene_state.h"
#include "macro/cmdloop.h"
#include "scene/file/scene_info.h"
#include "ui/dialogs/warnbox.h"
#include "ui/files/filedlg.h"
#include "ui/prompts/fileprompt.h"

SAVE_STATE save_state{};
SAVE_SEAMS save_seams{};

namespace {

constexpr std::int32_t kSaveCommand = 19, kSaveUpdateWord = 234, kCrdparWord = 44;
constexpr std::int32_t kAnswerYes = 17105, kAnswerNo = 17106, kAnswerCancel = 17001, kAnswerOverwrite = 17070;
constexpr int kQuestionTitle = 15680, kSaveChanges = 15546, kReplaceFile = 15501, kFileTitle = 15572;
constexpr int kUnnamed = 5059, kSceneFilterText = 5213;
constexpr int kCoordinatePage = 13;
constexpr const char* kSceneExt = ".j7";

// The target must have room for 260 bytes; a longer path is cut to 259 characters and a null
// source gives an empty string.
void copy_to(const char* from, char* to) { std::snprintf(to, 260, "%s", from ? from : ""); }

// Returns a pointer into path itself, just past the last slash of either kind. "D:\jobs\a.j7"
// gives "a.j7", and a path that ends in a slash gives "", which is how a bare folder is
// recognised.
const char* file_name_part(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

// Looks at the name alone, so the dot in a folder such as "v1.2/part" is not taken for an
// extension.
bool name_has_dot(const char* path) { return std::strchr(file_name_part(path), '.') != nullptr; }

// Asks with the warning box; the answer's index, or -1 when the box was not shown.
int ask(int text, const char* second, const std::int32_t* answers) {
  // Both texts are copied because the next txt_load may write over the buffer the previous one
  // returned.
  const std::string title = txt_load(kQuestionTitle);
  const std::string first = txt_load(text);
  std::int32_t index = 0;
  return warn_dialog_two_texts(title.c_str(), first.c_str(), second, answers, &index) ? index : -1;
}

// The save dialog with the scene-information button enabled while it is open.
int ask_path(char* path) {
  const std::string mask = std::string("*") + kSceneExt;
  char filter[160];
  std::snprintf(filter, sizeof filter, txt_load(kSceneFilterText), mask.c_str(), mask.c_str());
  const std::string title = txt_load(kFileTitle);
  file_dialog_info_enable(1);
  const int chosen = file_dialog_filtered(filter, 1, path, title.c_str(), 1);
  file_dialog_info_enable(0);
  return chosen;
}

}  // namespace

int scene_ask_save() {
  if (!scene_is_changed()) return 1;
  if (scene_state.scene_objects.count == 0 && scene_state.block_table.count == 0) return 1;
  // With no save command, or one that has the cmd_nosuchfeature handler, no question is asked: the
  // caller goes on and the changed mark stays set.
  const CMD_RECORD* save = cmd_find(kSaveCommand);
  if (!save || !save->handler || save->handler == &cmd_nosuchfeature) return 1;

  static const std::int32_t kSaveAnswers[] = {kAnswerYes, kAnswerNo, kAnswerCancel, IDLIST_END};
  const int answer = ask(kSaveChanges, nullptr, kSaveAnswers);
  // The answer is an index into kSaveAnswers: 0 yes, 1 no, 2 cancel. A box that could not be shown
  // gives -1 and counts as cancel, so the changes are kept.
  if (answer < 0 || answer == 2) return 0;
  if (answer == 1) {
    app_state.scene_changed = 0;
    title_mark_modified(0);
    return 1;
  }
  char path[260];
  copy_to(scene_file_state.scene_info_current ? scene_info_path(scene_file_state.scene_info_current) : "", path);
  // A scene never saved may hold its folder alone: the unnamed name goes in it.
  if (!*file_name_part(path) && std::strlen(path) + std::strlen(txt_load(kUnnamed)) < sizeof path)
    std::strcat(path, txt_load(kUnnamed));
  // Taken before the dialog runs, because the dialog writes its answer over path. The trailing
  // slash is kept.
  const std::string folder(path, static_cast<std::size_t>(file_name_part(path) - path));
  if (!ask_path(path)) return 0;
  // A name without a folder lies in the folder offered, as save's names do.
  if (file_name_part(path) == path && folder.size() + std::strlen(path) < sizeof path) {
    // Joined in a separate string since path is both the tail and the destination: "D:\jobs\" and
    // "b" give "D:\jobs\b".
    const std::string whole = folder + path;
    copy_to(whole.c_str(), path);
  }
  if (!name_has_dot(path) && std::strlen(path) + std::strlen(kSceneExt) < sizeof path)
    std::strcat(path, kSceneExt);
  // A result of 0 means the file is already there. The test follows the folder and extension steps
  // so that the question is about the very name that will be written.
  if (file_access_check(path, 0) == 0) {
    static const std::int32_t kReplaceAnswers[] = {kAnswerOverwrite, kAnswerCancel, IDLIST_END};
    if (ask(kReplaceFile, path, kReplaceAnswers) != 0) return 0;
  }
  // Without a routine nothing can be written: the changes stay.
  if (!save_seams.scene_save_routine || !save_seams.scene_save_routine(path, 0)) return 0;
  if (scene_file_state.scene_info_current) scene_info_set_path(scene_file_state.scene_info_current, path);
  // The scene takes the name it was saved under, as save all gives it.
  if (app_record) copy_to(path, app_record->scene_file);
  app_state.scene_changed = 0;
  scene_window_set_title(nullptr);
  title_mark_modified(0);
  if (app_seams.recent_files_push) app_seams.recent_files_push(path, 0);
  if (app_seams.recent_menu_rebuild) app_seams.recent_menu_rebuild(0);
  return 1;
}

int cmd_save_update() { return scene_ask_save() ? 3 : 0; }

int cmd_crdpar() {
  if (app_seams.options_dialog_run) app_seams.options_dialog_run(kCoordinatePage);
  return 3;
}

void save_update_install() {
  cmd_set_handler(kSaveUpdateWord, &cmd_save_update);
  cmd_set_handler(kCrdparWord, &cmd_crdpar);
}

#include "commands/save_command.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/save_update.h"
#include "core/app/app_record.h"
#include "core/app/seams.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/settings/switches.h"
#include "frame/commands/cmdreg.h"
#include "frame/window/frame_commands.h"
#include "geom/model/o_slots.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "render/views/ucs_frames.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_version.h"
#include "core/scenefile/views.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "ui/prompts/fileprompt.h"
#include "ui/select/sel_prompt.h"

namespace {

constexpr std::int32_t kSaveWord = 19;
constexpr int kVariantPrompt = 15579, kPickPrompt = 15573, kFilePrompt = 15572;
constexpr int kSceneFilter = 5213, kNotAvailable = 5367;
constexpr int kPlain = 13001, kSavedLine = 12571, kObjects = 12574, kElapsed = 4976;
constexpr const char* kSceneExtension = ".j7";
constexpr std::size_t kReportMax = 359;

void copy_path(const std::string& from, char* to) { std::snprintf(to, 260, "%s", from.c_str()); }

std::string folder_of(const char* path) {
  const char* cut = std::strrchr(path, '/');
  const char* back = std::strrchr(path, '\\');
  if (back && (!cut || back > cut)) cut = back;
  return cut ? std::string(path, static_cast<std::size_t>(cut - path + 1)) : std::string();
}

bool has_name_and_extension(const char* path) {
  const std::string name = path + folder_of(path).size();
  return !name.empty() && name.find('.') != std::string::npos;
}

void report(const char* path, std::int32_t count, long long elapsed_ms) {
  save_report(path, count);
  char timing[128];
  std::snprintf(timing, sizeof timing, txt_load(kElapsed), static_cast<int>(elapsed_ms / 1000),
                static_cast<int>(elapsed_ms % 1000));
  msg_show(kPlain, timing, 2);
}

// What the stored views' import passes over before the views of a scene body.
int import_body_start(BFS* stream, std::int32_t* code) {
  if (!scene_read_version(stream, code)) return 0;
  return *code < SCENE_CODE_TYPE_NAMES || scene_read_type_names(1, stream);
}

// The object pick of "save select": the selection prompt (through the pick
// filter when one is given), its highlights cleared afterwards.
int pick_for_save(const char* prompt, const void* pick_filter) {
  sel_reset_request();
  if (pick_filter) sel_set_pick_filter(reinterpret_cast<SelPickFilterFn>(const_cast<void*>(pick_filter)));
  const int r = sel_select_objects_simple(0, nullptr, prompt);
  sel_unhighlight_all();
  return r;
}

}  // namespace

std::string save_report_line(const char* path, std::int32_t count) {
  std::string line = txt_load(kSavedLine);
  line += std::string(" ") + path + " " + txt_load(kObjects) + " " + std::to_string(count);
  if (line.size() > kReportMax) line.resize(kReportMax);
  return line;
}

void save_report(const char* path, std::int32_t count) { msg_show(kPlain, save_report_line(path, count).c_str(), 2); }

int scene_save_reported(const char* path, int selection) {
  save_state.scene_last_backup[0] = '\0';
  inp_overwrite_pending[0] = '\0';
  if (file_access_check(path, 0) == 0) {
    std::snprintf(inp_overwrite_pending, sizeof inp_overwrite_pending, "%s", path);
    // No backup, no save: the old file stays as it is (the message names it).
    if (!prompt_backup_begin()) return 0;
    prompt_backup_name(path, save_state.scene_last_backup);
  }
  const void* to_ucs = nullptr;
  const void* from_ucs = nullptr;
  if (save_seams.save_ucs_matrices && !save_seams.save_ucs_matrices(&to_ucs, &from_ucs)) to_ucs = from_ucs = nullptr;
  std::int32_t count = 0;
  // The writer replaces the file only once the new one is whole.
  const int saved = slot_save_scene(path, selection, &count, scene_file_state.scene_info_current,
                                    const_cast<void*>(to_ucs), const_cast<void*>(from_ucs));
  prompt_backup_end(saved);
  if (!saved) {
    save_state.scene_last_backup[0] = '\0';
    return 0;
  }
  save_report(path, count);
  return 1;
}

namespace {

// The user frame's pair while the "saveucs" switch is on; 0 (world
// coordinates) while it is off.
int ucs_matrices_for_save(const void** to_ucs, const void** from_ucs) {
  if (!switch_on(SWITCH_SAVE_UCS)) return 0;
  static MAT4 to_frame, to_world;
  ucs_get_matrix_second(&to_frame);
  ucs_get_matrix_first(&to_world);
  *to_ucs = &to_frame;
  *from_ucs = &to_world;
  return 1;
}

}  // namespace

void save_export_slots_install() {
  slot_set_save_scene(&save_slot_scene);
  save_seams.save_ucs_matrices = &ucs_matrices_for_save;
  save_seams.scene_save_routine = &scene_save_reported;
  save_seams.save_pick_objects = &pick_for_save;
  views_import_seams.views_import_body_start = &import_body_start;
  cmd_set_handler(kSaveWord, &cmd_save);
}

int cmd_save() {
  static const std::int32_t kVariants[] = {SAVE_ALL, SAVE_SELECT, SAVE_AUTO, IDLIST_END};
  const int r = req_ask(kVariants, kVariants, txt_load(kVariantPrompt), REQ_F_KEYWORD);
  if (r != REQ_KEYWORD) return r;
  return save_scene_to_file(inp_answer.chosen_id, nullptr);
}

int save_scene_to_file(std::int32_t variant, const void* pick_filter) {
  SCENE_INFO* kept = scene_info_new();
  if (!kept) return 0;
  SCENE_INFO* current = scene_file_state.scene_info_current;
  if (current) scene_info_copy(kept, current);
  auto finish = [&](int r) {
    vfree_if_set(kept);
    return r;
  };
  const bool selection = variant == SAVE_SELECT;
  // The scene's own name, or for a scene never saved the folder its record keeps.
  char path[260];
  copy_path(app_record ? app_record->scene_file : "", path);
  if (!path[0] && current) copy_path(scene_info_path(current), path);
  if (selection) {
    if (save_state.save_last_selection_file[0])
      copy_path(save_state.save_last_selection_file, path);
    else
      copy_path(folder_of(path) + "*", path);
    if (!save_seams.save_pick_objects) {
      msg_show(kNotAvailable, nullptr, 0);
      return finish(0);
    }
    const int r = save_seams.save_pick_objects(txt_load(kPickPrompt), pick_filter);
    if (r != 3) return finish(r);
  }
  char filter[128];
  const std::string mask = std::string("*") + kSceneExtension;
  std::snprintf(filter, sizeof filter, txt_load(kSceneFilter), mask.c_str(), mask.c_str());
  const std::string prompt = txt_load(kFilePrompt);
  static const char* const kExtensions[] = {kSceneExtension, nullptr};
  int index = 1;
  const int force = variant != SAVE_AUTO || !has_name_and_extension(path);
  const int r = inp_resolve_file_path(path, prompt.c_str(), kExtensions, filter, &index, force);
  if (r != 3) return finish(r);

  const auto start = std::chrono::steady_clock::now();
  const void* to_ucs = nullptr;
  const void* from_ucs = nullptr;
  if (save_seams.save_ucs_matrices && !save_seams.save_ucs_matrices(&to_ucs, &from_ucs)) to_ucs = from_ucs = nullptr;
  // No backup, no save: the old file stays as it is (the message names it).
  if (!prompt_backup_begin()) return finish(0);
  std::int32_t count = 0;
  // The scene writer replaces the file only when the new one is whole, so a
  // failure leaves the old file where it was: nothing is deleted here.
  const int saved = slot_save_scene(path, selection ? 1 : 0, &count, current, const_cast<void*>(to_ucs),
                                    const_cast<void*>(from_ucs));
  prompt_backup_end(saved);
  if (!saved) return finish(0);
  const long long elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  if (selection) {
    copy_path(path, save_state.save_last_selection_file);
    // Saving a selection changes neither the scene's name nor its state.
    if (current) scene_info_copy(current, kept);
  } else {
    if (app_record) copy_path(path, app_record->scene_file);
    if (current) scene_info_set_path(current, path);
    app_state.scene_changed = 0;
    scene_window_set_title(nullptr);
    title_mark_modified(0);
  }
  if (app_seams.recent_files_push) app_seams.recent_files_push(path, 0);
  report(path, count, elapsed);
  return finish(3);
}

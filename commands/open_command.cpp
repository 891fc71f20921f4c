#include "commands/open_command.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/ftype.h"
#include "core/text/helpers.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/seams.h"
#include "frame/window/frame_commands.h"
#include "macro/cmdloop.h"
#include "render/draw/draw.h"
#include "render/views/camera_store.h"
#include "render/views/ucs_named.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_open.h"
#include "scene/model/scene_model.h"
#include "scene/params/param_blocks.h"
#include "scene/undo/undo.h"
#include "ui/prompts/fileprompt.h"

namespace {

constexpr std::int32_t kOpenWord = 20;
constexpr int kOpenPrompt = 15566, kOpenFilter = 5213, kNotScene = 12576;
constexpr int kSceneKind = 1, kArchiveKind = 45;
constexpr int kPathSize = 260;
constexpr int kSceneBlocks = 2 | 4;  // the head's and the tail's

// The extension of a name (from its last '.' after the last folder), or "".
const char* extension_of(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  const char* dot = std::strrchr(name, '.');
  return dot ? dot : "";
}

}  // namespace

void open_command_install() {
  cmd_set_handler(kOpenWord, &cmd_open);
  scene_open_seams.title_mark = &title_mark_modified;
}

int cmd_open() {
  char path[kPathSize];
  text_copy_limited(path,
                    scene_file_state.scene_info_current ? scene_info_path(scene_file_state.scene_info_current) : "",
                    kPathSize, 0);
  const char* ext = ftype_ext(kSceneKind);
  char mask[16];
  std::snprintf(mask, sizeof mask, "*%s", ext);
  char filter[128];
  std::snprintf(filter, sizeof filter, txt_load(kOpenFilter), mask, mask);
  const std::string prompt = txt_load(kOpenPrompt);
  const int r = inp_file_name_prompt_va(path, prompt.c_str(), 0, 0, filter, ext, static_cast<const char*>(nullptr));
  if (r != 3) return r;
  if (text_cmp_nocase(extension_of(path), ftype_ext(kArchiveKind)) == 0) {
    msg_show(kNotScene, path, 0);
    return 0;
  }
  return scene_open_file(path);
}

int scene_open_file(const char* path, int step) {
  // The scene gives way only to a file that could be read: until then it is
  // kept aside whole, and a failure puts it back with its name and its mark.
  SCENE_KEPT kept;
  if (!scene_model_set_aside(&kept)) return 0;
  // So are the settings the file brings: its named frames and ambient light.
  UCS_NAMED_KEPT frames;
  ucs_named_set_aside(&frames);
  float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  if (scene_file_seams.ambient) scene_file_seams.ambient(ambient);
  // And the cameras, which a new scene clears, and the parameter blocks of
  // the scene's head and tail, which the read applies as it meets them.
  const CAMERA_STORE cameras = camera_store;
  const std::vector<std::uint8_t> blocks = param_blocks_keep(kSceneBlocks);
  const auto take_back = [&] {
    scene_model_take_back(&kept);
    ucs_named_take_back(&frames);
    param_blocks_put_back(blocks, kSceneBlocks);
    camera_store = cameras;
    if (scene_file_seams.ambient_set) scene_file_seams.ambient_set(ambient);
  };
  if (!frame_seams.scene.scene_new || !frame_seams.scene.scene_new()) {
    take_back();
    return 0;
  }
  undo_begin_step(step);
  int r = maclib_load_info(path, 1, nullptr, 1, nullptr);
  if (r == 3 && scene_file_state.scene_load_failed) r = 0;
  if (r == 3)
    if (auto hook = hook_get<int (*)()>(HOOK_AFTER_SCENE_LOAD); hook && !hook()) r = 0;
  if (r == 3) {
    const int changed = scene_is_changed();
    undo_commit_step();
    // The commit marks the scene changed; what the load left decides, before
    // the Scene window's title shows the mark.
    title_mark_modified(changed);
    scene_model_drop_kept(&kept);
    // The scene's own name from now on, which save auto writes back to.
    if (app_record) std::snprintf(app_record->scene_file, sizeof app_record->scene_file, "%s", path);
    scene_window_set_title(path);
    if (app_seams.recent_files_push) app_seams.recent_files_push(path, 0);
  } else {
    undo_cancel_step();
    take_back();
    title_mark_modified(scene_is_changed());
  }
  undo_apply_journal_switch();
  return r;
}

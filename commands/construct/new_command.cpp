/*
 * Empties the scene in one fixed sequence and wires that to its command word. A hook can refuse
 * before anything is touched; after that, the built-in resets run, then the table of resets filled
 * in by other layers, then the title, autosave and views. A failure is carried in one flag to the
 * end, so it never cuts the sequence short.
 */
#include "commands/construct/new_command.h"

#include <cstdint>

#include "commands/construct/delete_command.h"
#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "frame/autosave/autosave.h"
#include "frame/commands/cmdreg.h"
#include "frame/seams.h"
#include "frame/window/frame_commands.h"
#include "geom/model/scene_state.h"
#include "macro/cmdloop.h"
#include "render/draw/draw.h"
#include "render/views/camera_store.h"
#include "render/views/ucs_named.h"
#include "scene/model/scene_model.h"
#include "scene/named/named_tables.h"
#include "ui/prompts/point_prompt.h"

// Rows stand in the order of the header's SCENE_NEW_ indices, so both must be reordered together.
SCENE_NEW_RESET scene_new_resets[SCENE_NEW_RESET_COUNT] = {
    {"parametric-object edit state", nullptr},
    {"global parametric-object macro", nullptr},
    {"set-parameter cache", nullptr},
};

namespace {

constexpr std::int32_t kNwCommand = 39;
constexpr int kNwMsgHookRefused = 34403, kNwMsgResetFailed = 34404;

// An empty slot counts as agreement; only a hook that returns 0 refuses.
bool nw_hook_agrees(HookSlot slot) {
  const auto hook = hook_get<int (*)()>(slot);
  return !hook || hook() != 0;
}

}  // namespace

int scene_new() {
  if (!nw_hook_agrees(HOOK_BEFORE_NEW_SCENE)) {
    msg_show(kNwMsgHookRefused, nullptr, 0);
    return 0;
  }
  const D_POINT origin = {0, 0, 0};
  inp_set_last_point(&origin);
  // The named frames and the cameras belong to the scene that goes.
  ucs_release_all();
  camera_store_clear();
  int ok = scene_model_new();
  scene_extents_reset(1);
  if (named_tables.ready) named_tables_reset();
  for (const SCENE_NEW_RESET& r : scene_new_resets)
    if (r.reset && !r.reset()) ok = 0;
  // A failed reset still leaves a clean, untitled scene behind.
  if (app_record) app_record->scene_file[0] = '\0';
  scene_window_set_title(nullptr);
  title_mark_modified(0);
  autosave_restart();
  view_mark_all_views();
  // The scene is already emptied here, so a refusal changes only the message and the result.
  if (!nw_hook_agrees(HOOK_AFTER_NEW_SCENE)) {
    msg_show(kNwMsgHookRefused, nullptr, 0);
    return 0;
  }
  if (!ok) msg_show(kNwMsgResetFailed, nullptr, 0);
  return ok;
}

int cmd_new() { return scene_new() ? 3 : 0; }

void new_command_set_handlers() { cmd_set_handler(kNwCommand, &cmd_new); }

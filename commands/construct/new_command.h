// The command new and the routine that empties the scene: every subsystem's
// reset in one fixed order between the furniture module's two hooks.
#pragma once

// A reset of a part that keeps per-scene state; empty entries are skipped.
struct SCENE_NEW_RESET {
  const char* part;  // what it resets, for the reader
  int (*reset)();    // 0 reports a failure; the remaining resets still run
};
// The resets of parts built elsewhere (the furniture module's edit state,
// its global parametric-object macro, the set-parameter cache), filled by
// the layers that own them.
constexpr int SCENE_NEW_RESET_COUNT = 3;
enum : int { SCENE_NEW_EDIT_STATE = 0, SCENE_NEW_GLOBAL_MACRO = 1, SCENE_NEW_PARAM_CACHE = 2 };
extern SCENE_NEW_RESET scene_new_resets[SCENE_NEW_RESET_COUNT];

// Empties the scene. 1; 0 when a hook refused (nothing changed, reported) or
// a reset failed (the scene is empty all the same, the failure reported).
int scene_new();
int cmd_new();

void new_command_set_handlers();

// The core hook table: 55 function slots through which the furniture module takes
// part in the core's work. All slots are empty at process start; the core calls a
// slot only when it is set, and otherwise does its own default.
#pragma once

#include <cstdint>

struct BFS;
struct ENT_HEADER;

enum HookSlot : int {
  HOOK_INIT = 0,               // int (): end of the initialisation sequence; 0 stops start-up
  HOOK_SHUTDOWN = 1,           // void ()
  HOOK_PRODUCT_INFO = 2,       // int (int kind, char* buffer): nonzero = answered
  HOOK_ABOUT = 3,              // void ()
  HOOK_INTERFACE_INIT = 4,     // int (): 0 is fatal error 402
  HOOK_TABLES_REGISTER = 5,    // void ()
  HOOK_MENUS_BEFORE_FILE = 6,  // void ()
  HOOK_MENUS_AFTER_FILE = 7,   // void ()
  HOOK_ADD_TYPES = 8,          // void (): the module's object types, in the method-table build
  HOOK_ADD_OPERATIONS = 9,     // void (): the module's operations (rows)
  HOOK_OBJECT_KINDS_REGISTER = 10,  // void (): the module's object kinds (obj_kind_add)
  HOOK_SET_CELLS = 11,         // void (): the module's cells of the built table
  HOOK_PARAM_BLOCKS_REGISTER = 12,  // void (): the module's parameter blocks (attr_def_add)
  HOOK_REGISTER_UI = 13,       // void (): the module's registrations
  HOOK_AUTOSAVE = 17,          // int (void* block): the auto-save settings block; nonzero takes the operation over
  HOOK_REGISTERED_SETTINGS = 18,  // int (int request, const OPT_REG_ITEM** table): request 0 gives the
                                  // module's registered settings (core/settings/opt.h); nonzero = given
  HOOK_MENU_LOADED = 19,       // void (void* menu, const char* resource name): a menu just loaded
  HOOK_COLOUR_TABLE = 20,      // int (int kind, const COLOUR_SETTING** table): kind 0 a further colour table
  HOOK_UNDO_REPLAY = 22,       // int (void* undo record, int direction): 0 vetoes the replay
  HOOK_UNDO_RELEASE = 23,      // void (void* undo record, int mode): a record was released
  HOOK_FRAME_CREATE = 26,      // int (): 0 vetoes the frame window
  HOOK_WORK_START = 27,        // int (): 0 vetoes the start of work
  HOOK_WORK_END = 28,          // void ()
  HOOK_SCENE_OPENED = 33,      // int (): after a scene file was opened or restored; 0 fails the opening
  HOOK_SCENE_OBJECT_BLOB = 35,  // void (ENT_HEADER* object, std::uint8_t** blob): may convert or replace
                                // the blob of an object just read from a scene file
  HOOK_SCENE_WRITE_HEAD_BLOCKS = 37,  // int (BFS* stream): appends head blocks of a scene body; 0 fails the save
  HOOK_SCENE_WRITE_TAIL_BLOCKS = 38,  // int (BFS* stream): appends tail blocks of a scene body; 0 fails the save
  HOOK_SCENE_READ_HEAD_BLOCK = 39,  // int (BFS* stream, std::uint32_t length, std::int16_t tag): reads one head block of a scene body; 0 fails the load
  HOOK_SCENE_READ_TAIL_BLOCK = 40,  // the same for a tail block
  HOOK_INTERFACE_BUILT = 46,   // void ()
  HOOK_SCENE_TITLE = 47,       // void (char* title, int size): may change the Scene window's title
  HOOK_FATAL_ERROR = 53,       // void (const char* stamp)
  HOOK_COUNT = 55,
};

using HookFn = void (*)();
extern HookFn app_hooks[HOOK_COUNT];

// The slot's routine in its own signature, or null when the slot is empty.
template <typename F>
inline F hook_get(HookSlot slot) {
  return reinterpret_cast<F>(app_hooks[slot]);
}
template <typename F>
inline void hook_set(HookSlot slot, F fn) {
  app_hooks[slot] = reinterpret_cast<HookFn>(fn);
}

using HookInitFn = int (*)();
using HookVoidFn = void (*)();
using HookAutosaveFn = int (*)(void* block);
using HookProductInfoFn = int (*)(int kind, char* buffer);
using HookFatalErrorFn = void (*)(const char* stamp);
using HookMenuLoadedFn = void (*)(void* menu, const char* resource_name);
using HookSceneTitleFn = void (*)(char* title, int size);
using HookUndoReplayFn = int (*)(void* record, int direction);
using HookUndoReleaseFn = void (*)(void* record, int mode);
using HookSceneBlocksFn = int (*)(BFS* stream);
using HookSceneObjectBlobFn = void (*)(ENT_HEADER* object, std::uint8_t** blob);
using HookSceneReadBlockFn = int (*)(BFS* stream, std::uint32_t length, std::int16_t tag);

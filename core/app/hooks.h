// The core hook table: 60 function slots through which the furniture module takes
// part in the core's work. All slots are empty at process start; the core calls a
// slot only when it is set, and otherwise does its own default.
#pragma once

#include <cstdint>

struct BFS;
struct ENT_HEADER;

enum HookSlot : int {
  HOOK_INIT_MODULE = 0,         // int (): end of the initialisation sequence; 0 stops start-up
  HOOK_EXIT_MODULE = 1,         // void (): the final clean-up
  HOOK_PRODUCT_INFO = 2,        // int (int kind, char* buffer): nonzero = answered
  HOOK_ABOUT_BOX = 3,           // void (): the About command; empty: the core's dialog
  HOOK_CHECK_START = 4,         // int (): 0 is fatal error 402
  HOOK_REGISTER_TABLES = 5,     // void (): the module's command, keyword and built-in tables
  HOOK_ADD_MENU_COMMANDS = 6,   // void (): before the menu file is read
  HOOK_ADD_PANELS = 7,          // void (): right after the menu file is read
  HOOK_ADD_OBJECT_TYPES = 8,    // void (): the module's object types, in the method-table build
  HOOK_AFTER_OBJECT_TYPES = 9,  // void (): the same build, after the type list is closed
  HOOK_ADD_KIND_NAMES = 10,     // void (): the module's object kinds (obj_kind_add)
  HOOK_ADD_TYPE_OPERATIONS = 11,  // void (): the module's cells of the built table
  HOOK_ADD_STORED_VALUES = 12,  // void (): the module's parameter blocks (attr_def_add)
  HOOK_ADD_ATTRIBUTES = 13,     // void (): the module's attribute definitions and registrations
  HOOK_AFTER_SNAP_SETTINGS = 14,  // void (): after "Osnaps.Flags" is read
  HOOK_VIEW_LIST_BUTTON1 = 15,  // HookViewImagesFn: the module's slot for the view image list's print (as 58)
  HOOK_VIEW_LIST_BUTTON2 = 16,  // HookViewImagesFn: the same for its export (as 59)
  HOOK_AUTOSAVE = 17,           // int (void* block): the auto-save settings block; nonzero takes the operation over
  HOOK_MORE_SETTINGS = 18,      // int (int request, const OPT_REG_ITEM** table): request 0 gives the
                                // module's registered settings (core/settings/opt.h); nonzero = given
  HOOK_MENU_LOADED = 19,        // void (void* menu, const char* resource name): a menu just loaded
  HOOK_MORE_COLOUR_SETTINGS = 20,  // int (int kind, const COLOUR_SETTING** table): kind 0 a further colour
                                   // table; 1 the options page's rows, 2 their count
  HOOK_RESOLVE_PICK = 21,       // ENT_HEADER* (ENT_HEADER* picked): the object that stands for it
  HOOK_UNDO_COMMIT = 22,        // int (void* undo record, int direction): 0 vetoes
  HOOK_UNDO_RELEASE = 23,       // void (void* undo record, int mode): a record was released
  HOOK_VIEW_INVALIDATED = 24,   // void (int view, int flag): view 0..3, 4 all
  HOOK_VIEW_EXTENTS = 25,       // void (int view, D_POINT* minimum, D_POINT* maximum)
  HOOK_BEFORE_FRAME = 26,       // int (): 0 vetoes the frame window
  HOOK_BEFORE_WORK = 27,        // int (): 0 vetoes the start of work
  HOOK_AFTER_FRAME_CLOSED = 28,  // void ()
  HOOK_BEFORE_NEW_SCENE = 29,   // int (): before a new scene is cleared; 0 is reported and aborts it
  HOOK_AFTER_NEW_SCENE = 30,    // int (): at the end of a new scene; 0 is reported and aborts it
  HOOK_BEFORE_COMMAND = 31,     // int (int command): nonzero handled, the value the result
  HOOK_AFTER_COMMAND = 32,      // void (int command): after a command ended with 3
  HOOK_AFTER_SCENE_LOAD = 33,   // int (): after a scene file was opened or restored; 0 fails the opening
  HOOK_AFTER_SCENE_APPEND = 34,  // int (ENT_HEADER* last before): after a merge; 0 fails it
  HOOK_OBJECT_BLOCK_READ = 35,  // void (ENT_HEADER* object, std::uint8_t** blob): may convert or replace
                                // the blob of an object just read from a scene file
  HOOK_TOOL_ACTION = 36,        // int (int tool, void* action, const D_POINT* point, int direction): nonzero handled
  HOOK_WRITE_SCENE_VALUES = 37,   // int (BFS* stream): appends head blocks of a scene body; 0 fails the save
  HOOK_WRITE_CONFIG_VALUES = 38,  // int (BFS* stream): appends tail blocks of a scene body; 0 fails the save
  HOOK_READ_SCENE_VALUES = 39,  // int (BFS* stream, std::uint32_t length, std::int16_t tag): reads one head
                                // block of a scene body; 0 fails the load
  HOOK_READ_CONFIG_VALUES = 40,  // the same for a tail block
  HOOK_FILTER_OBJECT = 41,      // ENT_HEADER* (int code, ENT_HEADER* object): null excludes it
  HOOK_SLOT_42 = 42,            // never called
  HOOK_MATERIAL_INFO = 43,      // int (const char* a, const char* b, int* kind): nonzero answered
  HOOK_MATERIAL_FILES_LOAD = 44,   // int (void* manager): nonzero handled
  HOOK_MATERIAL_FILES_STORE = 45,  // int (int count, void* list): nonzero handled
  HOOK_INTERFACE_READY = 46,    // void (): after slot 5 and the core's late tables
  HOOK_WINDOW_TITLE = 47,       // void (char* title, int size): may change the Scene window's title
  HOOK_OBJECT_LABEL = 48,       // int (ENT_HEADER* object, int kind, char* label): 1..3 answered, 4 the core's
  HOOK_PARAM_OBJECT_QUERY = 49,  // int (const char* name): 2 not handled
  HOOK_OBJECT_INSERTED = 50,    // ENT_HEADER* (ENT_HEADER* object, int flag): null destroys it
  HOOK_TREE_FILL = 51,          // void (void* tree): the objects tree without a list
  HOOK_TREE_FILL_LIST = 52,     // void (void* tree, int flag, void* list)
  HOOK_FATAL_ERROR = 53,        // void (const char* stamp)
  HOOK_PARAM_OBJECT_BUILT = 54,  // void (ENT_HEADER* object, void* parameters)
  // The object snap's questions to the module (input/snap/osnap.h gives their types).
  HOOK_OSNAP_POINT = 55,   // OsnapHookPointFn: a mode's point on a picked object; nonzero answered
  HOOK_OSNAP_CENTRE = 56,  // OsnapHookCentreFn: the centre snap's point; nonzero is the result
  HOOK_OSNAP_COPY = 57,    // OsnapHookCopyFn: a module object copied for a world-coordinate temporary
  // The view image list dialog's two buttons: print the images, export them.
  HOOK_VIEW_IMAGES_PRINT = 58,   // HookViewImagesFn
  HOOK_VIEW_IMAGES_EXPORT = 59,  // HookViewImagesFn
  HOOK_COUNT = 60,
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
// (the dialog's window, "TVI", the CViewImageList, the shown image's index).
using HookViewImagesFn = int (*)(void* window, const char* kind, void* list, int index);
using HookMenuLoadedFn = void (*)(void* menu, const char* resource_name);
using HookSceneTitleFn = void (*)(char* title, int size);
using HookUndoReplayFn = int (*)(void* record, int direction);
using HookUndoReleaseFn = void (*)(void* record, int mode);
using HookSceneBlocksFn = int (*)(BFS* stream);
using HookSceneObjectBlobFn = void (*)(ENT_HEADER* object, std::uint8_t** blob);
using HookSceneReadBlockFn = int (*)(BFS* stream, std::uint32_t length, std::int16_t tag);
using HookObjectLabelFn = int (*)(ENT_HEADER* object, int kind, char* label);
using HookAfterAppendFn = int (*)(ENT_HEADER* last_before);

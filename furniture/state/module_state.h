// The furniture module's process-wide state and its part in the program's
// life: start and end, settings handed to the core, stored values, new,
// loaded and merged scenes, a second running instance.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;
struct OPT_REG_ITEM;
struct COLOUR_SETTING;

struct ModuleState {
  double tolerance;            // points nearer than this are the same (stored value 6002)
  std::int32_t link;           // 1 once the catalogue link is open
  std::int32_t link_word;
  std::int32_t served[21];     // 1: the event-hook plug-in serves that catalogue slot
  std::int32_t reserved;
};
static_assert(sizeof(ModuleState) == 104);

// The answer record of the catalogue calls: its text is the module's.
struct FURN_ANSWER {
  char* text;
  std::int32_t words[9];
};

extern ModuleState* furn_state;
extern FURN_ANSWER furn_answer;
extern std::int32_t furn_unique_counter;  // the last UnicID issued (stored value 6003)
extern D_POINT furn_room_extents_default[2];  // minimum, maximum
extern D_POINT furn_room_extents[2];
extern std::int32_t furn_catalogue_db;  // nonzero: the catalogue database back end
extern std::int32_t furn_room_type;     // the Room object type, 0 none

// The named settings (12) and the colour settings, at their defaults.
struct FURN_SETTINGS {
  std::int32_t draft_to_symbols, create_picture, picture_mode, order_post_processing, old_catalogue,
      more_colours_db, mark_updated, edging_colour, add_by_set, add_post_processing, long_cutting, caption_style;
};
extern FURN_SETTINGS furn_settings;
extern std::uint8_t furn_clr_hang_up, furn_clr_hang_up_all, furn_clr_blink_cut;
extern std::int32_t furn_in_corner, furn_marker, furn_rgb1, furn_distance_scheme;

// A row of the colour options page.
struct FURN_COLOUR_ROW {
  void* variable;
  std::int32_t text;
  std::int32_t item;
  std::uint8_t kind;
  const char* key;
};

// Hook slots.
int ModuleStateInit();                                       // 0
void ModuleShutdown();                                       // 1
void AddModuleStoredValues();                                // 12
int ModuleSettingsList(int request, const OPT_REG_ITEM** out);  // 18
int ModuleColourSettings(int request, const COLOUR_SETTING** out);  // 20: 0 settings, 1 rows, 2 the count
int CheckRunningInstance();                                  // 26
int StartModuleWork();                                       // 27
void EndModuleWork();                                        // 28
int BeforeNewScene();                                        // 29
int AfterNewScene();                                         // 30
int AfterSceneLoad();                                        // 33
int AfterSceneAppend(ENT_HEADER* last_before);               // 34

// Rebuilds the loaded panels after start (all when null), then appends every
// object from start on to the secondary list.
void RebuildLoadedPanels(ENT_HEADER* start);

// The catalogue binding and the end of its session; empty: work starts.
extern int (*furn_bind_catalogue)();
extern void (*furn_end_catalogue)();
// Whether another instance of the program runs (the frame host's answer);
// empty: a lock file in $XDG_RUNTIME_DIR/Vorn/ decides.
extern int (*furn_other_instance)();
int furn_instance_lock_taken();
// Gives up the lock this process took (the module's end does).
void furn_instance_lock_release();

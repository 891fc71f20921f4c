// The furniture module's part in the program's life: start and end, stored
// values, a second running instance, the start and end of work, new, loaded
// and merged scenes.
#pragma once

struct ENT_HEADER;

// Hook slots.
int ModuleStateInit();                                       // 0
void ModuleShutdown();                                       // 1
void AddModuleStoredValues();                                // 12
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

struct MODULE_LIFE_SEAMS {
  // The catalogue binding and the end of its session; empty: work starts.
  int (*furn_bind_catalogue)() = nullptr;
  void (*furn_end_catalogue)() = nullptr;
  // The parametric-object engine's start once the catalogue is bound (its
  // failure is reported and work starts without it) and its release.
  int (*furn_start_engine)() = nullptr;
  void (*furn_end_engine)() = nullptr;
  // Whether another instance of the program runs (the frame host's answer);
  // empty: a lock file in $XDG_RUNTIME_DIR/Vorn/ decides.
  int (*furn_other_instance)() = nullptr;
  // Frees the module's decoded scrambled names; filled when they are
  // registered.
  void (*furn_free_scrambled)() = nullptr;
  // The module's command handlers given to the core, once the command index
  // and the menus exist (the first start of work).
  void (*furn_set_handlers)() = nullptr;
  // The work started: the module's settings are read by now.
  void (*furn_work_started)() = nullptr;
  // The element and prototype services' state given back at the module's end.
  void (*furn_elements_release)() = nullptr;
  // The plinth frame built and not yet supplied, given back at the module's end.
  void (*furn_plinth_release)() = nullptr;
};
extern MODULE_LIFE_SEAMS module_life_seams;
int furn_instance_lock_taken();
// Gives up the lock this process took (the module's end does).
void furn_instance_lock_release();

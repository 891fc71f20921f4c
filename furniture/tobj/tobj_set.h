// The current set of the parametric-object engine: choosing it, reading its
// parameters (with the values the user last edited for it), writing edited
// values back, giving consts the set's values, and moving it aside while an
// object built under another set is recomputed. The pictures folder follows
// the set; the scene window's title shows its name.
#pragma once

#include <cstdint>
#include <string>

#include "furniture/tobj/tobj_state.h"

struct TOBJ_SET_SEAMS {
  // The set command's clearing of the current set; empty: the engine clears
  // it itself (nothing is written back).
  void (*clear_current_set)() = nullptr;
  // Ends the module's edit state before a set is loaded; empty: nothing.
  void (*end_edit_state)() = nullptr;
};
extern TOBJ_SET_SEAMS tobj_set_seams;

// Array positions (from 0) of the set command's cached edited values (kind 7,
// keyed by set code).
enum : int {
  TOBJ_SV_NAMES = 0,   // owned texts
  TOBJ_SV_VALUES = 2,  // owned cells by type
  TOBJ_SV_TYPES = 4,   // plain 32-bit integers
};

// The module's folders: the base (the program folder), the default pictures
// folder under it, and the current one, which the set chooses.
std::string tobj_base_folder();
std::string tobj_default_pictures_folder();
const std::string& tobj_pictures_folder();
// The pictures folder a set's DrawFolder names: empty the default folder; a
// leading '/' (also "//") or a drive letter ("c:...") as it stands; anything
// else behind the base folder.
std::string tobj_set_folder_for(const std::string& draw_folder);
// Makes the folder the current one (cut to the engine's field size; empty:
// the default).
void tobj_set_pictures_folder(const std::string& folder);

// No set: the table freed, code 0, texts empty, the default pictures folder.
void ClearCurrentSet();
// Ends the edit state: ClearCurrentSet's own clearing (never the set
// command's, which writes values back). Nothing to do without a set.
void tobj_edit_params_free();
// The window title's text for the set ("" without one): hook slot 47 appends it.
std::string tobj_set_title_text();
void tobj_refresh_title();
// The window title hook (slot 47): appends the set's name to the title.
void tobj_set_title_hook(char* title, int size);

// A visible set by name (case-insensitive), else by code, else the first by
// order made current: 1; 0 after 5953 (unknown) or 5861.
int QuerySets(const char* name, int code);
// The current set's parameters read into the engine: 1; 0 without a set or
// when reading failed (the set is then cleared).
int Execute_QPGetSetParams();
// The current set's values written into its rows: 1, also with no rows; 0
// without a set or when the statement, a field or a move fails.
int SaveSetParamValues();
// Consts named like a set parameter take its value (current and initial).
void TObjApplySetToConsts();

// A set moved aside: the same fields as the engine's current set.
struct TObjSetContext {
  std::int32_t code;
  char name[TOBJ_TEXT];
  char draw[TOBJ_TEXT];
  TObjSetParams params;
};
// Moves the current set into the record and leaves no set current.
void TObjSaveSetContext(TObjSetContext* saved);
// Clears the current set, moves the saved one back and empties the record.
void TObjRestoreSetContext(TObjSetContext* saved);

// The start of work: the engine, then the set the module options name
// ("M.Catalog.Set") made current. The engine's result.
int tobj_start_with_set();
// Puts the start above and the title hook in place (before the hook table is
// filled), and makes the end of the edit state a reset of a new scene.
void tobj_set_install();

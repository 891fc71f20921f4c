// The set parameters request: a set of the catalogue chosen, its parameters
// changed one by one on the command line or all at once in the set's dialog,
// optionally written back into the catalogue, then kept in the engine's query
// cache (kind 7, keyed by set code) and given to the object being edited.
#pragma once

#include <cstdint>

// Whether edited values are written back into the catalogue (process-wide,
// off at start); keywords 17429 and 17430 and the set chooser set it.
extern int set_params_save;

struct SET_PARAMS_SEAMS {
  // The set chooser dialog: makes the chosen set current and may change the
  // save switch; 1 chosen, 0 cancelled. Empty: as cancelled.
  int (*choose_set)(int* save_switch) = nullptr;
};
extern SET_PARAMS_SEAMS set_params_seams;

// automatic = 1 answers every prompt itself: the set prompt with `code` (0:
// an empty answer, which opens the chooser), the parameter prompt with an
// empty answer (which opens the set's dialog). 3 finished; 0 given up before
// a set was in hand, a parameter that cannot be edited, or a dialog cancelled
// when the command must stop; else the result that ended the parameter prompt.
int set_params_ask(int automatic, int code);

// The current set's values given to the parameters of the same name of the
// object being edited, where the parameter's type takes them.
void set_params_apply();

// The set's values entry of the query cache made anew from the current set
// (the old one of the code removed first); nothing without a set or rows.
void set_params_store_entry();

// The parameter prompt's option list: 17002, 17429, 17430. Below the full
// access level the two save keywords are shown disabled and the save switch
// is turned off.
void set_params_options(std::int32_t out[4]);

// No set: the engine's edit state ended and the scene window's title reset.
// Nothing is written back.
void set_params_clear_current();

// Puts set_params_clear_current in the set's clearing seam.
void set_params_install();

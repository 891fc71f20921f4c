// The catalogue's global consts (TConsts): read once, evaluated into macro
// variables, and defined again for every later computation.
#pragma once

#include <cstdint>

struct TObjConsts {
  std::int32_t count;
  char** names;  // in name order, the order the engine's start resolved
  char** prompts;
  std::int32_t* types;
  void** values;   // current: texts for types 4..6, doubles otherwise
  void** initial;  // as the catalogue gave them
};

// Null until the first load.
extern TObjConsts* tobj_consts;

// Loads the consts on first use; later, defines them as macro variables again.
// Editor mode reloads in a scope of its own and, when a const does not
// evaluate to its kind, gives its ConstID in *const_id (when asked) and 0.
// 1, or 0 without a catalogue connection or after a failed read.
int TObjLoadConsts(int editor_mode, std::int32_t* const_id, const char* label);
// Frees the table; the next use reads it again.
void ConstantsTableFree();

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

// Defines a macro variable per row that has a value cell (text for types 4..6,
// number otherwise). 0 after 5806 for a refused type, or after 5807 with the
// row and its context when a definition fails: the context given, else the
// value's source (by the row's flags, when given) with the caller's text.
int TObjCheckParamValues(int count, char* const* names, void* const* values, const std::int32_t* types,
                         const char* context, const std::int32_t* flags, const char* caller);

// Replaces the current value of the const of that name (a copy of the cell,
// read by the const's own type class); 0 when there is none or the classes differ.
int tobj_const_set(const char* name, int type, const void* cell);

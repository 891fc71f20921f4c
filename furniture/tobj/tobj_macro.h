// What product macros reach of the engine: four built-ins over the product
// being computed and the descriptions of objects, the runs of macro files for
// the engine, the checked-type register of typed integer input, and small
// routines for object walks.
#pragma once

#include <cstdint>

struct ENT_HEADER;
struct OMOD_WALK;

struct TOBJ_MACRO_SEAMS {
  // Given a macro file name; any answer but 2 is the run's result. Empty: the
  // engine runs the file itself.
  int (*macro_file)(const char* name) = nullptr;
};
extern TOBJ_MACRO_SEAMS tobj_macro_seams;

// gettobjprm (445), gettobjbyid (446), gettobjpval (447), getsubsts (448).
int tobj_macro_builtin(int code, int count, void* arguments);

// Points gettobjprm at a table (not owned); a null table: none.
void TObjSetMacroTable(int count, char** names, void** values, std::int32_t* types);

// Starts the macro file with the arguments (macro expressions); 1 when it
// started; 0 while a request waits (13145), or when an argument does not
// evaluate or cannot be passed.
int RunMacroFileWithArgs(const char* path, int count, const char* const* arguments);
// Runs a macro file with the arguments to its end, the statement that asked
// going on afterwards: the run's result (3 done), 0 when it did not start.
int RunMacroForObjects(const char* path, int count, const char* const* arguments);
// Runs the module's macro file (folder + name) to its end: the run's result
// (3 done), 0 when it did not start.
int TObjRunModuleMacro(const char* name, const char* folder, int count, const char* const* arguments);

// The type a typed integer answer is checked against.
void TObjSetTypeCheckValue(int type);
// Accepts a value of the type's list; else 5944 and 0.
int TObjCheckTypedValue(double value);

// Walk visitors: the first object of type 14 (panel) / 12 (part) goes into
// the slot walk->user[0] points at (the walk copies its record down the
// tree), and the walk stops (2).
int TObjFindPanelCallback(ENT_HEADER* object, OMOD_WALK* walk);
int TObjFindPartCallback(ENT_HEADER* object, OMOD_WALK* walk);
// Two records whose text follows a leading 32-bit integer: 1 when the texts
// are equal without regard to case.
int TObjNameEqualCallback(const void* a, const void* b);
// Stores the value and marks the index.
void TObjSetCellMarked(double* cell, double value, std::int32_t* marks, int index);

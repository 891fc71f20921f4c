// Routines around the parametric-object engine that the module, the panel
// and element code and the scene's reset call: an object's parametric-object
// id, freeing the query cache, resetting everything the engine loaded, and
// the one run of "global_tobj.mac".
#pragma once

#include <cstdint>
#include <string>

struct ENT_HEADER;

// The id in the object's description attribute (text 5810): its text after
// an optional leading byte 1 and, when it starts with ";", the part up to the
// next ";"; 0 without the attribute, for another kind of attribute or when
// no number follows.
std::int32_t GetTObjIdAttr(const ENT_HEADER* object);

// The entry of the parameter name (without regard to case) in the object's
// description: 1 with its type in kind and its value in number (number
// types) or text (types 4 to 6); an empty name gives the description's
// product number (kind 0). 0 when the description or the entry is missing,
// or a line does not read.
int TObjGetObjectParam(const ENT_HEADER* object, const char* name, double* number, std::string* text, int* kind);

// With all set empties the engine's query cache; else keeps only the entries
// of kind 7 (the user's last values of a set).
void TObjCacheFree(int all);

// Frees everything the engine loaded: its record and tables, the lookup
// tables, the object names, the text list, the favourites, the composition
// table, the input-parameter record, the dependence table and the cache.
void TObjEngineReset();

// The types of the parameters with a dependence: parameter i whose
// dependence names parameter j with a value takes the type the dependence
// table gives for (its dependence id, j's value as a whole number); while j
// has no value (or is not there) i's type is negated. j's value is only ever
// a bound value, never macro source. 1 when all were assigned; 0 after text
// 5955 item 1 for a pair the table lacks or a value that is no number.
int TObjAssignDependenceTypes(int count, char* const* names, std::int32_t* types, void* const* values,
                              const std::int32_t* dependence_ids, char* const* dependence_names);

// The state of the global macro: 0 idle, 1 pending, 2 done.
enum : int { TOBJ_GLOBAL_IDLE = 0, TOBJ_GLOBAL_PENDING = 1, TOBJ_GLOBAL_DONE = 2 };
extern int tobj_global_macro_state;

struct TOBJ_SUPPORT_SEAMS {
  // Runs the module's macro file by name; the run's result (3 ended
  // normally). Empty: the engine's runner (TObjRunModuleMacro).
  int (*run_macro)(const char* name) = nullptr;
};
extern TOBJ_SUPPORT_SEAMS tobj_support_seams;

// Without an engine connection 1 at once. Pending: runs "global_tobj.mac";
// when it ends normally the state is done and 1 is returned. Done: 1 without
// running it again. Idle or a failed run: the engine is reset, text 5831
// item 0 is shown and 0 returned. After the run the template attributes are
// loaded (TObjLoadTemplateAttrs).
int RunGlobalTObjMacro();

struct FIELDDLG_ITEM;
struct OMOD_WALK;

// A walk's visit (before the members): an object with a description is
// checked against the catalogue: its product must be known (text 5898 item
// 3), each stored parameter must be one of the product's input parameters
// (text 5999 item 0), of a fitting type (TObjCheckTypeMatch's reason as text
// 5999 item 1) and, for a user type, one of its list's values (text 5999 item
// 2). A failed check is counted for TObjVerifySelection. Always 1: members
// are checked too.
int TObjVerifyObject(ENT_HEADER* object, OMOD_WALK* walk);
// Walks every selected object (and its members) with TObjVerifyObject and
// clears each one's highlight; 3 when every object passed, else 0 after text
// 5999 item 3 with the counts of checked and failed objects.
int TObjVerifySelection();

// The parameter dialog's refill after the user picked a choice of row
// `changed` (the dialog's published rows and items): every dependent row
// (0x800) whose dependence names the changed parameter gets the value list
// the dependence table gives for (its dependence id, the picked choice's
// number as a whole number), its first choice selected and made current and
// its undetermined mark (0x100) cleared. A missing pair ends the refill after
// text 5955 item 1; a list that does not load ends it too. Nothing happens
// when the picked text is none of the changed row's choices. Always 1.
int TObjDependentChoicesRefresh(FIELDDLG_ITEM* rows, int changed);

// Gives the engine's seams the dependence types and the start's run of the
// global macro, the parameter dialog its refill of dependent choices, and the
// frame's idle step its pending run (at module start, after the engine).
void tobj_support_install();

// Macros' access to the parametric engine's current parameter set, the group
// table of the room module that belongs to a set, copies of a set, and the
// command step that takes the set of a picked parametric object.
//
// Failure: the array built-ins give 0 after message 5831 without a current
// set; argument errors give 0 and are the interpreter's to report. Main
// thread only.
#pragma once

#include <cstdint>

#include "furniture/tobj/tobj_set.h"

struct ENT_HEADER;

// Built-ins 1227 GetSetPrmCur(count, names, types, values) and 1228
// GetSetPrmObj(object, count, names, types, values): the number of array
// elements written; values of types 4, 5 and 6 go out as texts.
int param_set_builtin(int code, int count, void* arguments);
// Built-ins 1232 SetJ7Grp(name) -> 1 loaded or empty name, 0 failed; 1239
// BanJ7Grp(name) -> the room module's group check.
int group_table_builtin(int code, int count, void* arguments);

// The engine's current set copied into the target (which is overwritten,
// not freed); an empty target without a set or on a failed allocation.
void ParamSetCopy(TObjSetContext* target);
// Frees the set's arrays and clears its number, names and count.
void ParamSetRelease(TObjSetContext* set);

// With the room module's group tree and a current set: loads "J7_GRP<n>" by
// the set number, "J7_GRP" for number 0; a failed load leaves none.
void SelectSetGroupTable();
// The group table name of a set number.
const char* set_group_table_name(int set_number, char out[32]);

// The attribute definition "CatID" when it is of the number kind, else 0.
std::int32_t FindCatIdAttribute();
// The parametric owner of a picked object when it carries "CatID", else null.
ENT_HEADER* PickParamObjectFilter(ENT_HEADER* picked);
// The object's parameter set (named or numbered by its "CatID") made current
// with the values stored in it; 1, or 0 (no set then) when it does not load.
int param_set_load_from_object(ENT_HEADER* object);

// Picks a parametric object and makes its parameter set current (option
// 17603 chooses a set instead). 3 done, 0 failed, other results of the pick.
int TakeParamSetFromObject();

// Where named resources (menus, bitmaps) come from: the language library, or a
// table a caller provides. A module is what the registrations name.
#pragma once

#include "lang/lang_api.h"

struct RES_MODULE {
  LangResourceFn find;  // null: the module holds nothing
};

// The loaded language library as a module (its look-up is found on each call,
// so the module follows the library when it is replaced).
const RES_MODULE* res_language_module();

// A resource of a module: its bytes, valid while the module is; 0 when none.
int res_find(const RES_MODULE* module, const char* name, int kind, const void** data, int* length);

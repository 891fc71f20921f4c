// The adb built-ins: connections, recordsets, records, statements, stored
// procedures and transactions of the database library, for macros (codes 341
// to 368 and 376 to 378). Connections and recordsets are numbers of the
// interpreter's handle table.
#pragma once

#include "macro/macro_state.h"

#include <string>
#include <vector>

int adb_builtin(int code, int count, void* arguments);
// Sets adb_builtin on its rows.
void adb_builtins_set_handler();

// One value of a stored-procedure call: its data type code and its text
// (empty: NULL).
struct ADB_IN_PARAM {
  int type;
  std::string value;
};
// The statement that selects from a procedure on servers that call procedures
// that way: the name bracketed, texts and what is no number as literals; false
// when no statement can hold the name.
bool adb_select_from_text(const char* procedure, const std::vector<ADB_IN_PARAM>& values, std::string* out);
// The connection-property test that picks that way is
// macro_seams.adb_select_from_server (tests put a stand-in there).

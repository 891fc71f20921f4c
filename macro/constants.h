// The constants table: a dBase table of named values ("VarSetID", "VarName",
// "VarType", "VarValue") whose chosen sets are loaded into the interpreter's
// named values, which the built-in dbvar reads by name. The default table is
// "dbconst.dbf" in the program's folder. Names are cut to the named values'
// 12 characters.
//
// Loading reports nothing: a missing table or field, an unreadable row or a
// number that does not parse are passed over; only a failure of the named
// values ends a load (with the interpreter's error set). Main thread only.
#pragma once

#include <cstdint>

constexpr const char* CONST_TABLE_NAME = "dbconst.dbf";

// Loads the rows of the listed sets from the table (null: the default), in
// table order; with clear set the named values are emptied first.
void const_load_sets(const char* table, const std::int32_t* sets, std::int16_t count, int clear);

// dbvar (138): the named constant, or the second argument when none; set 0
// of the default table is loaded first while nothing is loaded. dbsubstvar
// (315) shares the row and fails at once.
int const_builtin(int code, int count, void* arguments);
void mac_constants_install();

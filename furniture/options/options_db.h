// The module's options connection: a second connection to the program's main
// database, which holds the option tables DefsNumArray and DefsStrArray, with
// one recordset shared by the option records.
#pragma once

#include <cstdint>
#include <vector>

#include "core/objects/dbhelp.h"

class CADOCommand;
class CADODataBase;
class CADORecordset;

// Opens the connection on the main database (null: the one product
// information names beside the program) and clears the catalogue link id.
// 1, or 0 when the database library or the file is missing.
int OptionsDbOpen(const char* path = nullptr);
void OptionsDbClose();
CADODataBase* furn_options_db();
CADORecordset* furn_options_rs();
// The connection's command for a statement with these values: made on its
// first use (db_command) and kept with the connection, which frees it at
// close; used again, its values are set anew and its statement, which the
// library keeps prepared, runs again from the start. Null without a
// connection, or when the command cannot be made or take the values.
CADOCommand* furn_options_command(const char* text, const std::vector<DB_VALUE>& values);

constexpr const char* FURN_NUM_TABLE = "DefsNumArray";
constexpr const char* FURN_STR_TABLE = "DefsStrArray";

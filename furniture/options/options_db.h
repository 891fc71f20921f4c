// The module's options connection: a second connection to the program's main
// database, which holds the option tables DefsNumArray and DefsStrArray, with
// one recordset shared by the option records.
#pragma once

#include <cstdint>

class CADODataBase;
class CADORecordset;

// Opens the connection on the main database (null: the one product
// information names beside the program) and clears the catalogue link id.
// 1, or 0 when the database library or the file is missing.
int OptionsDbOpen(const char* path = nullptr);
void OptionsDbClose();
CADODataBase* furn_options_db();
CADORecordset* furn_options_rs();

constexpr const char* FURN_NUM_TABLE = "DefsNumArray";
constexpr const char* FURN_STR_TABLE = "DefsStrArray";

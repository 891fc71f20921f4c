// Jet SQL on SQLite: the translation of one Jet statement into SQLite's dialect,
// and the functions, collation and LIKE that translated statements rely on.
// All texts here are UTF-8 (the database's encoding).
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace dbx {

// The name of the collation that compares texts as Jet does: without regard to
// case, Cyrillic included. Text columns are created with it.
constexpr const char* kJetTextCollation = "JETTEXT";

struct JetTranslation {
  std::string sql;            // one SQLite statement
  bool returns_rows = false;  // a query (SELECT without INTO), as opposed to an action
  bool is_ddl = false;        // CREATE / ALTER / DROP
};

// Translates one Jet statement. False, with a message naming what is wrong, for
// text that is not one statement or that uses a form the translator refuses.
bool jet_translate(std::string_view jet, JetTranslation& out, std::string& error);

// Registers the collation, LIKE and the Jet functions on a connection. SQLITE_OK
// or the failing SQLite result code.
int jet_register_functions(sqlite3* db);

}  // namespace dbx

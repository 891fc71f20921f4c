/*
 * Prepares, binds and steps the catalogue's statements on a connection's SQLite handle, and copies
 * values out as text so that results outlive their statement. SQLite's error codes go to
 * Connection::fail, except in the Savepoint destructor, which undoes an unreleased change and
 * ignores them. The check for a name in use builds on the same helpers and takes in the metadata
 * tables only where they exist.
 */
#include "libs/dbaccess/catalog/catalog_store.h"

#include <sqlite3.h>

#include "libs/dbaccess/catalog/codes.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/jetsql/translator.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"

namespace dbx::cat {

std::string metadata_table_name(std::string_view what) { return std::string(kMetadataPrefix) + std::string(what); }

std::string links_table_name() { return metadata_table_name("Links"); }
std::string queries_table_name() { return metadata_table_name("Queries"); }

// Only the first statement of the text is compiled: no tail pointer is passed, so whatever follows
// it is dropped.
Statement sql_statement(Connection& connection, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v2(connection.db(), sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) connection.fail(rc);
  return Statement(st, false);
}

bool next_row(Connection& connection, Statement& st) {
  const int rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) connection.fail(rc);
  return false;
}

void run_sql(Connection& connection, const std::string& sql) {
  plat::fault_point("dabrix.step");
  const int rc = sqlite3_exec(connection.db(), sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) connection.fail(rc);
}

void bind_text(Connection& connection, Statement& st, int index, std::string_view utf8) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before the statement is
  // stepped.
  const int rc = sqlite3_bind_text64(st.get(), index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) connection.fail(rc);
}

std::string column_text(Statement& st, int col) {
  // The text must be asked for before the byte count: this call converts the value to UTF-8 and
  // the count then measures that form, so an integer 42 gives "42" and 2.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), col));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st.get(), col))) : std::string();
}

std::vector<Row> sql_rows(Connection& connection, const std::string& sql,
                          std::initializer_list<std::string_view> binds) {
  Statement st = sql_statement(connection, sql);
  int index = 1;
  for (std::string_view b : binds) bind_text(connection, st, index++, b);
  std::vector<Row> out;
  const int columns = sqlite3_column_count(st.get());
  while (next_row(connection, st)) {
    Row& r = out.emplace_back();
    for (int k = 0; k < columns; ++k) r.push_back(column_text(st, k));
  }
  return out;
}

bool schema_has(Connection& connection, std::string_view schema, std::string_view name) {
  Statement st = sql_statement(connection, "SELECT 1 FROM " + quote_name(schema) +
                                               ".sqlite_schema WHERE type IN ('table','view') AND name = ?1");
  bind_text(connection, st, 1, name);
  return next_row(connection, st);
}

bool name_in_use(Connection& connection, std::string_view name) {
  // Compared here rather than in SQL: SQLite folds the case of ASCII letters only.
  std::string sql =
      "SELECT name FROM sqlite_schema WHERE type IN ('table','view') "
      "UNION ALL SELECT name FROM sqlite_temp_schema WHERE type = 'view'";
  // A query naming a table that does not exist would not compile, so each metadata table is added
  // only once it is found.
  if (schema_has(connection, "main", links_table_name())) sql += " UNION ALL SELECT name FROM " + quote_name(links_table_name());
  if (schema_has(connection, "main", queries_table_name()))
    sql += " UNION ALL SELECT name FROM " + quote_name(queries_table_name());
  Statement st = sql_statement(connection, sql);
  while (next_row(connection, st))
    if (plat::cp1251_equal_nocase(plat::utf8_to_cp1251(column_text(st, 0)), name)) return true;
  return false;
}

Savepoint::Savepoint(Connection& connection) : connection_(connection) { run_sql(connection, "SAVEPOINT dbx_catalog"); }

Savepoint::~Savepoint() {
  if (!open_ || !connection_.is_open()) return;
  sqlite3* db = connection_.db();
  // ROLLBACK TO undoes the changes but leaves the savepoint itself open; RELEASE then removes it.
  sqlite3_exec(db, "ROLLBACK TO dbx_catalog", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "RELEASE dbx_catalog", nullptr, nullptr, nullptr);
}

void Savepoint::release() {
  // open_ is cleared only after RELEASE has succeeded, so when it raises the destructor still
  // rolls back.
  run_sql(connection_, "RELEASE dbx_catalog");
  open_ = false;
}

}  // namespace dbx::cat

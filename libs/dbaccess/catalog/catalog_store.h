// What the catalogue's code shares for its own SQL: statements on a
// connection, texts in and out of them, and savepoints that undo a change made
// of several statements. SQL and texts here are UTF-8; failures raise through
// Connection::fail.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/dbaccess/engine/connection.h"

namespace dbx::cat {

// The name of one of the catalogue's metadata tables (kMetadataPrefix + what).
std::string metadata_table_name(std::string_view what);
// The metadata tables of linked tables and of views' and procedures' texts.
std::string links_table_name();
std::string queries_table_name();

Statement sql_statement(Connection& connection, const std::string& sql);
// True while the statement gives a row, false at its end.
bool next_row(Connection& connection, Statement& st);
void run_sql(Connection& connection, const std::string& sql);
void bind_text(Connection& connection, Statement& st, int index, std::string_view utf8);
std::string column_text(Statement& st, int col);  // "" for null
// Every row of a statement with texts bound to ?1, ?2...; each value as text
// (null as "").
using Row = std::vector<std::string>;
std::vector<Row> sql_rows(Connection& connection, const std::string& sql,
                          std::initializer_list<std::string_view> binds = {});
// Whether a schema ("main", "temp", an attachment) holds a table or view of
// exactly this name.
bool schema_has(Connection& connection, std::string_view schema, std::string_view name);

// Whether a name (Windows-1251) is taken, without regard to case, by a table,
// a view, a linked table or a procedure: they share one name space.
bool name_in_use(Connection& connection, std::string_view name);

// What a stored procedure runs (Connection::prepare, adCmdStoredProc;
// ProcedureSource is connection.h's): the Jet statement after its PARAMETERS
// declaration and the declared names, UTF-8. A view runs as the query of its
// rows. Nothing when neither has the name (Windows-1251).
std::optional<ProcedureSource> procedure_source(Connection& connection, std::string_view name);

// The stored procedures in the catalogue's order: name and Jet text as given
// (UTF-8), and their dates (OLE dates; none when unknown).
struct StoredProcedure {
  std::string name, text;
  std::optional<double> created, modified;
};
std::vector<StoredProcedure> stored_procedures(Connection& connection);

// A change made of several statements, undone unless released; it nests in
// the connection's own transaction, whatever its level.
class Savepoint {
 public:
  explicit Savepoint(Connection& connection);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  void release();

 private:
  Connection& connection_;
  bool open_ = true;
};

}  // namespace dbx::cat

/*
 * Makes tables of other files readable under names of this database. A link is kept as a row of
 * the links table, while the view that reads it is temporary and has to be built again on each
 * connection. For a database file the view reads an attached schema; for a dBase folder or an
 * Excel workbook the rows are first copied into a temporary table and the view reads that copy.
 * Creating a link checks the source first, then writes the row and the view under one savepoint.
 * Dropping it undoes both and detaches the source file once no other link needs it.
 */
#include "libs/dbaccess/catalog/links.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <climits>
#include <memory>
#include <set>

#include "libs/dbaccess/catalog/catalog_store.h"
#include "libs/dbaccess/engine/connection_string.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/workbook.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/jetsql/translator.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx::cat {
namespace {

// Attached sources are named this prefix and a number.
constexpr const char* kSchemaPrefix = "dbxlink";

using plat::cp1251_to_utf8;
using plat::utf8_to_cp1251;

// One file under two spellings of its path is attached once.
std::string canonical(const std::string& path) {
  // realpath allocates the result with malloc when given a null buffer, hence free as the deleter.
  // It returns null for a path that does not resolve, such as a missing file; the path is then
  // used as given and the caller's existence check decides.
  std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  return real ? std::string(real.get()) : path;
}

// Links and attachments are compared in this form, so two links that spell one file differently
// still share its schema.
std::string source_file(const LinkInfo& link) { return canonical(locate_database_file(link.source)); }

// The attachment of a source file (UTF-8, canonical) on this connection.
std::optional<std::string> attached_schema(Connection& connection, const std::string& file) {
  Statement st = sql_statement(connection, "PRAGMA database_list");
  while (next_row(connection, st)) {
    const std::string name = column_text(st, 1);
    // The prefix test keeps main and databases attached under other names out: they are neither
    // reused for a link nor detached with one, even when they are the same file.
    if (name.rfind(kSchemaPrefix, 0) == 0 && canonical(column_text(st, 2)) == file) return name;
  }
  return std::nullopt;
}

// Takes the lowest free number, so gaps left by detached sources are filled: with dbxlink1 and
// dbxlink3 attached the answer is dbxlink2.
std::string free_schema(Connection& connection) {
  std::set<std::string> taken;
  Statement st = sql_statement(connection, "PRAGMA database_list");
  while (next_row(connection, st)) taken.insert(column_text(st, 1));
  for (int n = 1;; ++n) {
    std::string name = kSchemaPrefix + std::to_string(n);
    if (!taken.count(name)) return name;
  }
}

// A failure is not reported, so the Attachment destructor can call this while an error is already
// on its way up.
void detach(Connection& connection, const std::string& schema) {
  // Fails inside a transaction or while a statement reads it: the attachment
  // then stays until the connection closes, which does no harm.
  sqlite3_exec(connection.db(), ("DETACH DATABASE " + quote_name(schema)).c_str(), nullptr, nullptr, nullptr);
}

// A source attached for a link, detached again if the link is not made.
class Attachment {
 public:
  Attachment(Connection& connection, const std::string& file) : connection_(connection) {
    // A schema found here serves other links too. fresh_ stays false on this path, so the
    // destructor leaves it attached.
    if (std::optional<std::string> schema = attached_schema(connection, file)) {
      schema_ = *schema;
      return;
    }
    // Zero means that a transaction is open. The test comes after the reuse above, so a link to a
    // source already attached can still be made inside a transaction.
    if (!sqlite3_get_autocommit(connection.db()))
      raise(kErrInTransaction, "Источник связанной таблицы не подключается, пока открыта транзакция");
    schema_ = free_schema(connection);
    // The path is bound as a value and needs no quoting; a schema name cannot be bound to this
    // effect without losing quote_name, so it is quoted into the text.
    Statement st = sql_statement(connection, "ATTACH DATABASE ?1 AS " + quote_name(schema_));
    bind_text(connection, st, 1, file);
    next_row(connection, st);
    fresh_ = true;
  }
  ~Attachment() {
    if (fresh_) detach(connection_, schema_);
  }
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  const std::string& schema() const { return schema_; }
  // To be called once the link is complete; from then on the attachment outlives this object.
  void keep() { fresh_ = false; }

 private:
  Connection& connection_;
  std::string schema_;
  // True while this object has made the attachment itself and must still undo it.
  bool fresh_ = false;
};

// The remote table's name (UTF-8) as its database keeps it.
std::optional<std::string> remote_name(Connection& connection, const std::string& schema, std::string_view remote) {
  Statement st =
      sql_statement(connection, "SELECT name FROM " + quote_name(schema) + ".sqlite_schema WHERE type IN ('table','view')");
  // Names are compared here and not in SQL because SQLite's built-in case folding covers only
  // ASCII, while Cyrillic names must match in either case too. The stored spelling is returned for
  // use in the view.
  while (next_row(connection, st)) {
    std::string name = column_text(st, 0);
    if (plat::cp1251_equal_nocase(utf8_to_cp1251(name), remote)) return name;
  }
  return std::nullopt;
}

// The link's view, and triggers that refuse writes through it with a message
// that says why (SQLite's own speaks of a view).
void make_view(Connection& connection, const LinkInfo& link, const std::string& schema, const std::string& remote) {
  const std::string name = cp1251_to_utf8(link.name);
  // The view has to be temporary: SQLite does not let a view of the main schema refer to a table
  // of another attached database.
  run_sql(connection, "CREATE TEMP VIEW " + quote_name(name) + " AS SELECT * FROM " + quote_name(schema) + "." +
                          quote_name(remote));
  // The text has apostrophes around the link's name, so it must go through quote_text to become
  // one SQL literal.
  const std::string message =
      quote_text(cp1251_to_utf8("Связанная таблица '" + link.name + "' доступна только для чтения"));
  // SQLite drops these triggers together with the view, so drop_link does not name them. They fire
  // for each row, so an UPDATE or DELETE that matches no row raises nothing.
  for (const char* action : {"INSERT", "UPDATE", "DELETE"})
    run_sql(connection, "CREATE TEMP TRIGGER " + quote_name("dbx_readonly_" + std::string(action) + "_" + name) +
                            " INSTEAD OF " + action + " ON " + quote_name(name) + " BEGIN SELECT RAISE(ABORT, " +
                            message + "); END");
}

// What a link reads: a database file, a folder of dBase tables, an Excel
// workbook, or an SQL Server database (refused), by its provider string.
enum class SourceKind { kDatabase, kDbase, kExcel, kSqlServer };

// Only the start of the provider string counts, without regard to case: "excel 8.0;HDR=No" gives
// kExcel. An empty or unknown provider means a database file.
SourceKind source_kind(const LinkInfo& link) {
  auto starts = [&](std::string_view prefix) {
    return link.provider.size() >= prefix.size() &&
           plat::cp1251_equal_nocase(std::string_view(link.provider).substr(0, prefix.size()), prefix);
  };
  if (starts("dBase")) return SourceKind::kDbase;
  if (starts("Excel")) return SourceKind::kExcel;
  if (starts("ODBC")) return SourceKind::kSqlServer;
  return SourceKind::kDatabase;
}

// The temporary table that holds the rows of a dBase or Excel link.
std::string outside_table(const LinkInfo& link) { return "dbxsrc " + cp1251_to_utf8(link.name); }

// Copies a table of another SQLite database into a temporary table.
void copy_into_temp(Connection& connection, sqlite3* from, const std::string& from_name, const std::string& to_name) {
  // The two tables live on different connections, so no single INSERT ... SELECT can reach both;
  // rows are carried over value by value.
  sqlite3_stmt* src = nullptr;
  int rc = sqlite3_prepare_v2(from, ("SELECT * FROM main." + quote_name(from_name)).c_str(), -1, &src, nullptr);
  if (rc != SQLITE_OK) raise_sqlite(from, rc);
  // Finalizes the reading statement on every way out, including an error raised while the copy is
  // being written.
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> guard(src, &sqlite3_finalize);
  const int cols = sqlite3_column_count(src);
  std::string create = "CREATE TEMP TABLE " + quote_name(to_name) + " (", insert = "INSERT INTO temp." +
                                                                                 quote_name(to_name) + " VALUES (";
  for (int c = 0; c < cols; ++c) {
    // Null for a column that is an expression, as a view may have; the copy's column then gets no
    // declared type.
    const char* type = sqlite3_column_decltype(src, c);
    std::string decl = type ? type : "";
    // Makes comparing and sorting on the copy use the Jet collation. Only the beginning is tested,
    // so a sized type such as TEXT(20) gets it too.
    if (decl.rfind("TEXT", 0) == 0) decl += std::string(" COLLATE ") + kJetTextCollation;
    create += (c ? ", " : "") + quote_name(sqlite3_column_name(src, c)) + " " + decl;
    // For three columns the text grows to "VALUES (?,?,?"; the closing bracket is added when the
    // statement is prepared.
    insert += c ? ",?" : "?";
  }
  run_sql(connection, create + ")");
  Statement add = sql_statement(connection, insert + ")");
  while ((rc = sqlite3_step(src)) == SQLITE_ROW) {
    // Result columns count from 0 and parameters from 1, hence c + 1.
    for (int c = 0; c < cols; ++c) sqlite3_bind_value(add.get(), c + 1, sqlite3_column_value(src, c));
    next_row(connection, add);
    // Without the reset SQLite refuses to bind the next row's values to a statement that has been
    // run.
    sqlite3_reset(add.get());
  }
  // The loop also ends on a read error. Only SQLITE_DONE means that all rows were copied.
  if (rc != SQLITE_DONE) raise_sqlite(from, rc);
}

// Reads the rows of a dBase or Excel link into its temporary table, whose
// name is returned.
std::string load_outside_source(Connection& connection, const LinkInfo& link) {
  // The copy and the view share the temp schema, where a table and a view cannot have the same
  // name; the prefix from outside_table keeps them apart.
  const std::string table = outside_table(link);
  if (source_kind(link) == SourceKind::kDbase) {
    // The folder is read through a connection of its own that lives only in this block. The view
    // can do without it later because the rows are copied before the return.
    Connection folder;
    folder.open(jet_connection(link.source) + ";Extended Properties=dBase IV", "", "");
    const std::optional<std::string> remote = remote_name(folder, "main", link.remote_table);
    if (!remote)
      raise(kDbNoTable, "В папке таблиц dBase '" + link.source + "' нет таблицы '" + link.remote_table + "'");
    copy_into_temp(connection, folder.db(), *remote, table);
    return table;
  }
  std::string wanted = link.remote_table;
  // A sheet is addressed as a table by its name with a final "$": "Sheet1$" looks for the sheet
  // "Sheet1". A name without the sign is accepted as it is.
  if (!wanted.empty() && wanted.back() == '$') wanted.pop_back();
  bool taken = false;
  const int made = load_workbook(connection.db(), "temp", source_file(link), !excel_without_header(link.provider),
                                 [&](const std::string& sheet) -> std::optional<std::string> {
                                   // Only the first matching sheet is given the table's name; the
                                   // others get nothing, as there is one table to fill.
                                   if (taken || !plat::cp1251_equal_nocase(utf8_to_cp1251(sheet), wanted)) return {};
                                   taken = true;
                                   return table;
                                 });
  if (made == 0) raise(kDbNoTable, "В книге Excel '" + link.source + "' нет листа '" + link.remote_table + "'");
  return table;
}

// The table appears with the first link, which is why links() asks whether it exists before
// reading it. Values are stored in UTF-8, while LinkInfo holds CP1251.
void record_link(Connection& connection, const LinkInfo& link) {
  run_sql(connection, "CREATE TABLE IF NOT EXISTS " + quote_name(links_table_name()) +
                          " (name TEXT NOT NULL, source TEXT NOT NULL, remote_table TEXT NOT NULL, provider TEXT)");
  Statement add = sql_statement(connection, "INSERT INTO " + quote_name(links_table_name()) +
                                                " (name, source, remote_table, provider) VALUES (?1, ?2, ?3, ?4)");
  bind_text(connection, add, 1, cp1251_to_utf8(link.name));
  bind_text(connection, add, 2, cp1251_to_utf8(link.source));
  bind_text(connection, add, 3, cp1251_to_utf8(link.remote_table));
  bind_text(connection, add, 4, cp1251_to_utf8(link.provider));
  next_row(connection, add);
}

// Relies on the column order of the SELECT in links(): name, source, remote_table, provider.
LinkInfo link_of_row(Statement& st) {
  return LinkInfo{utf8_to_cp1251(column_text(st, 0)), utf8_to_cp1251(column_text(st, 1)),
                  utf8_to_cp1251(column_text(st, 2)), utf8_to_cp1251(column_text(st, 3))};
}

}  // namespace

void create_link(Connection& connection, const LinkInfo& link) {
  if (link.name.empty()) raise(kErrInvalidArgument, "Не задано имя связанной таблицы");
  const SourceKind kind = source_kind(link);
  if (kind == SourceKind::kSqlServer) raise(kErrProviderNotFound, kSqlServerUnavailable);
  if (name_in_use(connection, link.name))
    raise(kErrObjectInCollection, "Таблица или запрос с именем '" + link.name + "' уже есть в базе данных");
  if (link.source.empty()) raise(kErrFileNotFound, "Не указан файл источника связанной таблицы '" + link.name + "'");
  if (kind != SourceKind::kDatabase) {
    // The copied table, the row and the view are made under one savepoint, so that a failure
    // halfway does not leave a recorded link without its view.
    Savepoint change(connection);
    const std::string table = load_outside_source(connection, link);
    record_link(connection, link);
    make_view(connection, link, "temp", table);
    change.release();
    return;
  }
  const std::string file = source_file(link);
  // Has to come before the attachment: ATTACH can create a missing file as an empty database
  // instead of failing.
  if (!plat::file_exists(file))
    raise(kErrFileNotFound, "Не удается найти файл '" + link.source + "' связанной таблицы '" + link.name + "'");

  // Must stand before the savepoint, which would itself open a transaction and make the
  // constructor refuse. It also makes the destructors run in the right order on failure: the
  // savepoint ends first, then the source is detached.
  Attachment source(connection, file);
  const std::optional<std::string> remote = remote_name(connection, source.schema(), link.remote_table);
  if (!remote) raise(kDbNoTable, "В базе данных '" + link.source + "' нет таблицы '" + link.remote_table + "'");

  Savepoint change(connection);
  record_link(connection, link);
  make_view(connection, link, source.schema(), *remote);
  change.release();
  // Only now does the view depend on the schema for good; an error at any earlier step leaves the
  // detaching to the destructor.
  source.keep();
}

std::vector<LinkInfo> links(Connection& connection) {
  std::vector<LinkInfo> out;
  if (!schema_has(connection, "main", links_table_name())) return out;
  Statement st = sql_statement(connection, "SELECT name, source, remote_table, provider FROM " +
                                               quote_name(links_table_name()) + " ORDER BY name COLLATE " +
                                               kJetTextCollation);
  while (next_row(connection, st)) out.push_back(link_of_row(st));
  return out;
}

// The result carries the name as stored, which may differ in case from the one asked for.
// drop_link needs that spelling for its exact match in SQL.
std::optional<LinkInfo> find_link(Connection& connection, std::string_view name) {
  for (LinkInfo& link : links(connection))
    if (plat::cp1251_equal_nocase(link.name, name)) return std::move(link);
  return std::nullopt;
}

void drop_link(Connection& connection, std::string_view name) {
  const std::optional<LinkInfo> link = find_link(connection, name);
  if (!link) raise(kErrItemNotFound, "Связанная таблица '" + std::string(name) + "' не найдена");
  const std::string stored = cp1251_to_utf8(link->name);
  Savepoint change(connection);
  // The view may be absent, since attach_links leaves out a link whose source it cannot read. Such
  // a link can still be dropped.
  run_sql(connection, "DROP VIEW IF EXISTS temp." + quote_name(stored));
  if (source_kind(*link) != SourceKind::kDatabase) run_sql(connection, "DROP TABLE IF EXISTS temp." + quote_name(outside_table(*link)));
  Statement remove = sql_statement(connection, "DELETE FROM " + quote_name(links_table_name()) + " WHERE name = ?1");
  bind_text(connection, remove, 1, stored);
  next_row(connection, remove);
  change.release();
  // A copied source has no attachment to give back. For a database file the rest runs after the
  // release, because DETACH may fail inside a transaction.
  if (source_kind(*link) != SourceKind::kDatabase) return;

  const std::string file = source_file(*link);
  const std::optional<std::string> schema = attached_schema(connection, file);
  if (!schema) return;
  // The dropped link is no longer in this list. If links A and B read the same file, dropping A
  // stops here and B keeps the schema; dropping B later detaches it.
  for (const LinkInfo& other : links(connection))
    if (source_file(other) == file) return;
  detach(connection, *schema);
}

void attach_links(Connection& connection) {
  for (const LinkInfo& link : links(connection)) {
    // Each link has its own try block, so a source that fails does not keep the links after it
    // from being made readable.
    try {
      const SourceKind kind = source_kind(link);
      // The link keeps its row and is still listed by links(), but no view is made for it.
      if (kind == SourceKind::kSqlServer) continue;
      if (kind != SourceKind::kDatabase) {
        make_view(connection, link, "temp", load_outside_source(connection, link));
        continue;
      }
      const std::string file = source_file(link);
      if (!plat::file_exists(file)) continue;
      Attachment source(connection, file);
      const std::optional<std::string> remote = remote_name(connection, source.schema(), link.remote_table);
      // Leaving the scope detaches the file if this link was the one that attached it; a schema
      // shared with an earlier link stays.
      if (!remote) continue;
      make_view(connection, link, source.schema(), *remote);
      source.keep();
    } catch (const plat::ComError&) {
      // Not a database, locked, too many attachments: the link is left out.
    }
  }
}

}  // namespace dbx::cat

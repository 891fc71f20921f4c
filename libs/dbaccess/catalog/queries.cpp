// The catalogue's views, procedures, users and groups.
//
// A view is an SQLite view of the main schema; a procedure is only a row of the
// queries' metadata table. Both keep their Jet text there as given, with their
// dates; a view made by other means has no row and shows its SQL.
#include <sqlite3.h>

#include "libs/dbaccess/catalog/catalog.h"
#include "libs/dbaccess/catalog/catalog_store.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/jetsql/translator.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx::cat {
namespace {

using plat::cp1251_to_utf8;
using plat::utf8_to_cp1251;

// The kind column of the queries' metadata table.
constexpr const char* kViewKind = "VIEW";
constexpr const char* kProcedureKind = "PROCEDURE";

// The result is stored in rows and matched against them, so changing either spelling would hide
// the queries already saved in databases.
const char* kind_of(bool procedure) { return procedure ? kProcedureKind : kViewKind; }

// Already quoted, to be put into SQL text as it is.
std::string queries_table() { return quote_name(queries_table_name()); }

// The table is made by the first write, so readers ask this first; a SELECT from a missing table
// would be an error and not an empty result.
bool has_queries_table(Connection& connection) { return schema_has(connection, "main", queries_table_name()); }

// Nothing here makes kind and name unique; add_row keeps one row for each by deleting before it
// inserts. created may be NULL, which stands for an unknown date.
void ensure_queries_table(Connection& connection) {
  run_sql(connection, "CREATE TABLE IF NOT EXISTS " + queries_table() +
                          " (kind TEXT NOT NULL, name TEXT NOT NULL, text TEXT NOT NULL, parameters TEXT,"
                          " created REAL, modified REAL)");
}

// The names (UTF-8) of the database's views or of the procedures, in Jet's order.
std::vector<std::string> names_of(Connection& connection, bool procedure) {
  // Views are listed from the schema and not from the metadata table, so those made by other means
  // are included. Procedures exist only as metadata rows; with no table there are none.
  std::vector<std::string> names;
  std::string sql;
  if (procedure) {
    if (!has_queries_table(connection)) return names;
    sql = "SELECT name FROM " + queries_table() + " WHERE kind = '" + kProcedureKind + "'";
  } else {
    sql = "SELECT name FROM main.sqlite_schema WHERE type = 'view'";
  }
  // This order defines the positions that pick accepts, so adding or deleting a query can shift
  // the numbers of those after it.
  Statement st = sql_statement(connection, sql + " ORDER BY name COLLATE " + kJetTextCollation);
  while (next_row(connection, st)) names.push_back(column_text(st, 0));
  return names;
}

[[noreturn]] void not_found(bool procedure, std::string_view name) {
  raise(kErrItemNotFound, procedure ? "Процедура '" + std::string(name) + "' не найдена"
                                    : "Представление '" + std::string(name) + "' не найдено");
}

// The name (UTF-8) of the view or procedure a key picks.
std::string pick(Connection& connection, bool procedure, const ItemKey& key) {
  // The result is the stored spelling, which the callers then use in SQL with an exact comparison.
  // Only here is the case of a name disregarded.
  std::vector<std::string> names = names_of(connection, procedure);
  if (const long* at = std::get_if<long>(&key)) {
    // With three names the positions 0 to 2 are valid; -1 and 3 raise. The sign is tested before
    // the cast to an unsigned index.
    if (*at < 0 || *at >= static_cast<long>(names.size()))
      raise(kErrItemNotFound,
            plat::c_format(procedure ? "Нет процедуры с номером %ld" : "Нет представления с номером %ld", *at));
    return std::move(names[static_cast<std::size_t>(*at)]);
  }
  const std::string& wanted = std::get<std::string>(key);
  for (std::string& name : names)
    if (plat::cp1251_equal_nocase(utf8_to_cp1251(name), wanted)) return std::move(name);
  not_found(procedure, wanted);
}

// Queries share one set of names with tables, so a view cannot take the name of a table or of a
// procedure.
void check_new_name(Connection& connection, std::string_view name) {
  if (name.empty()) raise(kErrInvalidArgument, "Не задано имя запроса");
  if (name_in_use(connection, name))
    raise(kErrObjectInCollection, "Таблица или запрос с именем '" + std::string(name) + "' уже есть в базе данных");
}

// A stored query's Jet text (UTF-8), checked by translating it.
struct ParsedQuery {
  std::vector<JetParameter> parameters;
  // Offset in bytes of the statement proper, after any parameter declarations.
  std::size_t statement_at = 0;
  JetTranslation translation;
};

// Works in two steps: the declarations are split off, then the rest is translated with the
// declared names at hand. A text that fails either step raises before the callers have changed
// anything, since they parse ahead of their savepoint.
ParsedQuery parse(Connection& connection, const std::string& text) {
  ParsedQuery q;
  std::string error;
  // Errors come back in UTF-8 like the text, while raised messages are in CP1251.
  if (!jet_parameters(text, q.parameters, q.statement_at, error)) raise(kDbErrorsInCommand, utf8_to_cp1251(error));
  std::vector<std::string> names;
  for (const JetParameter& p : q.parameters) names.push_back(p.name);
  if (!connection.translate(std::string_view(text).substr(q.statement_at), q.translation, error, names))
    raise(kDbErrorsInCommand, utf8_to_cp1251(error));
  return q;
}

// The SQL of a view of a Jet text: a query that returns rows, without parameters.
std::string view_sql(Connection& connection, std::string_view text, std::string_view name) {
  // SQLite does not allow parameters in a view, so a text that declares some is turned away here
  // and must be saved as a procedure.
  const ParsedQuery q = parse(connection, cp1251_to_utf8(text));
  if (!q.parameters.empty())
    raise(kErrInvalidArgument,
          "Запрос с параметрами '" + std::string(name) + "' сохраняется как процедура, а не как представление");
  // A statement such as INSERT or DELETE may translate well and yet cannot be the body of a view.
  if (!q.translation.returns_rows)
    raise(kErrInvalidArgument,
          "Представление '" + std::string(name) + "' должно быть запросом, возвращающим записи (SELECT)");
  return q.translation.sql;
}

// One declared parameter a line: name, a tab, its type.
std::string parameters_text(const std::vector<JetParameter>& parameters) {
  // Two parameters give two lines joined by one line feed, with none at the end; an empty list
  // gives an empty string.
  std::string out;
  for (const JetParameter& p : parameters) out += (out.empty() ? "" : "\n") + p.name + "\t" + p.type;
  return out;
}

// Makes two changes, a delete and an insert, so callers hold a savepoint around it. The text
// stored is the Jet text as given, not its translation.
void add_row(Connection& connection, bool procedure, const std::string& name, const std::string& text,
             const std::string& parameters) {
  ensure_queries_table(connection);
  // A row left by a view dropped by other means must not speak for a new one.
  Statement stale = sql_statement(connection, "DELETE FROM " + queries_table() + " WHERE kind = ?1 AND name = ?2");
  bind_text(connection, stale, 1, kind_of(procedure));
  bind_text(connection, stale, 2, name);
  next_row(connection, stale);
  // now() is not a function of SQLite itself, so this works only on a connection where it has been
  // registered.
  Statement add = sql_statement(connection, "INSERT INTO " + queries_table() +
                                                " (kind, name, text, parameters, created, modified)"
                                                " VALUES (?1, ?2, ?3, ?4, now(), now())");
  bind_text(connection, add, 1, kind_of(procedure));
  bind_text(connection, add, 2, name);
  bind_text(connection, add, 3, text);
  bind_text(connection, add, 4, parameters);
  next_row(connection, add);
}

// Finding no row is not an error: a view made by other means has none, and delete_view calls this
// for it all the same.
void remove_row(Connection& connection, bool procedure, const std::string& name) {
  if (!has_queries_table(connection)) return;
  Statement st = sql_statement(connection, "DELETE FROM " + queries_table() + " WHERE kind = ?1 AND name = ?2");
  bind_text(connection, st, 1, kind_of(procedure));
  bind_text(connection, st, 2, name);
  next_row(connection, st);
}

// The statement on a query's metadata row (columns as asked), or nothing.
std::optional<Statement> find_row(Connection& connection, bool procedure, const std::string& name, const char* columns) {
  if (!has_queries_table(connection)) return std::nullopt;
  // The column list goes into the SQL text as it stands, so it must be a fixed string of the
  // program, never input.
  Statement st = sql_statement(connection, std::string("SELECT ") + columns + " FROM " + queries_table() +
                                               " WHERE kind = ?1 AND name = ?2");
  bind_text(connection, st, 1, kind_of(procedure));
  bind_text(connection, st, 2, name);
  // This step already moves to the row. Callers read the columns straight away; another next_row
  // would go past it.
  if (!next_row(connection, st)) return std::nullopt;
  return st;
}

// The CREATE VIEW statement of a view of the main schema.
std::optional<std::string> view_definition(Connection& connection, const std::string& name) {
  // An exact comparison is enough, because the names passed in come from pick and have the stored
  // spelling.
  Statement st = sql_statement(connection, "SELECT sql FROM main.sqlite_schema WHERE type = 'view' AND name = ?1");
  bind_text(connection, st, 1, name);
  if (!next_row(connection, st)) return std::nullopt;
  return column_text(st, 0);
}

// Bytes from 0x80 up are parts of non-ASCII letters in UTF-8 and count as word characters, so an
// AS that touches a Cyrillic letter is not taken for the keyword.
bool word_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || u == '_' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// The query of a CREATE VIEW statement: what follows its AS (names and a
// column list before it may hold the word in quotes or brackets).
std::string query_of_definition(std::string_view sql) {
  // For CREATE VIEW "x AS y" (a) AS SELECT 1 the quoted name is jumped over, the bracketed list is
  // passed at depth 1, and the AS after it matches at depth 0; the result is SELECT 1.
  int depth = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == '"' || c == '\'' || c == '`' || c == '[') {
      // A doubled quote inside a name needs no special case: "a""b" is read as two quoted pieces
      // side by side, and the scan ends up behind both.
      const std::size_t end = sql.find(c == '[' ? ']' : c, i + 1);
      // An unclosed quote ends the search, and the whole statement is returned.
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == '(') {
      // While inside brackets, an AS is not considered.
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && (c == 'A' || c == 'a') && i + 1 < sql.size() && (sql[i + 1] == 'S' || sql[i + 1] == 's') &&
               (i == 0 || !word_char(sql[i - 1])) && (i + 2 == sql.size() || !word_char(sql[i + 2]))) {
      std::size_t at = i + 2;
      while (at < sql.size() && (sql[at] == ' ' || sql[at] == '\t' || sql[at] == '\r' || sql[at] == '\n')) ++at;
      return std::string(sql.substr(at));
    }
  }
  // No AS was found: the caller gets the full definition instead of an empty text.
  return std::string(sql);
}

// Expects SQL already translated for SQLite, as view_sql returns it, and not the Jet text.
void create_view(Connection& connection, const std::string& name, const std::string& sql) {
  run_sql(connection, "CREATE VIEW main." + quote_name(name) + " AS " + sql);
}

void drop_view(Connection& connection, const std::string& name) {
  run_sql(connection, "DROP VIEW main." + quote_name(name));
}

[[noreturn]] void no_accounts(const std::string& what) {
  raise(kErrFeatureNotAvailable, "В базе данных нет учетных записей пользователей и групп: " + what);
}

// The format in numbered must hold exactly one %ld, which receives the position; a name ignores it
// and is shown in quotes.
std::string key_text(const ItemKey& key, const char* numbered) {
  if (const long* at = std::get_if<long>(&key)) return plat::c_format(numbered, *at);
  return "'" + std::get<std::string>(key) + "'";
}

}  // namespace

// Procedures are searched first and views after them, so a view can also be run by name like a
// procedure without parameters.
std::optional<ProcedureSource> procedure_source(Connection& connection, std::string_view name) {
  if (has_queries_table(connection)) {
    Statement st = sql_statement(connection, "SELECT name, text FROM " + queries_table() + " WHERE kind = '" +
                                                 kProcedureKind + "'");
    while (next_row(connection, st)) {
      // Compared here and not in the WHERE clause, so that Cyrillic names match in either case.
      if (!plat::cp1251_equal_nocase(utf8_to_cp1251(column_text(st, 0)), name)) continue;
      const std::string text = column_text(st, 1);
      ProcedureSource out;
      std::size_t at = 0;
      std::string error;
      if (!jet_parameters(text, out.parameters, at, error)) raise(kDbErrorsInCommand, utf8_to_cp1251(error));
      // Still Jet text, without its declarations; those are handed over separately in parameters.
      out.statement = text.substr(at);
      return out;
    }
  }
  // The statement is made up from the view's stored name and needs no metadata row, so views made
  // by other means work as well.
  for (const std::string& view : names_of(connection, false))
    if (plat::cp1251_equal_nocase(utf8_to_cp1251(view), name)) return ProcedureSource{"SELECT * FROM " + quote_name(view), {}};
  return std::nullopt;
}

// Names and texts are returned in UTF-8, unlike the accessors of StoredQuery, which convert to
// CP1251.
std::vector<StoredProcedure> stored_procedures(Connection& connection) {
  std::vector<StoredProcedure> out;
  if (!has_queries_table(connection)) return out;
  Statement st = sql_statement(connection, "SELECT name, text, created, modified FROM " + queries_table() +
                                               " WHERE kind = '" + kProcedureKind + "' ORDER BY name COLLATE " +
                                               kJetTextCollation);
  auto date = [&](int col) -> std::optional<double> {
    // The type has to be asked first: sqlite3_column_double turns NULL into 0.0, which would pass
    // for a real date.
    if (sqlite3_column_type(st.get(), col) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(st.get(), col);
  };
  while (next_row(connection, st)) out.push_back({column_text(st, 0), column_text(st, 1), date(2), date(3)});
  return out;
}

// --- Views ---

long Catalog::view_count() { return static_cast<long>(names_of(connection(), false).size()); }

Ref<StoredQuery> Catalog::view(const ItemKey& key) {
  Connection& c = connection();
  // The key is resolved to a name at once, so the object keeps meaning the same view when
  // positions shift later.
  return Ref<StoredQuery>::adopt(new StoredQuery(connection_, false, pick(c, false, key)));
}

void Catalog::append_view(std::string_view name, std::string_view command_text) {
  Connection& c = connection();
  check_new_name(c, name);
  // Translation comes before the savepoint, so a text that is refused leaves the database
  // untouched.
  const std::string sql = view_sql(connection(), command_text, name);
  const std::string stored = cp1251_to_utf8(name);
  // The view and its metadata row are written together. A view left without its row would show
  // translated SQL in place of the Jet text.
  Savepoint change(c);
  create_view(c, stored, sql);
  // The parameters are empty because view_sql has refused any text that declares them.
  add_row(c, false, stored, cp1251_to_utf8(command_text), {});
  change.release();
}

void Catalog::delete_view(const ItemKey& key) {
  Connection& c = connection();
  // Raises for an unknown key before anything is changed.
  const std::string name = pick(c, false, key);
  Savepoint change(c);
  drop_view(c, name);
  remove_row(c, false, name);
  change.release();
}

// --- Procedures ---

long Catalog::procedure_count() { return static_cast<long>(names_of(connection(), true).size()); }

Ref<StoredQuery> Catalog::procedure(const ItemKey& key) {
  Connection& c = connection();
  return Ref<StoredQuery>::adopt(new StoredQuery(connection_, true, pick(c, true, key)));
}

void Catalog::append_procedure(std::string_view name, std::string_view command_text) {
  Connection& c = connection();
  check_new_name(c, name);
  const std::string text = cp1251_to_utf8(command_text);
  // Parsing serves as the check and yields the parameters; the translated SQL is not stored, only
  // the Jet text.
  const ParsedQuery q = parse(connection(), text);
  Savepoint change(c);
  add_row(c, true, cp1251_to_utf8(name), text, parameters_text(q.parameters));
  change.release();
}

void Catalog::delete_procedure(const ItemKey& key) {
  // pick is what reports an unknown key, since remove_row passes silently over a missing row. A
  // single DELETE needs no savepoint of its own.
  Connection& c = connection();
  remove_row(c, true, pick(c, true, key));
}

// --- Users and groups ---

long Catalog::user_count() {
  connection();
  return 0;
}

// In keeping with a count of zero, no key can be found; a position and a name differ only in the
// message.
Ref<User> Catalog::user(const ItemKey& key) {
  connection();
  if (const long* at = std::get_if<long>(&key))
    raise(kErrItemNotFound, plat::c_format("Нет пользователя с номером %ld", *at));
  raise(kErrItemNotFound, "Пользователь '" + std::get<std::string>(key) + "' не найден");
}

// The second argument is not used, as the call ends in an error whatever it holds.
void Catalog::append_user(User& user, std::string_view) {
  connection();
  no_accounts("пользователь '" + user.name() + "' не добавляется");
}

void Catalog::delete_user(const ItemKey& key) {
  connection();
  no_accounts("пользователь " + key_text(key, "с номером %ld") + " не удаляется");
}

long Catalog::group_count() {
  connection();
  return 0;
}

// Groups are asked for by position only, and with none present each index raises.
std::string Catalog::group_name(long index) {
  connection();
  raise(kErrItemNotFound, plat::c_format("Нет группы с номером %ld", index));
}

void Catalog::delete_group(const ItemKey& key) {
  connection();
  no_accounts("группа " + key_text(key, "с номером %ld") + " не удаляется");
}

// --- StoredQuery ---

StoredQuery::StoredQuery(Ref<Connection> connection, bool procedure, std::string name)
    : connection_(std::move(connection)), procedure_(procedure), name_(std::move(name)) {}

// Checked on every use, because a query object can outlive the time its connection is open.
Connection& StoredQuery::connection() const {
  if (!connection_ || !connection_->is_open()) raise(kErrInvalidConnection, "Каталог не связан с открытым соединением");
  return *connection_;
}

// Does not touch the connection, so the name can be read even after it has been closed.
std::string StoredQuery::name() { return utf8_to_cp1251(name_); }

std::string StoredQuery::command_text() {
  Connection& c = connection();
  const std::optional<std::string> definition = procedure_ ? std::nullopt : view_definition(c, name_);
  // The view itself is looked for before its metadata row, since that row can remain after the
  // view was dropped by other means and must not make it seem to exist.
  if (!procedure_ && !definition) not_found(false, name());
  if (std::optional<Statement> row = find_row(c, procedure_, name_, "text")) return utf8_to_cp1251(column_text(*row, 0));
  if (procedure_) not_found(true, name());
  // Only a view without a metadata row gets here; it shows the SQL after the AS of its definition.
  return utf8_to_cp1251(query_of_definition(*definition));
}

void StoredQuery::set_command_text(std::string_view text) {
  Connection& c = connection();
  const std::string jet = cp1251_to_utf8(text);
  std::string parameters;
  std::string sql;
  if (procedure_) {
    // Selects the constant 1, as only the existence of the row matters.
    if (!find_row(c, true, name_, "1")) not_found(true, name());
    parameters = parameters_text(parse(c, jet).parameters);
  } else {
    if (!view_definition(c, name_)) not_found(false, name());
    sql = view_sql(c, text, name());
  }
  // All checks and the translation are done by now. The savepoint joins the replaced view with its
  // new text, so neither is changed without the other.
  Savepoint change(c);
  if (!procedure_) {
    // SQLite has no statement that alters a view, so it is dropped and made again under the same
    // name.
    drop_view(c, name_);
    create_view(c, name_, sql);
    // Needed for a view made by other means in a database without saved queries. For a procedure,
    // the row found above proves that the table exists.
    ensure_queries_table(c);
  }
  Statement update = sql_statement(c, "UPDATE " + queries_table() +
                                          " SET text = ?3, parameters = ?4, modified = now() WHERE kind = ?1 AND name = ?2");
  bind_text(c, update, 1, kind_of(procedure_));
  bind_text(c, update, 2, name_);
  bind_text(c, update, 3, jet);
  bind_text(c, update, 4, parameters);
  next_row(c, update);
  // sqlite3_changes tells of the latest write only, so it must be read before any other statement
  // writes. Zero means that there was no row to update.
  if (sqlite3_changes(c.db()) == 0) {
    // A view made by other means: its creation date stays unknown.
    Statement add = sql_statement(c, "INSERT INTO " + queries_table() +
                                         " (kind, name, text, parameters, created, modified)"
                                         " VALUES (?1, ?2, ?3, ?4, NULL, now())");
    bind_text(c, add, 1, kind_of(procedure_));
    bind_text(c, add, 2, name_);
    bind_text(c, add, 3, jet);
    bind_text(c, add, 4, parameters);
    next_row(c, add);
  }
  change.release();
}

// The column name goes into the SQL through find_row, so only the fixed names passed below belong
// here.
plat::Variant StoredQuery::date(const char* column) {
  Connection& c = connection();
  if (!procedure_ && !view_definition(c, name_)) not_found(false, name());
  std::optional<Statement> row = find_row(c, procedure_, name_, column);
  if (!row) {
    if (procedure_) not_found(true, name());
    // A view without a metadata row exists but has no known dates; that is a null value and not an
    // error.
    return plat::Variant::null();
  }
  // Happens for created when the row was first written by set_command_text.
  if (sqlite3_column_type(row->get(), 0) == SQLITE_NULL) return plat::Variant::null();
  return plat::Variant::from_date(sqlite3_column_double(row->get(), 0));
}

plat::Variant StoredQuery::date_created() { return date("created"); }
plat::Variant StoredQuery::date_modified() { return date("modified"); }

// --- User ---

User::User() = default;

std::string User::name() { return name_; }

void User::set_name(std::string_view name) { name_ = std::string(name); }

void User::change_password(std::string_view, std::string_view) {
  no_accounts("пароль пользователя '" + name_ + "' не меняется");
}

}  // namespace dbx::cat

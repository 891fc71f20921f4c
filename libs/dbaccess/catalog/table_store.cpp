#include "libs/dbaccess/catalog/table_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/catalog/codes.h"
#include "libs/dbaccess/catalog/catalog_store.h"
#include "libs/dbaccess/catalog/links.h"
#include "libs/dbaccess/catalog/lookup.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/types.h"
#include "libs/dbaccess/jetsql/translator.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx::cat {
namespace {

using namespace ado;

// The names of the primary key, the foreign keys and the unique keys: one row
// per key (kind 'P', 'F' or 'U'); a foreign key is known by its columns.
constexpr char kListSeparator = '\x1F';
std::string keys_table() { return quote_name(keys_table_name()); }

// Definitions are CP1251, while statements, bound values and results are UTF-8. A name that skips
// this conversion still works while it is plain ASCII and stops matching once it has Cyrillic
// letters.
std::string u8(std::string_view cp1251) { return plat::cp1251_to_utf8(cp1251); }
std::string cp(std::string_view utf8) { return plat::utf8_to_cp1251(utf8); }
std::string q(std::string_view cp1251) { return quote_name(u8(cp1251)); }

std::vector<Row> rows(Connection& c, const std::string& sql, std::initializer_list<std::string_view> binds = {}) {
  return sql_rows(c, sql, binds);
}

// A statement that writes.
void exec(Connection& c, const std::string& sql, std::initializer_list<std::string_view> binds = {}) {
  plat::fault_point("dabrix.step");
  sql_rows(c, sql, binds);
}

// Text that does not start with a number, an empty one included, gives 0, because from_chars
// leaves v untouched when it fails.
long number(const std::string& text) {
  long v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

std::string join(const std::vector<std::string>& items, char sep) {
  std::string s;
  for (std::size_t i = 0; i < items.size(); ++i) s += (i ? std::string(1, sep) : "") + items[i];
  return s;
}

// Empty text gives an empty list, not a list of one empty item. Otherwise each separator starts a
// new item, so "A|B|" split at '|' gives "A", "B" and "".
std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::size_t i = 0;
  for (;;) {
    const std::size_t at = text.find(sep, i);
    out.emplace_back(text.substr(i, at == std::string_view::npos ? std::string_view::npos : at - i));
    if (at == std::string_view::npos) return out;
    i = at + 1;
  }
}

// Order counts: (A, B) and (B, A) are different lists.
bool same_list(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same_name(a[i], b[i])) return false;
  return true;
}

std::string quoted_list(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + q(n);
  return s;
}

// Several statements as one change: all or nothing, inside a caller's
// transaction as well.
template <class F>
void as_one_change(Connection& c, F&& change) {
  // release() is reached only if change() returns; an exception passes it by and leaves the
  // savepoint to its destructor.
  Savepoint sp(c);
  change();
  sp.release();
}

std::string notes_table() { return quote_name(metadata_table_name("Notes")); }
bool notes_table_exists(Connection& c) { return schema_has(c, "main", metadata_table_name("Notes")); }

bool keys_table_exists(Connection& c) {
  return schema_has(c, "main", keys_table_name());
}

// Made on first need, so readers test keys_table_exists before they query it. The table has no
// unique constraint; write_key_names avoids duplicates by deleting a table's rows before it
// inserts them.
void ensure_keys_table(Connection& c) {
  exec(c, "CREATE TABLE IF NOT EXISTS " + keys_table() +
              " (table_name TEXT NOT NULL, kind TEXT NOT NULL, name TEXT NOT NULL, columns TEXT)");
}

// Text other than these three, such as an empty string or "NO ACTION", counts as no rule, and
// action_of writes that back as NO ACTION.
int rule_of(std::string_view action) {
  if (action == "CASCADE") return kRuleCascade;
  if (action == "SET NULL") return kRuleSetNull;
  if (action == "SET DEFAULT") return kRuleSetDefault;
  return kRuleNone;
}

const char* action_of(int rule) {
  switch (rule) {
    case kRuleCascade: return "CASCADE";
    case kRuleSetNull: return "SET NULL";
    case kRuleSetDefault: return "SET DEFAULT";
    default: return "NO ACTION";
  }
}

bool is_text(int type) { return type == adVarWChar || type == adVarChar || type == adWChar || type == adChar; }
bool is_memo(int type) { return type == adLongVarWChar || type == adLongVarChar; }

// The primary key made as SQLite's INTEGER PRIMARY KEY AUTOINCREMENT: one
// auto-increment LONG column.
const ColumnDef* rowid_counter(const TableDef& def) {
  // The result points into def.columns, and callers recognise the column by comparing addresses.
  // It is valid only while that vector is not changed.
  const IndexDef* pk = def.primary();
  if (!pk || pk->columns.size() != 1) return nullptr;
  const ColumnDef* col = find_named(def.columns, pk->columns[0]);
  return col && col->autoincrement && col->type == adInteger ? col : nullptr;
}

// A DEFAULT clause's expression: a literal stands as it is, anything else in parentheses.
std::string default_clause(const std::string& sql) {
  // The text must not be empty, since front() is read at once; column_sql checks that first. For
  // example, -1.5 and 'abc' stand as they are, while date('now') becomes (date('now')), because
  // SQLite takes an expression as a default only in parentheses.
  const bool literal = sql.front() == '\'' || sql.front() == '(' ||
                       sql.find_first_not_of("0123456789.-+eE") == std::string::npos ||
                       same_name(sql, "NULL") || same_name(sql, "CURRENT_TIMESTAMP");
  return " DEFAULT " + (literal ? sql : "(" + sql + ")");
}

std::string column_sql(const ColumnDef& col, bool in_key, bool rowid_key) {
  const std::string name = u8(col.name);
  // SQLite accepts AUTOINCREMENT only with exactly INTEGER PRIMARY KEY, so the declaration cannot
  // say COUNTER here. read_stored_table recovers the counter from the word AUTOINCREMENT in the
  // table's SQL.
  if (rowid_key) return quote_name(name) + " INTEGER PRIMARY KEY AUTOINCREMENT";
  std::string s = quote_name(name) + " " + declared_type(col);
  // A counter kept by a trigger is null until the trigger has numbered it.
  if (!col.autoincrement && !col.nulls_kept && (!col.nullable || in_key || col.type == adBoolean)) s += " NOT NULL";
  // A Yes/No column is declared NOT NULL, so without a default of its own it gets 0. That also
  // lets ALTER TABLE add it to a table with rows, where SQLite demands a non-null default for a
  // NOT NULL column.
  if (!col.default_sql.empty()) s += default_clause(u8(col.default_sql));
  else if (col.type == adBoolean) s += " DEFAULT 0";
  // A size that is not set counts as 255, the same length declared_type writes into the
  // declaration.
  if (is_text(col.type)) s += jet_text_clauses(name, col.size > 0 ? static_cast<int>(col.size) : 255);
  if (is_memo(col.type)) s += jet_text_clauses(name, 0);
  return s;
}

// CREATE TABLE of a definition under a stored name (UTF-8 statement).
std::string table_sql(const TableDef& def, std::string_view stored) {
  // SQLite cannot create a table without columns, so a placeholder column stands in.
  // read_stored_table leaves it out of the definition, and add_column drops it once a real column
  // exists.
  if (def.columns.empty()) return "CREATE TABLE " + q(stored) + " (" + quote_name(kNoFieldsColumn) + " LONG)";
  const IndexDef* pk = def.primary();
  const ColumnDef* rowid = rowid_counter(def);
  std::string s = "CREATE TABLE " + q(stored) + " (";
  for (std::size_t i = 0; i < def.columns.size(); ++i) {
    const ColumnDef& col = def.columns[i];
    const bool in_key = pk && std::any_of(pk->columns.begin(), pk->columns.end(),
                                          [&](const std::string& n) { return same_name(n, col.name); });
    s += (i ? ", " : "") + column_sql(col, in_key, &col == rowid);
  }
  // The rowid counter already carries its PRIMARY KEY clause in the column, and a second one would
  // be an error. Other keys are written here in the key's own column order, which may differ from
  // the table's.
  if (pk && !rowid) s += ", PRIMARY KEY (" + quoted_list(pk->columns) + ")";
  // Foreign keys are the only keys written in this loop: the primary key is written above, and
  // unique keys are enforced by the indexes that make_table_parts creates.
  for (const KeyDef& k : def.keys) {
    if (k.type != kKeyForeign) continue;
    s += ", FOREIGN KEY (" + quoted_list(k.columns) + ") REFERENCES " + q(k.related_table);
    // Without a column list SQLite takes the related table's primary key as the target.
    if (!k.related_columns.empty()) s += " (" + quoted_list(k.related_columns) + ")";
    s += std::string(" ON DELETE ") + action_of(k.delete_rule) + " ON UPDATE " + action_of(k.update_rule);
  }
  return s + ")";
}

// Index names share one namespace across an SQLite database, so the stored name is built from the
// table's name as well as the index's. A direction missing from index.descending means ascending.
std::string index_sql(std::string_view table, const IndexDef& index) {
  std::string cols;
  for (std::size_t i = 0; i < index.columns.size(); ++i)
    cols += (i ? ", " : "") + q(index.columns[i]) + (i < index.descending.size() && index.descending[i] ? " DESC" : "");
  return std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " +
         quote_name(jet_index_name(u8(table), u8(index.name))) + " ON " + q(table) + " (" + cols + ")";
}

// For a table Orders and a field No the full name is Orders.counter.No, used for both the trigger
// and its index. The closing dot keeps the prefix of Orders from matching the objects of Orders2.
std::string counter_trigger_prefix(std::string_view table) { return u8(table) + ".counter."; }

// The counters that are not the rowid: each numbered after its row is inserted.
// The trigger's max() needs its own index, or every insert reads the whole
// table; the index is the catalogue's, hidden from the table's index list.
void make_counter_triggers(Connection& c, const TableDef& def, std::string_view table) {
  // The rowid counter is left out of the loop below because SQLite numbers it itself.
  const ColumnDef* rowid = rowid_counter(def);
  for (const ColumnDef& col : def.columns) {
    if (!col.autoincrement || &col == rowid) continue;
    const std::string t = q(table), n = q(col.name);
    exec(c, "CREATE INDEX IF NOT EXISTS " + quote_name(counter_trigger_prefix(table) + u8(col.name)) + " ON " + t +
                " (" + n + ")");
    // A number given in the INSERT stands, because the trigger fires only for Null. With 3 and 8
    // in the table the new row gets 9; in an empty table coalesce turns the missing maximum into 0
    // and the row gets 1. The row is found again by _rowid_, which table_sql's tables have because
    // it never writes WITHOUT ROWID.
    exec(c, "CREATE TRIGGER " + quote_name(counter_trigger_prefix(table) + u8(col.name)) + " AFTER INSERT ON " + t +
                " FOR EACH ROW WHEN NEW." + n + " IS NULL BEGIN UPDATE " + t + " SET " + n +
                " = (SELECT coalesce(max(" + n + "), 0) + 1 FROM " + t + ") WHERE _rowid_ = NEW._rowid_; END");
  }
}

std::string required_trigger_prefix(std::string_view table) { return u8(table) + ".required."; }

// The requirement of a column whose old rows keep Null: a new Null is refused
// as NOT NULL refuses it.
void make_required_triggers(Connection& c, const TableDef& def, std::string_view table) {
  // nulls_kept marks a column that could not be declared NOT NULL because rows already there hold
  // Null in it, so triggers carry the requirement instead.
  for (const ColumnDef& col : def.columns) {
    if (!col.nulls_kept) continue;
    const std::string t = q(table), n = q(col.name), name = required_trigger_prefix(table) + u8(col.name);
    // The message copies the wording of SQLite's own constraint error, table.column included, so
    // the text is the same whichever way the requirement is enforced.
    const std::string refusal = " FOR EACH ROW WHEN NEW." + n + " IS NULL BEGIN SELECT RAISE(ABORT, " +
                                quote_text("NOT NULL constraint failed: " + u8(table) + "." + u8(col.name)) + "); END";
    exec(c, "CREATE TRIGGER " + quote_name(name) + " BEFORE INSERT ON " + t + refusal);
    // UPDATE OF fires only when the statement sets this column. An old row that holds Null here
    // can therefore still have its other fields changed, but a statement that sets this field must
    // give it a value.
    exec(c, "CREATE TRIGGER " + quote_name(name + ".update") + " BEFORE UPDATE OF " + n + " ON " + t + refusal);
  }
}

// The triggers the catalogue keeps on a table, the counters' and the
// requirements', with the counters' indexes.
void drop_kept_triggers(Connection& c, std::string_view table) {
  // The names are matched by prefix, so the table name must be the one the triggers were made
  // under. After a rename that is the old name, because SQLite does not rename triggers or indexes
  // along with the table.
  const std::string counters = counter_trigger_prefix(table), required = required_trigger_prefix(table);
  // The whole list is in memory before the first DROP, so the schema does not change under a
  // running query.
  for (const Row& r : rows(c, "SELECT name, type FROM sqlite_schema WHERE type IN ('trigger', 'index')")) {
    const bool counter = r[0].compare(0, counters.size(), counters) == 0;
    if (r[1] == "index" && counter) exec(c, "DROP INDEX " + quote_name(r[0]));
    else if (r[1] == "trigger" && (counter || r[0].compare(0, required.size(), required) == 0))
      exec(c, "DROP TRIGGER " + quote_name(r[0]));
  }
}

// Replaces the table's rows in the keys table with those of def. When a table changes its name,
// old_name clears the rows under the former one; otherwise both names are the same and the second
// DELETE finds nothing.
void write_key_names(Connection& c, std::string_view old_name, const TableDef& def) {
  ensure_keys_table(c);
  const std::string sql = std::string("DELETE FROM ") + keys_table() + " WHERE table_name = ?1";
  exec(c, sql, {u8(old_name)});
  exec(c, sql, {u8(def.name)});
  const std::string insert = std::string("INSERT INTO ") + keys_table() + " VALUES (?1, ?2, ?3, ?4)";
  for (const KeyDef& k : def.keys) {
    const char* kind = k.type == kKeyPrimary ? "P" : k.type == kKeyForeign ? "F" : "U";
    // The column list identifies a foreign key when it is read back, because SQLite's foreign key
    // list gives no name. A primary key is found by its kind alone and a unique key by its name.
    exec(c, insert, {u8(def.name), kind, u8(k.name), u8(join(k.columns, kListSeparator))});
  }
}

// Indexes, counters and key names of a table whose columns exist.
void make_table_parts(Connection& c, const TableDef& def) {
  // The primary key is skipped because table_sql has already written it into CREATE TABLE. In a
  // rebuild this must run after the old table is dropped, since its indexes and triggers hold the
  // same names until then.
  for (const IndexDef& ix : def.indexes)
    if (!ix.primary) exec(c, index_sql(def.name, ix));
  make_counter_triggers(c, def, def.name);
  make_required_triggers(c, def, def.name);
  write_key_names(c, def.name, def);
}

// SQLite reserves names with this prefix for itself and refuses to create such tables.
bool has_sqlite_prefix(std::string_view name) {
  return name.size() >= 7 && same_name(name.substr(0, 7), "sqlite_");
}

// Returns the name as the table spells it, which may differ in case from the one asked for. The
// kept names of keys, notes and triggers are compared exactly, so later steps must use this
// spelling. A linked table gets an error of its own, because its structure belongs to another
// database.
std::string stored_or_fail(Connection& c, std::string_view name) {
  std::optional<std::string> stored = find_stored_table(c, name);
  if (stored) return *stored;
  if (find_link(c, name))
    raise(kErrIllegalOperation, "Таблица '" + std::string(name) +
                                    "' связана с таблицей другой базы данных: ее поля, индексы и ключи меняются там");
  raise(kErrItemNotFound, "Нет таблицы '" + std::string(name) + "'");
}

void refuse_in_transaction(Connection& c) {
  if (c.transaction_level() > 0 || !sqlite3_get_autocommit(c.db()))
    raise(kErrInTransaction, "Это изменение таблицы выполняется только вне транзакции");
}

}  // namespace

// Orders names by their lower-case CP1251 bytes, and a name that is the beginning of another comes
// first: "Order" before "Orders". Names that differ only in case are equal here, neither less than
// the other, which keeps it a valid ordering for std::sort.
bool name_less(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = plat::cp1251_to_lower(static_cast<unsigned char>(a[i]));
    const unsigned char y = plat::cp1251_to_lower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// The index is unique whatever the key's type; callers pass primary and unique keys, not foreign
// ones.
IndexDef index_of_key(const KeyDef& key) {
  IndexDef ix;
  ix.name = key.name;
  ix.columns = key.columns;
  ix.descending.assign(key.columns.size(), false);
  ix.primary = key.type == kKeyPrimary;
  ix.unique = true;
  return ix;
}

// The type is a parameter because the caller knows which kind of key it needs. The related table,
// its columns and the rules keep their defaults, as they have no meaning for an index.
KeyDef key_of_index(const IndexDef& index, int type) {
  KeyDef key;
  key.name = index.name;
  key.type = type;
  key.columns = index.columns;
  return key;
}

ColumnDef* TableDef::column(std::string_view n) { return find_named(columns, n); }
IndexDef* TableDef::index(std::string_view n) { return find_named(indexes, n); }
KeyDef* TableDef::key(std::string_view n) { return find_named(keys, n); }

// Null when the table has no primary key. The pointer leads into indexes and is lost when that
// vector changes.
const IndexDef* TableDef::primary() const {
  for (const IndexDef& i : indexes)
    if (i.primary) return &i;
  return nullptr;
}

// Marks the catalogue's own tables, which are hidden from lists and lookups and whose prefix
// create_table refuses.
bool is_metadata_table(std::string_view name) {
  const std::string_view prefix = kMetadataPrefix;
  return name.size() >= prefix.size() && same_name(name.substr(0, prefix.size()), prefix);
}

std::string keys_table_name() { return metadata_table_name("Keys"); }

// The catalogue's tables are left out even when system is true; the flag only adds SQLite's own,
// such as sqlite_sequence.
std::vector<std::string> stored_tables(Connection& c, bool system) {
  std::vector<std::string> out;
  for (const Row& r : rows(c, "SELECT name FROM sqlite_schema WHERE type = 'table'")) {
    std::string name = cp(r[0]);
    if (is_metadata_table(name) || (!system && has_sqlite_prefix(name))) continue;
    out.push_back(std::move(name));
  }
  std::sort(out.begin(), out.end(), name_less);
  return out;
}

// The names are compared here and not in the SQL, because SQLite folds the case of Latin letters
// only. The result is the stored spelling, and nothing is found for the catalogue's own tables.
std::optional<std::string> find_stored_table(Connection& c, std::string_view name) {
  for (const Row& r : rows(c, "SELECT name FROM sqlite_schema WHERE type = 'table'")) {
    std::string stored = cp(r[0]);
    if (same_name(stored, name) && !is_metadata_table(stored)) return stored;
  }
  return std::nullopt;
}

// The declaration is the only record of the field's type, and stored_column reads it back through
// column_type_of. Fixed and variable text both become TEXT(n), so that difference does not survive
// being stored.
std::string declared_type(const ColumnDef& col) {
  switch (col.type) {
    case adBoolean: return "BIT";
    case adUnsignedTinyInt: return "BYTE";
    case adSmallInt: return "SHORT";
    case adInteger: return col.autoincrement ? "COUNTER" : "LONG";
    case adSingle: return "SINGLE";
    case adDouble: return "DOUBLE";
    case adCurrency: return "CURRENCY";
    case adDate: return "DATETIME";
    case adGUID: return "GUID";
    case adDecimal: case adNumeric: return plat::c_format("DECIMAL(%d,%d)", col.precision, col.scale);
    case adVarChar: case adVarWChar: case adChar: case adWChar:
      if (col.size > 255)
        raise(kErrInvalidArgument, plat::c_format("Текстовое поле '%s' не может быть длиннее 255 символов (задано %ld)",
                                                  col.name.c_str(), col.size));
      return plat::c_format("TEXT(%ld)", col.size > 0 ? col.size : 255L);
    case adLongVarChar: case adLongVarWChar: return "MEMO TEXT";
    case adBinary: case adVarBinary: return col.size > 0 ? plat::c_format("BINARY(%ld)", col.size) : "BINARY";
    case adLongVarBinary: return "LONGBINARY";
    default:
      raise(kErrInvalidArgument,
            plat::c_format("Тип данных %d поля '%s' не поддерживается", col.type, col.name.c_str()));
  }
}

namespace {

// The name is expected in UTF-8, as it goes into the query without conversion.
bool has_no_fields_column(Connection& c, const std::string& stored) {
  return !rows(c, "SELECT 1 FROM pragma_table_xinfo(?1) WHERE name = ?2", {stored, kNoFieldsColumn}).empty();
}

// A column as SQLite describes it: its name and declared type (UTF-8).
ColumnDef stored_column(const std::string& name, const std::string& declared) {
  // Whether the column accepts Null is not decided here, since the declared type cannot tell; each
  // caller sets it from what it knows.
  const ColumnType t = column_type_of(declared);
  ColumnDef col;
  col.name = cp(name);
  col.type = t.type;
  col.size = t.defined_size;
  col.precision = t.precision;
  col.scale = t.scale;
  col.autoincrement = t.counter;
  return col;
}

// A linked table: the columns its temporary view shows; no indexes or keys.
TableDef read_link(Connection& c, const LinkInfo& link) {
  TableDef def;
  def.name = link.name;
  // The link's view lives in the temp schema. Naming that schema keeps a table of the main
  // database from being described in its place.
  for (const Row& r : rows(c, "SELECT name, type FROM pragma_table_xinfo(?1, 'temp')", {u8(link.name)})) {
    ColumnDef col = stored_column(r[0], r[1]);
    // A view carries no NOT NULL information, so this is inferred from the type: Yes/No fields and
    // counters are required, the rest accept Null.
    col.nullable = col.type != adBoolean && !col.autoincrement;
    def.columns.push_back(std::move(col));
  }
  return def;
}

}  // namespace

// A stored table is preferred to a link of the same name. The functions that change a table go
// through read_stored_table, which raises an error for a link.
TableDef read_table(Connection& c, std::string_view name) {
  if (!find_stored_table(c, name))
    if (const std::optional<LinkInfo> link = find_link(c, name)) return read_link(c, *link);
  return read_stored_table(c, name);
}

// Builds the definition in an order that matters: key names and triggers first, because the later
// parts look them up, then columns, the primary key made from them, indexes with unique keys, and
// finally foreign keys.
TableDef read_stored_table(Connection& c, std::string_view name) {
  TableDef def;
  def.name = stored_or_fail(c, name);
  const std::string stored = u8(def.name);
  const std::vector<Row> schema = rows(c, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1", {stored});
  std::string sql = schema.empty() ? "" : schema[0][0];
  // The schema keeps the statement as it was typed, so the keyword may be in any case. Only ASCII
  // letters are raised, which leaves the bytes of UTF-8 names alone; the copy serves just for the
  // search below.
  for (char& ch : sql) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
  const bool autoincrement_rowid = sql.find("AUTOINCREMENT") != std::string::npos;

  // Key names kept beside the schema.
  std::vector<Row> names;
  if (keys_table_exists(c))
    names = rows(c, std::string("SELECT kind, name, columns FROM ") + keys_table() + " WHERE table_name = ?1", {stored});
  // A primary key matches on its kind, since a table has one at most. A foreign key matches only
  // if its columns are the same in the same order, so a column rename must update the list kept
  // with the name.
  auto kept_name = [&](const char* kind, const std::vector<std::string>& columns) -> std::optional<std::string> {
    for (const Row& r : names)
      if (r[0] == kind && (r[0] == "P" || same_list(split(cp(r[2]), kListSeparator), columns))) return cp(r[1]);
    return std::nullopt;
  };

  std::vector<std::string> triggers;
  for (const Row& r : rows(c, "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1", {stored}))
    triggers.push_back(r[0]);
  std::vector<std::pair<long, std::string>> pk_columns;
  for (const Row& r : rows(c, "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1)",
                           {stored})) {
    // The placeholder of a table without fields is skipped, so such a table reads as having no
    // columns, and table_sql writes the placeholder again in a rebuild.
    if (r[5] == "1" || r[0] == kNoFieldsColumn) continue;
    ColumnDef col = stored_column(r[0], r[1]);
    col.default_sql = cp(r[3]);
    // SQLite gives each column's place in the primary key counting from 1, and 0 for a column
    // outside it.
    const long pk = number(r[4]);
    if (pk > 0) pk_columns.emplace_back(pk, col.name);
    // No declaration says that old rows keep Null, so the flag is recovered from the presence of
    // the trigger that make_required_triggers names after the table and column.
    col.nulls_kept = std::find(triggers.begin(), triggers.end(), required_trigger_prefix(def.name) + r[0]) != triggers.end();
    // A Yes/No field is never null, whatever its declaration says.
    col.nullable = r[2] != "1" && pk == 0 && !col.autoincrement && col.type != adBoolean && !col.nulls_kept;
    def.columns.push_back(std::move(col));
  }
  if (!pk_columns.empty()) {
    // Sorting by place restores the key's own order: with A at place 2 and B at place 1 the key is
    // (B, A), though the table lists A first.
    std::sort(pk_columns.begin(), pk_columns.end());
    IndexDef pk;
    for (const auto& p : pk_columns) pk.columns.push_back(p.second);
    pk.descending.assign(pk.columns.size(), false);
    pk.primary = pk.unique = true;
    pk.name = kept_name("P", pk.columns).value_or(kDefaultPrimaryKeyName);
    // AUTOINCREMENT is possible only on a single INTEGER key column, so the word found in the SQL
    // must belong to this one. The declared type INTEGER does not mark it as a counter, hence the
    // flag is set here.
    if (pk.columns.size() == 1 && autoincrement_rowid) {
      ColumnDef* col = def.column(pk.columns[0]);
      if (col && col->type == adInteger) col->autoincrement = true;
    }
    // The key is copied from pk before the next line moves pk away; the order of the two must
    // stay.
    def.keys.push_back(key_of_index(pk, kKeyPrimary));
    def.indexes.push_back(std::move(pk));
  }

  const std::string counter_indexes = counter_trigger_prefix(def.name);
  for (const Row& r : rows(c, "SELECT name, \"unique\", origin FROM pragma_index_list(?1) ORDER BY seq DESC", {stored})) {
    // The primary key was built above from the columns, and the counters' indexes are the
    // catalogue's own, so neither is listed here.
    if (r[2] == "pk" || r[0].compare(0, counter_indexes.size(), counter_indexes) == 0) continue;
    IndexDef ix;
    const std::string shown = cp(r[0]);
    // Takes the table's name off the front: Orders.ByDate on table Orders is shown as ByDate. A
    // name without that beginning, such as one SQLite gave to a UNIQUE constraint, is shown whole.
    ix.name = shown.size() > def.name.size() && shown[def.name.size()] == '.' &&
                      same_name(std::string_view(shown).substr(0, def.name.size()), def.name)
                  ? shown.substr(def.name.size() + 1)
                  : shown;
    ix.unique = r[1] == "1";
    ix.constraint = r[2] == "u";
    // index_xinfo also lists the rowid that SQLite appends to an index; key = 1 keeps the columns
    // the index was declared with.
    for (const Row& k : rows(c, "SELECT name, \"desc\" FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno", {r[0]})) {
      ix.columns.push_back(cp(k[0]));
      ix.descending.push_back(k[1] == "1");
    }
    // A unique index counts as a key only if a 'U' row with its name was kept. Without one it
    // stays just a unique index.
    if (ix.unique)
      for (const Row& n : names)
        if (n[0] == "U" && same_name(cp(n[1]), ix.name)) def.keys.push_back(key_of_index(ix, kKeyUnique));
    def.indexes.push_back(std::move(ix));
  }

  std::vector<KeyDef> foreign;
  // The list has a row for each pair of columns, and rows of one key share an id. The ids start at
  // 0, so -1 makes the first row open a new key; a key (A, B) arrives as two rows and is gathered
  // into one entry.
  long last_id = -1;
  for (const Row& r : rows(c,
                           "SELECT id, \"table\", \"from\", \"to\", on_update, on_delete FROM "
                           "pragma_foreign_key_list(?1) ORDER BY id, seq",
                           {stored})) {
    const long id = number(r[0]);
    if (id != last_id) {
      last_id = id;
      foreign.emplace_back();
      foreign.back().related_table = cp(r[1]);
      foreign.back().update_rule = rule_of(r[4]);
      foreign.back().delete_rule = rule_of(r[5]);
    }
    foreign.back().columns.push_back(cp(r[2]));
    foreign.back().related_columns.push_back(cp(r[3]));
  }
  for (KeyDef& k : foreign) {
    // A reference without columns names the related table's primary key.
    if (std::all_of(k.related_columns.begin(), k.related_columns.end(), [](const std::string& s) { return s.empty(); })) {
      k.related_columns.clear();
      for (const Row& r : rows(c, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk", {u8(k.related_table)}))
        k.related_columns.push_back(cp(r[0]));
    }
    // Without a kept name the key is called by the two tables together: Orders referring to
    // Customers gives CustomersOrders.
    k.name = kept_name("F", k.columns).value_or(k.related_table + def.name);
    def.keys.push_back(std::move(k));
  }
  return def;
}

void create_table(Connection& c, const TableDef& def) {
  if (def.name.empty()) raise(kErrInvalidArgument, "Не задано имя таблицы");
  // Tables under these prefixes would be hidden from the lists or refused by SQLite, so the name
  // is rejected before anything is written.
  if (is_metadata_table(def.name) || has_sqlite_prefix(def.name))
    raise(kErrInvalidArgument, "Имя '" + def.name + "' зарезервировано");
  as_one_change(c, [&] {
    if (name_in_use(c, def.name)) raise(kErrObjectInCollection, "Имя '" + def.name + "' уже занято");
    exec(c, table_sql(def, def.name));
    // Runs in the same savepoint as CREATE TABLE, so a bad index definition takes the new table
    // away with it.
    make_table_parts(c, def);
  });
}

void drop_table(Connection& c, std::string_view name) {
  const std::string stored = stored_or_fail(c, name);
  as_one_change(c, [&] {
    // SQLite drops the table's indexes and triggers with it but knows nothing of the side tables.
    // Rows left there would attach themselves to a later table of the same name.
    exec(c, "DROP TABLE " + q(stored));
    if (keys_table_exists(c))
      exec(c, std::string("DELETE FROM ") + keys_table() + " WHERE table_name = ?1", {u8(stored)});
    if (notes_table_exists(c)) exec(c, "DELETE FROM " + notes_table() + " WHERE table_name = ?1", {u8(stored)});
  });
}

void rename_table(Connection& c, std::string_view name, std::string_view new_name) {
  if (new_name.empty()) raise(kErrInvalidArgument, "Не задано имя таблицы");
  // Read before the rename, while index names still begin with the table's present name and can be
  // stripped of it, and while the kept names are still found.
  TableDef def = read_stored_table(c, name);
  const std::string old = def.name;
  if (old == new_name) return;
  // A change of case alone passes this check, because the table found under the new name would be
  // the table itself.
  if (!same_name(old, new_name) && find_stored_table(c, new_name))
    raise(kErrObjectInCollection, "Таблица '" + std::string(new_name) + "' уже существует");
  as_one_change(c, [&] {
    exec(c, "ALTER TABLE " + q(old) + " RENAME TO " + q(new_name));
    drop_kept_triggers(c, old);
    def.name = std::string(new_name);
    // Indexes keep their names through a rename, and those names contain the old table's name.
    // They are dropped and made again from def; the ones behind constraints have another origin
    // and stay with the table.
    for (const Row& r : rows(c, "SELECT name FROM pragma_index_list(?1) WHERE origin = 'c'", {u8(def.name)}))
      exec(c, "DROP INDEX " + quote_name(r[0]));
    for (const IndexDef& ix : def.indexes)
      if (!ix.primary && !ix.constraint) exec(c, index_sql(def.name, ix));
    make_counter_triggers(c, def, def.name);
    make_required_triggers(c, def, def.name);
    write_key_names(c, old, def);
    if (notes_table_exists(c))
      exec(c, "UPDATE " + notes_table() + " SET table_name = ?2 WHERE table_name = ?1", {u8(old), u8(def.name)});
  });
}

// Replaces a table by a new one made from def and filled from the old rows. Each column's source
// names the old column that supplies its values; with no source a counter is numbered afresh and
// another column takes its default. The caller must therefore set source for whatever is to be
// kept, as current() does.
void rebuild_table(Connection& c, std::string_view name, const TableDef& def) {
  refuse_in_transaction(c);
  const std::string old = stored_or_fail(c, name);
  if (!same_name(old, def.name) && find_stored_table(c, def.name))
    raise(kErrObjectInCollection, "Таблица '" + def.name + "' уже существует");
  // The connection's settings come back however the rebuild ends, after the
  // rollback of a failed one.
  struct Settings {
    sqlite3* db;
    bool foreign_keys;
    // The destructor ignores the results of its statements, since it may run while an exception is
    // on its way and must not throw.
    ~Settings() {
      sqlite3_exec(db, "PRAGMA legacy_alter_table = OFF", nullptr, nullptr, nullptr);
      if (foreign_keys) sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    }
  };
  struct Transaction {
    sqlite3* db;
    bool committed = false;
    ~Transaction() {
      if (!committed) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  };
  // The setting is read before it is switched off, so a connection that worked without foreign
  // keys is not left with them on.
  const bool foreign_keys = rows(c, "PRAGMA foreign_keys")[0][0] == "1";
  exec(c, "PRAGMA foreign_keys = OFF");
  const Settings settings{c.db(), foreign_keys};
  // In the default mode SQLite checks views and triggers while renaming and would fail on one that
  // names the table just dropped. The legacy mode lets the new table take over the name.
  exec(c, "PRAGMA legacy_alter_table = ON");
  exec(c, "BEGIN IMMEDIATE");
  // Declared after BEGIN, so that only a transaction that was begun is rolled back, and after
  // settings, so that it is destroyed first. The other way round, foreign_keys = ON would come
  // inside the open transaction and be ignored.
  Transaction transaction{c.db()};
  const std::string temp = kMetadataPrefix + std::string("Rebuild");
  exec(c, table_sql(def, temp));
  std::string into, from;
  // Copying _rowid_ keeps each row's place, which also decides the numbering of a counter added
  // later. A rowid counter is itself the rowid, so its own column already brings the value.
  const bool keeps_rowid = rowid_counter(def) == nullptr;
  if (keeps_rowid) into = "_rowid_", from = "_rowid_";
  for (const ColumnDef& col : def.columns) {
    std::string value;
    if (!col.source.empty()) value = q(col.source);
    else if (col.autoincrement) value = "row_number() OVER (ORDER BY _rowid_)";
    else continue;
    into += (into.empty() ? "" : ", ") + q(col.name);
    from += (from.empty() ? "" : ", ") + value;
  }
  // Nothing is copied when no column has a source and the rowid is not carried over either.
  if (!into.empty())
    exec(c, "INSERT INTO " + q(temp) + " (" + into + ") SELECT " + from + " FROM " + q(old));
  plat::fault_point("dabrix.rebuild");
  // The counter goes on from the highest number it has given, as Jet's does,
  // not from the highest its rows still hold.
  const std::vector<Row> given =
      keeps_rowid ? std::vector<Row>() : rows(c, "SELECT seq FROM sqlite_sequence WHERE name = ?1", {u8(old)});
  // Must follow the reading of the counter above, because dropping a table also deletes its row in
  // sqlite_sequence.
  exec(c, "DROP TABLE " + q(old));
  exec(c, "ALTER TABLE " + q(temp) + " RENAME TO " + q(def.name));
  if (!given.empty()) {
    const std::string table = u8(def.name), seq = given[0][0];
    // If the rows end at 7 but 10 was given once, copying leaves 7 here and max() restores 10, so
    // the next number is 11. CAST makes the comparison numeric, as the value arrives as a string.
    exec(c, "UPDATE sqlite_sequence SET seq = max(seq, CAST(?2 AS INTEGER)) WHERE name = ?1", {table, seq});
    // A table copied with no rows has no line in sqlite_sequence yet, so the UPDATE finds nothing
    // and the number is inserted here.
    exec(c, "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, CAST(?2 AS INTEGER) WHERE NOT EXISTS "
            "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)",
         {table, seq});
  }
  make_table_parts(c, def);
  // The key names were just written under the new name; this clears those under the old one. The
  // exact comparison covers a change of case too.
  if (old != def.name) write_key_names(c, old, def);
  if (!rows(c, "PRAGMA foreign_key_check").empty())
    raise(kDbIntegrityViolation, "Изменение таблицы '" + def.name + "' нарушает связи между таблицами");
  exec(c, "COMMIT");
  // Set only after COMMIT has succeeded; if COMMIT itself raises, the destructor still rolls back.
  transaction.committed = true;
}

namespace {

// The definition as it is, every column taking its own values.
TableDef current(Connection& c, std::string_view table) {
  TableDef def = read_stored_table(c, table);
  // Without a source, rebuild_table would treat a column as new and lose its values.
  for (ColumnDef& col : def.columns) col.source = col.name;
  return def;
}

void check_columns(TableDef& def, const std::vector<std::string>& columns, const std::string& what) {
  if (columns.empty()) raise(kErrInvalidArgument, what + ": не заданы поля");
  for (const std::string& n : columns)
    if (!def.column(n)) raise(kErrItemNotFound, what + ": в таблице '" + def.name + "' нет поля '" + n + "'");
}

void check_free(TableDef& def, const std::string& name) {
  if (name.empty()) raise(kErrInvalidArgument, "Не задано имя индекса или ключа");
  // A primary or unique key appears among both the indexes and the keys, so a new name has to be
  // free in both lists.
  if (def.index(name) || def.key(name))
    raise(kErrObjectInCollection, "В таблице '" + def.name + "' уже есть индекс или ключ '" + name + "'");
}

}  // namespace

void add_column(Connection& c, std::string_view table, const ColumnDef& column) {
  TableDef def = current(c, table);
  if (column.name.empty()) raise(kErrInvalidArgument, "Не задано имя поля");
  if (def.column(column.name))
    raise(kErrObjectInCollection, "В таблице '" + def.name + "' уже есть поле '" + column.name + "'");
  ColumnDef added = column;
  // The new column has nothing to copy from; a source left in the caller's definition would make a
  // rebuild read an old column.
  added.source.clear();
  // A required column without a default: the rows there are already keep Null in it.
  added.nulls_kept = !added.autoincrement && !added.nullable && added.default_sql.empty() && added.type != adBoolean &&
                     !rows(c, "SELECT 1 FROM " + q(def.name) + " LIMIT 1").empty();
  // Two cases need a rebuild: a counter, whose existing rows must be numbered, and a required
  // column without a default in an empty table, which can be truly NOT NULL but which ALTER TABLE
  // would refuse.
  const bool plain = !added.autoincrement && (added.nullable || added.nulls_kept || !added.default_sql.empty() ||
                                              added.type == adBoolean);
  if (plain) {
    as_one_change(c, [&] {
      exec(c, "ALTER TABLE " + q(def.name) + " ADD COLUMN " + column_sql(added, false, false));
      // The placeholder goes only after the real column is in, because SQLite does not drop a
      // table's last column.
      if (has_no_fields_column(c, u8(def.name)))
        exec(c, "ALTER TABLE " + q(def.name) + " DROP COLUMN " + quote_name(kNoFieldsColumn));
      // Narrowed to the new column, since the triggers of other columns already exist and making
      // them again would fail.
      TableDef one = def;
      one.columns = {added};
      make_required_triggers(c, one, def.name);
    });
    return;
  }
  def.columns.push_back(std::move(added));
  rebuild_table(c, def.name, def);
}

void drop_column(Connection& c, std::string_view table, std::string_view column) {
  TableDef def = current(c, table);
  const ColumnDef* col = &named_item(def.columns, column, "поля", def.name);
  // The name and the flag are copied because col points into def.columns, from which the column is
  // erased below.
  const std::string name = col->name;
  const bool counter = col->autoincrement;
  // As Jet does, a field an index or a key holds stays until they go.
  auto uses = [&](const std::vector<std::string>& cols) {
    return std::any_of(cols.begin(), cols.end(), [&](const std::string& n) { return same_name(n, name); });
  };
  for (const IndexDef& ix : def.indexes)
    if (uses(ix.columns))
      raise(kErrIllegalOperation, "Нельзя удалить поле '" + name + "': оно входит в индекс '" + ix.name + "' таблицы '" +
                                      def.name + "'");
  for (const KeyDef& k : def.keys)
    if (uses(k.columns))
      raise(kErrIllegalOperation, "Нельзя удалить поле '" + name + "': оно входит в ключ '" + k.name + "' таблицы '" +
                                      def.name + "'");
  // SQLite keeps no table without columns: the last one goes by a rebuild.
  int rc = SQLITE_ERROR;
  // A counter has its own trigger and index, which would make SQLite refuse the ALTER, so it goes
  // straight to the rebuild. rc starts as SQLITE_ERROR to lead there when the ALTER is not tried.
  if (!counter && def.columns.size() > 1) {
    plat::fault_point("dabrix.step");
    rc = sqlite3_exec(c.db(), ("ALTER TABLE " + q(def.name) + " DROP COLUMN " + q(name)).c_str(), nullptr,
                                nullptr, nullptr);
    // The low byte is the primary result code. SQLITE_ERROR means SQLite refused the statement,
    // for instance because a trigger names the column, and the rebuild takes over; failures such
    // as a busy database or a full disk are raised.
    if ((rc & 0xFF) != SQLITE_ERROR && rc != SQLITE_OK) c.fail(rc);
  }
  if (rc != SQLITE_OK) {
    // If this was the last column the list becomes empty, and table_sql writes the placeholder.
    std::erase_if(def.columns, [&](const ColumnDef& d) { return same_name(d.name, name); });
    rebuild_table(c, def.name, def);
  }
  if (notes_table_exists(c))
    exec(c, "DELETE FROM " + notes_table() + " WHERE table_name = ?1 AND column_name = ?2", {u8(def.name), u8(name)});
}

// An empty column means a note on the table itself. A missing note and a missing notes table both
// give an empty string, while an unknown table or column raises an error once the notes table
// exists.
std::string read_note(Connection& c, std::string_view table, std::string_view column, std::string_view what) {
  if (!notes_table_exists(c)) return {};
  TableDef def = current(c, table);
  const std::string col = column.empty() ? std::string() : named_item(def.columns, column, "поля", def.name).name;
  const auto found = rows(c, "SELECT value FROM " + notes_table() + " WHERE table_name = ?1 AND column_name = ?2 AND what = ?3",
                          {u8(def.name), u8(col), u8(what)});
  return found.empty() ? std::string() : plat::utf8_to_cp1251(found[0][0]);
}

void write_note(Connection& c, std::string_view table, std::string_view column, std::string_view what,
                std::string_view value) {
  write_notes(c, table, {Note{std::string(column), std::string(what), std::string(value)}});
}

void write_notes(Connection& c, std::string_view table, const std::vector<Note>& notes) {
  if (notes.empty()) return;
  // The table's definition is read once for all its notes, and they go in as
  // one change: a commit each costs the disk's syncs.
  TableDef def = current(c, table);
  std::vector<std::string> columns;
  columns.reserve(notes.size());
  // All names are resolved before the first write, so an unknown column raises an error with
  // nothing changed. The names are also brought to the table's spelling, by which read_note looks
  // them up.
  for (const Note& n : notes)
    columns.push_back(n.column.empty() ? std::string() : named_item(def.columns, n.column, "поля", def.name).name);
  as_one_change(c, [&] {
    exec(c, "CREATE TABLE IF NOT EXISTS " + notes_table() +
                " (table_name TEXT NOT NULL, column_name TEXT NOT NULL, what TEXT NOT NULL, value TEXT NOT NULL)");
    for (std::size_t i = 0; i < notes.size(); ++i) {
      // Deleting first makes this a replacement, and an empty value then simply removes the note.
      // If the list names the same note twice, the later value stays.
      exec(c, "DELETE FROM " + notes_table() + " WHERE table_name = ?1 AND column_name = ?2 AND what = ?3",
           {u8(def.name), u8(columns[i]), u8(notes[i].what)});
      if (!notes[i].value.empty())
        exec(c, "INSERT INTO " + notes_table() + " VALUES (?1, ?2, ?3, ?4)",
             {u8(def.name), u8(columns[i]), u8(notes[i].what), u8(notes[i].value)});
    }
  });
}

void rename_column(Connection& c, std::string_view table, std::string_view column, std::string_view new_name) {
  TableDef def = read_stored_table(c, table);
  ColumnDef* col = &named_item(def.columns, column, "поля", def.name);
  if (new_name.empty()) raise(kErrInvalidArgument, "Не задано имя поля");
  // Giving the field its own name in another case is allowed.
  if (!same_name(column, new_name) && def.column(new_name))
    raise(kErrObjectInCollection, "В таблице '" + def.name + "' уже есть поле '" + std::string(new_name) + "'");
  const std::string old = col->name;
  as_one_change(c, [&] {
    exec(c, "ALTER TABLE " + q(def.name) + " RENAME COLUMN " + q(old) + " TO " + q(new_name));
    col->name = std::string(new_name);
    // The kept name of a foreign key is found by its column list, so the list must follow the
    // rename or the key would lose its name at the next reading.
    for (KeyDef& k : def.keys)
      for (std::string& n : k.columns)
        if (same_name(n, old)) n = std::string(new_name);
    // SQLite corrects the column inside trigger bodies, but the triggers' and counter indexes'
    // names still contain the old one. read_stored_table recognises a kept requirement by that
    // name, so they are made again.
    drop_kept_triggers(c, def.name);
    make_counter_triggers(c, def, def.name);
    make_required_triggers(c, def, def.name);
    write_key_names(c, def.name, def);
    if (notes_table_exists(c))
      exec(c, "UPDATE " + notes_table() + " SET column_name = ?3 WHERE table_name = ?1 AND column_name = ?2",
           {u8(def.name), u8(old), u8(new_name)});
  });
}

void change_column(Connection& c, std::string_view table, std::string_view column, const ColumnDef& changed) {
  TableDef def = current(c, table);
  ColumnDef* col = &named_item(def.columns, column, "поля", def.name);
  if (changed.autoincrement && changed.type != adInteger)
    raise(kErrInvalidArgument, "Счетчиком может быть только поле целого типа (LONG): '" + changed.name + "'");
  // The assignment below overwrites the whole definition, so the source is saved and put back;
  // without it the rebuild would not copy the field's values.
  const std::string source = col->source;
  // Old Nulls stay tolerated while the field remains required. Once it accepts Null the
  // requirement ends, and the rebuild makes no trigger for it.
  const bool nulls_kept = col->nulls_kept && !changed.nullable;
  *col = changed;
  col->source = source;
  col->nulls_kept = nulls_kept;
  rebuild_table(c, def.name, def);
}

void add_index(Connection& c, std::string_view table, const IndexDef& index) {
  TableDef def = current(c, table);
  check_free(def, index.name);
  check_columns(def, index.columns, "Индекс '" + index.name + "'");
  IndexDef ix = index;
  // Directions that were not given are ascending.
  ix.descending.resize(ix.columns.size(), false);
  // An ordinary index needs one CREATE INDEX and can be made inside a transaction. SQLite cannot
  // add a primary key to an existing table, so that case goes on to a rebuild, which refuses to
  // run in one.
  if (!ix.primary) {
    exec(c, index_sql(def.name, ix));
    return;
  }
  if (def.primary())
    raise(kErrObjectInCollection, "У таблицы '" + def.name + "' уже есть первичный ключ");
  ix.unique = true;
  // Both lists receive the primary key, as read_stored_table would show it; the key is taken from
  // ix before ix is moved.
  def.keys.push_back(key_of_index(ix, kKeyPrimary));
  def.indexes.push_back(std::move(ix));
  rebuild_table(c, def.name, def);
}

void drop_index(Connection& c, std::string_view table, std::string_view index) {
  TableDef def = current(c, table);
  const IndexDef* ix = &named_item(def.indexes, index, "индекса", def.name);
  const std::string stored = jet_index_name(u8(def.name), u8(ix->name));
  // Origin 'c' means the index was made by CREATE INDEX and can be dropped directly. An index
  // stored under a name other than the one jet_index_name gives is not found here and goes by the
  // rebuild.
  const bool made = !rows(c, "SELECT 1 FROM pragma_index_list(?1) WHERE name = ?2 AND origin = 'c'",
                          {u8(def.name), stored}).empty();
  if (made) {
    as_one_change(c, [&] {
      exec(c, "DROP INDEX " + quote_name(stored));
      // A unique key lives in its index, so its kept name goes together with the index.
      std::erase_if(def.keys, [&](const KeyDef& k) { return k.type == kKeyUnique && same_name(k.name, index); });
      write_key_names(c, def.name, def);
    });
    return;
  }
  // The primary key or a table's UNIQUE constraint: only a rebuild removes it.
  const std::string name = ix->name;
  // Copied like the name, because ix points into the list that the next line shortens.
  const bool primary = ix->primary;
  std::erase_if(def.indexes, [&](const IndexDef& d) { return same_name(d.name, name); });
  std::erase_if(def.keys, [&](const KeyDef& k) { return primary ? k.type == kKeyPrimary : same_name(k.name, name); });
  rebuild_table(c, def.name, def);
}

void add_key(Connection& c, std::string_view table, const KeyDef& key) {
  TableDef def = current(c, table);
  check_free(def, key.name);
  check_columns(def, key.columns, "Ключ '" + key.name + "'");
  if (key.type == kKeyPrimary || key.type == kKeyUnique) {
    const IndexDef ix = index_of_key(key);
    // add_index adds the key along with the index, so nothing more is needed for a primary key.
    if (ix.primary) return add_index(c, table, ix);
    // A unique key is a unique index plus a 'U' row; the savepoint keeps one from existing without
    // the other.
    as_one_change(c, [&] {
      exec(c, index_sql(def.name, ix));
      def.keys.push_back(key);
      write_key_names(c, def.name, def);
    });
    return;
  }
  if (key.type != kKeyForeign) raise(kErrInvalidArgument, plat::c_format("Неизвестный вид ключа %d", key.type));
  KeyDef fk = key;
  // The related table must be stored in this database, so a linked table cannot be the target. Its
  // stored spelling goes into the key.
  const std::optional<std::string> related = find_stored_table(c, key.related_table);
  if (!related) raise(kDbNoTable, "Нет связанной таблицы '" + key.related_table + "'");
  fk.related_table = *related;
  TableDef other = read_stored_table(c, *related);
  // Empty names count as not given, so a key without related fields refers to the related table's
  // primary key.
  std::erase_if(fk.related_columns, [](const std::string& s) { return s.empty(); });
  if (fk.related_columns.empty())
    if (const IndexDef* pk = other.primary()) fk.related_columns = pk->columns;
  // This also catches a related table without a primary key when no fields were named: the list is
  // then empty and cannot match the key's own fields.
  if (fk.related_columns.size() != fk.columns.size())
    raise(kErrInvalidArgument, "Ключ '" + key.name + "': поля не соответствуют полям связанной таблицы '" +
                                   fk.related_table + "'");
  check_columns(other, fk.related_columns, "Ключ '" + key.name + "'");
  // SQLite compares names without the case of Latin letters only: the key
  // names the fields as the tables spell them.
  for (std::string& n : fk.columns) n = def.column(n)->name;
  for (std::string& n : fk.related_columns) n = other.column(n)->name;
  // The related fields must tell its rows apart, as Jet requires.
  const bool unique = std::any_of(other.indexes.begin(), other.indexes.end(), [&](const IndexDef& ix) {
    // The order of the fields does not matter: a unique index on (B, A) serves a reference to (A,
    // B). An index with more or fewer fields does not, and the primary key counts because it is
    // marked unique.
    return ix.unique && ix.columns.size() == fk.related_columns.size() &&
           std::all_of(ix.columns.begin(), ix.columns.end(), [&](const std::string& n) {
             return std::any_of(fk.related_columns.begin(), fk.related_columns.end(),
                                [&](const std::string& r) { return same_name(n, r); });
           });
  });
  if (!unique)
    raise(kErrInvalidArgument, "Ключ '" + key.name + "': для связанных полей таблицы '" + fk.related_table +
                                   "' нет первичного ключа или уникального индекса");
  def.keys.push_back(std::move(fk));
  // SQLite adds a foreign key only when a table is created. The rebuild's final check refuses the
  // key if rows already there break it.
  rebuild_table(c, def.name, def);
}

// Carries out a constraint change taken from a translated statement. Its names are UTF-8 and are
// converted here, since add_key and drop_key expect CP1251.
void change_constraint(Connection& c, const JetConstraintChange& change) {
  if (change.kind == JetConstraintChange::kDrop) return drop_key(c, cp(change.table), cp(change.name));
  KeyDef key;
  key.name = cp(change.name);
  for (const std::string& n : change.columns) key.columns.push_back(cp(n));
  key.related_table = cp(change.related_table);
  for (const std::string& n : change.related_columns) key.related_columns.push_back(cp(n));
  // Rule text that is missing or unknown becomes no rule, as rule_of decides.
  key.delete_rule = rule_of(change.on_delete);
  key.update_rule = rule_of(change.on_update);
  add_key(c, cp(change.table), key);
}

void drop_key(Connection& c, std::string_view table, std::string_view key) {
  TableDef def = current(c, table);
  const KeyDef* k = &named_item(def.keys, key, "ключа", def.name);
  // A primary or unique key is held by the index of the same name, so removing that index removes
  // the key.
  if (k->type != kKeyForeign) return drop_index(c, table, k->name);
  // Copied because k points into def.keys, which the next line changes.
  const std::string name = k->name;
  std::erase_if(def.keys, [&](const KeyDef& d) { return same_name(d.name, name); });
  rebuild_table(c, def.name, def);
}

}  // namespace dbx::cat

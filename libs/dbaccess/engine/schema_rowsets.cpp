#include "libs/dbaccess/engine/schema_rowsets.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/catalog/catalog.h"
#include "libs/dbaccess/catalog/catalog_store.h"
#include "libs/dbaccess/catalog/table_store.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/types.h"
#include "libs/dbaccess/jetsql/translator.h"
#include "platform/text/numfmt.h"

namespace dbx {
namespace {

using namespace ado;

// The OLE DB type of a column (DATA_TYPE): the rowsets know no variable-length
// kinds, only the length flags.
int oledb_type(int ado_type) {
  switch (ado_type) {
    case adVarChar: case adLongVarChar: return adChar;
    case adVarWChar: case adLongVarWChar: return adWChar;
    case adVarBinary: case adLongVarBinary: return adBinary;
    default: return ado_type;
  }
}

// Lists the variable-length kinds beside the fixed ones because callers test the type before
// oledb_type folds it. A text kind missing here would get NULL lengths.
bool is_text(int t) { return t == adChar || t == adWChar || t == adVarChar || t == adVarWChar || t == adLongVarChar || t == adLongVarWChar; }
bool is_bytes(int t) { return t == adBinary || t == adVarBinary || t == adLongVarBinary; }
// Decides which types report a precision. Dates and booleans fall to the default, so theirs is
// NULL.
bool is_number(int t) {
  switch (t) {
    case adSmallInt: case adInteger: case adSingle: case adDouble: case adCurrency: case adDecimal: case adNumeric:
    case adTinyInt: case adUnsignedTinyInt: case adUnsignedSmallInt: case adUnsignedInt: case adBigInt:
    case adUnsignedBigInt:
      return true;
    default: return false;
  }
}

// dbx_column(declared type, part, not null, primary key position): one item
// of the COLUMNS rowset that the declared type decides; NULL where it has none.
void column_part(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // The pointer is null for an SQL NULL, so it stays a raw pointer until an empty string can take
  // its place below.
  const auto* declared = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const std::string part = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  const bool not_null = sqlite3_value_int(argv[2]) != 0;
  const bool key = sqlite3_value_int(argv[3]) != 0;
  const ColumnType c = column_type_of(declared ? declared : "");
  // For the flags, a column is nullable only if it is neither NOT NULL nor in the key, the same
  // test kColumns makes for IS_NULLABLE; change both together. The key is tested on its own
  // because SQLite need not mark a key column as notnull.
  if (part == "type") return sqlite3_result_int(ctx, oledb_type(c.type));
  if (part == "flags")
    return sqlite3_result_int64(ctx, field_attributes(c, !not_null && !key, key, true, !c.counter));
  if (part == "length" && (is_text(c.type) || is_bytes(c.type))) return sqlite3_result_int64(ctx, c.defined_size);
  // Text counts two octets a character, so a length of 50 gives 100 octets, while a byte column of
  // 50 gives 50 for both parts.
  if (part == "octets" && is_text(c.type)) return sqlite3_result_int64(ctx, 2 * c.defined_size);
  if (part == "octets" && is_bytes(c.type)) return sqlite3_result_int64(ctx, c.defined_size);
  if (part == "precision" && is_number(c.type)) return sqlite3_result_int(ctx, c.precision);
  // Scale is narrower than precision: an integer column has a precision but a NULL scale.
  if (part == "scale" && (c.type == adNumeric || c.type == adDecimal)) return sqlite3_result_int(ctx, c.scale);
  if (part == "datetime" && c.type == adDate) return sqlite3_result_int(ctx, 0);
  // An unknown part name also ends here, as NULL and not as an error.
  sqlite3_result_null(ctx);
}

// The catalogue's metadata tables are system tables; SQLite's own tables
// (sqlite_sequence, sqlite_stat1...) are none of the database's and are left
// out. Linked tables (rows of the links' metadata table) follow when there are any.
std::string tables_sql(Connection& connection) {
  // The first SELECT names the columns for the whole UNION ALL, so the links' SELECT must give the
  // same nine values in the same order. The view test comes first in the CASE, so a view whose
  // name has the metadata prefix is still a VIEW. The escape makes the underscore literal; as a
  // wildcard it would also drop a table named sqlitedata.
  std::string sql =
      "SELECT CAST(NULL AS TEXT) AS TABLE_CATALOG, CAST(NULL AS TEXT) AS TABLE_SCHEMA, CAST(name AS TEXT) AS "
      "TABLE_NAME, CASE WHEN type = 'view' THEN 'VIEW' WHEN name LIKE '" +
      std::string(cat::kMetadataPrefix) +
      "%' THEN 'SYSTEM TABLE' ELSE 'TABLE' END AS TABLE_TYPE, NULL AS TABLE_GUID, NULL AS DESCRIPTION, NULL AS "
      "TABLE_PROPID, NULL AS DATE_CREATED, NULL AS DATE_MODIFIED FROM sqlite_schema WHERE type IN ('table', 'view') "
      "AND name NOT LIKE 'sqlite!_%' ESCAPE '!'";
  // SQLite refuses to prepare a statement that names a missing table, so without this test a
  // database that has no links table would get no rowset at all.
  if (cat::schema_has(connection, "main", cat::links_table_name()))
    sql += " UNION ALL SELECT NULL, NULL, CAST(name AS TEXT), 'LINK', NULL, NULL, NULL, NULL, NULL FROM " +
           quote_name(cat::links_table_name());
  // The order covers both branches: first TABLE_TYPE, which puts LINK before SYSTEM TABLE, TABLE
  // and VIEW, then TABLE_NAME.
  return sql + " ORDER BY 4, 3";
}

// The columns of tables, views and linked tables (temporary views).
constexpr const char* kColumns =
    "SELECT NULL AS TABLE_CATALOG, NULL AS TABLE_SCHEMA, CAST(m.name AS TEXT) AS TABLE_NAME,"
    " CAST(c.name AS TEXT) AS COLUMN_NAME, NULL AS COLUMN_GUID, NULL AS COLUMN_PROPID,"
    " c.cid + 1 AS ORDINAL_POSITION, CASE WHEN c.dflt_value IS NULL THEN 0 ELSE -1 END AS COLUMN_HASDEFAULT,"
    " CAST(c.dflt_value AS TEXT) AS COLUMN_DEFAULT, dbx_column(c.type, 'flags', c.\"notnull\", c.pk) AS COLUMN_FLAGS,"
    " CASE WHEN c.\"notnull\" OR c.pk THEN 0 ELSE -1 END AS IS_NULLABLE,"
    " dbx_column(c.type, 'type', 0, 0) AS DATA_TYPE, NULL AS TYPE_GUID,"
    " dbx_column(c.type, 'length', 0, 0) AS CHARACTER_MAXIMUM_LENGTH,"
    " dbx_column(c.type, 'octets', 0, 0) AS CHARACTER_OCTET_LENGTH,"
    " dbx_column(c.type, 'precision', 0, 0) AS NUMERIC_PRECISION, dbx_column(c.type, 'scale', 0, 0) AS NUMERIC_SCALE,"
    " dbx_column(c.type, 'datetime', 0, 0) AS DATETIME_PRECISION, NULL AS CHARACTER_SET_CATALOG,"
    " NULL AS CHARACTER_SET_SCHEMA, NULL AS CHARACTER_SET_NAME, NULL AS COLLATION_CATALOG, NULL AS COLLATION_SCHEMA,"
    " NULL AS COLLATION_NAME, NULL AS DOMAIN_CATALOG, NULL AS DOMAIN_SCHEMA, NULL AS DOMAIN_NAME,"
    " NULL AS DESCRIPTION FROM (SELECT name, type FROM sqlite_schema UNION ALL"
    " SELECT name, type FROM sqlite_temp_schema WHERE type = 'view') AS m JOIN pragma_table_info(m.name) AS c"
    " WHERE m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!' AND c.name <> ?1 ORDER BY 3, 7";

// PK_NAME: the name the keys' metadata table keeps, else the default one.
std::string primary_keys_sql(Connection& connection) {
  // Starts as a quoted literal and, if the keys table exists, becomes the fallback inside
  // coalesce, so a table with no 'P' row there still gets a name. The subquery refers to m, the
  // alias that the SELECT below gives sqlite_schema; the two strings must agree on it.
  std::string name = "'" + std::string(cat::kDefaultPrimaryKeyName) + "'";
  if (cat::schema_has(connection, "main", cat::keys_table_name()))
    name = "coalesce((SELECT k.name FROM " + quote_name(cat::keys_table_name()) +
           " AS k WHERE k.table_name = m.name AND k.kind = 'P'), " + name + ")";
  // The ordinal is the place in the key, not in the table: a key over (B, A) gives B 1 and A 2. A
  // table without a primary key gives no rows.
  return "SELECT NULL AS TABLE_CATALOG, NULL AS TABLE_SCHEMA, CAST(m.name AS TEXT) AS TABLE_NAME,"
         " CAST(c.name AS TEXT) AS COLUMN_NAME, NULL AS COLUMN_GUID, NULL AS COLUMN_PROPID, c.pk AS ORDINAL, CAST(" +
         name + " AS TEXT) AS PK_NAME FROM sqlite_schema AS m JOIN pragma_table_info(m.name) AS c"
                " WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!' AND c.pk > 0 ORDER BY 3, 7";
}

// A rowset whose rows are read from the catalogue: its columns with their Jet
// types, and its rows as SQL literals.
struct Rowset {
  // Both pointers refer to string literals in this file, which outlive the Rowset. A pointer into
  // a temporary string would dangle.
  struct Column {
    const char* name;
    const char* type;
  };
  std::vector<Column> columns;
  // Each row needs one cell per entry of columns, in the same order, since cells are matched by
  // position alone. Cells are pasted into the SQL unchanged, so text must already be quoted.
  std::vector<std::vector<std::string>> rows;

  void add(std::vector<std::string> row) { rows.push_back(std::move(row)); }
};

constexpr const char* kName = "TEXT(128)";
constexpr const char* kText = "MEMO";
// The bare SQL keyword as a cell. foreign_keys_rowset also compares with it to see whether a
// referred key has been found yet.
constexpr const char* kNull = "NULL";

// sqlite3_prepare_v2 reads UTF-8, so catalogue strings in code page 1251 are converted before
// quoting. procedures_rowset calls quote_text directly, without this conversion.
std::string text(std::string_view cp1251) { return quote_text(plat::cp1251_to_utf8(cp1251)); }
std::string number(long long n) { return std::to_string(n); }
// True is -1, as in the IS_NULLABLE and COLUMN_HASDEFAULT expressions of kColumns, so both paths
// write truth values alike.
std::string truth(bool b) { return b ? "-1" : "0"; }

// The statement of a rowset: its rows as VALUES, its fields typed as given.
Statement rowset_statement(Connection& connection, const Rowset& r) {
  std::string sql = "SELECT ";
  // SQLite names the columns of a VALUES list column1, column2 and so on, and the aliases give
  // them their rowset names. Fields A and B with one row become SELECT column1 AS A, column2 AS B
  // FROM (VALUES (1, 2)), with the names quoted.
  for (std::size_t i = 0; i < r.columns.size(); ++i)
    sql += (i ? ", " : "") + (r.rows.empty() ? std::string("NULL") : "column" + std::to_string(i + 1)) + " AS " +
           quote_name(r.columns[i].name);
  // VALUES needs at least one row. An empty rowset therefore selects NULLs under a false WHERE,
  // which keeps the column names and returns no rows.
  if (r.rows.empty()) {
    sql += " WHERE 0";
  } else {
    sql += " FROM (VALUES ";
    for (std::size_t k = 0; k < r.rows.size(); ++k) {
      sql += k ? ", (" : "(";
      for (std::size_t i = 0; i < r.rows[k].size(); ++i) sql += (i ? ", " : "") + r.rows[k][i];
      sql += ")";
    }
    sql += ")";
  }
  sqlite3_stmt* st = nullptr;
  // SQLite keeps its own copy of the text, so the local string may go while the statement lives
  // on.
  const int rc = sqlite3_prepare_v2(connection.db(), sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) connection.fail(rc);
  Statement out(st, false);
  // SQLite has no declared type for a computed column, and a column of NULLs tells nothing of its
  // kind, so the types are handed over separately, one per column in order.
  std::vector<std::string> types;
  for (const Rowset::Column& c : r.columns) types.emplace_back(c.type);
  out.set_field_types(std::move(types));
  return out;
}

// Every index of the stored tables, a row for each of its columns.
Rowset indexes_rowset(Connection& connection) {
  // The 25 columns here and the 25 cells of r.add below must keep the same order; a change to one
  // list alone shifts later values under the wrong names.
  Rowset r{{{"TABLE_CATALOG", kName}, {"TABLE_SCHEMA", kName},   {"TABLE_NAME", kName},      {"INDEX_CATALOG", kName},
            {"INDEX_SCHEMA", kName},  {"INDEX_NAME", kName},     {"PRIMARY_KEY", "BIT"},     {"UNIQUE", "BIT"},
            {"CLUSTERED", "BIT"},     {"TYPE", "SHORT"},         {"FILL_FACTOR", "LONG"},    {"INITIAL_SIZE", "LONG"},
            {"NULLS", "LONG"},        {"SORT_BOOKMARKS", "BIT"}, {"AUTO_UPDATE", "BIT"},     {"NULL_COLLATION", "LONG"},
            {"ORDINAL_POSITION", "LONG"}, {"COLUMN_NAME", kName}, {"COLUMN_GUID", kName},   {"COLUMN_PROPID", "LONG"},
            {"COLLATION", "SHORT"},   {"CARDINALITY", "DOUBLE"}, {"PAGES", "LONG"},          {"FILTER_CONDITION", kText},
            {"INTEGRATED", "BIT"}},
           {}};
  // OLE DB's values: a B-tree index (1), nulls refused by a primary key (1)
  // and allowed otherwise (0), nulls sorted low (4), columns ascending (1) or
  // descending (2).
  for (const std::string& table : cat::stored_tables(connection, false)) {
    const cat::TableDef def = cat::read_stored_table(connection, table);
    for (const cat::IndexDef& ix : def.indexes)
      for (std::size_t i = 0; i < ix.columns.size(); ++i) {
        // The descending list may be shorter than the columns, and a column past its end counts as
        // ascending. Columns (A, B) with descending (true) give A a COLLATION of 2 and B a 1.
        const bool descending = i < ix.descending.size() && ix.descending[i];
        r.add({kNull, kNull, text(def.name), kNull, kNull, text(ix.name), truth(ix.primary), truth(ix.unique),
               truth(false), "1", "100", kNull, ix.primary ? "1" : "0", truth(false), truth(true), "4",
               number(static_cast<long long>(i) + 1), text(ix.columns[i]), kNull, kNull, descending ? "2" : "1",
               kNull, kNull, kNull, truth(false)});
      }
  }
  return r;
}

// The results carry their own quotes and go into a cell as they are, without text(). A rule
// outside the three cases reads as NO ACTION.
const char* rule_text(int rule) {
  switch (rule) {
    case cat::kRuleCascade: return "'CASCADE'";
    case cat::kRuleSetNull: return "'SET NULL'";
    case cat::kRuleSetDefault: return "'SET DEFAULT'";
    default: return "'NO ACTION'";
  }
}

// Every foreign key, a row for each pair of columns; the key it refers to is
// the related table's primary key, or the unique index over those columns.
Rowset foreign_keys_rowset(Connection& connection) {
  // The PK_ columns describe the table referred to, the FK_ columns the table that holds the key,
  // which is the one the loop reads.
  Rowset r{{{"PK_TABLE_CATALOG", kName}, {"PK_TABLE_SCHEMA", kName}, {"PK_TABLE_NAME", kName},
            {"PK_COLUMN_NAME", kName},   {"PK_COLUMN_GUID", kName},  {"PK_COLUMN_PROPID", "LONG"},
            {"FK_TABLE_CATALOG", kName}, {"FK_TABLE_SCHEMA", kName}, {"FK_TABLE_NAME", kName},
            {"FK_COLUMN_NAME", kName},   {"FK_COLUMN_GUID", kName},  {"FK_COLUMN_PROPID", "LONG"},
            {"ORDINAL", "LONG"},         {"UPDATE_RULE", kName},     {"DELETE_RULE", kName},
            {"PK_NAME", kName},          {"FK_NAME", kName},         {"DEFERRABILITY", "SHORT"}},
           {}};
  for (const std::string& table : cat::stored_tables(connection, false)) {
    const cat::TableDef def = cat::read_stored_table(connection, table);
    for (const cat::KeyDef& key : def.keys) {
      if (key.type != cat::kKeyForeign) continue;
      // Stays NULL if the related table is not found or no index matches; the key's rows are still
      // added, with a NULL PK_NAME.
      std::string referred = kNull;
      if (const std::optional<std::string> related = cat::find_stored_table(connection, key.related_table)) {
        const cat::TableDef other = cat::read_stored_table(connection, *related);
        for (const cat::IndexDef& ix : other.indexes) {
          // The size test must come before std::equal, which gets only the start of the second
          // range and would read past a shorter list. Column order counts: an index over (B, A)
          // does not match a key to (A, B).
          const bool same = ix.unique && ix.columns.size() == key.related_columns.size() &&
                            std::equal(ix.columns.begin(), ix.columns.end(), key.related_columns.begin(),
                                       [](const std::string& a, const std::string& b) { return cat::same_name(a, b); });
          // The first match is taken, and a primary index replaces it wherever it stands. A unique
          // index followed by the primary key ends as the primary key; in the other order the
          // unique index is ignored.
          if (same && (referred == kNull || ix.primary)) referred = text(ix.name);
        }
      }
      for (std::size_t i = 0; i < key.columns.size(); ++i) {
        // With two columns but one related column, the second row gets a NULL PK_COLUMN_NAME and
        // the list is not read past its end.
        const std::string related_column = i < key.related_columns.size() ? text(key.related_columns[i]) : kNull;
        // Not deferrable (3), as Jet's keys are not.
        r.add({kNull, kNull, text(key.related_table), related_column, kNull, kNull, kNull, kNull, text(def.name),
               text(key.columns[i]), kNull, kNull, number(static_cast<long long>(i) + 1), rule_text(key.update_rule),
               rule_text(key.delete_rule), referred, text(key.name), "3"});
      }
    }
  }
  return r;
}

// The stored procedures (the parameter queries and actions of the catalogue)
// and their declared parameters.
Rowset procedures_rowset(Connection& connection, bool parameters) {
  Rowset r;
  // The flag is tested here for the columns and again in the loop for the cells; the two must
  // agree, 8 per procedure or 17 per parameter.
  if (!parameters)
    r.columns = {{"PROCEDURE_CATALOG", kName}, {"PROCEDURE_SCHEMA", kName}, {"PROCEDURE_NAME", kName},
                 {"PROCEDURE_TYPE", "SHORT"},  {"PROCEDURE_DEFINITION", kText}, {"DESCRIPTION", kText},
                 {"DATE_CREATED", "DATETIME"}, {"DATE_MODIFIED", "DATETIME"}};
  else
    r.columns = {{"PROCEDURE_CATALOG", kName},   {"PROCEDURE_SCHEMA", kName},       {"PROCEDURE_NAME", kName},
                 {"PARAMETER_NAME", kName},      {"ORDINAL_POSITION", "SHORT"},     {"PARAMETER_TYPE", "SHORT"},
                 {"PARAMETER_HASDEFAULT", "BIT"}, {"PARAMETER_DEFAULT", kText},     {"IS_NULLABLE", "BIT"},
                 {"DATA_TYPE", "SHORT"},         {"CHARACTER_MAXIMUM_LENGTH", "LONG"}, {"CHARACTER_OCTET_LENGTH", "LONG"},
                 {"NUMERIC_PRECISION", "SHORT"}, {"NUMERIC_SCALE", "SHORT"},        {"DESCRIPTION", kText},
                 {"TYPE_NAME", kName},           {"LOCAL_TYPE_NAME", kName}};
  for (const cat::StoredProcedure& p : cat::stored_procedures(connection)) {
    if (!parameters) {
      // A procedure (2), as Jet shows its stored queries.
      auto date = [](const std::optional<double>& d) { return d ? real_literal(*d) : std::string(kNull); };
      r.add({kNull, kNull, quote_text(p.name), "2", quote_text(p.text), kNull, date(p.created), date(p.modified)});
      continue;
    }
    std::vector<JetParameter> declared;
    std::size_t at = 0;
    std::string error;
    // A procedure for which jet_parameters returns false adds no parameter rows, and the error
    // text is dropped, so the other procedures are still listed. It keeps its row in the
    // procedures rowset, which does not parse the text.
    if (!jet_parameters(p.text, declared, at, error)) continue;
    for (std::size_t k = 0; k < declared.size(); ++k) {
      // The declared type takes the same route as a column's in column_part, so a parameter and a
      // column of one type report the same type, lengths, precision and scale.
      const ColumnType t = column_type_of(declared[k].type);
      const bool sized = is_text(t.type) || is_bytes(t.type);
      // Input parameters (1) that take a null.
      r.add({kNull, kNull, quote_text(p.name), quote_text(declared[k].name), number(static_cast<long long>(k) + 1), "1",
             truth(false), kNull, truth(true), number(oledb_type(t.type)), sized ? number(t.defined_size) : kNull,
             is_text(t.type) ? number(2 * t.defined_size) : sized ? number(t.defined_size) : kNull,
             is_number(t.type) ? number(t.precision) : kNull,
             t.type == adNumeric || t.type == adDecimal ? number(t.scale) : kNull, kNull,
             quote_text(declared[k].type), quote_text(declared[k].type)});
    }
  }
  return r;
}

}  // namespace

// Four cases return a finished statement from gathered rows; the other three only fill sql and go
// on to the shared preparation below.
Statement schema_statement(Connection& connection, int schema, std::string_view schema_id) {
  std::string sql;
  switch (schema) {
    case kSchemaTables: sql = tables_sql(connection); break;
    case kSchemaColumns: sql = kColumns; break;
    case kSchemaPrimaryKeys: sql = primary_keys_sql(connection); break;
    case kSchemaIndexes: return rowset_statement(connection, indexes_rowset(connection));
    case kSchemaForeignKeys: return rowset_statement(connection, foreign_keys_rowset(connection));
    case kSchemaProcedures: return rowset_statement(connection, procedures_rowset(connection, false));
    case kSchemaProcedureParameters: return rowset_statement(connection, procedures_rowset(connection, true));
    default:
      // The id is printed with an explicit length because a string_view need not end in a null
      // character.
      raise(kErrFeatureNotAvailable,
            schema_id.empty() ? plat::c_format("Схема %d не поддерживается", schema)
                              : plat::c_format("Схема %d (%.*s) не поддерживается", schema,
                                               static_cast<int>(schema_id.size()), schema_id.data()));
  }
  sqlite3* db = connection.db();
  // The 4 is the argument count and must match the calls in kColumns, which pass 0, 0 last for
  // parts that use neither; SQLite rejects a call with another count.
  const int made = sqlite3_create_function_v2(db, "dbx_column", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              column_part, nullptr, nullptr, nullptr);
  if (made != SQLITE_OK) connection.fail(made);
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  if (rc != SQLITE_OK) connection.fail(rc);
  // The stand-in column of a table without fields is no field.
  if (schema == kSchemaColumns) sqlite3_bind_text(st, 1, cat::kNoFieldsColumn, -1, SQLITE_STATIC);
  // Unlike rowset_statement, this path hands over no field types, so a change to the SQL's columns
  // has no type list to keep in step.
  return Statement(st, false);
}

}  // namespace dbx

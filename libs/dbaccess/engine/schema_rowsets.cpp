#include "libs/dbaccess/engine/schema_rowsets.h"

#include <sqlite3.h>

#include <string>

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

bool is_text(int t) { return t == adChar || t == adWChar || t == adVarChar || t == adVarWChar || t == adLongVarChar || t == adLongVarWChar; }
bool is_bytes(int t) { return t == adBinary || t == adVarBinary || t == adLongVarBinary; }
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
  const auto* declared = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const std::string part = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  const bool not_null = sqlite3_value_int(argv[2]) != 0;
  const bool key = sqlite3_value_int(argv[3]) != 0;
  const ColumnType c = column_type_of(declared ? declared : "");
  if (part == "type") return sqlite3_result_int(ctx, oledb_type(c.type));
  if (part == "flags")
    return sqlite3_result_int64(ctx, field_attributes(c, !not_null && !key, key, true, !c.counter));
  if (part == "length" && (is_text(c.type) || is_bytes(c.type))) return sqlite3_result_int64(ctx, c.defined_size);
  if (part == "octets" && is_text(c.type)) return sqlite3_result_int64(ctx, 2 * c.defined_size);
  if (part == "octets" && is_bytes(c.type)) return sqlite3_result_int64(ctx, c.defined_size);
  if (part == "precision" && is_number(c.type)) return sqlite3_result_int(ctx, c.precision);
  if (part == "scale" && (c.type == adNumeric || c.type == adDecimal)) return sqlite3_result_int(ctx, c.scale);
  if (part == "datetime" && c.type == adDate) return sqlite3_result_int(ctx, 0);
  sqlite3_result_null(ctx);
}

// SQLite's tables and the catalogue's metadata tables are system tables; linked
// tables (rows of the links' metadata table) follow when there are any.
std::string tables_sql(Connection& connection) {
  std::string sql =
      "SELECT CAST(NULL AS TEXT) AS TABLE_CATALOG, CAST(NULL AS TEXT) AS TABLE_SCHEMA, CAST(name AS TEXT) AS "
      "TABLE_NAME, CASE WHEN type = 'view' THEN 'VIEW' WHEN name LIKE 'sqlite!_%' ESCAPE '!' OR name LIKE '" +
      std::string(cat::kMetadataPrefix) +
      "%' THEN 'SYSTEM TABLE' ELSE 'TABLE' END AS TABLE_TYPE, NULL AS TABLE_GUID, NULL AS DESCRIPTION, NULL AS "
      "TABLE_PROPID, NULL AS DATE_CREATED, NULL AS DATE_MODIFIED FROM sqlite_schema WHERE type IN ('table', 'view')";
  if (cat::schema_has(connection, "main", cat::links_table_name()))
    sql += " UNION ALL SELECT NULL, NULL, CAST(name AS TEXT), 'LINK', NULL, NULL, NULL, NULL, NULL FROM " +
           quote_name(cat::links_table_name());
  return sql + " ORDER BY 4, 3";
}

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
    " NULL AS DESCRIPTION FROM sqlite_schema AS m JOIN pragma_table_info(m.name) AS c"
    " WHERE m.type IN ('table', 'view') AND c.name <> ?1 ORDER BY 3, 7";

// PK_NAME: the name the keys' metadata table keeps, else the default one.
std::string primary_keys_sql(Connection& connection) {
  std::string name = "'" + std::string(cat::kDefaultPrimaryKeyName) + "'";
  if (cat::schema_has(connection, "main", cat::keys_table_name()))
    name = "coalesce((SELECT k.name FROM " + quote_name(cat::keys_table_name()) +
           " AS k WHERE k.table_name = m.name AND k.kind = 'P'), " + name + ")";
  return "SELECT NULL AS TABLE_CATALOG, NULL AS TABLE_SCHEMA, CAST(m.name AS TEXT) AS TABLE_NAME,"
         " CAST(c.name AS TEXT) AS COLUMN_NAME, NULL AS COLUMN_GUID, NULL AS COLUMN_PROPID, c.pk AS ORDINAL, CAST(" +
         name + " AS TEXT) AS PK_NAME FROM sqlite_schema AS m JOIN pragma_table_info(m.name) AS c"
                " WHERE m.type = 'table' AND c.pk > 0 ORDER BY 3, 7";
}

}  // namespace

Statement schema_statement(Connection& connection, int schema, std::string_view schema_id) {
  std::string sql;
  switch (schema) {
    case kSchemaTables: sql = tables_sql(connection); break;
    case kSchemaColumns: sql = kColumns; break;
    case kSchemaPrimaryKeys: sql = primary_keys_sql(connection); break;
    default:
      raise(kErrFeatureNotAvailable,
            schema_id.empty() ? plat::c_format("Схема %d не поддерживается", schema)
                              : plat::c_format("Схема %d (%.*s) не поддерживается", schema,
                                               static_cast<int>(schema_id.size()), schema_id.data()));
  }
  sqlite3* db = connection.db();
  const int made = sqlite3_create_function_v2(db, "dbx_column", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              column_part, nullptr, nullptr, nullptr);
  if (made != SQLITE_OK) connection.fail(made);
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  if (rc != SQLITE_OK) connection.fail(rc);
  // The stand-in column of a table without fields is no field.
  if (schema == kSchemaColumns) sqlite3_bind_text(st, 1, cat::kNoFieldsColumn, -1, SQLITE_STATIC);
  return Statement(st, false);
}

}  // namespace dbx

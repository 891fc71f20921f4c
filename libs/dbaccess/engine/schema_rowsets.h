// Schema rowsets, as ADO's OpenSchema gives them, from the SQLite schema: the
// statement whose rows are the rowset, with the OLE DB rowset's columns.
#pragma once

#include <string_view>

#include "libs/dbaccess/engine/connection.h"

namespace dbx {

// ADO's schema numbers that have a rowset here, each with the OLE DB
// rowset's columns in its order.
constexpr int kSchemaColumns = 4;
constexpr int kSchemaIndexes = 12;
constexpr int kSchemaProcedures = 16;
constexpr int kSchemaTables = 20;
constexpr int kSchemaProcedureParameters = 26;
constexpr int kSchemaForeignKeys = 27;
constexpr int kSchemaPrimaryKeys = 28;

// The statement of a schema rowset (all rows: no restrictions) on an open
// connection. schema_id matters only for provider-specific schemas (-1), which
// do not exist here. Other schemas raise kErrFeatureNotAvailable.
Statement schema_statement(Connection& connection, int schema, std::string_view schema_id);

}  // namespace dbx

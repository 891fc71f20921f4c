// A field of a recordset's rows as the recordsets and the criteria that
// name fields read it.
#pragma once

#include <string>

#include "libs/dbaccess/engine/types.h"

namespace dbx {

struct Field {
  std::string name;      // Windows-1251; Jet's "Table.Field" for a field two tables share
  ColumnType column;     // ADO type, defined size, precision, scale
  long attributes = 0;   // ado::FieldAttribute bits
  bool auto_increment = false;
  bool key_column = false;
  bool nullable = true;     // neither NOT NULL nor the primary key
  bool is_rowid = false;    // the table's rowid under a name (its auto-increment key)
  std::string base_table;   // Windows-1251; empty for an expression
  std::string base_column;
  bool linked = false;      // read from the source of a linked table, which is never written
};

}  // namespace dbx

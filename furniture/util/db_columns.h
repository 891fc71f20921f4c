// Table columns and GUID fields over the database access library.
#pragma once

#include <cstdint>

#include "core/text/guid.h"

class CADOXCatalog;
class CADOXTable;
class CADORecordset;

// One column to make: the name is an item of a text list; the type an ADO
// data type (2, 3, 5, 7, 11 or 202); size for texts; index flags (nonzero: an
// index on the column, bit 7 its first switch); a switch that keeps the
// column from being made nullable; the index's second switch.
struct TABLE_COLUMN_DESC {
  std::int32_t name_item;
  std::int32_t type;
  std::uint8_t size;
  std::uint8_t index_flags;
  std::uint8_t not_nullable;
  std::uint8_t index_switch2;
};
static_assert(sizeof(TABLE_COLUMN_DESC) == 12);

// The columns (and indexes) added to the table in order: 1; 0 at the first
// one of an unsupported type or that the table refuses (the earlier ones stay).
int CreateTableColumns(CADOXCatalog* catalog, CADOXTable* table, int text_list, const TABLE_COLUMN_DESC* columns,
                       int count);
// One column; nullable unless boolean or kept from it. The table's answer.
int CreateTableColumn(CADOXCatalog* catalog, CADOXTable* table, const char* name, int type, int size,
                      int not_nullable);

// The id's GUID written as its 38-character braced text; the field's answer.
int SetGuidField(CADORecordset* rs, const char* field, const OID* id);
// The field's GUID into id (its kind word 0): null or empty give the zero GUID;
// with null_pattern the sixteen 0xCC bytes read as zero too. 1, or 0 when the
// field cannot be read (id zero).
int GetGuidField(CADORecordset* rs, const char* field, OID* id, int null_pattern);

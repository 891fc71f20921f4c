// The flat interface of the database access library: plain exported functions
// over database and recordset handles (a handle is the object's pointer), their
// result codes, and the field description that CADORecordset::GetFieldInfo fills.
//
// Row buffers are arrays of plat::Variant (the 16-byte VARIANT layout), one
// entry per field in field order; every function that takes one also takes the
// number of entries, and refuses a buffer shorter than the recordset's fields.
// Reading a row writes each entry by its field's ADO type (a text is a new BSTR
// that the caller owns). Writing a row reads only the eight data bytes of each
// entry, by the field's ADO type, whatever the entry's type tag says; the BSTR
// of a text entry is freed by the library and the entry is left VT_EMPTY.
//
// Failures: no exception leaves these functions. The VDB_ and VRS_ functions
// return the codes below; the objects they work through report their own
// failures as the objects do, and an error that escapes them gives VRS_FAILED
// (or the code a function notes) with no report of its own; VDB_OpenDB,
// VDB_Execute and VDB_Modify give null. The VCR_ functions return their own
// codes: a step that has a code fails quietly with it, any other error is
// reported under the catalogue's heading with the function's call line (error
// callback or message box) and gives the function's failure code;
// VCR_GetConnStr shows a failure's description in a box and gives 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dabrix/dabrix.h"
#include "platform/types/variant.h"

// A field's description. The layout is fixed: callers of the flat interface
// read it as a record of 64 bytes.
struct RsFieldInfo {
  char name[30];               // zero-terminated; a longer name is cut to 29 characters
  std::int16_t type;           // ADO data type
  std::int32_t actual_size;    // of the current row's value (bytes; characters for texts); 0 at EOF
  std::int32_t defined_size;   // characters for texts, bytes otherwise
  std::int32_t attributes;     // ado::FieldAttribute bits
  std::int32_t reserved[4];    // always 0
  std::int32_t auto_increment; // -1 for an auto-increment field, else 0
};
static_assert(offsetof(RsFieldInfo, type) == 30);
static_assert(offsetof(RsFieldInfo, actual_size) == 32);
static_assert(offsetof(RsFieldInfo, auto_increment) == 60);
static_assert(sizeof(RsFieldInfo) == 64);

// Results of the VDB_ and VRS_ functions besides 1 (success) and 0.
constexpr int VDB_BAD_DB = -3000;     // no database handle, or it is not open
constexpr int VRS_BAD_RS = -3001;     // no recordset handle, or it is not open; also a failed update, deletion or move
constexpr int VRS_NO_ROW = -3002;     // empty recordset, or a position out of range
constexpr int VRS_BAD_FIELD = -3003;  // no such field, a field of another type, a short buffer, a failed field operation
constexpr int VRS_FAILED = -3004;     // an error that the function caught

extern "C" {
using VDB_OpenDBFn = CADODataBase* (*)(const char* path);
using VDB_CloseDBFn = int (*)(CADODataBase** db);
using VDB_ExecuteFn = CADORecordset* (*)(CADODataBase* db, const char* query, int* rows, int* fields);
// A statement's recordset is not open, yet VRS_CloseRS ends it like any other.
using VDB_ModifyFn = CADORecordset* (*)(CADODataBase* db, const char* statement);
using VDB_TransFn = int (*)(CADODataBase* db);  // VDB_BegTransDB, VDB_EndTransDB, VDB_BackTransDB
using VDB_AddRowFn = int (*)(CADODataBase* db, const char* table, plat::Variant* row, int entries);

using VRS_CloseRSFn = int (*)(CADORecordset** rs);
// VRS_RowCount, VRS_ColCount, VRS_First, VRS_Last, VRS_Next, VRS_Prev, VRS_IsEOF,
// VRS_IsBOF, VRS_GetBmk, VRS_SetBmk, VRS_AddNew, VRS_DelRow, VRS_Update.
using VRS_Fn = int (*)(CADORecordset* rs);
using VRS_GoToFn = int (*)(CADORecordset* rs, int row);  // from 1
using VRS_RowFn = int (*)(CADORecordset* rs, plat::Variant* row, int entries);  // VRS_GetRow, VRS_PutRow
using VRS_GetFieldFn = int (*)(CADORecordset* rs, const char* name, plat::Variant* out);
using VRS_GetIFieldFn = int (*)(CADORecordset* rs, int index, plat::Variant* out);
using VRS_PutFieldFn = int (*)(CADORecordset* rs, const char* name, const plat::Variant* value);
using VRS_PutIFieldFn = int (*)(CADORecordset* rs, int index, const plat::Variant* value);
// VRS_GetType, VRS_GetSize, and VRS_FieldTypeAt: the type alone, read without
// the field's description and reporting nothing (VRS_BAD_RS for a recordset
// that is not the library's, VRS_BAD_FIELD for no such field).
using VRS_FieldIntFn = int (*)(CADORecordset* rs, int index);
// VRS_ValueAt: the field's type as VRS_FieldTypeAt gives it and the current
// row's value of the field into out, in one call that reports nothing
// (VRS_BAD_RS, or VRS_BAD_FIELD for no such field or no current row, out
// untouched). A walk reads its fields by position row after row.
using VRS_ValueAtFn = int (*)(CADORecordset* rs, int index, plat::Variant* out);
// VRS_ReadAt: the same type and value without a Variant where the value is
// null, a number or a text: a walk that converts each value for itself saves
// the Variant and the text's copy. A text is the row's own UTF-16, valid until
// the recordset moves, changes or closes. Any other value (a binary one, one
// a caller set) gives VRS_READ_OTHER: VRS_ValueAt reads it. Fails as
// VRS_ValueAt does, out untouched.
enum : std::int32_t { VRS_READ_NULL = 0, VRS_READ_NUMBER = 1, VRS_READ_TEXT = 2, VRS_READ_OTHER = 3 };
struct VRS_READ {
  std::int32_t kind;
  std::int32_t length;   // VRS_READ_TEXT: UTF-16 units
  double number;         // VRS_READ_NUMBER: the value as the Variant's to_double gives it
  const char16_t* text;  // VRS_READ_TEXT
};
using VRS_ReadAtFn = int (*)(CADORecordset* rs, int index, VRS_READ* out);
using VRS_GetFieldNameFn = int (*)(CADORecordset* rs, int index, plat::Variant* out);
using VRS_NameFn = int (*)(CADORecordset* rs, const char* name);  // VRS_GetFieldNum, VRS_SizeBlob
using VRS_PutBlobFn = int (*)(CADORecordset* rs, const char* name, const void* bytes, std::uint32_t count);
// Copies the long binary value into buffer when it holds size bytes; *needed
// (when given) receives the value's size either way, so that a caller with too
// small a buffer (VRS_BAD_FIELD) knows what to provide.
using VRS_GetBlobFn = int (*)(CADORecordset* rs, const char* name, void* buffer, std::uint32_t size,
                              std::uint32_t* needed);

// Quoting for the statements and connection strings that callers build from
// names and paths. VDB_QuoteName gives a name as a Jet statement holds it, in
// brackets, and 0 for a name no statement can hold (empty, holding ']', or
// beginning with '@', which brackets make a parameter); VDB_QuoteValue gives a
// connection-string value as it is when it reads back the same, else in double
// quotes with its own double quotes doubled. Texts for SQL string literals are
// quoted by plat::jet_literal. Each returns the bytes the quoted text needs,
// its terminating zero included, and writes it into out when size allows.
using VDB_QuoteFn = int (*)(const char* text, char* out, int size);

// The catalogue family (VCR_). A description for VCR_Tree: caller-owned, read
// only; the layouts are fixed.
struct DbFieldDesc {
  const char* name;
  std::int32_t type;            // ADO data type
  std::int32_t auto_increment;  // 1 with type 3: an auto-increment field
  std::int32_t size;            // characters for texts
  std::int32_t unused;
  std::int32_t index_mode;      // below 1: indexed (-1: unique); 1 or more: no index
  std::int32_t required;        // 0: nullable
  std::int32_t primary_key;     // nonzero: the field's index is the primary key
};
struct DbTableDesc {
  const char* name;
  std::int32_t field_count;
  const DbFieldDesc* fields;
};
struct DbRelationDesc {
  const char* master_table;  // the related table
  const char* detail_table;  // receives the foreign key
  const char* column;        // the same name in both tables
  std::int32_t type;         // ADO data type of the column
};
struct DbTreeDesc {
  const char* path;
  std::int32_t table_count;
  const DbTableDesc* tables;
  std::int32_t relation_count;
  const DbRelationDesc* relations;  // null: no relations
};

using VCR_TreeFn = int (*)(const DbTreeDesc* tree);
using VCR_VoidFn = int (*)();  // VCR_File, VCR_Text, VCR_Close
using VCR_OpenFn = int (*)(const char* path);
using VCR_NameFn = int (*)(const char* table);  // VCR_AddTable, VCR_DelTable, VCR_GetFieldCount
using VCR_AddLinkFn = int (*)(const char* source, const char* table);
using VCR_AddFieldFn = int (*)(const char* table, const char* field, int type, int auto_increment, int size,
                               int index_mode, int required, int primary_key);
using VCR_DelFieldFn = int (*)(const char* table, const char* field);
using VCR_CompactDBFn = int (*)(const char* source, const char* destination);
// buffer: 256 bytes (in: a connection string or empty; out: the chosen one).
using VCR_GetConnStrFn = int (*)(char* buffer);
using VCR_ConnectFn = CADODataBase* (*)(const char* connection);
}

// A name or value quoted through VDB_QuoteName or VDB_QuoteValue; nothing when
// the function refuses it or is not bound, or the text holds a zero byte.
inline std::optional<std::string> dabrix_quoted(VDB_QuoteFn quote, const std::string& text) {
  if (!quote || text.find('\0') != std::string::npos) return std::nullopt;
  const int needed = quote(text.c_str(), nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(needed), '\0');
  if (quote(text.c_str(), out.data(), needed) != needed) return std::nullopt;
  out.pop_back();
  return out;
}

// The connection to the Jet file at `path` (Windows-1251), the path quoted
// through VDB_QuoteValue (as it stands while that is not bound).
inline std::string dabrix_jet_connection(VDB_QuoteFn quote_value, const std::string& path) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dabrix_quoted(quote_value, path).value_or(path);
}

// Results of the VCR_ functions besides 1 (success) and 0.
constexpr int VCR_AUTOINC_FAILED = -2000;
constexpr int VCR_NO_TABLE = -2001;  // VCR_Tree: appending a table; VCR_GetFieldCount: no such table
constexpr int VCR_INDEX_FAILED = -2002;
constexpr int VCR_RELATION_FAILED = -2003;
constexpr int VCR_NO_CATALOG = -2004;  // also VCR_CompactDB: a path missing or both equal
constexpr int VCR_ADD_TABLE_FAILED = -2007;
constexpr int VCR_DEL_TABLE_FAILED = -2008;
constexpr int VCR_DEL_FIELD_FAILED = -2011;
// The size of the buffer VCR_GetConnStr fills, its terminating zero included.
constexpr int VCR_CONNSTR_SIZE = 256;

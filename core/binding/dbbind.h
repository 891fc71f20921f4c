// The binding of the database library: "Dabrix.dll" (libDabrix.so) is loaded
// by name at start-up, its version checked, and its exports resolved into the
// database entry table that every caller of the library reads.
#pragma once

#include <string>

#include "dabrix/dabrix.h"
#include "dabrix/dabrix_flat.h"

// Group A (catalogue and error callback) and group B (databases and
// recordsets) are required; group C (factories, and the quoting of names and
// connection-string values: unbound, every name is refused; a field's type
// alone: unbound, read from the field's description) is not.
#define DBB_GROUP_A(X)                                                                                             \
  X(VSetErrHandleFn, VSetErrHandle) X(VCR_TreeFn, VCR_Tree) X(VCR_OpenFn, VCR_Open) X(VCR_VoidFn, VCR_Close)      \
  X(VCR_NameFn, VCR_AddTable) X(VCR_AddLinkFn, VCR_AddLink) X(VCR_NameFn, VCR_DelTable)                           \
  X(VCR_AddFieldFn, VCR_AddField) X(VCR_DelFieldFn, VCR_DelField) X(VCR_NameFn, VCR_GetFieldCount)                \
  X(VCR_GetConnStrFn, VCR_GetConnStr)
#define DBB_GROUP_B(X)                                                                                             \
  X(VDB_OpenDBFn, VDB_OpenDB) X(VCR_ConnectFn, VCR_Connect) X(VDB_CloseDBFn, VDB_CloseDB)                         \
  X(VDB_ExecuteFn, VDB_Execute) X(VDB_ModifyFn, VDB_Modify) X(VRS_CloseRSFn, VRS_CloseRS)                         \
  X(VDB_TransFn, VDB_BegTransDB) X(VDB_TransFn, VDB_EndTransDB) X(VDB_TransFn, VDB_BackTransDB)                   \
  X(VDB_AddRowFn, VDB_AddRow) X(VRS_Fn, VRS_AddNew) X(VRS_Fn, VRS_DelRow) X(VRS_RowFn, VRS_GetRow)                \
  X(VRS_RowFn, VRS_PutRow) X(VRS_Fn, VRS_Update) X(VRS_GetFieldFn, VRS_GetField) X(VRS_GetIFieldFn, VRS_GetIField) \
  X(VRS_PutFieldFn, VRS_PutField) X(VRS_PutIFieldFn, VRS_PutIField) X(VRS_FieldIntFn, VRS_GetType)                \
  X(VRS_FieldIntFn, VRS_GetSize) X(VRS_GetFieldNameFn, VRS_GetFieldName) X(VRS_NameFn, VRS_GetFieldNum)           \
  X(VRS_PutBlobFn, VRS_PutBlob) X(VRS_GetBlobFn, VRS_GetBlob) X(VRS_NameFn, VRS_SizeBlob) X(VRS_Fn, VRS_RowCount)  \
  X(VRS_Fn, VRS_ColCount) X(VRS_Fn, VRS_First) X(VRS_Fn, VRS_Next) X(VRS_Fn, VRS_Last) X(VRS_Fn, VRS_Prev)         \
  X(VRS_GoToFn, VRS_GoTo) X(VRS_Fn, VRS_IsEOF) X(VRS_Fn, VRS_IsBOF) X(VRS_Fn, VRS_GetBmk) X(VRS_Fn, VRS_SetBmk)
#define DBB_GROUP_C(X)                                                                                             \
  X(NewADO_CommandFn, NewADO_Command) X(NewADO_DatabaseFn, NewADO_Database)                                       \
  X(NewADO_ParameterFn, NewADO_Parameter) X(NewADO_RecordsetFn, NewADO_Recordset)                                 \
  X(NewADO_RecordsetDFn, NewADO_RecordsetD) X(NewJET_EngineFn, NewJET_Engine) X(NewADOX_CatalogFn, NewADOX_Catalog) \
  X(NewADOX_IndexFn, NewADOX_Index) X(NewADOX_IndexSFn, NewADOX_IndexS) X(NewADOX_IndexIFn, NewADOX_IndexI)       \
  X(NewADOX_KeyFn, NewADOX_Key) X(NewADOX_KeySFn, NewADOX_KeyS) X(NewADOX_KeyIFn, NewADOX_KeyI)                   \
  X(NewADOX_ProcedureFn, NewADOX_Procedure) X(NewADOX_TableSFn, NewADOX_TableS)                                   \
  X(NewADOX_TableIFn, NewADOX_TableI) X(NewADOX_UserFn, NewADOX_User) X(NewADOX_ViewFn, NewADOX_View)             \
  X(NewADOX_ColumnSFn, NewADOX_ColumnS) X(NewADOX_ColumnIFn, NewADOX_ColumnI)                                     \
  X(NewADOX_ColumnIndexSFn, NewADOX_ColumnIndexS) X(NewADOX_ColumnIndexIFn, NewADOX_ColumnIndexI)                 \
  X(NewADOX_ColumnKeySFn, NewADOX_ColumnKeyS) X(NewADOX_ColumnKeyIFn, NewADOX_ColumnKeyI)                         \
  X(VDB_QuoteFn, VDB_QuoteName) X(VDB_QuoteFn, VDB_QuoteValue) X(VRS_FieldIntFn, VRS_FieldTypeAt)    \
  X(VRS_ValueAtFn, VRS_ValueAt) X(VRS_ReadAtFn, VRS_ReadAt)

// The database entry table: one pointer an export, null until resolved.
struct DB_ENTRY_TABLE {
#define DBB_FIELD(type, name) type name;
  DBB_GROUP_A(DBB_FIELD) DBB_GROUP_B(DBB_FIELD) DBB_GROUP_C(DBB_FIELD)
#undef DBB_FIELD
};
extern DB_ENTRY_TABLE dbb;

// 1 when the library is loaded, of version 3.1 or later within 3, and groups A
// and B are resolved. A missing file gives the missing-file box, a wrong
// version box 13965 (the library is released); a missing required export is
// written to the journal with the file and export names, shows nothing, and
// leaves the library loaded.
int dbb_load_ado_library();
// Releases the library when loaded and empties the handle.
void dbb_unload_ado_library();
// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" and the path (Windows-1251),
// quoted through the library where it needs it.
std::string dbb_jet_connection(const std::string& path);
// Whether a library is bound (loaded), and the file it came from (UTF-8).
int dbb_library_loaded();
std::string dbb_library_path();

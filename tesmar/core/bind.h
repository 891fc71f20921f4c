// The workbench's run-time bindings of the suite's libraries: the database
// library, bound once at start-up, and the compression library, bound when a
// project is first built and kept. Each binding is a record of the entry points
// it looked up; the program uses the process-wide ones below.
#pragma once

#include <string>
#include <string_view>

#include "dabrix/dabrix.h"
#include "dabrix/dabrix_flat.h"
#include "platform/libraries/dynlib.h"
#include "squeza/squeza.h"

namespace tesmar {

// The database library's entry points, in the groups the binder looks them up.
struct AdoLibrary {
  // First group: the error callback and the catalogue functions.
  VSetErrHandleFn VSetErrHandle = nullptr;
  VCR_TreeFn VCR_Tree = nullptr;
  VCR_OpenFn VCR_Open = nullptr;
  VCR_VoidFn VCR_Close = nullptr;
  VCR_NameFn VCR_AddTable = nullptr;
  VCR_AddLinkFn VCR_AddLink = nullptr;
  VCR_NameFn VCR_DelTable = nullptr;
  VCR_AddFieldFn VCR_AddField = nullptr;
  VCR_DelFieldFn VCR_DelField = nullptr;
  VCR_NameFn VCR_GetFieldCount = nullptr;
  VCR_GetConnStrFn VCR_GetConnStr = nullptr;
  // Second group: databases and recordsets.
  VDB_OpenDBFn VDB_OpenDB = nullptr;
  VCR_ConnectFn VCR_Connect = nullptr;
  VDB_CloseDBFn VDB_CloseDB = nullptr;
  VDB_ExecuteFn VDB_Execute = nullptr;
  VDB_ModifyFn VDB_Modify = nullptr;
  VRS_CloseRSFn VRS_CloseRS = nullptr;
  VDB_TransFn VDB_BegTransDB = nullptr;
  VDB_TransFn VDB_EndTransDB = nullptr;
  VDB_TransFn VDB_BackTransDB = nullptr;
  VDB_AddRowFn VDB_AddRow = nullptr;
  VRS_Fn VRS_AddNew = nullptr;
  VRS_Fn VRS_DelRow = nullptr;
  VRS_RowFn VRS_GetRow = nullptr;
  VRS_RowFn VRS_PutRow = nullptr;
  VRS_Fn VRS_Update = nullptr;
  VRS_GetFieldFn VRS_GetField = nullptr;
  VRS_GetIFieldFn VRS_GetIField = nullptr;
  VRS_PutFieldFn VRS_PutField = nullptr;
  VRS_PutIFieldFn VRS_PutIField = nullptr;
  VRS_FieldIntFn VRS_GetType = nullptr;
  VRS_FieldIntFn VRS_GetSize = nullptr;
  VRS_GetFieldNameFn VRS_GetFieldName = nullptr;
  VRS_NameFn VRS_GetFieldNum = nullptr;
  VRS_PutBlobFn VRS_PutBlob = nullptr;
  VRS_GetBlobFn VRS_GetBlob = nullptr;
  VRS_NameFn VRS_SizeBlob = nullptr;
  VRS_Fn VRS_RowCount = nullptr;
  VRS_Fn VRS_ColCount = nullptr;
  VRS_Fn VRS_First = nullptr;
  VRS_Fn VRS_Next = nullptr;
  VRS_Fn VRS_Last = nullptr;
  VRS_Fn VRS_Prev = nullptr;
  VRS_GoToFn VRS_GoTo = nullptr;
  VRS_Fn VRS_IsEOF = nullptr;
  VRS_Fn VRS_IsBOF = nullptr;
  VRS_Fn VRS_GetBmk = nullptr;
  VRS_Fn VRS_SetBmk = nullptr;
  // The quoting of names and connection-string values: looked up, never
  // required (unbound, every name is refused).
  VDB_QuoteFn VDB_QuoteName = nullptr;
  VDB_QuoteFn VDB_QuoteValue = nullptr;
  // The object factories: looked up, never required.
  NewADO_CommandFn NewADO_Command = nullptr;
  NewADO_DatabaseFn NewADO_Database = nullptr;
  NewADO_ParameterFn NewADO_Parameter = nullptr;
  NewADO_RecordsetFn NewADO_Recordset = nullptr;
  NewADO_RecordsetDFn NewADO_RecordsetD = nullptr;
  NewJET_EngineFn NewJET_Engine = nullptr;
  NewADOX_CatalogFn NewADOX_Catalog = nullptr;
  NewADOX_IndexFn NewADOX_Index = nullptr;
  NewADOX_IndexSFn NewADOX_IndexS = nullptr;
  NewADOX_IndexIFn NewADOX_IndexI = nullptr;
  NewADOX_KeyFn NewADOX_Key = nullptr;
  NewADOX_KeySFn NewADOX_KeyS = nullptr;
  NewADOX_KeyIFn NewADOX_KeyI = nullptr;
  NewADOX_ProcedureFn NewADOX_Procedure = nullptr;
  NewADOX_TableSFn NewADOX_TableS = nullptr;
  NewADOX_TableIFn NewADOX_TableI = nullptr;
  NewADOX_UserFn NewADOX_User = nullptr;
  NewADOX_ViewFn NewADOX_View = nullptr;
  NewADOX_ColumnSFn NewADOX_ColumnS = nullptr;
  NewADOX_ColumnIFn NewADOX_ColumnI = nullptr;
  NewADOX_ColumnIndexSFn NewADOX_ColumnIndexS = nullptr;
  NewADOX_ColumnIndexIFn NewADOX_ColumnIndexI = nullptr;
  NewADOX_ColumnKeySFn NewADOX_ColumnKeyS = nullptr;
  NewADOX_ColumnKeyIFn NewADOX_ColumnKeyI = nullptr;

  plat::DynLib lib;

  // 1 when the library named dll_name ("Dabrix.dll", or an absolute path) is
  // loaded, of major version 3 and a minor version other than 0, and exports
  // both groups. A missing library or a refused version shows its box and
  // unloads; a missing export fails quietly and leaves the library loaded.
  // An earlier binding of this record is released once the new load is made.
  int bind(std::string_view dll_name);
};

// The compression library's entry points.
struct PackLibrary {
  PackErrOutFn PackErrOut = nullptr;
  PackErrHandleFn PackErrHandle = nullptr;
  CompressDataFn CompressData = nullptr;
  FreeCompressDataFn FreeCompressData = nullptr;
  DecompressDataFn DecompressData = nullptr;
  FreeDecompressDataFn FreeDecompressData = nullptr;
  PackCodingFn PackCoding = nullptr;
  New_WorkZipFn New_WorkZip = nullptr;

  plat::DynLib lib;

  // 1 when loaded, of major version 2 and minor at least 2, with all eight
  // exports. A missing library or a refused version shows its box; every
  // failure unloads. An earlier binding is released as in AdoLibrary::bind.
  int bind(std::string_view dll_name);
};

// The process-wide bindings.
int BindAdoLibrary();   // binds Dabrix.dll; 1 when bound
int BindPackLibrary();  // binds Squeza.dll on its first success and keeps it; 1 when bound
// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" and the path, quoted as a
// connection-string value where it needs it.
std::string JetConnection(const std::string& path);
// Clears both bindings and closes their libraries. The program never does
// (they stay loaded until it ends); a process that must bind again from none,
// as each test does, does.
void ReleaseBindings();
const AdoLibrary& ado();    // valid after BindAdoLibrary() gave 1
const PackLibrary& pack();  // valid after BindPackLibrary() gave 1

// A message of the workbench: an OK box with the program's title.
void ShowMessage(std::string_view text);
// A question of the workbench: Yes/No box; true for Yes.
bool AskYesNo(std::string_view text);

}  // namespace tesmar

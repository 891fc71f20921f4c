// A stand-in for the database and compression libraries in the binding tests:
// copied into a program folder as libDabrix.so or libSqueza.so. Its version is
// read from TESMAR_STANDIN_VERSION ("major.minor") at each call. Built twice:
// with every export the bindings look up, and (STANDIN_BARE) with the version
// alone. Nothing here is ever called beyond DllGetVersion.
#include <cstdio>
#include <cstdlib>

#include "platform/libraries/export.h"
#include "platform/types/wintypes.h"

ORDEL_EXPORT HRESULT DllGetVersion(DLLVERSIONINFO* info) {
  unsigned major = 0, minor = 0;
  const char* version = std::getenv("TESMAR_STANDIN_VERSION");
  if (version == nullptr || std::sscanf(version, "%u.%u", &major, &minor) != 2) return E_FAIL;
  dll_version_fill(info, major, minor);
  return S_OK;
}

#ifndef STANDIN_BARE
#define STANDIN(name) \
  ORDEL_EXPORT int name() { return 0; }
// The database library's two groups and its factories.
STANDIN(VSetErrHandle) STANDIN(VCR_Tree) STANDIN(VCR_Open) STANDIN(VCR_Close) STANDIN(VCR_AddTable)
STANDIN(VCR_AddLink) STANDIN(VCR_DelTable) STANDIN(VCR_AddField) STANDIN(VCR_DelField) STANDIN(VCR_GetFieldCount)
STANDIN(VCR_GetConnStr) STANDIN(VDB_OpenDB) STANDIN(VCR_Connect) STANDIN(VDB_CloseDB) STANDIN(VDB_Execute)
STANDIN(VDB_Modify) STANDIN(VRS_CloseRS) STANDIN(VDB_BegTransDB) STANDIN(VDB_EndTransDB) STANDIN(VDB_BackTransDB)
STANDIN(VDB_AddRow) STANDIN(VRS_AddNew) STANDIN(VRS_DelRow) STANDIN(VRS_GetRow) STANDIN(VRS_PutRow)
STANDIN(VRS_Update) STANDIN(VRS_GetField) STANDIN(VRS_GetIField) STANDIN(VRS_PutField) STANDIN(VRS_PutIField)
STANDIN(VRS_GetType) STANDIN(VRS_GetSize) STANDIN(VRS_GetFieldName) STANDIN(VRS_GetFieldNum) STANDIN(VRS_PutBlob)
STANDIN(VRS_GetBlob) STANDIN(VRS_SizeBlob) STANDIN(VRS_RowCount) STANDIN(VRS_ColCount) STANDIN(VRS_First)
STANDIN(VRS_Next) STANDIN(VRS_Last) STANDIN(VRS_Prev) STANDIN(VRS_GoTo) STANDIN(VRS_IsEOF) STANDIN(VRS_IsBOF)
STANDIN(VRS_GetBmk) STANDIN(VRS_SetBmk) STANDIN(NewADO_Database)
// The compression library's.
STANDIN(PackErrOut) STANDIN(PackErrHandle) STANDIN(CompressData) STANDIN(FreeCompressData) STANDIN(DecompressData)
STANDIN(FreeDecompressData) STANDIN(PackCoding) STANDIN(New_WorkZip)
#endif

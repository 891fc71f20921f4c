// Stand-ins for the suite's libraries in the binding tests: the exports the
// binders look up, a DllGetVersion of the version FAKE_MAJOR.FAKE_MINOR (none
// with FAKE_NO_VERSION), for the library FAKE_DABRIX, FAKE_SQUEZA, FAKE_MARKLO,
// FAKE_SCRIMO or FAKE_REPVEX. An export is left out by defining its name to
// another one on the compiler's command line (-DVRS_SetBmk=absent_VRS_SetBmk).
#include "platform/libraries/export.h"
#include "platform/types/wintypes.h"

#define FAKE_EXPORT(name) ORDEL_EXPORT int name() { return 1; }

#ifndef FAKE_NO_VERSION
ORDEL_EXPORT HRESULT DllGetVersion(DLLVERSIONINFO* info) {
  dll_version_fill(info, FAKE_MAJOR, FAKE_MINOR);
  return 0;
}
#endif

#ifdef FAKE_DABRIX
FAKE_EXPORT(VSetErrHandle) FAKE_EXPORT(VCR_Tree) FAKE_EXPORT(VCR_Open) FAKE_EXPORT(VCR_Close)
FAKE_EXPORT(VCR_AddTable) FAKE_EXPORT(VCR_AddLink) FAKE_EXPORT(VCR_DelTable) FAKE_EXPORT(VCR_AddField)
FAKE_EXPORT(VCR_DelField) FAKE_EXPORT(VCR_GetFieldCount) FAKE_EXPORT(VCR_GetConnStr)
FAKE_EXPORT(VDB_OpenDB) FAKE_EXPORT(VCR_Connect) FAKE_EXPORT(VDB_CloseDB) FAKE_EXPORT(VDB_Execute)
FAKE_EXPORT(VDB_Modify) FAKE_EXPORT(VRS_CloseRS) FAKE_EXPORT(VDB_BegTransDB) FAKE_EXPORT(VDB_EndTransDB)
FAKE_EXPORT(VDB_BackTransDB) FAKE_EXPORT(VDB_AddRow) FAKE_EXPORT(VRS_AddNew) FAKE_EXPORT(VRS_DelRow)
FAKE_EXPORT(VRS_GetRow) FAKE_EXPORT(VRS_PutRow) FAKE_EXPORT(VRS_Update) FAKE_EXPORT(VRS_GetField)
FAKE_EXPORT(VRS_GetIField) FAKE_EXPORT(VRS_PutField) FAKE_EXPORT(VRS_PutIField) FAKE_EXPORT(VRS_GetType)
FAKE_EXPORT(VRS_GetSize) FAKE_EXPORT(VRS_GetFieldName) FAKE_EXPORT(VRS_GetFieldNum) FAKE_EXPORT(VRS_PutBlob)
FAKE_EXPORT(VRS_GetBlob) FAKE_EXPORT(VRS_SizeBlob) FAKE_EXPORT(VRS_RowCount) FAKE_EXPORT(VRS_ColCount)
FAKE_EXPORT(VRS_First) FAKE_EXPORT(VRS_Next) FAKE_EXPORT(VRS_Last) FAKE_EXPORT(VRS_Prev) FAKE_EXPORT(VRS_GoTo)
FAKE_EXPORT(VRS_IsEOF) FAKE_EXPORT(VRS_IsBOF) FAKE_EXPORT(VRS_GetBmk) FAKE_EXPORT(VRS_SetBmk)
FAKE_EXPORT(NewADO_Command) FAKE_EXPORT(NewADO_Database) FAKE_EXPORT(NewADO_Parameter)
FAKE_EXPORT(NewADO_Recordset) FAKE_EXPORT(NewADO_RecordsetD) FAKE_EXPORT(NewJET_Engine)
FAKE_EXPORT(NewADOX_Catalog) FAKE_EXPORT(NewADOX_Index) FAKE_EXPORT(NewADOX_IndexS) FAKE_EXPORT(NewADOX_IndexI)
FAKE_EXPORT(NewADOX_Key) FAKE_EXPORT(NewADOX_KeyS) FAKE_EXPORT(NewADOX_KeyI) FAKE_EXPORT(NewADOX_Procedure)
FAKE_EXPORT(NewADOX_TableS) FAKE_EXPORT(NewADOX_TableI) FAKE_EXPORT(NewADOX_User) FAKE_EXPORT(NewADOX_View)
FAKE_EXPORT(NewADOX_ColumnS) FAKE_EXPORT(NewADOX_ColumnI) FAKE_EXPORT(NewADOX_ColumnIndexS)
FAKE_EXPORT(NewADOX_ColumnIndexI) FAKE_EXPORT(NewADOX_ColumnKeyS) FAKE_EXPORT(NewADOX_ColumnKeyI)
#endif

#ifdef FAKE_SQUEZA
FAKE_EXPORT(PackErrOut) FAKE_EXPORT(PackErrHandle) FAKE_EXPORT(CompressData) FAKE_EXPORT(FreeCompressData)
FAKE_EXPORT(DecompressData) FAKE_EXPORT(FreeDecompressData) FAKE_EXPORT(PackCoding) FAKE_EXPORT(New_WorkZip)
#endif

#ifdef FAKE_MARKLO
FAKE_EXPORT(XmlErrOut) FAKE_EXPORT(XmlErrHandle) FAKE_EXPORT(New_DOMDocument)
#endif

#ifdef FAKE_SCRIMO
FAKE_EXPORT(J7DoHostModul) FAKE_EXPORT(J7DoHostFunc) FAKE_EXPORT(J7HostDialog) FAKE_EXPORT(J7DoScriptMdb)
FAKE_EXPORT(J7ScriptMdbDialog) FAKE_EXPORT(J7ScriptGetInfo) FAKE_EXPORT(J7ScriptRunFunc) FAKE_EXPORT(DoTalkVbs)
FAKE_EXPORT(DoTalkJs) FAKE_EXPORT(DoTalkText) FAKE_EXPORT(DoTalkModul) FAKE_EXPORT(DoTalkProj)
FAKE_EXPORT(DoTalkProjFn)
#endif

#ifdef FAKE_REPVEX
namespace {
int g_form = 0;
int g_sizes = 0;
}  // namespace
ORDEL_EXPORT void* _CreateRPvForm(void*, void*) { return &g_form; }
ORDEL_EXPORT void _SetFormSize(void*, int, int) { ++g_sizes; }
ORDEL_EXPORT void _FormShow(void*, int) {}
// Action 167 writes how often the form was sized, so a test can see the calls arrive.
ORDEL_EXPORT int _RPvFormAction(void* form, int action, void* argument) {
  if (!form) return 0;
  if (action == 167) *static_cast<int*>(argument) = g_sizes;
  return 1;
}
#endif

// The exports of the database access library: version, error callback, output
// slot and the factories of its objects, and the value types its objects take.
//
// Failures: a factory returns null when there is no memory for the object, and
// lets any other error of the construction pass to the caller as a
// plat::ComError (a missing or foreign database or parent, an element its
// parent lacks; see the catalogue's factories below). DllGetVersion,
// VSetErrHandle and VDBerr_out do not fail. The callback set by VSetErrHandle
// receives every report of the objects and of the VCR_ functions; without one,
// reports go to a message box.
#pragma once

#include <cstdint>

#include "platform/libraries/export.h"
#include "platform/types/wintypes.h"

class CADODataBase;
class CADOCommand;
class CADOParameter;
class CADORecordset;
class JetEngine;
class CADOXCatalog;
class CADOXTable;
class CADOXIndex;
class CADOXKey;
class CADOXColumn;
class CADOXColumnIndex;
class CADOXColumnKey;
class CADOXUser;
class CADOXView;
class CADOXProcedure;

// A date and time as the objects take it: an OLE Automation date (days since
// 30.12.1899, the fraction being the time of day) and a status.
enum OleValueStatus : std::int32_t { kOleValid = 0, kOleInvalid = 1, kOleNull = 2 };
struct OleDateTime {
  double date = 0.0;
  std::int32_t status = kOleValid;
};
// A currency amount as the objects take it: units of 1/10000 and a status.
struct OleCurrency {
  std::int64_t units = 0;
  std::int32_t status = kOleValid;
};

extern "C" {
// Receives every error report (Windows-1251 text, valid during the call).
using VErrHandleFn = void (*)(const char* report);

using DllGetVersionFn = DLLVERSIONINFO* (*)(DLLVERSIONINFO* info);
using VSetErrHandleFn = VErrHandleFn (*)(VErrHandleFn handler);
using VDBerr_outFn = void* (*)(void* target, std::int32_t value);

// Factories: a new object, or null when there was no memory for it. A COM error
// of the construction (plat::ComError) passes to the caller. The caller ends the
// object's life with its Destroy(1).
using NewADO_DatabaseFn = CADODataBase* (*)();
using NewADO_CommandFn = CADOCommand* (*)(CADODataBase* db, const char* text, int type);
using NewADO_ParameterFn = CADOParameter* (*)(int type, long size, int direction, const char* name);
using NewJET_EngineFn = JetEngine* (*)();
using NewADO_RecordsetFn = CADORecordset* (*)();
using NewADO_RecordsetDFn = CADORecordset* (*)(CADODataBase* db);
// The catalogue's objects. Built for a name or position their parent lacks, the
// element objects raise (the key objects report instead and are returned).
// Position -1 (and the argument-less forms) give a fresh element.
using NewADOX_CatalogFn = CADOXCatalog* (*)();
using NewADOX_TableSFn = CADOXTable* (*)(CADOXCatalog* catalog, const char* name);
using NewADOX_TableIFn = CADOXTable* (*)(CADOXCatalog* catalog, int index);
using NewADOX_ColumnSFn = CADOXColumn* (*)(CADOXTable* table, const char* name);
using NewADOX_ColumnIFn = CADOXColumn* (*)(CADOXTable* table, int index);
using NewADOX_IndexFn = CADOXIndex* (*)();
using NewADOX_IndexSFn = CADOXIndex* (*)(CADOXTable* table, const char* name);
using NewADOX_IndexIFn = CADOXIndex* (*)(CADOXTable* table, int index);
using NewADOX_KeyFn = CADOXKey* (*)();
using NewADOX_KeySFn = CADOXKey* (*)(CADOXTable* table, const char* name);
using NewADOX_KeyIFn = CADOXKey* (*)(CADOXTable* table, int index);
using NewADOX_ColumnIndexSFn = CADOXColumnIndex* (*)(CADOXIndex* index, const char* name);
using NewADOX_ColumnIndexIFn = CADOXColumnIndex* (*)(CADOXIndex* index, int position);
using NewADOX_ColumnKeySFn = CADOXColumnKey* (*)(CADOXKey* key, const char* name);
using NewADOX_ColumnKeyIFn = CADOXColumnKey* (*)(CADOXKey* key, int position);
using NewADOX_UserFn = CADOXUser* (*)(CADOXCatalog* catalog);
using NewADOX_ViewFn = CADOXView* (*)(CADOXCatalog* catalog);
using NewADOX_ProcedureFn = CADOXProcedure* (*)(CADOXCatalog* catalog);
}

// The library's version: 3.1.
constexpr std::uint32_t DABRIX_VERSION_MAJOR = 3;
constexpr std::uint32_t DABRIX_VERSION_MINOR = 1;

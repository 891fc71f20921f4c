// The numbers of ADO's published enumerations, as the library's callers pass
// them and as stored settings keep them. Constants only: nothing here fails.
#pragma once

namespace ado {

// The values have gaps (1, 15, 65 to 71 and so on), so a type can't index a table directly; stored
// settings hold these numbers, so none may be renumbered.
enum DataType : int {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBSTR = 8,
  adIDispatch = 9,
  adError = 10,
  adBoolean = 11,
  adVariant = 12,
  adIUnknown = 13,
  adDecimal = 14,
  adTinyInt = 16,
  adUnsignedTinyInt = 17,
  adUnsignedSmallInt = 18,
  adUnsignedInt = 19,
  adBigInt = 20,
  adUnsignedBigInt = 21,
  adFileTime = 64,
  adGUID = 72,
  adBinary = 128,
  adChar = 129,
  adWChar = 130,
  adNumeric = 131,
  adUserDefined = 132,
  adDBDate = 133,
  adDBTime = 134,
  adDBTimeStamp = 135,
  adChapter = 136,
  adPropVariant = 138,
  adVarNumeric = 139,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
};

// Bits to be combined and tested with &: an updatable, nullable field whose value may be null has
// 0x4 | 0x20 | 0x40 = 0x64.
enum FieldAttribute : int {
  adFldMayDefer = 0x2,
  adFldUpdatable = 0x4,
  adFldUnknownUpdatable = 0x8,
  adFldFixed = 0x10,
  adFldIsNullable = 0x20,
  adFldMayBeNull = 0x40,
  adFldLong = 0x80,
  adFldRowID = 0x100,
  adFldKeyColumn = 0x8000,
};

enum CommandType : int {
  adCmdUnspecified = -1,
  adCmdText = 1,
  adCmdTable = 2,
  adCmdStoredProc = 4,
  adCmdUnknown = 8,
  adCmdFile = 256,
  adCmdTableDirect = 512,
};

// These bits overlap no positive CommandType value, so one int can carry both: adCmdText |
// adExecuteNoRecords is 0x81. adCmdUnspecified (-1) has every bit set and can't be combined this
// way.
enum ExecuteOption : int {
  adAsyncExecute = 0x10,
  adAsyncFetch = 0x20,
  adAsyncFetchNonBlocking = 0x40,
  adExecuteNoRecords = 0x80,
};

enum ParameterDirection : int {
  adParamUnknown = 0,
  adParamInput = 1,
  adParamOutput = 2,
  adParamInputOutput = 3,
  adParamReturnValue = 4,
};

// Not interchangeable with FieldAttribute: 0x40 means nullable here, but adFldMayBeNull there,
// where nullable is 0x20.
enum ParameterAttribute : int {
  adParamSigned = 0x10,
  adParamNullable = 0x40,
  adParamLong = 0x80,
};

// Access and sharing bits combine: 1 | 2 gives adModeReadWrite, 4 | 8 gives adModeShareExclusive,
// and 3 | 16 is read-write access that denies others nothing.
enum ConnectMode : int {
  adModeUnknown = 0,
  adModeRead = 1,
  adModeWrite = 2,
  adModeReadWrite = 3,
  adModeShareDenyRead = 4,
  adModeShareDenyWrite = 8,
  adModeShareExclusive = 12,
  adModeShareDenyNone = 16,
  adModeRecursive = 0x400000,
};

enum ObjectState : int {
  adStateClosed = 0,
  adStateOpen = 1,
};

enum CursorLocation : int {
  adUseServer = 2,
  adUseClient = 3,
};

enum CursorType : int {
  adOpenUnspecified = -1,
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3,
};

// Unlike CursorType, where 0 is adOpenForwardOnly, 0 names no lock type here, so a zeroed setting
// is not a valid choice.
enum LockType : int {
  adLockUnspecified = -1,
  adLockReadOnly = 1,
  adLockPessimistic = 2,
  adLockOptimistic = 3,
  adLockBatchOptimistic = 4,
};

// AbsolutePosition and AbsolutePage outside the rows.
enum Position : int {
  // Negative, so they can't be mistaken for real positions, which ADO counts from 1.
  adPosUnknown = -1,
  adPosBOF = -2,
  adPosEOF = -3,
};

// A recordset's EditMode.
enum EditMode : int {
  adEditNone = 0,
  adEditInProgress = 1,
  adEditAdd = 2,
  adEditDelete = 4,
};

enum SearchDirection : int {
  adSearchBackward = -1,
  adSearchForward = 1,
};

}  // namespace ado

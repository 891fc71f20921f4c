// The library's failures: every code it raises, with its meaning, and how
// SQLite's results become those codes. One table, in errors.cpp.
// Everything raised is a plat::ComError; texts are Windows-1251.
#pragma once

#include <string>
#include <string_view>

#include "platform/types/comerror.h"
#include "platform/types/wintypes.h"

struct sqlite3;

namespace dbx {

constexpr HRESULT hr(std::uint32_t code) { return static_cast<HRESULT>(code); }

// ADO's codes (0x800A0000 + its error number).
constexpr HRESULT kErrInvalidArgument = hr(0x800A0BB9);     // 3001
constexpr HRESULT kErrNoCurrentRecord = hr(0x800A0BCD);     // 3021
constexpr HRESULT kErrIllegalOperation = hr(0x800A0C93);    // 3219
constexpr HRESULT kErrInTransaction = hr(0x800A0CAE);       // 3246
constexpr HRESULT kErrFeatureNotAvailable = hr(0x800A0CB3); // 3251
constexpr HRESULT kErrItemNotFound = hr(0x800A0CC1);        // 3265
constexpr HRESULT kErrObjectInCollection = hr(0x800A0D27);  // 3367
constexpr HRESULT kErrDataConversion = hr(0x800A0D5D);      // 3421
constexpr HRESULT kErrObjectClosed = hr(0x800A0E78);        // 3704
constexpr HRESULT kErrObjectOpen = hr(0x800A0E79);          // 3705
constexpr HRESULT kErrProviderNotFound = hr(0x800A0E7A);    // 3706
constexpr HRESULT kErrInvalidParamInfo = hr(0x800A0E7C);    // 3708
constexpr HRESULT kErrInvalidConnection = hr(0x800A0E7D);   // 3709

// The data provider's codes.
constexpr HRESULT kDbCantConvertValue = hr(0x80040E07);
constexpr HRESULT kDbPermissionDenied = hr(0x80040E09);
constexpr HRESULT kDbNoCommand = hr(0x80040E0C);
constexpr HRESULT kDbParamNotOptional = hr(0x80040E10);
constexpr HRESULT kDbErrorsInCommand = hr(0x80040E14);
constexpr HRESULT kDbIntegrityViolation = hr(0x80040E2F);
constexpr HRESULT kDbNoTable = hr(0x80040E37);
constexpr HRESULT kDbAuthFailed = hr(0x80040E4D);
constexpr HRESULT kDbDataOverflow = hr(0x80040E57);
constexpr HRESULT kXactNoTransaction = hr(0x8004D00E);
constexpr HRESULT kXactTooDeep = hr(0x8004D013);

// File-system codes (Windows error numbers).
constexpr HRESULT kErrFileNotFound = HRESULT_FROM_WIN32(2);
constexpr HRESULT kErrSharingViolation = HRESULT_FROM_WIN32(32);
constexpr HRESULT kErrLockViolation = HRESULT_FROM_WIN32(33);
constexpr HRESULT kErrFileExists = HRESULT_FROM_WIN32(80);
constexpr HRESULT kErrOpenFailed = HRESULT_FROM_WIN32(110);
constexpr HRESULT kErrDiskFull = HRESULT_FROM_WIN32(112);

// The source text of the errors the library finds itself, and of SQLite's.
constexpr const char* kSourceLibrary = "Dabrix";
constexpr const char* kSourceEngine = "SQLite";
// Why an SQL Server source (a connection or a link through ODBC) is refused.
constexpr const char* kSqlServerUnavailable = "Источник SQL Server недоступен";

// A COM error of one of our codes, with the table's meaning attached.
plat::ComError make_error(HRESULT code, std::string description, const char* source = kSourceLibrary);
[[noreturn]] void raise(HRESULT code, std::string description, const char* source = kSourceLibrary);

// The code of a SQLite result (extended or primary) and its message (UTF-8).
HRESULT code_of_sqlite(int rc, std::string_view message);
// Raises SQLite's failure rc on db: its code, and its message as the description.
[[noreturn]] void raise_sqlite(sqlite3* db, int rc);
// The same for a failure without a connection to ask, with our own description.
[[noreturn]] void raise_sqlite(int rc, std::string description);

// The meaning of a code: our table's text, else the system's (plat::com_code_meaning).
std::string code_meaning(HRESULT code);

// Tells the caller of a fault the library got past without failing (a value
// that cannot be read and reads as Null). The library keeps no journal: the
// text goes where the objects' reports go, to the error callback, or else to a
// message box with the warning icon (objects/boundary.cpp).
void tell_caller(const std::string& text);

}  // namespace dbx

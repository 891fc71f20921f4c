/*
 * Pins how database failures turn into HRESULTs and readable texts. One test feeds SQLite result
 * codes with their messages to the translation; the other raises an error, reads it back from the
 * caught exception, then checks the text lookup by code.
 */
#include "libs/dbaccess/engine/errors.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

TEST(DabrixErrors, SqliteResultsBecomeCodes) {
  const struct {
    // May be an extended code: SQLITE_BUSY_SNAPSHOT is 517, whose low byte is 5, SQLITE_BUSY, and
    // both rows expect a sharing violation.
    int rc;
    // Decides where the result code is ambiguous: a failed CHECK naming jet_len_name means
    // overlong data, while "qty > 0" stays an integrity violation.
    const char* message;
    HRESULT code;
  } cases[] = {
      {SQLITE_ERROR, "no such table: items", dbx::kDbNoTable},
      {SQLITE_ERROR, "near \"SELEKT\": syntax error", dbx::kDbErrorsInCommand},
      {SQLITE_BUSY, "database is locked", dbx::kErrSharingViolation},
      {SQLITE_BUSY_SNAPSHOT, "database is locked", dbx::kErrSharingViolation},
      {SQLITE_LOCKED, "database table is locked", dbx::kErrLockViolation},
      {SQLITE_CONSTRAINT_CHECK, "CHECK constraint failed", dbx::kDbIntegrityViolation},
      {SQLITE_CONSTRAINT_CHECK, "CHECK constraint failed: jet_len_name", dbx::kDbDataOverflow},
      {SQLITE_CONSTRAINT_CHECK, "CHECK constraint failed: qty > 0", dbx::kDbIntegrityViolation},
      {SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed", dbx::kDbIntegrityViolation},
      {SQLITE_READONLY, "attempt to write a readonly database", dbx::kDbPermissionDenied},
      {SQLITE_CANTOPEN, "unable to open database file", dbx::kErrOpenFailed},
      {SQLITE_FULL, "database or disk is full", dbx::kErrDiskFull},
      {SQLITE_NOMEM, "out of memory", E_OUTOFMEMORY},
      {SQLITE_NOTADB, "file is not a database", E_FAIL},
      {SQLITE_IOERR_READ, "disk I/O error", E_FAIL},
      {SQLITE_MISMATCH, "datatype mismatch", dbx::kDbCantConvertValue},
      {SQLITE_TOOBIG, "string or blob too big", dbx::kDbDataOverflow},
      {SQLITE_INTERRUPT, "interrupted", E_ABORT},
      {SQLITE_MISUSE, "bad parameter or other API misuse", E_UNEXPECTED},
  };
  for (const auto& c : cases) EXPECT_EQ(dbx::code_of_sqlite(c.rc, c.message), c.code) << c.rc << " " << c.message;
}

TEST(DabrixErrors, RaisedErrorsCarryTheirMeaning) {
  try {
    dbx::raise(dbx::kErrNoCurrentRecord, "Нет текущей записи");
    // Reached only if raise returns; FAIL leaves the test by return, so the catch below cannot
    // hide it.
    FAIL();
  } catch (const plat::ComError& e) {
    EXPECT_EQ(e.code(), dbx::kErrNoCurrentRecord);
    EXPECT_EQ(*e.source(), "Dabrix");
    EXPECT_EQ(*e.description(), "Нет текущей записи");
    EXPECT_EQ(e.error_message(), dbx::code_meaning(dbx::kErrNoCurrentRecord));
  }
  // Codes without a text of ours keep the system's meaning.
  EXPECT_EQ(dbx::code_meaning(E_POINTER), plat::com_code_meaning(E_POINTER));
  // The number is the offset from 0x80040200: 0x0E21 - 0x0200 = 3617 - 512 = 3105.
  EXPECT_EQ(dbx::code_meaning(static_cast<HRESULT>(0x80040E21u)), "IDispatch error #3105");
  EXPECT_NE(dbx::code_meaning(dbx::kDbNoTable), plat::com_code_meaning(dbx::kDbNoTable));
  EXPECT_EQ(dbx::code_meaning(dbx::kDbDataOverflow), "Значение не помещается в поле");  // two rows, one text
}

}  // namespace

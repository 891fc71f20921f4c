// The database object: one connection to a database file. Created by
// NewADO_Database, destroyed by Destroy(1). The operations stand in the order
// that other programs reach them by; never reorder them.
//
// Texts are Windows-1251.
//
// Failures: the operations marked "catches" catch whatever goes wrong (a COM
// error, no memory, any other error), keep it for GetLastErrorCode,
// GetLastErrorString and GetErrorDescription, report it when the report switch
// (SetShowErrors) is on, with the operation's call line, to the error callback
// (VSetErrHandle) or else in a message box, and return their failure value. The
// others let plat::ComError pass to the caller: GetRecordCount for a missing or
// foreign recordset, Close while a transaction is open.
#pragma once

#include "dabrix/IDbxConnection.h"
#include "dabrix/IDbxRecordset.h"
#include "platform/types/variant.h"

class CADODataBase {
 public:
  // Closes and releases everything; bit 0 of flags also frees the object.
  virtual CADODataBase* Destroy(int flags) = 0;
  virtual void SetShowErrors(int show) = 0;
  // 1 when open. An empty connection string reopens the stored one. The mode's
  // share holds between programs: a file that another holder's share keeps
  // from this mode, or whose holders this mode's would shut out, fails as in
  // use. Catches.
  virtual int Open(const char* connection, const char* user, const char* password) = 0;
  // A new reference to the connection; the caller releases it.
  virtual IDbxConnection* GetActiveConnection() = 0;
  // Runs one statement that returns no rows; 1 or 0. Catches. A text written
  // into a Date/Time field that reads as no date fails (0x80040E07). ALTER
  // TABLE ... ADD CONSTRAINT ... FOREIGN KEY and DROP CONSTRAINT make the table
  // again, outside a transaction only; a key that rows break fails
  // (0x80040E2F) and leaves the table as it was.
  virtual int Execute(const char* statement) = 0;
  virtual int GetRecordsAffected() = 0;
  // The rows of a recordset; the caller keeps its reference. Catches only while
  // counting a cursor that does not know its count.
  virtual int GetRecordCount(IDbxRecordset* rs) = 0;
  // The new nesting level (1 to 5), 0 after a failure. Catches.
  virtual int BeginTransaction() = 0;
  // 0 on success, the failure's HRESULT (negative) after a failure. Catch.
  virtual int CommitTransaction() = 0;
  virtual int RollbackTransaction() = 0;
  virtual int IsOpen() = 0;
  virtual void Close() = 0;
  // An ado::ConnectMode; only while closed. Catches.
  virtual void SetConnectionMode(int mode) = 0;
  virtual void SetConnectionString(const char* connection) = 0;
  virtual plat::Variant GetConnectionString() = 0;
  virtual plat::Variant GetLastErrorString() = 0;
  virtual int GetLastErrorCode() = 0;
  virtual plat::Variant GetErrorDescription() = 0;
  // Seconds, applied by the next Open when nonzero.
  virtual void SetConnectionTimeout(int seconds) = 0;
  // The connection's properties, by index from 0 or by name. Catch.
  virtual int GetCountConnProp() = 0;
  virtual plat::Variant GetConnNameProp(int index) = 0;
  virtual int GetConnValueProp(int index, plat::Variant* out) = 0;
  virtual int GetConnValueProp(const char* name, plat::Variant* out) = 0;
  virtual int SetConnValueProp(int index, plat::Variant* value) = 0;
  virtual int SetConnValueProp(const char* name, plat::Variant* value) = 0;
  virtual int Reserved2(int a, int b, int c) = 0;  // always 0

 protected:
  ~CADODataBase() = default;
};

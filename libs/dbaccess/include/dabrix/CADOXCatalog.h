// The schema of one database: its tables, views, procedures, users and groups.
// Created by NewADOX_Catalog, destroyed by Destroy(1), which is the LAST
// operation here. The operations stand in the order that other programs reach
// them by; never reorder them.
//
// Texts are Windows-1251; positions count from 0.
//
// Failures: the operations not marked "raises" catch whatever goes wrong (a COM
// error, no memory, any other error), report it when the report switch
// (SetShowErrors) is on, with the operation's call line, to the error callback
// (VSetErrHandle) or else in a message box, and return 0 (or the failure value
// noted). Those marked "raises" let plat::ComError pass to the caller.
#pragma once

#include "platform/types/variant.h"

class CADOXTable;
class CADOXUser;

class CADOXCatalog {
 public:
  virtual void SetShowErrors(int show) = 0;
  // Opens a connection by a full connection string and attaches to it; 1 or 0.
  virtual int Open(const char* connection) = 0;
  // Creates a new database file and attaches to it; 1 or 0.
  virtual int CreateDatabase(const char* connection) = 0;
  virtual int AddTable(CADOXTable* table) = 0;
  virtual int AddUser(CADOXUser* user, const char* password) = 0;
  virtual int GetProcedureCount() = 0;  // raises
  virtual int GetTableCount() = 0;      // 0 after a failure
  virtual int GetViewCount() = 0;       // -1 after a failure
  virtual int GetUserCount() = 0;       // raises
  virtual int GetGroupCount() = 0;      // raises
  virtual plat::Variant GetTableName(int index) = 0;  // VT_EMPTY after a failure
  virtual plat::Variant GetProcedureName(int index) = 0;  // raises
  virtual plat::Variant GetViewName(int index) = 0;       // raises
  virtual plat::Variant GetUserName(int index) = 0;       // raises
  virtual plat::Variant GetGroupName(int index) = 0;      // raises
  virtual int DeleteTable(int index) = 0;
  virtual int DeleteTable(const char* name) = 0;
  virtual int DeleteProcedure(const char* name) = 0;
  virtual int DeleteProcedure(int index) = 0;
  virtual int DeleteView(int index) = 0;
  virtual int DeleteView(const char* name) = 0;
  virtual int DeleteGroup(int index) = 0;
  virtual int DeleteGroup(const char* name) = 0;
  virtual int DeleteUser(int index) = 0;
  virtual int DeleteUser(const char* name) = 0;
  // Closes the connection the catalogue is attached to; bit 0 frees the object.
  virtual CADOXCatalog* Destroy(int flags) = 0;

 protected:
  ~CADOXCatalog() = default;
};

// Keys and columns of a table, and the columns of indexes and keys. Created by
// the NewADOX_Key*, NewADOX_Column*, NewADOX_ColumnIndex* and
// NewADOX_ColumnKey* factories, destroyed by Destroy(1). The operations stand in
// the order that other programs reach them by; never reorder them.
//
// Key types (1 primary, 2 foreign, 3 unique), rules (0 none, 1 cascade, 2 set
// null, 3 set default) and data types are ADO's codes.
//
// Failures: the operations not marked "raises" catch whatever goes wrong (a COM
// error, no memory, any other error), report it when the report switch
// (SetShowErrors) is on, to the error callback (VSetErrHandle) or else in a
// message box, and return 0 (or the failure value noted). Those marked
// "raises" let plat::ComError pass to the caller.
#pragma once

#include "platform/types/variant.h"

class CADOXCatalog;

class CADOXColumn {
 public:
  virtual CADOXColumn* Destroy(int flags) = 0;
  virtual void SetShowErrors(int show) = 0;
  virtual int Create(const char* name) = 0;
  virtual int Open(int index) = 0;         // raises
  virtual int Open(const char* name) = 0;  // raises
  virtual int SetParent(CADOXCatalog* catalog) = 0;
  virtual int GetType() = 0;               // raises
  virtual int SetType(int type) = 0;       // raises
  virtual int GetSize() = 0;               // raises
  virtual int SetSize(int size) = 0;       // raises
  virtual plat::Variant GetName() = 0;     // raises
  virtual int SetName(const char* name) = 0;  // raises
  virtual int GetCountColumnProp() = 0;
  virtual plat::Variant GetColumnNameProp(int index) = 0;  // the empty text after a failure
  virtual int GetColumnValueProp(int index, plat::Variant* out) = 0;
  virtual int GetColumnValueProp(const char* name, plat::Variant* out) = 0;
  virtual int SetColumnValueProp(int index, const plat::Variant* value) = 0;
  virtual int SetColumnValueProp(const char* name, const plat::Variant* value) = 0;

 protected:
  ~CADOXColumn() = default;
};

class CADOXKey {
 public:
  virtual CADOXKey* Destroy(int flags) = 0;
  virtual void SetShowErrors(int show) = 0;
  virtual int Create(const char* name) = 0;
  virtual int Open(int index) = 0;         // reports a failure, 0
  virtual int Open(const char* name) = 0;  // reports a failure, 0
  virtual plat::Variant GetKeyName() = 0;
  virtual int SetKeyName(const char* name) = 0;
  virtual int GetCountColumns() = 0;
  virtual int GetType() = 0;  // raises
  virtual int SetType(int type) = 0;
  virtual plat::Variant GetRelatedTable() = 0;
  virtual int SetRelatedTable(const char* name) = 0;
  virtual int GetDeleteRule() = 0;  // -1 after a failure
  virtual int SetDeleteRule(int rule) = 0;
  virtual int GetUpdateRule() = 0;  // -1 after a failure
  virtual int SetUpdateRule(int rule) = 0;
  virtual int AddColumn(CADOXColumn* column) = 0;

 protected:
  ~CADOXKey() = default;
};

class CADOXColumnIndex {
 public:
  virtual CADOXColumnIndex* Destroy(int flags) = 0;
  virtual void SetShowErrors(int show) = 0;
  virtual int Create(const char* name) = 0;
  virtual int Open(int index) = 0;         // raises
  virtual int Open(const char* name) = 0;  // raises
  virtual plat::Variant GetColumnName() = 0;

 protected:
  ~CADOXColumnIndex() = default;
};

class CADOXColumnKey {
 public:
  virtual CADOXColumnKey* Destroy(int flags) = 0;
  virtual void SetShowErrors(int show) = 0;
  virtual int Create(const char* name) = 0;
  virtual int Open(int index) = 0;         // raises
  virtual int Open(const char* name) = 0;  // raises
  virtual plat::Variant GetColumnName() = 0;
  virtual plat::Variant GetRelatedColumn() = 0;
  virtual int SetRelatedColumn(const char* name) = 0;

 protected:
  ~CADOXColumnKey() = default;
};

// One table of a catalogue: an existing one (opened by name or position) or a
// fresh one that is defined here and then appended by CADOXCatalog::AddTable or
// made a linked table by CreateLink. Created by NewADOX_TableS/NewADOX_TableI,
// destroyed by Destroy(1). The operations stand in the order that other
// programs reach them by; never reorder them.
//
// Texts are Windows-1251; positions count from 0; types are ADO data types.
//
// Failures: the operations not marked "raises" catch whatever goes wrong (a COM
// error, no memory, any other error), report it when the report switch
// (SetShowErrors) is on, with the operation's call line, to the error callback
// (VSetErrHandle) or else in a message box, and return 0 (or the failure value
// noted). Those marked "raises" let plat::ComError pass to the caller.
#pragma once

#include "platform/types/variant.h"

class CADOXCatalog;
class CADOXColumn;
class CADOXIndex;
class CADOXKey;

class CADOXTable {
 public:
  virtual CADOXTable* Destroy(int flags) = 0;
  virtual void SetShowErrors(int show) = 0;
  virtual int Create(const char* name) = 0;  // names the held table
  virtual int Open(int index) = 0;           // raises
  virtual int Open(const char* name) = 0;    // raises
  virtual int AddField(const char* name, int type, int size) = 0;
  virtual int AddIndex(CADOXIndex* index) = 0;
  virtual int DeleteField(const char* name) = 0;
  virtual plat::Variant GetTableName() = 0;
  virtual int GetCountColumns() = 0;
  virtual plat::Variant GetColumnName(int index) = 0;  // raises
  virtual int GetColumnType(int index) = 0;            // raises
  virtual int GetColumnSize(int index) = 0;            // raises
  virtual int GetTableType(plat::Variant* out) = 0;    // "TABLE", "LINK", ...
  virtual int GetTableCreate(plat::Variant* out) = 0;
  virtual int GetTableModified(plat::Variant* out) = 0;
  virtual int GetCountTableProp() = 0;
  virtual plat::Variant GetTableNameProp(int index) = 0;  // the empty text after a failure
  virtual int GetTableValueProp(int index, plat::Variant* out) = 0;
  virtual int GetTableValueProp(const char* name, plat::Variant* out) = 0;
  virtual int SetTableValueProp(int index, const plat::Variant* value) = 0;
  virtual int SetTableValueProp(const char* name, const plat::Variant* value) = 0;
  // Makes the held (fresh, named) table a link to a table of another database
  // and appends it to the catalogue. Null source or provider: left unset.
  virtual int CreateLink(const char* source, const char* remote_table, const char* provider) = 0;
  virtual int SetTableName(const char* name) = 0;
  virtual int GetCountIndexes() = 0;                 // raises
  virtual plat::Variant GetIndexName(int index) = 0; // raises
  virtual int GetCountKeys() = 0;                    // raises
  virtual plat::Variant GetKeyName(int index) = 0;   // raises
  virtual int AddKey(CADOXKey* key) = 0;
  virtual int DeleteIndex(const char* name) = 0;
  virtual int DeleteIndex(CADOXIndex* index) = 0;
  virtual int DeleteKey(const char* name) = 0;
  virtual int DeleteKey(CADOXKey* key) = 0;
  virtual int AddColumn(CADOXColumn* column) = 0;
  virtual int SetParent(CADOXCatalog* catalog) = 0;

 protected:
  ~CADOXTable() = default;
};
